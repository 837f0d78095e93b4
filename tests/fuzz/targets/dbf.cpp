// Fuzz target: arbitrary bytes as a data file and its memo file. The input is
// split: bytes 0..1 (little-endian) give the data file's length n, the next n
// bytes are F.DBF, the rest is F.DBT. Every field of (at most 300) records is
// read, also through the memo routines, and written back once.
#include "db/dbf.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "db/errors.h"
#include "db/memo.h"
#include "platform/files.h"

namespace {

void Clear() {
  platform::TakeIoStatus();
  db::TakeDbError();
  db::TakeDbErrorFile();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::MemoryFileSystem mem;
  platform::ScopedFileSystem use(&mem);
  Clear();
  std::size_t n = size >= 2 ? (data[0] | (data[1] << 8)) : 0;
  if (n > size - (size >= 2 ? 2 : 0)) n = size >= 2 ? size - 2 : 0;
  const std::uint8_t* dbf_bytes = data + (size >= 2 ? 2 : 0);
  mem.Contents("F.DBF").assign(dbf_bytes, dbf_bytes + n);
  mem.Contents("F.DBT").assign(dbf_bytes + n, data + size);
  db::SetMemoExchangeFile("MEMO.TMP");

  auto dbf = db::DbfFile::OpenDbf("F");
  if (dbf) {
    dbf->Open();
    auto memo = db::DbFile::InitFile(db::MemoFileNameFor(dbf->Name()));
    if (memo) memo->Open();
    Clear();
    std::int32_t records = dbf->RecordCount();
    if (records > 300) records = 300;
    for (std::int32_t r = 1; r <= records + 1; ++r) {
      dbf->GoTo(r);
      Clear();
      dbf->IsDeleted();
      for (int f = 0; f <= dbf->FieldCount(); ++f) {
        std::string text = dbf->FieldOfRecord(r, f);
        Clear();
        if (f == 0) continue;
        db::GetMemoField(*dbf, memo.get(), f);
        Clear();
        if (memo) {
          std::string memo_text;
          db::ReadMemoText(*memo, r, &memo_text);
          Clear();
        }
        if (r == 1) {
          dbf->PutField(f, text);
          Clear();
          db::PutMemoField(*dbf, memo.get(), f, text);
          Clear();
        }
      }
      if (r == 1) {
        dbf->WriteRecord();
        Clear();
      }
    }
    dbf->BlankBuffer();
    dbf->AppendBlank();
    Clear();
    if (memo) {
      db::WriteMemoHeader(*memo);
      memo->Close();
    }
    dbf->Zap();
    dbf->Close();
  }
  db::CloseMemoExchangeFile();
  Clear();
  return 0;
}
