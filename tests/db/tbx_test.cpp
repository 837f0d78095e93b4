// Index files: keys, construction and refusal, the tree's shape through splits,
// merges and redistribution, seeks and moves at the edges, long keys, rebuild
// in batches, and damaged files.
#include "db/tbx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <set>

#include "db/check.h"
#include "db/tbx_page.h"
#include "index_fixture.h"

namespace db {
namespace {

using testing::ClearEngine;
using testing::IndexTest;

// --- Keys ---------------------------------------------------------------------

struct KeyCase {
  std::string Text;
  std::string Key;
};

TEST(TbxKeys, CharacterTransform) {
  const std::vector<KeyCase> cases = {
      {"Z\x81rich", "ZUERICH"},
      {"ZUERICH", "ZUERICH"},
      {"St. Gallen", "ST GALLEN"},
      {"ST. LOUIS", "ST LOUIS"},
      {"Stra\xE1"
       "e",
       "STRASSE"},
      {"\x8E"
       "gypten",
       "AEGYPTEN"},
      {"K\x94ln  ", "KOELN"},
      {"caf\x82", "CAFE"},
      {"Espa\xA4"
       "a",
       "ESPANA"},
      {"  a  b  ", "A B"},  // the second space slides into the first's place, unexamined
      {"a.b", "Ab"},        // likewise the lower-case b
      {"..x", ".X"},
      {"", ""},
      {"     ", ""},
      {"New-York 2", "NEWYORK2"},  // the Y slid in and is kept as it is
  };
  for (const auto& c : cases) EXPECT_EQ(CharacterKey(c.Text), c.Key) << c.Text;
}

TEST(TbxKeys, CharacterKeyIsCutTo255) {
  EXPECT_EQ(CharacterKey(std::string(254, 'a') + "\x84").size(), 255u);
  std::string umlauts(200, '\x84');
  std::string key = CharacterKey(umlauts);
  EXPECT_EQ(key.size(), 255u);
  EXPECT_EQ(key.substr(0, 4), "AEAE");
}

TEST(TbxKeys, NumericTransformSortsByValue) {
  EXPECT_EQ(NumericKey("  12.50"), "D1250");
  EXPECT_EQ(NumericKey("3.75"), "C375");
  EXPECT_EQ(NumericKey("        "), "");
  const std::vector<std::string> ascending = {"   -12.5", "   -10.0", "    -5.0", "    -0.5",
                                              "     0.0", "     3.7", "    12.5", " 12345.6"};
  for (std::size_t i = 1; i < ascending.size(); ++i)
    EXPECT_LT(CompareKeys(NumericKey(ascending[i - 1]), NumericKey(ascending[i])), 0)
        << ascending[i - 1] << " vs " << ascending[i];
}

TEST(TbxKeys, ComparisonIsUnsignedWithPrefixFirst) {
  EXPECT_LT(CompareKeys("AB", "ABC"), 0);
  EXPECT_LT(CompareKeys("A", "\x81"), 0);
  EXPECT_EQ(CompareKeys("", ""), 0);
  EXPECT_EQ(KeyOfText('D', "19930230"), "19930230");
}

// --- Construction -----------------------------------------------------------------

class TbxTest : public IndexTest {
 protected:
  void SetUp() override {
    IndexTest::SetUp();
    data_ = MakeData();
  }
  // An open index over NAME (or the named field).
  std::unique_ptr<TbxIndex> MakeIndex(const std::string& field = "NAME",
                                      const std::string& name = "I") {
    auto index = CreateTbx(name, field, data_.get());
    EXPECT_NE(index, nullptr);
    if (!index) return index;
    index->Open();
    EXPECT_EQ(PeekDbError(), 0);
    return index;
  }
  // The file of an index over NAME rebuilt from the data file and closed.
  std::vector<std::uint8_t> RebuiltFile() {
    auto index = MakeIndex();
    index->Rebuild();
    EXPECT_EQ(TakeDbError(), 0);
    index->Close();
    EXPECT_EQ(TakeDbError(), 0);
    return disk_.Contents("I.TBX");
  }
  // Appends a record and inserts its key.
  std::int32_t Add(TbxIndex& index, const std::string& name, const std::string& num = "") {
    std::int32_t r = Append(*data_, name, num);
    index.Insert(r, index.KeyOf(r));
    EXPECT_EQ(PeekDbError(), 0);
    return r;
  }
  // Positions the index on record r among its equal keys.
  static void PositionOn(TbxIndex& index, std::int32_t r) {
    index.SeekFirst(index.KeyOf(r));
    while (PeekDbError() == 0 && index.RecNo() != r && !index.Eof()) index.Next();
    ASSERT_EQ(index.RecNo(), r);
  }
  static std::string Name(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "K%04d", i);
    return buf;
  }
  std::unique_ptr<DbfFile> data_;
};

TEST_F(TbxTest, NewIndexIsTwoPagesWithHeader) {
  auto index = CreateTbx("I", "name", data_.get());
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->Name(), "/mem/I.TBX");
  const auto& bytes = disk_.Contents("I.TBX");
  ASSERT_EQ(bytes.size(), 2048u);
  EXPECT_EQ(std::memcmp(bytes.data(), "TBX", 3), 0);
  EXPECT_EQ(bytes[3], 255);
  EXPECT_EQ(bytes[5] | bytes[6] << 8, 1024);
  EXPECT_EQ(bytes[7], 23);
  EXPECT_EQ(bytes[9], 30);
  EXPECT_EQ(bytes[11], 1);  // root
  EXPECT_EQ(bytes[15], 0);  // free list
  EXPECT_EQ(bytes[19], 1);  // last page
  EXPECT_EQ(bytes[23], 1);  // key field number
  EXPECT_EQ(bytes[32], 4);  // descriptor name length
  EXPECT_EQ(std::memcmp(bytes.data() + 33, "NAME", 4), 0);
  EXPECT_EQ(bytes[43], 'C');
  EXPECT_EQ(bytes[48], 40);
  for (std::size_t i = 64; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0) << i;
  EXPECT_TRUE(index->Bof());
  EXPECT_TRUE(index->Eof());
  EXPECT_EQ(index->RecNo(), 0);
}

