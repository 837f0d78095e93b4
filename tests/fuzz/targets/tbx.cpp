// Fuzz target: arbitrary bytes as an index file over a fixed data file of 80
// records (names with many equal keys and keys longer than 23 characters).
// Every move, both seeks, an insert, a delete and the integrity check run on
// it; none may crash or hang, whatever the file holds. A final rebuild must
// give an index that passes the check.
//
// Seeds: built with -DTBX_FUZZ_WRITE_SEEDS into a program that writes sound
// index files of several sizes into the folder given as its argument.
#include "db/tbx.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "db/check.h"
#include "db/dbf.h"
#include "db/errors.h"
#include "platform/files.h"

namespace {

void Clear() {
  platform::TakeIoStatus();
  db::TakeDbError();
  db::TakeDbErrorFile();
}

std::string NameOf(int r) {
  static const char* const kStems[] = {
      "Bern",       "Zuerich", "Llanfairpwllgwyngyllgogerychwyrn", "Llanfairpwllgwyngyllgogery",
      "St. Gallen", ""};
  return std::string(kStems[r % 6]) + (r % 4 == 0 ? "" : std::to_string(r % 9));
}

// F.DBF: NAME C(40), 80 records; open.
std::unique_ptr<db::DbfFile> MakeData(int records) {
  auto dbf = db::DbfFile::InitDbf("F");
  dbf->AddField(db::FieldDescriptor::Make("NAME", 'C', 40));
  dbf->CreateFile();
  dbf->Open();
  for (int r = 1; r <= records; ++r) {
    dbf->AppendBlank();
    dbf->PutField(1, NameOf(r));
    dbf->WriteRecord();
  }
  return dbf;
}

}  // namespace

#ifndef TBX_FUZZ_WRITE_SEEDS
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::MemoryFileSystem mem;
  platform::ScopedFileSystem use(&mem);
  Clear();
  auto dbf = MakeData(80);
  Clear();
  mem.Contents("I.TBX").assign(data, data + size);
  auto index = db::OpenTbx("I", dbf.get());
  if (index) {
    index->Open();
    Clear();
    index->GoTop();
    for (int k = 0; k < 200 && db::PeekDbError() == 0 && !index->Eof(); ++k) index->Next();
    Clear();
    index->GoBottom();
    for (int k = 0; k < 200 && db::PeekDbError() == 0 && !index->Bof(); ++k) index->Prev();
    Clear();
    index->SeekFirst("LLANFAIRPWLLGWYNGYLLGOGERY");
    Clear();
    index->SeekLast("ST GALLEN");
    Clear();
    index->DeleteCurrent();
    Clear();
    index->Insert(7, index->KeyOf(7));
    Clear();
    db::CheckTbx(*index);
    Clear();
    index->Rebuild();
    if (db::PeekDbError() == 0 && !db::CheckTbx(*index).empty()) std::abort();
    Clear();
    index->Close();
    Clear();
  }
  dbf->Close();
  Clear();
  return 0;
}
#else
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int sizes[] = {0, 5, 31, 80};
  for (int records : sizes) {
    platform::MemoryFileSystem mem;
    platform::ScopedFileSystem use(&mem);
    auto dbf = MakeData(80);
    auto index = db::CreateTbx("I", "NAME", dbf.get());
    index->Open();
    for (int r = 1; r <= records; ++r) index->Insert(r, index->KeyOf(r));
    index->Close();
    if (db::TakeDbError() != 0) return 1;
    const auto& bytes = mem.Contents("I.TBX");
    std::string out = std::string(argv[1]) + "/sound_" + std::to_string(records);
    std::FILE* f = std::fopen(out.c_str(), "wb");
    if (!f) return 1;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return 0;
}
#endif
