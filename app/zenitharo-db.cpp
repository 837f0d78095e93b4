// zenitharo-db: command-line tool for the database engine's files.
//
//   zenitharo-db dump FILE.DBF
//     Prints the records as CSV (RFC 4180, CR LF line ends): a header row with
//     "deleted" and the field names, then one row per record with "*" for a
//     deleted record (empty otherwise) and the field texts: character fields
//     without their padding on the right, other fields without surrounding
//     spaces, memo fields as their texts when the memo file is there (a text
//     longer than 64 KiB is cut there, with a warning on standard error naming
//     the record and the field). Bytes
//     are shown as UTF-8 from code page 437. A missing or bad file gives one
//     line with the engine error code and the file on standard error, exit code 1.
//
// Further sub-commands join through zenitharo-db.h. Standard output that cannot
// be written (a full disk) is reported on standard error and gives exit code 1,
// as does standard output closed at the start (nothing is done then) and, without
// a message, a reader of the output that went away (std_streams.h).
// Wrong usage gives one line starting with "zenitharo-db:" on standard error and
// exit code 2; --help and --version print on standard output.
#include "app/zenitharo-db.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "app/zenitharo-db-log.h"
#include "db/dbf.h"
#include "db/errors.h"
#include "db/memo.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/launcher.h"
#include "platform/std_streams.h"

namespace zendb {

namespace {

std::vector<DbCommand>& Commands() {
  static std::vector<DbCommand> commands;
  return commands;
}

const char* Meaning(int code) {
  static const std::map<int, const char*> kMeanings = {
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
      {351, "index without a data file"},
      {352, "not an index file"},
      {353, "index has no current key"},
      {354, "index is empty"},
      {355, "damaged index file"},
      {356, "record not found among its equal keys"},
      {401, "more than 12 indexes on a table"},
      {402, "field name not found"},
      {403, "operation needs an index"},
      {404, "index belongs to another data file"},
  };
  auto it = kMeanings.find(code);
  return it == kMeanings.end() ? "engine error" : it->second;
}

std::string TrimRight(const std::string& s) {
  std::size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? "" : s.substr(0, end + 1);
}

std::string Trim(const std::string& s) {
  std::size_t start = s.find_first_not_of(' ');
  return start == std::string::npos ? "" : TrimRight(s.substr(start));
}

// False once standard output has failed.
bool PrintRow(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    line += log::CsvField(fields[i]);
  }
  line += "\r\n";
  return platform::WriteStdout(line);
}

// dump FILE.DBF: the records as CSV.
int RunDump(const std::vector<std::string>& args) {
  if (args.size() != 1) return 2;
  std::string name = EnterFolderOf(args[0]);
  std::string shown = platform::FullFileName(name);
  auto data = db::DbfFile::OpenDbf(name);
  if (!data) return ReportEngineError(shown);
  shown = platform::FullFileName(data->Name());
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
  bool printing = PrintRow(row);
  for (std::int32_t r = 1; printing && r <= data->RecordCount(); ++r) {
    data->GoTo(r);
    if (db::PeekDbError() != 0) break;
    row.assign(1, data->IsDeleted() ? "*" : "");
    for (int n = 1; n <= fields; ++n) {
      const db::FieldDescriptor& f = descriptors[static_cast<std::size_t>(n - 1)];
      std::string text = data->GetField(n);
      if (f.Type == 'C') {
        text = TrimRight(text);
      } else {
        text = Trim(text);
        bool number = !text.empty() && text.size() <= 10 &&
                      text.find_first_not_of("0123456789") == std::string::npos;
        if (f.Type == 'M' && memo && number) {
          std::string memo_text;
          bool cut = false;
          if (db::ReadMemoText(*memo, std::stoll(text), &memo_text, &cut)) text = memo_text;
          if (cut)
            std::fprintf(stderr,
                         "zenitharo-db: record %d, field %s: memo text cut after %llu bytes\n",
                         static_cast<int>(r), f.Name().c_str(),
                         static_cast<unsigned long long>(db::kMemoTextLimit));
        }
      }
      row.push_back(Cp437ToUtf8(text));
    }
    if (db::PeekDbError() != 0) break;
    printing = PrintRow(row);
  }
  platform::FlushStdout();
  if (db::PeekDbError() != 0) return ReportEngineError(shown);
  if (memo) memo->Close();
  data->Close();
  if (db::PeekDbError() != 0) return ReportEngineError(shown);
  return 0;
}

DbCommandEntry DumpEntry{{"dump", "dump FILE.DBF", "prints the records as CSV", RunDump}};

// --help: on standard output, in the form that manual page generators read.
int Help() {
  std::string text =
      "Usage: zenitharo-db COMMAND FILE.DBF [ARGUMENTS]\n"
      "Reads, checks and repairs the program's database files (.DBF, .DBT, .TBX).\n"
      "\n"
      "Commands:\n";
  for (const auto& c : Commands()) {
    std::string line = std::string("  ") + c.Usage;
    line.resize(std::max<std::size_t>(line.size() + 2, 33), ' ');
    text += line + c.Summary + "\n";
  }
  text +=
      "\n"
      "Options:\n"
      "  --help                         show this help and exit\n"
      "  --version                      show the version and exit\n"
      "\n"
      "index builds the new index beside FILE.TBX and then puts it in its place;\n"
      "it replaces only a missing file, an empty one or an index file. On a\n"
      "terminal it shows its progress on standard error for a table of 10000\n"
      "records or more. When the reader of the output goes away (| head -1),\n"
      "the output stops quietly.\n"
      "\n"
      "Exit codes: 0 done, 1 failure (an engine error, a problem that check found,\n"
      "output that could not be written, standard output closed or its reader\n"
      "gone, an index file that could not be replaced), 2 bad usage. For index,\n"
      "an index file name that is the table's own file or a file other than an\n"
      "index is bad usage too.\n";
  platform::WriteStdout(text);
  return 0;
}

// Wrong usage: one line on standard error, exit code 2.
int BadUsage(const std::string& problem) {
  std::fprintf(stderr, "zenitharo-db: %s\n", problem.c_str());
  return 2;
}

int RunCommand(int argc, char** argv) {
  if (argc < 2) return BadUsage("no command given (try --help)");
  std::string name = argv[1];
  if (name == "--help" || name == "-h") return Help();
  if (name == "--version") {
    platform::WriteStdout(platform::VersionText("zenitharo-db"));
    return 0;
  }
  for (const auto& c : Commands()) {
    if (name == c.Name) {
      int rc = c.Run(std::vector<std::string>(argv + 2, argv + argc));
      if (rc == kExitRefused) return 2;
      return rc == 2 ? BadUsage(std::string("usage: zenitharo-db ") + c.Usage) : rc;
    }
  }
  if (name.rfind("-", 0) == 0) return BadUsage("unknown option " + name + " (try --help)");
  return BadUsage("unknown command " + name + " (try --help)");
}

}  // namespace

