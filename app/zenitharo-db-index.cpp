// zenitharo-db check and index: integrity check and repair of index files.
//
//   zenitharo-db check FILE.DBF [FILE.TBX...]
//       Reads every record of the data file and checks each index file against
//       it; in the diary's table also the dates (zenitharo-db-diary.h). Prints
//       every broken rule as "FILE: problem", or "FILE: ok". Exit
//       code 0 only when all is well, 1 when something is broken.
//   zenitharo-db index FILE.DBF FIELD FILE.TBX
//       Creates (or overwrites) an index file over the named field and builds
//       it from every record. Exit code 0 when done, 1 after an engine error,
//       2 when the index file would be the data file or its memo file (under
//       any name: another letter case, a link). On a terminal, a table of
//       10000 records or more shows the progress on standard error.
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/zenitharo-db-diary.h"
#include "app/zenitharo-db.h"
#include "db/check.h"
#include "db/dbf.h"
#include "db/errors.h"
#include "db/memo.h"
#include "db/tbx.h"
#include "platform/files.h"
#include "platform/progress.h"
#include "platform/std_streams.h"

namespace zendb {
namespace {

// A table of this many records or more shows the progress of index on a terminal.
constexpr std::int32_t kProgressRecords = 10000;

// Index file names given beside a data file, usable after EnterFolderOf moved
// into the data file's folder: absolute paths, or bare names in that folder.
std::vector<std::string> IndexNames(const std::vector<std::string>& given, std::size_t first) {
  std::vector<std::string> names;
  for (std::size_t i = first; i < given.size(); ++i)
    names.push_back(platform::FullFileName(given[i]));
  return names;
}

// The name to open a full path by once the data file's folder is the working
// folder: a bare name when it lies in that folder.
std::string LocalName(const std::string& absolute) { return platform::ExpandFileName(absolute); }

void Print(const std::string& file, const std::string& text) {
  platform::WriteStdout(Cp437ToUtf8(file) + ": " + Cp437ToUtf8(text) + "\n");
}

// The full name of the file that a name opens: the file system takes a stored
// name that differs only in letter case when no file has the name as given.
std::string OpenedName(const std::string& name) {
  std::string expanded = platform::ExpandFileName(name);
  std::string dir, actual;
  platform::SplitPath(expanded, &dir, nullptr, nullptr);
  if (platform::Files().FindFile(expanded, &actual)) return dir + actual;
  return expanded;
}

// The full name of the file an index name stands for, as the engine makes it:
// cut to the engine's name limit, ".TBX" added when there is no extension.
std::string IndexOpenedName(const std::string& name) {
  std::string n = name.size() > db::kDbMaxName ? name.substr(0, db::kDbMaxName) : name;
  std::string ext;
  platform::SplitPath(platform::ExpandFileName(n), nullptr, nullptr, &ext);
  return OpenedName(ext.empty() ? n + ".TBX" : n);
}

// True when both full names open the same file: the same name, or the same
// file under another name (a hard or symbolic link).
bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// check FILE.DBF [FILE.TBX...]
int RunCheck(const std::vector<std::string>& args) {
  if (args.empty()) return 2;
  std::vector<std::string> index_names = IndexNames(args, 1);
  std::string name = EnterFolderOf(args[0]);
  std::string shown = platform::FullFileName(name);
  auto data = db::DbfFile::OpenDbf(name);
  if (!data) return ReportEngineError(shown);
  shown = platform::FullFileName(data->Name());
  data->Open();
  if (db::PeekDbError() != 0) return ReportEngineError(shown);
  bool all_well = true;
  std::int32_t unreadable = 0;
  for (std::int32_t r = 1; r <= data->RecordCount(); ++r) {
    data->GoTo(r);
    if (db::PeekDbError() != 0) {
      std::uint16_t code = db::TakeDbError();
      db::TakeDbErrorFile();
      if (++unreadable <= 10)
        Print(shown,
              "record " + std::to_string(r) + " unreadable (error " + std::to_string(code) + ")");
    }
  }
  // The diary's table: every DATE, TIME and SORTDATE as a save writes them.
  const bool dates_well = CheckDiaryDates(*data, shown);
  if (!dates_well) all_well = false;
  if (unreadable > 0) {
    all_well = false;
    if (unreadable > 10) Print(shown, std::to_string(unreadable) + " records unreadable in all");
  } else if (dates_well) {
    Print(shown, "ok, " + std::to_string(data->RecordCount()) + " records");
  }
  for (const std::string& absolute : index_names) {
    std::string local = LocalName(absolute);
    auto index = db::OpenTbx(local, data.get());
    if (!index) {
      std::uint16_t code = db::TakeDbError();
      db::TakeDbErrorFile();
      Print(absolute,
            code == db::kDbNotIndexFile
                ? "not an index file (missing, shorter than 2048 bytes or no TBX signature)"
                : "cannot be opened (error " + std::to_string(code) + ")");
      all_well = false;
      continue;
    }
    if (index->KeyFieldNumber() > data->FieldCount()) {
      Print(platform::FullFileName(index->Name()),
            "key field number " + std::to_string(index->KeyFieldNumber()) +
                " beyond the data file's " + std::to_string(data->FieldCount()) + " fields");
      all_well = false;
      continue;
    }
    std::vector<std::string> problems = db::CheckTbx(*index);
    for (const auto& p : problems) Print(platform::FullFileName(index->Name()), p);
    if (problems.empty())
      Print(platform::FullFileName(index->Name()), "ok");
    else
      all_well = false;
    db::TakeDbError();
    db::TakeDbErrorFile();
  }
  data->Close();
  db::TakeDbError();
  return all_well ? 0 : 1;
}

// index FILE.DBF FIELD FILE.TBX
int RunIndex(const std::vector<std::string>& args) {
  if (args.size() != 3) return 2;
  std::vector<std::string> index_names = IndexNames(args, 2);
  std::string name = EnterFolderOf(args[0]);
  std::string local = LocalName(index_names[0]);
  // Creating the index truncates its file: never one of the table's own files.
  const std::string index_file = IndexOpenedName(local);
  const std::string data_file = OpenedName(name);
  const std::string memo_file = OpenedName(db::MemoFileNameFor(data_file));
  for (const std::string* own : {&data_file, &memo_file}) {
    if (SameFile(index_file, *own)) {
      return RefuseArguments("the index file " + args[2] + " is the " +
                             (own == &data_file ? "data" : "memo") + " file " +
                             platform::FullFileName(*own) + "; give the index another name");
    }
  }
  std::string shown = platform::FullFileName(name);
  auto data = db::DbfFile::OpenDbf(name);
  if (!data) return ReportEngineError(shown);
  shown = platform::FullFileName(data->Name());
  data->Open();
  if (db::PeekDbError() != 0) return ReportEngineError(shown);
  auto index = db::CreateTbx(local, args[1], data.get());
  if (!index) return ReportEngineError(index_names[0]);
  index->Open();
  {
    platform::ProgressLine progress(
        "zenitharo-db: indexing " + platform::FullFileName(data->Name()), "records",
        data->RecordCount(), platform::ProgressLine::kAlongsideTerminalOutput);
    if (data->RecordCount() >= kProgressRecords && progress.Shown()) {
      index->SetRebuildObserver([&progress](std::int32_t keys) { progress.Update(keys); });
    }
    index->Rebuild();
    index->SetRebuildObserver(nullptr);
  }
  std::int32_t keys = data->RecordCount();
  index->Close();
  data->Close();
  if (db::PeekDbError() != 0) return ReportEngineError(platform::FullFileName(index->Name()));
  db::FieldDescriptor field = data->FieldDescriptor(index->KeyFieldNumber());
  db::TakeDbError();
  Print(platform::FullFileName(index->Name()),
        std::to_string(keys) + " keys over field " + field.Name());
  return 0;
}

DbCommandEntry CheckEntry{{"check", "check FILE.DBF [FILE.TBX...]",
                           "checks the data file and its index files", RunCheck}};
DbCommandEntry IndexEntry{
    {"index", "index FILE.DBF FIELD FILE.TBX", "builds an index file over a field", RunIndex}};

}  // namespace
}  // namespace zendb
