// Memo texts through the exchange file: block arithmetic, in-place rewrites and
// appends, the memo header, and memo files that end too early.
#include "db/memo.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "db/errors.h"
#include "platform/files.h"

namespace db {
namespace {

using Bytes = std::vector<std::uint8_t>;

class MemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Clear();
    // DIARY.DBF: TITLE C(8), TEXT M; two records; memo file open.
    data_ = DbfFile::InitDbf("DIARY");
    data_->AddField(FieldDescriptor::Make("TITLE", 'C', 8));
    data_->AddField(FieldDescriptor::Make("TEXT", 'M', 10));
    data_->CreateFile();
    data_->Open();
    data_->AppendBlank();
    data_->AppendBlank();
    memo_ = DbFile::InitFile(MemoFileNameFor(data_->Name()));
    memo_->Open();
    SetMemoExchangeFile("MEMO.TMP");
    ASSERT_EQ(TakeDbError(), 0);
  }
  void TearDown() override {
    CloseMemoExchangeFile();
    memo_.reset();
    data_.reset();
    Clear();
  }
  static void Clear() {
    platform::TakeIoStatus();
    TakeDbError();
    TakeDbErrorFile();
  }
  // Puts text into the exchange file and stores it as record r's memo.
  void Store(std::int32_t r, const std::string& text) {
    auto& x = mem_.Contents("MEMO.TMP");
    x.assign(text.begin(), text.end());
    data_->GoTo(r);
    PutMemoField(*data_, memo_.get(), 2, "ignored");
  }
  // Reads record r's memo through the exchange file.
  std::string Load(std::int32_t r) {
    data_->GoTo(r);
    GetMemoField(*data_, memo_.get(), 2);
    const auto& x = mem_.Contents("MEMO.TMP");
    return std::string(x.begin(), x.end());
  }
  std::int64_t BlockOf(std::int32_t r) { return std::stoll(data_->FieldOfRecord(r, 2)); }
  std::size_t MemoSize() { return mem_.Contents("DIARY.DBT").size(); }

  platform::MemoryFileSystem mem_;
  platform::ScopedFileSystem use_{&mem_};
  std::unique_ptr<DbfFile> data_;
  std::unique_ptr<DbFile> memo_;
};

TEST_F(MemoTest, BlankFieldLeavesAnEmptyExchangeFile) {
  mem_.Contents("MEMO.TMP") = Bytes{'o', 'l', 'd'};
  data_->GoTo(1);
  EXPECT_EQ(GetMemoField(*data_, memo_.get(), 2), std::string(10, ' '));
  EXPECT_EQ(TakeDbError(), 0);
  EXPECT_TRUE(mem_.Contents("MEMO.TMP").empty());
}

TEST_F(MemoTest, FirstMemoStartsAtBlockOneAndReadsBackWithItsEndMark) {
  Store(1, "Clear sky, Jupiter low.");
  ASSERT_EQ(TakeDbError(), 0);
  EXPECT_EQ(data_->FieldOfRecord(1, 2), "         1");  // written into the file at once
  EXPECT_FALSE(data_->IsModified());
  EXPECT_EQ(Load(1), std::string("Clear sky, Jupiter low.\x1A"));
  std::string text;
  EXPECT_TRUE(ReadMemoText(*memo_, 1, &text));
  EXPECT_EQ(text, "Clear sky, Jupiter low.");
  // The text ends with two end marks; reading stops at the first.
  const Bytes& dbt = mem_.Contents("DIARY.DBT");
  ASSERT_EQ(dbt.size(), 512u + 25u);
  EXPECT_EQ(dbt[512 + 23], 0x1A);
  EXPECT_EQ(dbt[512 + 24], 0x1A);
}

TEST_F(MemoTest, TextOf511BytesLeavesRoomForBothEndMarks) {
  Store(1, std::string(511, 'e'));
  Store(2, "x");
  EXPECT_EQ(BlockOf(2), 3);
  const Bytes& dbt = mem_.Contents("DIARY.DBT");
  EXPECT_EQ(dbt[1023], 0x1A);
  EXPECT_EQ(dbt[1024], 0x1A);
  EXPECT_EQ(dbt[1536], 'x');
  EXPECT_EQ(Load(1), std::string(511, 'e') + "\x1A");
}

