// The index's page cache on its own, over a file of numbered pages on an
// in-memory disk: reads and hits, write-back of dirty pages, pinning, the
// eviction of clean pages before dirty ones, growth up to a limit, the free
// list, and what a failed read or write leaves.
#include "db/tbx_cache.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "db/coding.h"
#include "db/errors.h"
#include "db/tbx_page.h"
#include "platform/files.h"

namespace db {
namespace {

using namespace tbx;

constexpr int kPages = 12;  // pages 0..11 in the file; 1..11 are nodes

class TbxCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::TakeIoStatus();
    TakeDbError();
    TakeDbErrorFile();
    std::vector<std::uint8_t>& bytes = disk_.Contents("C.TBX");
    bytes.assign(static_cast<std::size_t>(kPages) * kTbxPageSize, 0);
    for (int p = 1; p < kPages; ++p) Stamp(bytes.data() + p * kTbxPageSize, p);
    SetHeaderLastPage(header_.data(), kPages - 1);
    file_ = DbFile::InitFile("C.TBX");
    ASSERT_NE(file_, nullptr);
    file_->Open();
    cache_ = std::make_unique<TbxPageCache>(file_.get(), header_.data());
  }
  void TearDown() override {
    cache_.reset();
    if (file_) file_->Close();
    platform::TakeIoStatus();
    TakeDbError();
    TakeDbErrorFile();
  }
  // A node of one entry whose key byte tells the page it was written for.
  static void Stamp(std::uint8_t* page, int mark) {
    SetCount(page, 1);
    page[kSlot] = 1;
    page[kSlot + 1] = static_cast<std::uint8_t>(mark);
  }
  static int MarkOf(const std::uint8_t* page) { return page[kSlot + 1]; }
  int MarkOnDisk(int page) { return MarkOf(disk_.Contents("C.TBX").data() + page * kTbxPageSize); }
  // The page read (or found) and its mark; -1 on failure.
  int Read(std::uint32_t page) {
    const std::uint8_t* buffer = cache_->Get(page);
    return buffer ? MarkOf(buffer) : -1;
  }
  // Changes a cached page in memory and marks it dirty.
  void Change(std::uint32_t page, int mark) {
    Stamp(cache_->Get(page), mark);
    cache_->SetClean(page, false);
  }

  platform::MemoryFileSystem disk_;
  platform::FaultInjectingFileSystem faults_{&disk_};
  platform::ScopedFileSystem scoped_{&faults_};
  std::array<std::uint8_t, kHeaderBytes> header_{};
  std::unique_ptr<DbFile> file_;
  std::unique_ptr<TbxPageCache> cache_;
};

TEST_F(TbxCacheTest, StartReadsTheRootAndGetReadsEachPageOnce) {
  ASSERT_TRUE(cache_->Start());
  EXPECT_EQ(cache_->Size(), kTbxCachePages);
  ASSERT_NE(cache_->Find(1), nullptr);
  EXPECT_EQ(MarkOf(cache_->Find(1)), 1);
  EXPECT_EQ(cache_->Find(2), nullptr);
  EXPECT_EQ(Read(2), 2);
  EXPECT_EQ(cache_->NewestPage(), 2u);
  // A hit does not read: the disk's change is not seen.
  Stamp(disk_.Contents("C.TBX").data() + 2 * kTbxPageSize, 99);
  EXPECT_EQ(Read(2), 2);
  EXPECT_EQ(TakeDbError(), 0);
}

TEST_F(TbxCacheTest, WithoutStartNothingIsRead) {
  EXPECT_EQ(cache_->Get(2), nullptr);
  EXPECT_EQ(TakeDbError(), kDbFileNotOpen);
}

TEST_F(TbxCacheTest, AFullCacheReusesTheCleanPageLongestUnused) {
  ASSERT_TRUE(cache_->Start());
  for (int p : {2, 3, 4, 5}) ASSERT_EQ(Read(p), p);
  ASSERT_EQ(Read(2), 2);  // 3 is now the longest unused
  ASSERT_EQ(Read(6), 6);
  EXPECT_EQ(cache_->Find(3), nullptr);
  for (std::uint32_t p : {1u, 2u, 4u, 5u, 6u}) EXPECT_NE(cache_->Find(p), nullptr) << p;
  // An evicted page is read again from the disk.
  Stamp(disk_.Contents("C.TBX").data() + 3 * kTbxPageSize, 33);
  EXPECT_EQ(Read(3), 33);
  EXPECT_EQ(cache_->Size(), kTbxCachePages);
}