TEST_F(TbxTest, ConstructionFailures) {
  EXPECT_EQ(CreateTbx("I", "NAME", nullptr), nullptr);
  EXPECT_EQ(TakeDbError(), kDbIndexWithoutData);
  EXPECT_EQ(CreateTbx("I", "NOSUCH", data_.get()), nullptr);
  EXPECT_EQ(TakeDbError(), kDbFieldNameNotFound);
  EXPECT_EQ(OpenTbx("MISSING", data_.get()), nullptr);
  EXPECT_EQ(TakeDbError(), kDbNotIndexFile);
  disk_.Contents("SHORT.TBX").assign(2047, 0);
  std::memcpy(disk_.Contents("SHORT.TBX").data(), "TBX", 3);
  EXPECT_EQ(OpenTbx("SHORT", data_.get()), nullptr);
  EXPECT_EQ(TakeDbError(), kDbNotIndexFile);
  disk_.Contents("BAD.TBX").assign(2048, 0);
  std::memcpy(disk_.Contents("BAD.TBX").data(), "TBY", 3);
  EXPECT_EQ(OpenTbx("BAD", data_.get()), nullptr);
  EXPECT_EQ(TakeDbError(), kDbNotIndexFile);
  // A pending error blocks construction.
  SetDbError(kDbNoRecords);
  EXPECT_EQ(CreateTbx("I", "NAME", data_.get()), nullptr);
  EXPECT_EQ(TakeDbError(), kDbNoRecords);
  EXPECT_FALSE(disk_.Exists("I.TBX"));
}

TEST_F(TbxTest, CreateFailureRemovesTheFile) {
  platform::FaultInjectingFileSystem faults(&disk_);
  platform::ScopedFileSystem scoped(&faults);
  faults.FailWrite(2);
  EXPECT_EQ(CreateTbx("I", "NAME", data_.get()), nullptr);
  EXPECT_EQ(TakeDbError(), platform::kIoWriteError);
  EXPECT_EQ(TakeDbErrorFile(), "/mem/I.TBX");
  EXPECT_FALSE(disk_.Exists("I.TBX"));
}

TEST_F(TbxTest, EmptyIndexRefusesMoves) {
  auto index = MakeIndex();
  index->GoTop();
  EXPECT_EQ(TakeDbError(), kDbIndexEmpty);
  index->GoBottom();
  EXPECT_EQ(TakeDbError(), kDbIndexEmpty);
  index->SeekFirst("A");
  EXPECT_EQ(TakeDbError(), kDbIndexEmpty);
  index->SeekLast("A");
  EXPECT_EQ(TakeDbError(), kDbIndexEmpty);
  index->Next();
  EXPECT_EQ(TakeDbError(), kDbIndexEmpty);
  index->DeleteCurrent();
  EXPECT_EQ(TakeDbError(), kDbIndexEmpty);
  Add(*index, "X");
  index->Next();  // no current key after an insert
  EXPECT_EQ(TakeDbError(), kDbNoCurrentKey);
  index->DeleteCurrent();
  EXPECT_EQ(TakeDbError(), kDbNoCurrentKey);
  auto closed = CreateTbx("J", "NAME", data_.get());
  closed->GoTop();
  EXPECT_EQ(TakeDbError(), kDbFileNotOpen);
}

TEST_F(TbxTest, FirstInsertGoesToTheRoot) {
  auto index = MakeIndex();
  std::int32_t r = Add(*index, "Bern");
  EXPECT_FALSE(index->Bof());
  EXPECT_FALSE(index->Eof());
  index->GoTop();
  EXPECT_EQ(index->RecNo(), r);
  index->Close();
  const auto& bytes = disk_.Contents("I.TBX");
  EXPECT_EQ(bytes[1024 + 28], 1);  // one entry
  EXPECT_EQ(bytes[1024 + 32], 4);  // key length
  EXPECT_EQ(std::memcmp(bytes.data() + 1024 + 33, "BERN", 4), 0);
  EXPECT_EQ(bytes[1024 + 32 + 28], r);
  // Opening the file again finds the key.
  auto again = OpenTbx("I", data_.get());
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->Empty());
  again->Open();
  again->SeekFirst("BERN");
  EXPECT_EQ(again->RecNo(), r);
}

TEST_F(TbxTest, ThirtyFitTheRootAndTheThirtyFirstSplitsIt) {
  auto index = MakeIndex();
  for (int i = 1; i <= 30; ++i) Add(*index, Name(i));
  EXPECT_EQ(index->LastPage(), 1u);
  index->Flush();
  EXPECT_EQ(disk_.Contents("I.TBX")[1024 + 28], 30);
  Add(*index, Name(31));
  EXPECT_EQ(index->LastPage(), 3u);
  index->Flush();
  const auto& bytes = disk_.Contents("I.TBX");
  ASSERT_EQ(bytes.size(), 4096u);
  EXPECT_EQ(bytes[1024 + 28], 1);  // the root keeps one entry
  EXPECT_NE(bytes[1024 + 24], 0);  // and a leftmost child
  EXPECT_EQ(bytes[2048 + 28], 15);
  EXPECT_EQ(bytes[3072 + 28], 15);
  EXPECT_EQ(Walk(*index).size(), 31u);
  ExpectClean(*index);
}