TEST_F(MemoTest, RewriteKeepsTheBlockWhenTheTextFitsAndAppendsOtherwise) {
  Store(1, std::string(600, 'x'));  // blocks 1 and 2
  Store(2, "after");                // block 3
  ASSERT_EQ(BlockOf(2), 3);
  Store(1, std::string(1000, 'y'));  // 1000 + 2 end marks: 2 blocks, in place
  EXPECT_EQ(BlockOf(1), 1);
  EXPECT_EQ(Load(1), std::string(1000, 'y') + "\x1A");
  EXPECT_EQ(Load(2), "after\x1A");
  std::size_t before = MemoSize();
  Store(1, std::string(1024, 'z'));  // 3 blocks: appended at the end
  EXPECT_EQ(BlockOf(1), static_cast<std::int64_t>((before + 511) / 512));
  EXPECT_EQ(Load(1), std::string(1024, 'z') + "\x1A");
  EXPECT_EQ(Load(2), "after\x1A");
  Store(1, "short");  // fits in place again
  EXPECT_EQ(BlockOf(1), static_cast<std::int64_t>((before + 511) / 512));
  EXPECT_EQ(Load(1), "short\x1A");
  EXPECT_EQ(TakeDbError(), 0);
}

TEST_F(MemoTest, LargeExchangeFileIsNeverWrittenOverItsNeighbour) {
  Store(1, std::string(600, 'x'));
  Store(2, "neighbour");
  Store(1, std::string(65536 + 100, 'L'));  // would "fit" if the size were taken modulo 65536
  EXPECT_NE(BlockOf(1), 1);
  EXPECT_EQ(Load(2), "neighbour\x1A");
  std::string text;
  EXPECT_TRUE(ReadMemoText(*memo_, BlockOf(1), &text));
  EXPECT_EQ(text, std::string(65536, 'L'));  // stored whole, read back up to the limit
}

TEST_F(MemoTest, MemoHeaderHoldsTheBlockCountAfterAnUpdate) {
  Bytes& dbt = mem_.Contents("DIARY.DBT");
  EXPECT_EQ((Bytes{dbt[0], dbt[1], dbt[2], dbt[3]}), (Bytes{1, 0, 0, 0}));
  // Block 0 as older releases left it: spaces after the count.
  std::fill(dbt.begin() + 1, dbt.begin() + 512, 0x20);
  Store(1, std::string(700, 'h'));  // ends in block 2: 512 + 701 bytes
  WriteMemoHeader(*memo_);
  EXPECT_EQ(TakeDbError(), 0);
  EXPECT_EQ((Bytes{dbt[0], dbt[1], dbt[2], dbt[3]}), (Bytes{3, 0, 0, 0}));
  for (std::size_t i = 4; i < 512; ++i) ASSERT_EQ(dbt[i], 0) << "unused header byte " << i;
  EXPECT_EQ(dbt[512], 'h');
  EXPECT_EQ(MemoBlockCount(1024), 2u);
  EXPECT_EQ(MemoBlockCount(1025), 3u);
  EXPECT_EQ(MemoBlockCount(0), 0u);
}

TEST_F(MemoTest, MemoFileEndingBeforeTheEndMarkStopsAtTheEndOfTheFile) {
  Store(1, std::string(700, 'q'));
  memo_->Close();
  mem_.Contents("DIARY.DBT").resize(512 + 600);  // cut inside the text
  memo_->Open();
  EXPECT_EQ(Load(1), std::string(600, 'q'));
  EXPECT_EQ(TakeDbError(), 0);
  // A block number past the end gives an empty text.
  data_->GoTo(2);
  data_->PutFieldDirect(2, "      9999");
  EXPECT_EQ(Load(2), "");
  EXPECT_EQ(TakeDbError(), 0);
  // Rewriting a text cut short in the file counts the blocks that are there.
  Store(1, "again");
  EXPECT_EQ(BlockOf(1), 1);
  EXPECT_EQ(Load(1), "again\x1A");
}

TEST_F(MemoTest, BlockZeroIsNotAText) {
  data_->GoTo(1);
  data_->PutFieldDirect(2, "         0");
  EXPECT_EQ(Load(1), "");
  Store(1, "new");
  EXPECT_EQ(BlockOf(1), 1);
  const Bytes& dbt = mem_.Contents("DIARY.DBT");
  EXPECT_EQ(dbt[0], 1);  // the header block is untouched
  EXPECT_EQ(TakeDbError(), 0);
}

TEST_F(MemoTest, FailedAppendLeavesTheFieldPointingAtTheOldText) {
  Store(1, "old text");
  platform::FaultInjectingFileSystem faults(&mem_);
  platform::ScopedFileSystem use_faults(&faults);
  memo_->Close();
  memo_->Open();
  mem_.Contents("MEMO.TMP").assign(2000, 'n');
  data_->GoTo(1);
  faults.FailWrite(2);
  PutMemoField(*data_, memo_.get(), 2, "");
  EXPECT_EQ(TakeDbError(), platform::kIoWriteError);
  EXPECT_EQ(TakeDbErrorFile(), "/mem/DIARY.DBT");
  EXPECT_EQ(BlockOf(1), 1);
  faults.Reset();
  EXPECT_EQ(Load(1), "old text\x1A");
}