DbCommandEntry::DbCommandEntry(const DbCommand& command) { Commands().push_back(command); }

int ReportEngineError(const std::string& fallback_name) {
  return ReportEngineError(fallback_name, std::string(), std::string());
}

int ReportEngineError(const std::string& fallback_name, const std::string& recorded,
                      const std::string& shown) {
  int code = db::TakeDbError();
  std::string file = db::TakeDbErrorFile();
  if (file.empty()) file = fallback_name;
  if (!recorded.empty() && (file == recorded || file == platform::FullFileName(recorded)))
    file = shown;
  platform::FlushStdout();
  std::fprintf(stderr, "zenitharo-db: engine error %d (%s) in file %s\n", code, Meaning(code),
               file.c_str());
  return 1;
}

int RefuseArguments(const std::string& message) {
  std::fprintf(stderr, "zenitharo-db: %s\n", message.c_str());
  return kExitRefused;
}

std::string EnterFolderOf(const std::string& path) {
  std::string dir, base, ext;
  platform::SplitPath(path, &dir, &base, &ext);
  if (dir.empty() || !platform::SetWorkingFolder(dir, nullptr)) return path;
  return base + ext;
}

}  // namespace zendb

int main(int argc, char** argv) {
  platform::OpenStandardDescriptors();
  if (platform::StandardOutputWasClosed())
    return platform::RefuseClosedStandardOutput("zenitharo-db");
  platform::InstallToolHost();  // the engine dates files by the machine's clock
  if (!zendb::SetIndexMemory()) return 2;
  return platform::CloseStandardOutput("zenitharo-db", zendb::RunCommand(argc, argv));
}