TEST_F(TbxTest, MergeCollapsesTheRootAndFreedPagesAreReused) {
  auto index = MakeIndex();
  for (int i = 1; i <= 31; ++i) Add(*index, Name(i));
  ASSERT_EQ(index->LastPage(), 3u);
  // Taking a key from the left leaf leaves it 14 beside a sibling of 15: merge.
  PositionOn(*index, 3);
  index->DeleteCurrent();
  ASSERT_EQ(TakeDbError(), 0);
  EXPECT_EQ(Walk(*index).size(), 30u);
  EXPECT_NE(index->FreeListHead(), 0u);
  index->Flush();
  EXPECT_EQ(disk_.Contents("I.TBX")[1024 + 28], 30);  // all 30 back in the root
  ExpectCleanBut(*index, 1);                          // both pages on the free list
  // Growing again takes the two free pages before the file grows.
  Add(*index, Name(40));
  EXPECT_EQ(index->LastPage(), 3u);
  EXPECT_EQ(index->FreeListHead(), 0u);
  ExpectCleanBut(*index, 1);
  Add(*index, Name(41));
  EXPECT_EQ(Walk(*index).size(), 32u);
  ExpectCleanBut(*index, 1);
}

TEST_F(TbxTest, RootCollapseLeavesNoStaleBufferOverTheFreeList) {
  // The freed sibling's cache entry holds the old root after the collapse; if
  // it were written later it would cut the free list.
  auto index = MakeIndex();
  for (int i = 1; i <= 31; ++i) Add(*index, Name(i));
  PositionOn(*index, 20);  // right leaf: its left sibling receives it
  index->DeleteCurrent();
  ASSERT_EQ(TakeDbError(), 0);
  // Walk pages through the small cache so that every dirty page is written back.
  for (int k = 0; k < 3; ++k) Walk(*index);
  index->Close();
  auto again = OpenTbx("I", data_.get());
  ASSERT_NE(again, nullptr);
  again->Open();
  ExpectCleanBut(*again, 1);
  EXPECT_EQ(again->FreeListHead() != 0, true);
}

TEST_F(TbxTest, RedistributionKeepsTheLevel) {
  auto index = MakeIndex();
  for (int i = 1; i <= 32; ++i) Add(*index, Name(i));  // leaves of 15 and 16
  PositionOn(*index, 2);
  index->DeleteCurrent();
  ASSERT_EQ(TakeDbError(), 0);
  index->Flush();
  const auto& bytes = disk_.Contents("I.TBX");
  EXPECT_EQ(bytes[1024 + 28], 1);  // still two levels
  EXPECT_EQ(index->FreeListHead(), 0u);
  EXPECT_EQ(bytes[2048 + 28] + bytes[3072 + 28], 30);
  EXPECT_EQ(bytes[2048 + 28], 15);
  ExpectCleanBut(*index, 1);
  std::vector<std::int32_t> expected;
  for (int i = 1; i <= 32; ++i)
    if (i != 2) expected.push_back(i);
  EXPECT_EQ(Walk(*index), expected);
}

TEST_F(TbxTest, DeepTreeShrinksToNothing) {
  auto index = MakeIndex();
  std::mt19937 rng(7);
  const int n = 2000;
  for (int i = 1; i <= n; ++i) Add(*index, Name(static_cast<int>(rng() % 500)));
  EXPECT_GE(index->LastPage(), 60u);
  ExpectClean(*index);
  std::vector<std::int32_t> order(n);
  for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i + 1;
  std::shuffle(order.begin(), order.end(), rng);
  int done = 0;
  for (std::int32_t r : order) {
    PositionOn(*index, r);
    index->DeleteCurrent();
    ASSERT_EQ(TakeDbError(), 0) << r;
    if (++done % 250 == 0) {
      auto problems = CheckTbx(*index);
      // The records deleted from the index are still in the data file.
      for (const auto& p : problems) ASSERT_NE(p.find("not in the index"), std::string::npos) << p;
    }
  }
  EXPECT_TRUE(index->Empty());
  EXPECT_TRUE(index->Bof() && index->Eof());
}

TEST_F(TbxTest, RandomInsertsAndDeletesKeepEveryRule) {
  // Keys enter and leave at random around a deep tree, so that splits,
  // merges and redistributions happen on every level.
  std::mt19937 rng(17);
  const int records = 6000;
  for (int i = 1; i <= records; ++i) Append(*data_, Name(static_cast<int>(rng() % 3000)));
  auto index = MakeIndex();
  std::map<std::pair<std::string, std::uint64_t>, std::int32_t> model;
  std::vector<std::pair<std::string, std::uint64_t>> where(records + 1);
  std::vector<bool> in(records + 1, false);
  std::uint64_t seq = 0;
  std::size_t missing = records;
  for (int step = 0; step < 40000; ++step) {
    std::int32_t r = 1 + static_cast<std::int32_t>(rng() % records);
    bool grow = step < 15000 ? rng() % 4 != 0 : (step < 30000 ? rng() % 2 == 0 : rng() % 4 == 0);
    if (grow && !in[static_cast<std::size_t>(r)]) {
      index->Insert(r, index->KeyOf(r));
      where[static_cast<std::size_t>(r)] = {index->KeyOf(r), ++seq};
      model[where[static_cast<std::size_t>(r)]] = r;
      in[static_cast<std::size_t>(r)] = true;
      --missing;
    } else if (!grow && in[static_cast<std::size_t>(r)]) {
      PositionOn(*index, r);
      index->DeleteCurrent();
      model.erase(where[static_cast<std::size_t>(r)]);
      in[static_cast<std::size_t>(r)] = false;
      ++missing;
    }
    ASSERT_EQ(TakeDbError(), 0) << step;
    if (step % 5000 == 4999) {
      std::vector<std::int32_t> expected;
      for (const auto& [k, rec] : model) expected.push_back(rec);
      ASSERT_EQ(Walk(*index), expected) << step;
      ExpectCleanBut(*index, missing);
    }
  }
}

// --- Seeks and moves ---------------------------------------------------------------