TEST_F(TbxCacheTest, DirtyPagesAreKeptWhileACleanOneCanGoAndWrittenBeforeReuse) {
  ASSERT_TRUE(cache_->Start());
  Change(2, 20);
  Change(3, 30);
  ASSERT_EQ(Read(4), 4);
  Change(5, 50);
  ASSERT_EQ(Read(6), 6);  // takes 4, the only clean unpinned page
  EXPECT_EQ(cache_->Find(4), nullptr);
  EXPECT_EQ(MarkOnDisk(2), 2);
  // No clean page left: the longest unused (2, dirty) is written, then reused.
  Change(6, 60);
  ASSERT_EQ(Read(7), 7);
  EXPECT_EQ(cache_->Find(2), nullptr);
  EXPECT_EQ(MarkOnDisk(2), 20);
  EXPECT_EQ(MarkOnDisk(3), 3);
  EXPECT_EQ(TakeDbError(), 0);
}

TEST_F(TbxCacheTest, WriteBackWritesTheDirtyPagesOnly) {
  ASSERT_TRUE(cache_->Start());
  Change(3, 30);
  Change(2, 20);
  Stamp(cache_->Get(4), 40);  // changed but not marked: not written
  long writes = faults_.Writes();
  ASSERT_TRUE(cache_->WriteBack());
  EXPECT_EQ(faults_.Writes() - writes, 1);  // pages 2 and 3 in one run
  EXPECT_EQ(MarkOnDisk(2), 20);
  EXPECT_EQ(MarkOnDisk(3), 30);
  EXPECT_EQ(MarkOnDisk(4), 4);
  // Clean now: a second write-back writes nothing.
  writes = faults_.Writes();
  ASSERT_TRUE(cache_->WriteBack());
  EXPECT_EQ(faults_.Writes(), writes);
}

TEST_F(TbxCacheTest, PinnedPagesAreNeverReusedAndAllPinnedGives301) {
  ASSERT_TRUE(cache_->Start());
  for (std::uint32_t p : {2u, 3u, 4u, 5u}) {
    ASSERT_NE(cache_->Get(p), nullptr);
    cache_->SetPinned(p, true);
  }
  Change(3, 30);  // a pinned dirty page is written out, but still not reused
  EXPECT_EQ(cache_->Get(6), nullptr);
  EXPECT_EQ(TakeDbError(), kDbNoMemory);
  EXPECT_EQ(MarkOnDisk(3), 30);
  for (std::uint32_t p : {1u, 2u, 3u, 4u, 5u}) EXPECT_NE(cache_->Find(p), nullptr) << p;
  // Released, they may go again; the root stays pinned.
  cache_->ReleasePins();
  for (int p = 6; p <= 10; ++p) ASSERT_EQ(Read(static_cast<std::uint32_t>(p)), p);
  EXPECT_NE(cache_->Find(1), nullptr);
  EXPECT_EQ(TakeDbError(), 0);
}

TEST_F(TbxCacheTest, GrowthKeepsDirtyPagesUpToTheLimitAndNoFurther) {
  // As in a rebuild, every page is dirty: while growth is allowed a new entry
  // is taken instead of writing one back.
  ASSERT_TRUE(cache_->Start());
  cache_->AllowGrowth(8);
  for (std::uint32_t p = 2; p <= 8; ++p) Change(p, static_cast<int>(p) * 10);
  EXPECT_EQ(cache_->Size(), 8);
  for (std::uint32_t p = 1; p <= 8; ++p) EXPECT_NE(cache_->Find(p), nullptr) << p;
  EXPECT_EQ(MarkOnDisk(2), 2);  // nothing written yet
  Change(9, 90);                // the limit reached: the longest unused is written and reused
  EXPECT_EQ(cache_->Size(), 8);
  EXPECT_EQ(cache_->Find(2), nullptr);
  EXPECT_EQ(MarkOnDisk(2), 20);
  // Growth ended: the entries gained stay, no more come.
  cache_->AllowGrowth(0);
  Change(10, 100);
  EXPECT_EQ(cache_->Size(), 8);
  // A clean page is reused before the cache grows.
  ASSERT_TRUE(cache_->WriteBack());
  cache_->AllowGrowth(100);
  ASSERT_EQ(Read(11), 11);
  EXPECT_EQ(cache_->Size(), 8);
  // A limit below the cache of normal use grows nothing.
  ASSERT_TRUE(cache_->Start());
  cache_->AllowGrowth(3);
  for (std::uint32_t p = 2; p <= 8; ++p) Change(p, static_cast<int>(p));
  EXPECT_EQ(cache_->Size(), kTbxCachePages);
  EXPECT_EQ(TakeDbError(), 0);
}

