// Helper of the interop test (interop_test.py): writes a data file and its memo
// file with the engine, from a description read on standard input:
//
//   line 1:     the fields, "NAME TYPE LENGTH DECIMALS" separated by ";"
//   each next:  one record: "*" or "-" (deleted or not), then one tab-separated
//               field text per field, each as hex digits of its code page 437
//               bytes (memo fields: the memo text; empty: no memo)
//
// Usage: db_interop_writer FILE.DBF < description. Exit code 0, or 1 with the
// engine error on standard error.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "db/dbf.h"
#include "db/errors.h"
#include "db/memo.h"
#include "platform/files.h"
#include "platform/host.h"

namespace {

std::string FromHex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, sep)) parts.push_back(part);
  if (!s.empty() && s.back() == sep) parts.push_back("");
  return parts;
}

int Fail(const char* step) {
  int code = db::TakeDbError();
  std::fprintf(stderr, "db_interop_writer: %s: engine error %d in file %s\n", step, code,
               db::TakeDbErrorFile().c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: db_interop_writer FILE.DBF < description\n");
    return 2;
  }
  platform::InstallToolHost();  // dated by the machine's clock, as zenitharo-db dates
  std::string line;
  if (!std::getline(std::cin, line)) return 2;
  // Work inside the file's folder: the engine cuts names at 79 characters.
  std::string path = argv[1], dir, base, ext;
  platform::SplitPath(path, &dir, &base, &ext);
  if (!dir.empty() && ::chdir(dir.c_str()) == 0) path = base + ext;
  auto data = db::DbfFile::InitDbf(path);
  if (!data) return Fail("InitDbf");
  for (const auto& def : Split(line, ';')) {
    std::istringstream in(def);
    std::string name;
    char type = 'C';
    int length = 0, decimals = 0;
    in >> name >> type >> length >> decimals;
    data->AddField(db::FieldDescriptor::Make(name, type, length, decimals));
  }
  data->CreateFile();
  data->Open();
  if (db::PeekDbError() != 0) return Fail("CreateFile");
  std::unique_ptr<db::DbFile> memo;
  if (data->HasMemo()) {
    memo = db::DbFile::InitFile(db::MemoFileNameFor(data->Name()));
    if (memo) memo->Open();
    db::SetMemoExchangeFile(data->Name() + ".MEMO.TMP");
    if (db::PeekDbError() != 0) return Fail("memo file");
  }
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    std::vector<std::string> parts = Split(line, '\t');
    data->AppendBlank();
    for (int n = 1; n <= data->FieldCount() && n < static_cast<int>(parts.size()); ++n) {
      std::string text = FromHex(parts[static_cast<std::size_t>(n)]);
      if (db::IsMemoField(*data, n)) {
        if (text.empty()) continue;
        {
          platform::File x(db::MemoExchangeFileName());
          x.Rewrite();
          x.Write(text.data(), text.size());
          x.Close();
          if (!db::DbCheckIo(x.Name())) return Fail("exchange file");
        }
        db::PutMemoField(*data, memo.get(), n, "");
      } else {
        data->PutField(n, text);
      }
    }
    if (parts[0] == "*") data->Delete();
    data->WriteRecord();
    if (db::PeekDbError() != 0) return Fail("record");
  }
  if (memo) {
    db::WriteMemoHeader(*memo);
    memo->Close();
    db::CloseMemoExchangeFile();
    platform::DeleteFile(db::MemoExchangeFileName());
    platform::TakeIoStatus();
  }
  data->Close();
  if (db::PeekDbError() != 0) return Fail("close");
  return 0;
}