TEST_F(TbxTest, SeeksAtAndPastTheEnds) {
  auto index = MakeIndex();
  for (int i = 1; i <= 100; ++i) Add(*index, Name(i * 2));  // K0002 .. K0200
  index->SeekFirst("K0003");
  EXPECT_EQ(index->RecNo(), 2);
  index->SeekLast("K0003");
  EXPECT_EQ(index->RecNo(), 1);
  index->SeekFirst("Z");  // beyond every key: the last, no EOF
  EXPECT_EQ(index->RecNo(), 100);
  EXPECT_FALSE(index->Eof());
  index->SeekLast("A");  // before every key: the first
  EXPECT_EQ(index->RecNo(), 1);
  EXPECT_FALSE(index->Bof());
  index->SeekFirst("");
  EXPECT_EQ(index->RecNo(), 1);
  for (int i = 1; i <= 100; ++i) {
    index->SeekFirst(Name(i * 2));
    ASSERT_EQ(index->RecNo(), i);
    index->SeekLast(Name(i * 2 + 1));
    ASSERT_EQ(index->RecNo(), i);
  }
  EXPECT_EQ(TakeDbError(), 0);
}

TEST_F(TbxTest, NextAndPrevStopAtTheEnds) {
  auto index = MakeIndex();
  for (int i = 1; i <= 70; ++i) Add(*index, Name(i));
  index->GoBottom();
  EXPECT_EQ(index->RecNo(), 70);
  index->Next();
  EXPECT_TRUE(index->Eof());
  EXPECT_EQ(index->RecNo(), 70);
  index->Prev();
  EXPECT_FALSE(index->Eof());
  EXPECT_EQ(index->RecNo(), 69);
  index->GoTop();
  index->Prev();
  EXPECT_TRUE(index->Bof());
  EXPECT_EQ(index->RecNo(), 1);
  std::vector<std::int32_t> back;
  index->GoBottom();
  while (!index->Bof() && PeekDbError() == 0) {
    back.push_back(index->RecNo());
    index->Prev();
  }
  ASSERT_EQ(back.size(), 70u);
  for (int i = 0; i < 70; ++i) EXPECT_EQ(back[static_cast<std::size_t>(i)], 70 - i);
  EXPECT_EQ(TakeDbError(), 0);
}

TEST_F(TbxTest, EqualKeysKeepInsertionOrder) {
  auto index = MakeIndex();
  std::vector<std::int32_t> bs;
  for (int i = 0; i < 80; ++i) {
    Add(*index, "A");
    bs.push_back(Add(*index, "B"));
    Add(*index, "C");
  }
  index->SeekFirst("B");
  EXPECT_EQ(index->RecNo(), bs.front());
  index->SeekLast("B");
  EXPECT_EQ(index->RecNo(), bs.back());
  std::vector<std::int32_t> got;
  index->SeekFirst("B");
  for (std::size_t k = 0; k < bs.size(); ++k) {
    got.push_back(index->RecNo());
    index->Next();
  }
  EXPECT_EQ(got, bs);
  ExpectClean(*index);
}

TEST_F(TbxTest, LongKeysAreOrderedByTheirFullValues) {
  auto index = MakeIndex();
  const std::string stem = "ABCDEFGHIJKLMNOPQRSTUVW";  // 23 characters
  ASSERT_EQ(stem.size(), 23u);
  std::int32_t z = Add(*index, stem + "Z");
  std::int32_t b = Add(*index, stem + "B");
  std::int32_t m = Add(*index, stem + "M");
  std::int32_t exact = Add(*index, stem);  // exactly the stored 23 characters
  std::int32_t before = Add(*index, "ABC");
  EXPECT_EQ(Walk(*index), (std::vector<std::int32_t>{before, exact, b, m, z}));
  index->SeekFirst(stem);
  EXPECT_EQ(index->RecNo(), exact);
  index->SeekFirst(stem + "C");
  EXPECT_EQ(index->RecNo(), m);
  index->SeekLast(stem + "Y");
  EXPECT_EQ(index->RecNo(), m);
  ExpectClean(*index);
}

TEST_F(TbxTest, ExactPrefixKeyGoesBeforeALongerFirstKey) {
  // The index's first key is longer than 23 characters; a new key that is
  // exactly its stored 23 characters sorts before it.
  auto index = MakeIndex();
  const std::string stem = "ABCDEFGHIJKLMNOPQRSTUVW";
  std::int32_t longer = Add(*index, stem + "XYZ");
  std::int32_t exact = Add(*index, stem);
  EXPECT_EQ(Walk(*index), (std::vector<std::int32_t>{exact, longer}));
  index->SeekFirst(stem);
  EXPECT_EQ(index->RecNo(), exact);
  ExpectClean(*index);
}

// --- Rebuild and zap -------------------------------------------------------------------

TEST_F(TbxTest, RebuildInBatchesOrdersEveryRecord) {
  std::mt19937 rng(11);
  std::multimap<std::string, std::int32_t> model;
  for (int i = 0; i < 3000; ++i) {
    std::string name = "City " + std::to_string(rng() % 400);
    if (i % 7 == 0) name = "A very long name of a place in the world " + std::to_string(rng() % 5);
    std::int32_t r = Append(*data_, name.substr(0, 40));
    model.emplace(CharacterKey(name.substr(0, 40)), r);
  }
  auto index = MakeIndex();
  data_->GoTo(5);
  data_->Delete();
  data_->WriteRecord();  // deleted records keep their keys
  index->Rebuild();
  ASSERT_EQ(TakeDbError(), 0);
  EXPECT_EQ(index->CachePages(), kTbxCachePages);
  ExpectClean(*index);
  std::vector<std::int32_t> walk = Walk(*index);
  ASSERT_EQ(walk.size(), model.size());
  std::string previous;
  for (std::int32_t r : walk) {
    std::string key = index->KeyOf(r);
    EXPECT_LE(CompareKeys(previous, key), 0);
    previous = key;
  }
  // A second rebuild over a smaller file starts from an empty tree.
  index->Zap();
  EXPECT_TRUE(index->Empty());
  EXPECT_EQ(disk_.Contents("I.TBX").size(), 2048u);
  EXPECT_EQ(TakeDbError(), 0);
  index->Rebuild();
  EXPECT_EQ(Walk(*index).size(), model.size());
  ExpectClean(*index);
}

