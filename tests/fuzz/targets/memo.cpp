// Fuzz target: arbitrary bytes as the memo file of a sound data file whose
// memo fields point at blocks 1, 2, 3, 0, 9999 and a last one made from the
// input's first byte. Every memo is read, then rewritten from the exchange
// file (in place or appended), and read again.
#include "db/memo.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "db/dbf.h"
#include "db/errors.h"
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
  auto dbf = db::DbfFile::InitDbf("M");
  dbf->AddField(db::FieldDescriptor::Make("NOTE", 'M', 10));
  dbf->CreateFile();
  dbf->Open();
  const char* blocks[] = {"1", "2", "3", "0", "9999", nullptr};
  std::string last = std::to_string(size > 0 ? data[0] % 16 + 1 : 1);
  for (int i = 0; i < 6; ++i) {
    dbf->AppendBlank();
    std::string b = blocks[i] ? blocks[i] : last;
    dbf->PutFieldDirect(1, std::string(10 - b.size(), ' ') + b);
  }
  mem.Contents("M.DBT").assign(data, data + size);
  auto memo = db::DbFile::InitFile("M.DBT");
  memo->Open();
  db::SetMemoExchangeFile("MEMO.TMP");
  Clear();
  for (int pass = 0; pass < 2; ++pass) {
    for (std::int32_t r = 1; r <= dbf->RecordCount(); ++r) {
      dbf->GoTo(r);
      db::GetMemoField(*dbf, memo.get(), 1);
      Clear();
      if (pass == 0) {
        // Grow every other text so that some are rewritten in place and some appended.
        if (r % 2 == 0) mem.Contents("MEMO.TMP").resize(mem.Contents("MEMO.TMP").size() + 600, 'g');
        db::PutMemoField(*dbf, memo.get(), 1, "");
        Clear();
      }
    }
  }
  db::WriteMemoHeader(*memo);
  memo->Close();
  dbf->Close();
  db::CloseMemoExchangeFile();
  Clear();
  return 0;
}