TEST_F(MemoTest, NotOpenGives103WithTheFileName) {
  data_->GoTo(1);
  memo_->Close();
  GetMemoField(*data_, memo_.get(), 2);
  EXPECT_EQ(TakeDbError(), kDbFileNotOpen);
  EXPECT_EQ(TakeDbErrorFile(), "/mem/DIARY.DBT");
  data_->Close();
  EXPECT_EQ(GetMemoField(*data_, memo_.get(), 2), "");
  EXPECT_EQ(TakeDbError(), kDbFileNotOpen);
  EXPECT_EQ(TakeDbErrorFile(), "/mem/DIARY.DBF");
  memo_->Open();
  WriteMemoHeader(*memo_);
  EXPECT_EQ(TakeDbError(), 0);
  memo_->Close();
  WriteMemoHeader(*memo_);
  EXPECT_EQ(TakeDbError(), kDbFileNotOpen);
}

TEST_F(MemoTest, OtherFieldsGoThroughGetFieldAndPutField) {
  data_->GoTo(1);
  PutMemoField(*data_, memo_.get(), 1, "Title");
  EXPECT_EQ(GetMemoField(*data_, memo_.get(), 1), "Title   ");
  EXPECT_TRUE(data_->IsModified());
  EXPECT_FALSE(IsMemoField(*data_, 1));
  EXPECT_TRUE(IsMemoField(*data_, 2));
  EXPECT_FALSE(IsMemoField(*data_, 3));
  EXPECT_EQ(TakeDbError(), 0);
}

TEST_F(MemoTest, ExchangeFileFallsBackToThePreviousName) {
  SetMemoExchangeFile("");
  EXPECT_EQ(MemoExchangeFileName(), "MEMO.TMP");
  SetMemoExchangeFile("SUB/DIR/X.TMP");  // no such folder
  EXPECT_EQ(TakeDbError(), platform::kIoPathNotFound);
  EXPECT_EQ(TakeDbErrorFile(), "/mem/SUB/DIR/X.TMP");
  EXPECT_EQ(MemoExchangeFileName(), "MEMO.TMP");
  SetMemoExchangeFile(std::string(100, 'A'));
  EXPECT_EQ(MemoExchangeFileName(), std::string(79, 'A'));
  EXPECT_TRUE(mem_.Exists(std::string(79, 'A')));
  EXPECT_EQ(TakeDbError(), 0);
}

// A text is read up to kMemoTextLimit bytes, into the exchange file and by
// ReadMemoText alike; a damaged file whose text has no end mark costs no more.
TEST_F(MemoTest, TextsAreReadUpToTheLimit) {
  const std::size_t limit = static_cast<std::size_t>(kMemoTextLimit);
  struct Case {
    const char* What;
    std::size_t Length;  // text bytes in block 1 on
    bool EndMark;
    bool Cut;
  } cases[] = {
      {"exactly the limit", limit, true, false},
      {"one byte more", limit + 1, true, true},
      {"4 MiB without an end mark", std::size_t{4} << 20, false, true},
  };
  Store(1, "x");  // record 1's field now points at block 1
  for (const Case& c : cases) {
    Bytes& dbt = mem_.Contents("DIARY.DBT");
    dbt.resize(512);
    dbt.insert(dbt.end(), c.Length, 't');
    if (c.EndMark) dbt.push_back(kMemoEnd);
    std::string text;
    bool cut = !c.Cut;
    EXPECT_TRUE(ReadMemoText(*memo_, 1, &text, &cut)) << c.What;
    EXPECT_EQ(text.size(), std::min(c.Length, limit)) << c.What;
    EXPECT_EQ(cut, c.Cut) << c.What;
    const std::string exchanged = Load(1);
    EXPECT_EQ(exchanged.size(), c.Cut ? limit : c.Length + 1) << c.What;
    EXPECT_EQ(exchanged.find_first_not_of('t'), c.Cut ? std::string::npos : c.Length) << c.What;
    EXPECT_EQ(TakeDbError(), 0) << c.What;
  }
}

TEST_F(MemoTest, RemovingTheExchangeFileLeavesTheStatusAlone) {
  ASSERT_TRUE(mem_.Exists("MEMO.TMP"));
  platform::SetIoStatus(platform::kIoReadError);
  RemoveMemoExchangeFile();
  EXPECT_FALSE(mem_.Exists("MEMO.TMP"));
  EXPECT_EQ(platform::TakeIoStatus(), platform::kIoReadError);
  RemoveMemoExchangeFile();  // already gone: nothing to do
  EXPECT_EQ(platform::TakeIoStatus(), 0);
  EXPECT_EQ(TakeDbError(), 0);
}

}  // namespace
}  // namespace db