TEST_F(TbxTest, NumericIndexOrdersByValue) {
  auto index = MakeIndex("NUM");
  std::vector<std::string> values = {"12.5", "-5", "3.7", "-12.5", "0", "", "100"};
  for (const auto& v : values) Add(*index, "x", v);
  // The blank field gives an empty key, which sorts first.
  std::vector<std::int32_t> expected = {6, 4, 2, 5, 3, 1, 7};
  EXPECT_EQ(Walk(*index), expected);
  EXPECT_EQ(index->KeyField().Name(), "NUM");
  ExpectClean(*index);
}

TEST_F(TbxTest, KeyOfTheDeletionFlagWithoutKeyField) {
  auto index = MakeIndex("");
  std::int32_t live = Append(*data_, "a");
  std::int32_t gone = Append(*data_, "b");
  data_->Delete();
  data_->WriteRecord();
  EXPECT_EQ(index->KeyOf(live), " ");
  EXPECT_EQ(index->KeyOf(gone), "*");
  EXPECT_EQ(index->KeyFieldNumber(), 0);
}

// --- Page cache ----------------------------------------------------------------------

// Wraps the in-memory disk and records where each write to the index file went.
class RecordingFileSystem : public platform::FileSystem {
 public:
  explicit RecordingFileSystem(platform::MemoryFileSystem* inner) : inner_(inner) {}
  class File : public platform::OpenFile {
   public:
    File(RecordingFileSystem* fs, std::unique_ptr<platform::OpenFile> inner, bool watched)
        : fs_(fs), inner_(std::move(inner)), watched_(watched) {}
    int Read(void* b, std::size_t n, std::size_t* got) override {
      ++fs_->Reads;
      return inner_->Read(b, n, got);
    }
    int Write(const void* b, std::size_t n) override {
      if (watched_) fs_->Writes.push_back({position_, n});
      position_ += n;
      return inner_->Write(b, n);
    }
    int Seek(std::uint64_t p) override {
      position_ = p;
      return inner_->Seek(p);
    }
    int Size(std::uint64_t* s) override { return inner_->Size(s); }
    int Truncate() override { return inner_->Truncate(); }
    int Sync() override { return inner_->Sync(); }
    int Close() override { return inner_->Close(); }

   private:
    RecordingFileSystem* fs_;
    std::unique_ptr<platform::OpenFile> inner_;
    bool watched_;
    std::uint64_t position_ = 0;
  };
  int Open(const std::string& name, platform::OpenMode mode,
           std::unique_ptr<platform::OpenFile>* out) override {
    std::unique_ptr<platform::OpenFile> inner;
    int rc = inner_->Open(name, mode, &inner);
    if (rc == 0)
      *out = std::make_unique<File>(this, std::move(inner), name.find(".TBX") != std::string::npos);
    return rc;
  }
  int Rename(const std::string& a, const std::string& b) override { return inner_->Rename(a, b); }
  int Remove(const std::string& n) override { return inner_->Remove(n); }
  bool FindFile(const std::string& n, std::string* a) override { return inner_->FindFile(n, a); }
  std::string Expand(const std::string& n) override { return inner_->Expand(n); }

  std::vector<std::pair<std::uint64_t, std::size_t>> Writes;  // (offset, bytes) into index files
  int Reads = 0;                                              // reads from any file

 private:
  platform::MemoryFileSystem* inner_;
};

TEST_F(TbxTest, FlushWritesDirtyPagesInAscendingOrderThenTheHeader) {
  RecordingFileSystem recording(&disk_);
  platform::ScopedFileSystem scoped(&recording);
  auto index = MakeIndex();
  std::mt19937 rng(5);
  for (int i = 0; i < 400; ++i) Add(*index, Name(static_cast<int>(rng() % 1000)));
  recording.Writes.clear();
  index->Flush();
  ASSERT_GE(recording.Writes.size(), 2u);
  for (std::size_t k = 1; k + 1 < recording.Writes.size(); ++k)
    EXPECT_GT(recording.Writes[k].first, recording.Writes[k - 1].first);
  EXPECT_EQ(recording.Writes.back(), (std::pair<std::uint64_t, std::size_t>{0, 64}));
  // Everything is clean now: walking the whole tree through the 5-page cache
  // reuses clean pages and writes nothing.
  recording.Writes.clear();
  EXPECT_EQ(Walk(*index).size(), 400u);
  index->SeekFirst(Name(500));
  EXPECT_TRUE(recording.Writes.empty());
  EXPECT_EQ(index->CachePages(), kTbxCachePages);
}

TEST_F(TbxTest, RebuildHoldsEveryPageInTheGrownCache) {
  for (int i = 0; i < 3000; ++i) Append(*data_, Name(i % 700));
  RecordingFileSystem recording(&disk_);
  platform::ScopedFileSystem scoped(&recording);
  auto index = MakeIndex();
  recording.Writes.clear();
  index->Rebuild();
  ASSERT_EQ(TakeDbError(), 0);
  // The empty root first; then no page goes to disk before the final flush,
  // which writes them in ascending order, and the header.
  ASSERT_GE(recording.Writes.size(), 3u);
  EXPECT_EQ(recording.Writes[0].first, 1024u);
  for (std::size_t k = 2; k + 1 < recording.Writes.size(); ++k)
    EXPECT_GT(recording.Writes[k].first, recording.Writes[k - 1].first);
  EXPECT_EQ(recording.Writes.back().first, 0u);
  EXPECT_GT(index->LastPage(), 100u);
  EXPECT_EQ(index->CachePages(), kTbxCachePages);
  ExpectClean(*index);
}

