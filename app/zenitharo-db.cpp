// zenitharo-db: command-line tool for the database engine's files.
//
//   zenitharo-db dump FILE.DBF
//     Prints the records as CSV (RFC 4180, CR LF line ends): a header row with
//     "deleted" and the field names, then one row per record with "*" for a
//     deleted record (empty otherwise) and the field texts: character fields
//     without their padding on the right, other fields without surrounding
//     spaces, memo fields as their texts when the memo file is there. Bytes
//     are shown as UTF-8 from code page 437. A missing or bad file gives one
//     line with the engine error code and the file on standard error, exit code 1.
//
// Further sub-commands join through zenitharo-db.h.
#include "app/zenitharo-db.h"

#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>

#include "db/dbf.h"
#include "db/errors.h"
#include "db/memo.h"
#include "platform/files.h"

namespace zendb {

namespace {

std::vector<DbCommand>& Commands() {
  static std::vector<DbCommand> commands;
  return commands;
}

// Code page 437 from 0x80 to 0xFF as Unicode code points.
const char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

const char* Meaning(int code) {
  static const std::map<int, const char*> meanings = {
      {2, "file not found"},
      {3, "path not found"},
      {4, "too many open files"},
      {5, "access denied"},
      {100, "read past the end of the file"},
      {101, "write failure"},
      {103, "file not open"},
      {300, "an I/O status was left pending"},
      {301, "not enough memory"},
      {303, "not a valid data file"},
      {315, "field text does not fit its field"},
  };
  auto it = meanings.find(code);
  return it == meanings.end() ? "engine error" : it->second;
}

// One CSV field: quoted when it holds a comma, a quote, CR or LF.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string TrimRight(const std::string& s) {
  std::size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? "" : s.substr(0, end + 1);
}

std::string Trim(const std::string& s) {
  std::size_t start = s.find_first_not_of(' ');
  return start == std::string::npos ? "" : TrimRight(s.substr(start));
}

void PrintRow(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    line += CsvField(fields[i]);
  }
  line += "\r\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
}

// dump FILE.DBF: the records as CSV.
int RunDump(const std::vector<std::string>& args) {
  if (args.size() != 1) return 2;
  std::string name = EnterFolderOf(args[0]);
  std::string shown = platform::ExpandFileName(name);
  auto data = db::DbfFile::OpenDbf(name);
  if (!data) return ReportEngineError(shown);
  shown = data->Name();
  data->Open();
  std::unique_ptr<db::DbFile> memo;
  if (data->HasMemo()) {
    std::string memo_name = db::MemoFileNameFor(data->Name());
    if (db::FileOpenStatus(memo_name) == 0) {
      memo = db::DbFile::InitFile(memo_name);
      if (memo) memo->Open();
      if (db::PeekDbError() != 0) return ReportEngineError(memo_name);
    }
  }
  if (db::PeekDbError() != 0) return ReportEngineError(shown);

  const int fields = data->FieldCount();
  std::vector<db::FieldDescriptor> descriptors;
  std::vector<std::string> row{"deleted"};
  for (int n = 1; n <= fields; ++n) {
    descriptors.push_back(data->FieldDescriptor(n));
    row.push_back(Cp437ToUtf8(descriptors.back().Name()));
  }
  PrintRow(row);
  for (std::int32_t r = 1; r <= data->RecordCount(); ++r) {
    data->GoTo(r);
    if (db::PeekDbError() != 0) break;
    row.assign(1, data->IsDeleted() ? "*" : "");
    for (int n = 1; n <= fields; ++n) {
      const db::FieldDescriptor& f = descriptors[static_cast<std::size_t>(n - 1)];
      std::string text = data->GetField(n);
      if (f.type == 'C') {
        text = TrimRight(text);
      } else {
        text = Trim(text);
        bool number = !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string::npos;
        if (f.type == 'M' && memo && number) {
          std::string memo_text;
          if (db::ReadMemoText(*memo, std::stoll(text), &memo_text)) text = memo_text;
        }
      }
      row.push_back(Cp437ToUtf8(text));
    }
    if (db::PeekDbError() != 0) break;
    PrintRow(row);
  }
  std::fflush(stdout);
  if (db::PeekDbError() != 0) return ReportEngineError(shown);
  if (memo) memo->Close();
  data->Close();
  if (db::PeekDbError() != 0) return ReportEngineError(shown);
  return 0;
}

DbCommandEntry dump_entry{{"dump", "dump FILE.DBF", RunDump}};

int Usage() {
  std::fprintf(stderr, "usage:\n");
  for (const auto& c : Commands()) std::fprintf(stderr, "  zenitharo-db %s\n", c.usage);
  return 2;
}

}  // namespace

DbCommandEntry::DbCommandEntry(const DbCommand& command) { Commands().push_back(command); }

int ReportEngineError(const std::string& fallback_name) {
  int code = db::TakeDbError();
  std::string file = db::TakeDbErrorFile();
  if (file.empty()) file = fallback_name;
  std::fflush(stdout);
  std::fprintf(stderr, "zenitharo-db: engine error %d (%s) in file %s\n", code, Meaning(code), file.c_str());
  return 1;
}

std::string Cp437ToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char b : bytes) {
    if (b < 0x80) {
      out += static_cast<char>(b);
      continue;
    }
    char16_t u = kCp437High[b - 0x80];
    if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

std::string EnterFolderOf(const std::string& path) {
  std::string dir, base, ext;
  platform::SplitPath(path, &dir, &base, &ext);
  if (dir.empty() || ::chdir(dir.c_str()) != 0) return path;
  return base + ext;
}

}  // namespace zendb

int main(int argc, char** argv) {
  if (argc < 2) return zendb::Usage();
  std::string name = argv[1];
  for (const auto& c : zendb::Commands()) {
    if (name == c.name) {
      int rc = c.run(std::vector<std::string>(argv + 2, argv + argc));
      return rc == 2 ? zendb::Usage() : rc;
    }
  }
  return zendb::Usage();
}