TEST_F(TbxCacheTest, NewPagesComeFromTheFreeListThenAfterTheLast) {
  ASSERT_TRUE(cache_->Start());
  cache_->Free(4);
  cache_->Free(7);
  EXPECT_EQ(HeaderFreeHead(header_.data()), 7u);
  EXPECT_EQ(GetLe32(disk_.Contents("C.TBX").data() + 7 * kTbxPageSize), 4u);
  struct Case {
    std::uint32_t Page, FreeHeadAfter, LastAfter;
  };
  for (const Case& c : {Case{7, 4, 11}, Case{4, 0, 11}, Case{12, 0, 12}}) {
    std::uint8_t* page = cache_->New();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(cache_->NewestPage(), c.Page);
    EXPECT_EQ(Count(page), 0);
    EXPECT_EQ(HeaderFreeHead(header_.data()), c.FreeHeadAfter);
    EXPECT_EQ(HeaderLastPage(header_.data()), c.LastAfter);
    Stamp(page, static_cast<int>(c.Page) + 100);
  }
  ASSERT_TRUE(cache_->WriteBack());  // a new page is dirty
  EXPECT_EQ(MarkOnDisk(7), 107);
  EXPECT_EQ(MarkOnDisk(4), 104);
  EXPECT_EQ(disk_.Contents("C.TBX").size(), 13u * kTbxPageSize);
  EXPECT_EQ(MarkOnDisk(12), 112);
}

TEST_F(TbxCacheTest, DamagedPagesAndLinksGive355) {
  ASSERT_TRUE(cache_->Start());
  std::uint8_t* disk = disk_.Contents("C.TBX").data();
  SetCount(disk + 2 * kTbxPageSize, kTbxMaxEntries + 1);
  EXPECT_EQ(cache_->Get(2), nullptr);
  EXPECT_EQ(TakeDbError(), kDbIndexDamaged);
  disk[3 * kTbxPageSize + kSlot] = kTbxMaxKey + 1;
  EXPECT_EQ(cache_->Get(3), nullptr);
  EXPECT_EQ(TakeDbError(), kDbIndexDamaged);
  for (std::uint32_t head : {1u, 12u}) {
    SetHeaderFreeHead(header_.data(), head);
    EXPECT_EQ(cache_->New(), nullptr) << head;
    EXPECT_EQ(TakeDbError(), kDbIndexDamaged) << head;
  }
}

TEST_F(TbxCacheTest, AFailedWriteBackKeepsThePagesDirty) {
  ASSERT_TRUE(cache_->Start());
  Change(2, 20);
  Change(5, 50);
  faults_.FailWrite(1);
  EXPECT_FALSE(cache_->WriteBack());
  EXPECT_EQ(TakeDbError(), platform::kIoWriteError);
  EXPECT_EQ(TakeDbErrorFile(), file_->Name());
  EXPECT_EQ(MarkOnDisk(2), 2);
  faults_.Reset();
  ASSERT_TRUE(cache_->WriteBack());
  EXPECT_EQ(MarkOnDisk(2), 20);
  EXPECT_EQ(MarkOnDisk(5), 50);
}

TEST_F(TbxCacheTest, AFailedEvictionKeepsThePageAndItsChange) {
  ASSERT_TRUE(cache_->Start());
  for (std::uint32_t p : {2u, 3u, 4u, 5u}) Change(p, static_cast<int>(p) * 10);
  faults_.FailWrite(1);
  EXPECT_EQ(cache_->Get(6), nullptr);
  EXPECT_EQ(TakeDbError(), platform::kIoWriteError);
  TakeDbErrorFile();
  faults_.Reset();
  ASSERT_NE(cache_->Find(2), nullptr);
  EXPECT_EQ(MarkOf(cache_->Find(2)), 20);
  ASSERT_TRUE(cache_->WriteBack());
  for (int p : {2, 3, 4, 5}) EXPECT_EQ(MarkOnDisk(p), p * 10);
}

TEST_F(TbxCacheTest, ReadFailuresGiveTheIoCode) {
  // A page past the end of the file, and a file too short for its root.
  ASSERT_TRUE(cache_->Start());
  EXPECT_EQ(cache_->Get(kPages + 3), nullptr);
  EXPECT_EQ(TakeDbError(), platform::kIoReadError);
  EXPECT_EQ(TakeDbErrorFile(), file_->Name());
  disk_.Contents("C.TBX").resize(kTbxPageSize + 100);
  EXPECT_FALSE(cache_->Start());
  EXPECT_FALSE(cache_->Started());
  EXPECT_EQ(TakeDbError(), platform::kIoReadError);
}

}  // namespace
}  // namespace db