TEST_F(TbxTest, CheckReadsDataAndIndexInBlocks) {
  // 3000 records of 49 bytes: key by key they would take thousands of reads.
  for (int i = 0; i < 3000; ++i) Append(*data_, Name((i * 7919) % 3000));
  auto index = MakeIndex();
  index->Rebuild();
  ASSERT_EQ(TakeDbError(), 0);
  index->Close();
  data_->Close();
  RecordingFileSystem recording(&disk_);
  platform::ScopedFileSystem scoped(&recording);
  data_->Open();
  index->Open();
  ASSERT_EQ(TakeDbError(), 0);
  recording.Reads = 0;
  auto problems = CheckTbx(*index);
  EXPECT_TRUE(problems.empty()) << testing::JoinProblems(problems);
  EXPECT_LE(recording.Reads, 20);
  index->Close();  // both files let go of the recording disk before it goes
  data_->Close();
}

// FNV-1a over the bytes of a file.
std::uint64_t FileHash(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// A seeded table of names (50,000 unless told), many alike, some longer than
// a stored key and equal in their first 23 characters.
void FillPlaces(DbfFile& data, int count = 50000) {
  std::mt19937 rng(20);
  for (int i = 0; i < count; ++i) {
    std::string name = "Place " + std::to_string(rng() % 9000);
    if (i % 11 == 0) name = "A rather long name of a town " + std::to_string(rng() % 50);
    data.AppendBlank();
    data.PutField(1, name);
    data.WriteRecord();
  }
}

TEST_F(TbxTest, RebuildWritesTheSameFileAsEver) {
  // The hash is that of the file the batched insert builds, equal keys in
  // record order (each batch is sorted stably); a change to the cache or the
  // rebuild must leave every byte as it was.
  FillPlaces(*data_);
  ASSERT_EQ(TakeDbError(), 0);
  std::vector<std::uint8_t> file = RebuiltFile();
  EXPECT_EQ(file.size(), 2485u * kTbxPageSize);
  EXPECT_EQ(FileHash(file), 0x76c485cb96b2c54aull);
}

TEST_F(TbxTest, RebuildWritesTheSameFileAsEverAtEverySize) {
  // The files the batched insert has always built, from a tree of one leaf to
  // one of four levels; the cache, the final write and the comparisons may
  // change how fast they come, never a byte of them.
  struct Case {
    int Records;
    std::uint64_t Pages, Hash;
  };
  const Case cases[] = {
      {20, 1, 0xe52035899daede43ull},
      {3000, 148, 0xa31f3f50f8615958ull},
      {400000, 21834, 0x8356baec4c25f066ull},
      {1200000, 74309, 0xa8b0a20865eb0f5aull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Records);
    data_->Zap();
    FillPlaces(*data_, c.Records);
    ASSERT_EQ(TakeDbError(), 0);
    std::vector<std::uint8_t> file = RebuiltFile();
    EXPECT_EQ(file.size(), (c.Pages + 1) * kTbxPageSize);
    EXPECT_EQ(FileHash(file), c.Hash)
        << std::hex << FileHash(file) << std::dec << " " << file.size() / kTbxPageSize;
  }
}

TEST_F(TbxTest, RebuildBeyondTheCacheLimitBuildsFromSortedRuns) {
  // With room for fewer pages than the tree might need the keys are sorted in
  // runs of at most that many KiB, kept in the index file behind the tree's
  // place, and merged. The tree reads back by full key, equal keys in record
  // order; the check finds every rule kept (15..30 keys in every node but the
  // root, one depth, every record once); and the tree goes out front to back:
  // no page is written twice, and the file ends with the tree.
  struct Case {
    int Records;
    std::size_t Pages;  // the cache limit
    int Height;
  };
  const Case cases[] = {
      {0, 1, 1},        // an empty root
      {30, 1, 1},       // a full root leaf
      {31, 1, 2},       // a root of one key over two leaves of 15
      {961, 1, 3},      // one key more than two levels hold
      {3000, 1, 3},     // one run in memory
      {50000, 300, 4},  // several runs on disk
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Records);
    RecordingFileSystem recording(&disk_);
    platform::ScopedFileSystem scoped(&recording);
    data_->Zap();
    FillPlaces(*data_, c.Records);
    ASSERT_EQ(TakeDbError(), 0);
    auto index = MakeIndex();
    SetRebuildCachePages(c.Pages);
    recording.Writes.clear();
    index->Rebuild();
    SetRebuildCachePages(kRebuildCachePagesDefault);
    ASSERT_EQ(TakeDbError(), 0);
    EXPECT_EQ(index->CachePages(), kTbxCachePages);
    ExpectClean(*index);
    std::vector<std::int32_t> walk = Walk(*index);
    EXPECT_EQ(walk.size(), static_cast<std::size_t>(c.Records));
    for (std::size_t k = 1; k < walk.size(); ++k) {
      int order = CompareKeys(index->KeyOf(walk[k - 1]), index->KeyOf(walk[k]));
      EXPECT_TRUE(order < 0 || (order == 0 && walk[k - 1] < walk[k])) << k;
    }
    if (c.Records > 0) index->GoBottom();
    EXPECT_EQ(index->Depth(), c.Height);
    const std::uint64_t tree_end = (index->LastPage() + 1) * kTbxPageSize;
    index->Close();
    EXPECT_EQ(disk_.Contents("I.TBX").size(), tree_end);
    std::vector<bool> written(index->LastPage() + 1, false);
    for (const auto& [offset, bytes] : recording.Writes) {
      if (offset < 2 * kTbxPageSize || offset >= tree_end) continue;  // header, root, runs
      for (std::uint64_t p = offset / kTbxPageSize; p < (offset + bytes) / kTbxPageSize; ++p) {
        EXPECT_FALSE(written[p]) << p;
        written[p] = true;
      }
    }
    EXPECT_LE(recording.Writes.size(), 40u);
  }
}

TEST_F(TbxTest, ProgressOfABuildFromRunsMovesWhileTheKeysAreSorted) {
  // The count a build from runs reports rises from the first records read,
  // long before the merge places a key in the tree, never falls, and ends at
  // the number of records; a build held in memory reports each key it inserts.
  struct Case {
    int Records;
    std::size_t Pages;  // the cache limit
    bool OnDisk;        // runs written to the file
  };
  const Case cases[] = {{3000, 200, false}, {50000, 300, true}, {2000, 1000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Records);
    data_->Zap();
    FillPlaces(*data_, c.Records);
    ASSERT_EQ(TakeDbError(), 0);
    RecordingFileSystem recording(&disk_);
    platform::ScopedFileSystem scoped(&recording);
    auto index = MakeIndex();
    // Each report with the number of writes to the index file before it.
    std::vector<std::pair<std::int32_t, std::size_t>> reports;
    index->SetRebuildObserver(
        [&](std::int32_t done) { reports.emplace_back(done, recording.Writes.size()); });
    SetRebuildCachePages(c.Pages);
    recording.Writes.clear();
    index->Rebuild();
    SetRebuildCachePages(kRebuildCachePagesDefault);
    ASSERT_EQ(TakeDbError(), 0);
    const std::uint64_t tree_end = (index->LastPage() + 1) * kTbxPageSize;
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().first, c.Records);
    for (std::size_t k = 1; k < reports.size(); ++k)
      EXPECT_LE(reports[k - 1].first, reports[k].first) << k;
    // The runs are written beyond the tree's place; the last of them marks
    // the end of sorting, after which the merge begins.
    std::size_t runs_written = 0, runs = 0;
    for (std::size_t w = 0; w < recording.Writes.size(); ++w) {
      if (recording.Writes[w].first >= tree_end) {
        runs_written = w + 1;
        ++runs;
      }
    }
    EXPECT_EQ(runs > 1, c.OnDisk);
    if (!c.OnDisk) continue;
    std::set<std::int32_t> while_sorting;
    for (const auto& [done, writes] : reports)
      if (writes < runs_written) while_sorting.insert(done);
    ASSERT_GT(while_sorting.size(), 100u);
    EXPECT_GT(*while_sorting.rbegin(), c.Records / 2);
  }
}

// --- Damaged files ------------------------------------------------------------------------

// Builds a three-level index image, then damages it in one way.
class DamagedTbxTest : public TbxTest {
 protected:
  void Build() {
    auto index = MakeIndex();
    for (int i = 1; i <= 600; ++i) Add(*index, Name(i));
    index->Close();
    image_ = disk_.Contents("I.TBX");
  }
  // Runs every read operation on the damaged file; none may hang or crash,
  // and some must report an error.
  std::uint16_t Exercise(bool damaged = true) {
    auto index = OpenTbx("I", data_.get());
    if (!index) return TakeDbError();
    index->Open();
    std::uint16_t first = 0;
    auto note = [&] {
      std::uint16_t c = TakeDbError();
      if (first == 0) first = c;
    };
    index->GoTop();
    note();
    for (int k = 0; k < 700 && !index->Eof(); ++k) {
      index->Next();
      if (PeekDbError()) break;
    }
    note();
    index->GoBottom();
    note();
    for (int k = 0; k < 700 && !index->Bof(); ++k) {
      index->Prev();
      if (PeekDbError()) break;
    }
    note();
    index->SeekFirst("K0300");
    note();
    index->SeekLast("K0450");
    note();
    index->Insert(1, "K0001");
    note();
    auto problems = CheckTbx(*index);
    if (damaged) {
      EXPECT_FALSE(problems.empty());
    }
    ClearEngine();
    index.reset();
    ClearEngine();
    return first;
  }
  std::vector<std::uint8_t> image_;
};

// Damage at chosen places of the three-level image (600 keys: the root on page 1 with
// one entry, the inner nodes 34 and 35 below it, the leaves 2..33 and 36..40), each
// with its outcome: the code the engine gives on opening, the first code of the read
// and insert operations (Exercise), and the first problem the index check reports.
// A node's count is at +28 (2 bytes), slot i's child at 32 i + 24 and its record at
// 32 i + 28 (4 bytes), its key's length at 32 i.
TEST_F(DamagedTbxTest, DamageAtChosenOffsetsGivesItsOutcome) {
  Build();
  constexpr std::size_t kPage = kTbxPageSize;
  struct Damage {
    const char* What;
    std::size_t At;            // where `Value` is written, little-endian ...
    std::uint32_t Value;       //
    int Width;                 // ... in this many bytes
    std::size_t CutTo;         // the file's length afterwards; 0: as it was
    std::uint16_t OpenCode;    // of OpenTbx
    std::uint16_t Operations;  // the first code of Exercise
    const char* FirstProblem;  // of CheckTbx; "": not reached (the open fails)
  };
  const Damage damages[] = {
      {"count above 30 in the root", kPage + 28, 31, 2, 0, 0, kDbIndexDamaged,
       "page 1: 31 entries (more than 30)"},
      {"count above 30 in an inner node", 34 * kPage + 28, 200, 2, 0, 0, kDbIndexDamaged,
       "page 34: 200 entries (more than 30)"},
      {"count above 30 in a leaf", 2 * kPage + 28, 200, 2, 0, 0, kDbIndexDamaged,
       "page 2: 200 entries (more than 30)"},
      {"child beyond the last page", kPage + 24, 0x7FF0, 4, 0, 0, kDbIndexDamaged,
       "page 32752: child page outside 2..40"},
      {"child is the root (cycle)", 34 * kPage + 24, 1, 4, 0, 0, kDbIndexDamaged,
       "page 1: child page outside 2..40"},
      {"child is the node itself", 34 * kPage + 24, 34, 4, 0, 0, kDbIndexDamaged,
       "page 34: reached twice (a cycle or a shared page)"},
      {"a leaf with a child", 2 * kPage + 24, 3, 4, 0, 0, kDbIndexDamaged,
       "page 2 entry 1: key of record 1 sorts before that of record 31"},
      {"key longer than 23 in a leaf", 2 * kPage + 32, 200, 1, 0, 0, kDbIndexDamaged,
       "page 2 entry 1: key of 200 characters"},
      // The root's key is only compared with, never read out: the check alone sees it.
      {"key longer than 23 in the root", kPage + 32, 200, 1, 0, 0, kDbOk,
       "page 1 entry 1: key of 200 characters"},
      {"empty inner node", 34 * kPage + 28, 0, 2, 0, 0, kDbIndexDamaged,
       "page 34: 0 entries (fewer than 15)"},
      {"empty leaf", 2 * kPage + 28, 0, 2, 0, 0, kDbIndexDamaged,
       "page 2: 0 entries (fewer than 15)"},
      {"leaf below half full", 2 * kPage + 28, 14, 2, 0, 0, kDbOk,
       "page 2: 14 entries (fewer than 15)"},
      {"key changed", 2 * kPage + 33, 'Z', 1, 0, 0, kDbOk,
       "page 2 entry 1: stored key differs from the key of record 1"},
      {"record beyond the data file", 2 * kPage + 60, 9999, 4, 0, 0, kDbOk,
       "page 2 entry 1: record 9999 outside 1..600"},
      {"record 0", 2 * kPage + 60, 0, 4, 0, 0, kDbNoCurrentKey,
       "page 2 entry 1: record 0 outside 1..600"},
      {"no signature", 0, 'X', 1, 0, kDbNotIndexFile, kDbNotIndexFile, ""},
      {"root in the header not page 1", tbx::kHdrRoot, 2, 4, 0, 0, kDbOk, "root page is 2, not 1"},
      {"last page in the header too small", tbx::kHdrLast, 5, 4, 0, 0, kDbIndexDamaged,
       "page 34: child page outside 2..5"},
      {"key field beyond the record", tbx::kHdrKeyField, 99, 2, 0, 0, kDbOk,
       "page 2 entry 1: key of record 1 unreadable (error 314)"},
      {"shorter than two pages", 0, 0, 0, 1500, kDbNotIndexFile, kDbNotIndexFile, ""},
      {"cut inside the last page", 0, 0, 0, 40 * kPage + 500, 0, 100, "page 40: cannot be read"},
      {"cut after page 19", 0, 0, 0, 20 * kPage, 0, 100,
       "last page 40 lies beyond the end of the file (20 pages)"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.What);
    auto bytes = image_;
    for (int k = 0; k < d.Width; ++k)
      bytes[d.At + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(d.Value >> (8 * k));
    if (d.CutTo != 0) bytes.resize(d.CutTo);
    disk_.Contents("I.TBX") = bytes;
    {
      auto index = OpenTbx("I", data_.get());
      EXPECT_EQ(PeekDbError(), d.OpenCode);
      EXPECT_EQ(index == nullptr, d.OpenCode != 0);
      if (index) {
        index->Open();
        const std::vector<std::string> problems = CheckTbx(*index);
        EXPECT_EQ(TakeDbError(), kDbOk) << "the check reports problems, it sets no code";
        ASSERT_FALSE(problems.empty());
        EXPECT_EQ(problems.front(), d.FirstProblem);
      }
      index.reset();
      ClearEngine();
    }
    disk_.Contents("I.TBX") = bytes;
    EXPECT_EQ(Exercise(false), d.Operations);
  }
}

TEST_F(DamagedTbxTest, RandomCorruptionNeverHangs) {
  // The codes the engine documents: the file layer's I/O codes and the
  // engine's own (db/errors.h), and those of the index (db/tbx.h).
  auto documented = [](std::uint16_t c) {
    return c == 2 || c == 3 || c == 4 || c == 5 || c == 100 || c == 101 || c == 103 ||
           (c >= 300 && c <= 315) || (c >= 351 && c <= 356) || (c >= 401 && c <= 404);
  };
  std::vector<std::int32_t> all(600);
  for (int i = 0; i < 600; ++i) all[static_cast<std::size_t>(i)] = i + 1;
  Build();
  std::mt19937 rng(3);
  int sound = 0;
  // 60 images with 20 damaged bytes each, then 60 with a single one (which
  // may land where a sound index never looks).
  for (int round = 0; round < 120; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    auto bytes = image_;
    for (int k = 0; k < (round < 60 ? 20 : 1); ++k) {
      std::size_t at = 1024 + rng() % (bytes.size() - 1024);
      bytes[at] = static_cast<std::uint8_t>(rng());
    }
    // The check of the damaged image: a code it gives is a documented one.
    disk_.Contents("I.TBX") = bytes;
    bool passes = false;
    {
      auto index = OpenTbx("I", data_.get());
      std::vector<std::string> problems;
      if (index) {
        index->Open();
        problems = CheckTbx(*index);
      }
      const std::uint16_t code = TakeDbError();
      EXPECT_TRUE(code == 0 || documented(code)) << "the check gave code " << code;
      passes = index && problems.empty() && code == 0;
      index.reset();
      ClearEngine();
    }
    // Every operation on it: none hangs, and a code is a documented one.
    disk_.Contents("I.TBX") = bytes;
    const std::uint16_t code = Exercise(false);
    EXPECT_TRUE(code == 0 || documented(code)) << "code " << code;
    if (!passes) continue;
    // The check found nothing wrong: then the operations report nothing and
    // the index gives every record in key order.
    ++sound;
    EXPECT_EQ(code, 0) << "the check passed an index the operations fail on";
    disk_.Contents("I.TBX") = bytes;
    auto index = OpenTbx("I", data_.get());
    ASSERT_TRUE(index);
    index->Open();
    std::vector<std::int32_t> order;
    for (index->GoTop(); !index->Eof() && !PeekDbError() && order.size() <= all.size();
         index->Next()) {
      order.push_back(index->RecNo());
    }
    EXPECT_EQ(TakeDbError(), 0);
    EXPECT_EQ(order, all);
    index.reset();
    ClearEngine();
  }
  // Most of the damage is found; some lands where no sound index looks.
  EXPECT_GT(sound, 0);
  EXPECT_LT(sound, 120);
}

}  // namespace
}  // namespace db
