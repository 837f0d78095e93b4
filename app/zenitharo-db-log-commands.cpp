// zenitharo-db log-export and log-import (the exchange itself: zenitharo-db-log.h).
//
//   zenitharo-db log-export DIARY.DBF [--format oal|csv] [-o FILE] [--zone Z] [--observer NAME]
//       Prints the diary's entries in date order as an OpenAstronomyLog 2.1 file
//       (the default) or as CSV, or writes them to FILE: through a new file beside
//       it that then takes its place, replacing only a missing file, an empty one
//       or a file of the same kind (one this command wrote). The entries' times
//       are local time of the place in the Location.cfg beside the diary, or of
//       the zone Z (hours east of Greenwich) when given. The observer is NAME, else
//       the login name. Entries without a calendar date are left out and counted.
//   zenitharo-db log-import DIARY.DBF FILE [--zone Z] [--dry-run]
//       Adds every observation (or row) of FILE to the diary, unless an entry with
//       the same date, time, key word and subject is there already. The new table
//       and, for MYBOOK.DBF, its two indexes MYBKNDX1.TBX and MYBKNDX2.TBX are
//       built in new files beside them and renamed into place, the indexes first
//       and the data file last: a run that ends before the last rename leaves the
//       diary as it was (an index file renamed already no longer matches the data
//       file, and the diary's open builds it afresh), after it the whole import.
//       A file that is not read whole, or a diary that fails its check, changes
//       nothing (exit code 1). --dry-run reads and counts, and writes nothing. An
//       import takes the folder's lock (ZENITHARO.LCK) and is refused, exit code 1,
//       while a program has the diary or the location screen open there.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/cli_args.h"
#include "app/zenitharo-db-diary.h"
#include "app/zenitharo-db-log.h"
#include "app/zenitharo-db.h"
#include "db/dbf.h"
#include "db/errors.h"
#include "db/tbx.h"
#include "platform/files.h"
#include "platform/folder_lock.h"
#include "platform/forms.h"
#include "platform/keyboard.h"
#include "platform/kill_switch.h"
#include "platform/std_streams.h"
#include "shell/config.h"
#include "shell/program.h"
#include "shell/state.h"

namespace zendb {
namespace {

constexpr const char* kTextFields[log::kLineCount] = {"Z1", "Z2", "Z3", "Z4", "Z5",
                                                      "Z6", "Z7", "Z8", "Z9", "Z10"};

// The numbers of the diary's fields in a data file.
struct DiaryFields {
  int Date = 0, Time = 0, Keyword = 0, Subject = 0, Sort = 0;
  int Lines[log::kLineCount] = {};
};

int FieldNumber(db::DbfFile& data, const std::string& name, std::size_t length) {
  for (int n = 1; n <= data.FieldCount(); ++n) {
    const db::FieldDescriptor f = data.FieldDescriptor(n);
    if (f.Name() == name) {
      return f.Type == 'C' && static_cast<std::size_t>(f.Length) == length ? n : 0;
    }
  }
  return 0;
}

// False when the table lacks one of the diary's fields (of its type and width).
bool FindDiaryFields(db::DbfFile& data, DiaryFields* f) {
  f->Date = FieldNumber(data, "DATE", 10);
  f->Time = FieldNumber(data, "TIME", 8);
  f->Keyword = FieldNumber(data, "KEYWORD", log::kKeywordWidth);
  f->Subject = FieldNumber(data, "TITEL", log::kSubjectWidth);
  f->Sort = FieldNumber(data, "SORTDATE", 14);
  bool all = f->Date && f->Time && f->Keyword && f->Subject && f->Sort;
  for (int i = 0; i < log::kLineCount; ++i) {
    f->Lines[i] = FieldNumber(data, kTextFields[i], log::kLineWidth);
    all = all && f->Lines[i] != 0;
  }
  return all;
}

std::string TrimRight(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// SORTDATE as a diary save makes it from DATE and TIME.
std::string SortDateOf(const std::string& date, const std::string& time) {
  return date.substr(6, 4) + date.substr(0, 2) + date.substr(3, 2) + time.substr(0, 2) +
         time.substr(3, 2) + time.substr(6, 2);
}

struct DiaryEntry {
  log::Entry Entry;
  std::string Sort;
  std::int32_t Record;
};

// The live entries of an open data file in date order (SORTDATE, then record
// number); *undated counts those without a calendar date, which are left out.
// Records appended but never saved (all blank) are passed over.
std::vector<log::Entry> ReadEntries(db::DbfFile& data, const DiaryFields& f, long* undated) {
  std::vector<DiaryEntry> all;
  for (std::int32_t r = 1; r <= data.RecordCount(); ++r) {
    data.GoTo(r);
    if (db::PeekDbError() != 0) return {};
    if (data.IsDeleted()) continue;
    DiaryEntry d;
    d.Record = r;
    d.Entry.Date = data.GetField(f.Date);
    d.Entry.Time = data.GetField(f.Time);
    d.Entry.Keyword = TrimRight(data.GetField(f.Keyword));
    d.Entry.Subject = TrimRight(data.GetField(f.Subject));
    bool blank = d.Entry.Keyword.empty() && d.Entry.Subject.empty() &&
                 TrimRight(d.Entry.Date).empty() && TrimRight(d.Entry.Time).empty();
    for (int i = 0; i < log::kLineCount; ++i) {
      d.Entry.Lines[static_cast<std::size_t>(i)] = TrimRight(data.GetField(f.Lines[i]));
      blank = blank && d.Entry.Lines[static_cast<std::size_t>(i)].empty();
    }
    if (blank) continue;
    if (!platform::IsCalendarDate(d.Entry.Date)) {
      ++*undated;
      continue;
    }
    d.Sort = SortDateOf(d.Entry.Date, d.Entry.Time + std::string(8, ' '));
    all.push_back(std::move(d));
  }
  std::stable_sort(all.begin(), all.end(),
                   [](const DiaryEntry& a, const DiaryEntry& b) { return a.Sort < b.Sort; });
  std::vector<log::Entry> entries;
  entries.reserve(all.size());
  for (auto& d : all) entries.push_back(std::move(d.Entry));
  return entries;
}

// The place of the Location.cfg in the working folder (the built-in place
// without one), read as the program reads it; the zone replaced by `zone`
// when one was given.
log::Place LoadPlace(bool zone_given, double zone) {
  shell::ResetProgram();
  shell::Sky.PlaceName = shell::kDefaultPlaceName;
  shell::Sky.Longitude = -8.21;
  shell::Sky.Latitude = 47.42;
  shell::Sky.TimeZone = 1;
  platform::TextFile file(shell::Sky.LocationFileName);
  if (file.Reset()) {
    std::vector<std::string> lines;
    std::string line;
    do {
      file.ReadLine(&line);
      if (platform::IoStatus() != 0) break;
      lines.push_back(line);
    } while (!file.Eof());
    file.Close();
    platform::DecodeEditedLines(lines);
    for (const std::string& text : lines)
      shell::ParseConfigLine(text.substr(0, shell::kConfigLineLength));
  }
  platform::TakeIoStatus();
  log::Place place;
  place.Name = shell::Sky.PlaceName;
  place.EastLongitude = -shell::Sky.Longitude;
  place.Latitude = shell::Sky.Latitude;
  place.ZoneMinutes = static_cast<int>(std::lround((zone_given ? zone : shell::Sky.TimeZone) * 60));
  return place;
}

std::string LoginName() {
  if (const passwd* pw = ::getpwuid(::geteuid()); pw != nullptr && pw->pw_name[0] != '\0') {
    return pw->pw_name;
  }
  if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0') return user;
  return "observer";
}

// Opens a diary for reading: the data file open, its fields found. Else the
// exit code (its line printed) in *code.
std::unique_ptr<db::DbfFile> OpenDiary(const std::string& name, DiaryFields* fields,
                                       std::string* shown, int* code) {
  *shown = platform::FullFileName(name);
  auto data = db::DbfFile::OpenDbf(name);
  if (!data) {
    *code = ReportEngineError(*shown);
    return nullptr;
  }
  *shown = platform::FullFileName(data->Name());
  data->Open();
  if (db::PeekDbError() != 0) {
    *code = ReportEngineError(*shown);
    return nullptr;
  }
  if (!FindDiaryFields(*data, fields)) {
    data->Close();
    db::TakeDbError();
    std::fprintf(stderr,
                 "zenitharo-db: %s is not a diary (no fields DATE, TIME, KEYWORD, "
                 "TITEL, Z1 to Z10 and SORTDATE as MYBOOK.DBF has them)\n",
                 Cp437ToUtf8(*shown).c_str());
    *code = 1;
    return nullptr;
  }
  return data;
}

// Writes `text` to `path` through a new file beside it and a rename; only a
// missing file, an empty one or one that begins with `signature` is replaced.
// A device or a FIFO is written directly. Returns the exit code.
int WriteOutput(const std::string& path, const std::string& text, const std::string& signature,
                const char* kind) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.flush();
    if (!out) {
      std::fprintf(stderr, "zenitharo-db: cannot write %s: %s\n", path.c_str(),
                   std::strerror(errno));
      return 1;
    }
    return 0;
  }
  std::string error;
  if (!platform::MayReplaceFile(path, signature, kind, error)) {
    std::fprintf(stderr, "zenitharo-db: %s\n", error.c_str());
    return 1;
  }
  std::string temp = path + ".XXXXXX.tmp";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  const int fd = ::mkstemps(name.data(), 4);
  if (fd < 0) {
    std::fprintf(stderr, "zenitharo-db: cannot create a new file beside %s: %s\n", path.c_str(),
                 std::strerror(errno));
    return 1;
  }
  temp = name.data();
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ok = ok && ::fchmod(fd, 0666 & ~mask) == 0 && ::fsync(fd) == 0;
  const int error_number = errno;
  ::close(fd);
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    const int e = ok ? errno : error_number;
    ::unlink(temp.c_str());
    std::fprintf(stderr, "zenitharo-db: cannot write %s: %s; it is left as it was\n", path.c_str(),
                 std::strerror(e));
    return 1;
  }
  return 0;
}

// log-export DIARY.DBF [--format oal|csv] [-o FILE] [--zone Z] [--observer NAME]
int RunLogExport(const std::vector<std::string>& args) {
  cli::SetProgramName("zenitharo-db");
  std::string diary, format = "oal", output, observer;
  bool zone_given = false, observer_given = false;
  double zone = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--format" && has_value) {
      format = args[++i];
      if (format != "oal" && format != "csv") {
        return RefuseArguments("--format: " + format + " is neither oal nor csv");
      }
    } else if (a == "-o" && has_value) {
      output = args[++i];
    } else if (a == "--zone" && has_value) {
      zone = cli::ParseZone(a, args[++i]);
      zone_given = true;
    } else if (a == "--observer" && has_value) {
      observer = args[++i];
      observer_given = true;
    } else if (a.rfind("-", 0) == 0 || !diary.empty()) {
      return 2;
    } else {
      diary = a;
    }
  }
  if (diary.empty()) return 2;
  if (!output.empty() && output[0] != '/') {
    char here[PATH_MAX];
    if (::getcwd(here, sizeof here) != nullptr) output = std::string(here) + "/" + output;
  }
  const std::string name = EnterFolderOf(diary);
  const log::Place place = LoadPlace(zone_given, zone);
  DiaryFields fields;
  std::string shown;
  int code = 0;
  auto data = OpenDiary(name, &fields, &shown, &code);
  if (!data) return code;
  long undated = 0;
  const std::vector<log::Entry> entries = ReadEntries(*data, fields, &undated);
  if (db::PeekDbError() != 0) return ReportEngineError(shown);
  data->Close();
  db::TakeDbError();
  if (undated > 0) {
    std::fprintf(stderr, "zenitharo-db: %s: %ld entries without a calendar date left out\n",
                 Cp437ToUtf8(shown).c_str(), undated);
  }
  const std::string text =
      format == "oal" ? log::ExportOal(entries, place, observer_given ? observer : LoginName())
                      : log::ExportCsv(entries, place);
  if (output.empty()) {
    platform::WriteStdout(text);
    return 0;
  }
  return WriteOutput(
      output, text, format == "oal" ? log::OalSignature() : log::CsvSignature(),
      format == "oal" ? "an OpenAstronomyLog file of the diary" : "a CSV file of the diary");
}

// --- log-import ----------------------------------------------------------------------

using EntryKey = std::tuple<std::string, std::string, std::string, std::string>;

EntryKey KeyOf(const log::Entry& e) {
  return {e.Date, e.Time, TrimRight(e.Keyword), TrimRight(e.Subject)};
}

bool SameName(std::string a, const char* b) {
  for (char& c : a) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return a == b;
}

// Puts a new file on the disk (its data, before a rename makes it the file).
bool SyncFile(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// The new files of an import, removed again unless renamed into place.
class NewFiles {
 public:
  ~NewFiles() {
    for (const std::string& n : names_) ::unlink(n.c_str());
  }
  void Add(const std::string& name) { names_.push_back(name); }
  void Renamed(const std::string& name) {
    names_.erase(std::remove(names_.begin(), names_.end(), name), names_.end());
  }

 private:
  std::vector<std::string> names_;
};

bool CopyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  platform::KillSwitchEvent();
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  platform::KillSwitchEvent();
  out << bytes.str();
  out.flush();
  return static_cast<bool>(out);
}

// log-import DIARY.DBF FILE [--zone Z] [--dry-run]
int RunLogImport(const std::vector<std::string>& args) {
  cli::SetProgramName("zenitharo-db");
  std::vector<std::string> files;
  bool zone_given = false, dry_run = false;
  double zone = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--zone" && i + 1 < args.size()) {
      zone = cli::ParseZone(a, args[++i]);
      zone_given = true;
    } else if (a == "--dry-run") {
      dry_run = true;
    } else if (a.rfind("-", 0) == 0 && a != "-") {
      return 2;
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2) return 2;
  const std::string& log_name = files[1];
  std::string text;
  {
    std::ifstream in(log_name, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "zenitharo-db: cannot read %s: %s\n", log_name.c_str(),
                   std::strerror(errno));
      return 1;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
  }
  const std::string name = EnterFolderOf(files[0]);
  // An import replaces the diary's files: it takes the folder's lock as the
  // database screens do, so a program in the diary keeps what it saves.
  platform::FolderLock lock;
  if (!dry_run && !lock.Acquire()) {
    const char* why = lock.Refusal() == platform::LockRefusal::kWriteProtected
                          ? "the folder cannot be written"
                      : lock.Refusal() == platform::LockRefusal::kUnusable
                          ? "its lock file ZENITHARO.LCK cannot be used"
                          : "its tables are in use by a Zenitharo window";
    std::fprintf(stderr, "zenitharo-db: %s: %s; nothing imported\n", files[0].c_str(), why);
    return 1;
  }
  const log::Place place = LoadPlace(zone_given, zone);
  std::vector<log::Entry> imported;
  log::ImportNotes notes;
  std::string error;
  if (!log::ReadLog(text, place, &imported, &notes, &error)) {
    std::fprintf(stderr, "zenitharo-db: %s: %s; nothing imported\n", log_name.c_str(),
                 error.c_str());
    return 1;
  }
  DiaryFields fields;
  std::string shown;
  int code = 0;
  auto data = OpenDiary(name, &fields, &shown, &code);
  if (!data) return code;
  const std::string shown_utf8 = Cp437ToUtf8(shown);
  if (!CheckDiaryDates(*data, shown)) {
    std::fprintf(stderr, "zenitharo-db: %s fails its check; nothing imported\n",
                 shown_utf8.c_str());
    return 1;
  }
  long undated = 0;
  std::set<EntryKey> present;
  for (const log::Entry& e : ReadEntries(*data, fields, &undated)) present.insert(KeyOf(e));
  if (db::PeekDbError() != 0) return ReportEngineError(shown);
  const std::string data_name = data->Name();
  data->Close();
  if (db::PeekDbError() != 0) return ReportEngineError(shown);
  std::vector<const log::Entry*> added;
  long skipped = 0;
  for (const log::Entry& e : imported) {
    if (present.insert(KeyOf(e)).second) {
      added.push_back(&e);
    } else {
      ++skipped;
    }
  }
  auto summary = [&](const char* verb) {
    std::string line = shown_utf8 + ": " + std::to_string(added.size()) + " entries " + verb +
                       ", " + std::to_string(skipped) + " there already (skipped)";
    if (notes.CutEntries > 0) {
      line += ", " + std::to_string(notes.CutEntries) + " cut to fit their fields (" +
              std::to_string(notes.CutCharacters) +
              " characters not stored, \"...\" ends their last line)";
    }
    if (notes.Replaced > 0) {
      line += ", " + std::to_string(notes.Replaced) +
              " characters without a code page 437 form stored as \"?\"";
    }
    platform::WriteStdout(line + "\n");
  };
  if (dry_run || added.empty()) {
    summary(dry_run ? "to add" : "added");
    return 0;
  }

  // The new table beside the old one, then its indexes over it.
  std::string dir, base, ext;
  platform::SplitPath(platform::ExpandFileName(data_name), &dir, &base, &ext);
  const std::string new_data = base + ext + ".import.tmp";
  NewFiles new_files;
  new_files.Add(new_data);
  if (!CopyFile(data_name, new_data)) {
    std::fprintf(stderr, "zenitharo-db: cannot copy %s beside it: %s; nothing imported\n",
                 shown_utf8.c_str(), std::strerror(errno));
    return 1;
  }
  auto failed = [&](const std::string& file) {
    return ReportEngineError(file, platform::ExpandFileName(new_data), shown);
  };
  {
    auto copy = db::DbfFile::OpenDbf(new_data);
    if (!copy) return failed(shown);
    copy->Open();
    // Records an add appended and never saved go, as the diary's open removes them.
    std::int32_t keep = copy->RecordCount();
    for (; keep > 0 && db::PeekDbError() == 0; --keep) {
      copy->GoTo(keep);
      bool blank = !copy->IsDeleted();
      for (int n = 1; blank && n <= copy->FieldCount(); ++n)
        blank = TrimRight(copy->GetField(n)).empty();
      if (!blank) break;
    }
    if (db::PeekDbError() == 0 && keep < copy->RecordCount()) copy->TruncateRecords(keep);
    for (const log::Entry* e : added) {
      if (db::PeekDbError() != 0) break;
      copy->AppendBlank();
      copy->PutField(fields.Date, e->Date);
      copy->PutField(fields.Time, e->Time);
      copy->PutField(fields.Keyword, e->Keyword);
      copy->PutField(fields.Subject, e->Subject);
      for (int i = 0; i < log::kLineCount; ++i)
        copy->PutField(fields.Lines[i], e->Lines[static_cast<std::size_t>(i)]);
      copy->PutField(fields.Sort, SortDateOf(e->Date, e->Time));
      copy->WriteRecord();
    }
    copy->Close();
    if (db::PeekDbError() != 0) return failed(shown);
  }
  // The diary's own indexes, when this is the diary's own table.
  struct IndexPlan {
    const char* File;
    const char* Field;
  };
  std::vector<IndexPlan> plans;
  if (SameName(base + ext, "MYBOOK.DBF"))
    plans = {{"MYBKNDX1.TBX", "KEYWORD"}, {"MYBKNDX2.TBX", "SORTDATE"}};
  std::vector<std::string> new_indexes;
  for (const IndexPlan& plan : plans) {
    const std::string temp = std::string(plan.File) + ".import.tmp";
    new_files.Add(temp);
    auto copy = db::DbfFile::OpenDbf(new_data);
    if (!copy) return failed(shown);
    auto index = db::CreateTbx(temp, plan.Field, copy.get());
    if (!index) return failed(plan.File);
    copy->Open();
    index->Open();
    index->Rebuild();
    index->Close();
    copy->Close();
    if (db::PeekDbError() != 0) return failed(plan.File);
    new_indexes.push_back(temp);
  }
  std::vector<std::string> to_sync = new_indexes;
  to_sync.push_back(new_data);
  for (const std::string& n : to_sync) {
    if (!SyncFile(n)) {
      std::fprintf(stderr, "zenitharo-db: cannot write %s: %s; nothing imported\n", n.c_str(),
                   std::strerror(errno));
      return 1;
    }
  }
  // The indexes first, the data file last: until its rename the old table
  // stands, and the indexes renamed before it no longer match it.
  for (std::size_t i = 0; i < new_indexes.size(); ++i) {
    if (!platform::RenameFile(new_indexes[i], plans[i].File)) {
      const int io = platform::TakeIoStatus();
      std::fprintf(stderr, "zenitharo-db: cannot replace %s (I/O error %d); nothing imported\n",
                   plans[i].File, io);
      // The diary's open builds an index that does not match its table afresh.
      return 1;
    }
    new_files.Renamed(new_indexes[i]);
  }
  if (!platform::RenameFile(new_data, base + ext)) {
    const int io = platform::TakeIoStatus();
    std::fprintf(stderr, "zenitharo-db: cannot replace %s (I/O error %d); nothing imported\n",
                 shown_utf8.c_str(), io);
    return 1;
  }
  new_files.Renamed(new_data);
  if (const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  summary("added");
  return 0;
}

DbCommandEntry LogExportEntry{
    {"log-export", "log-export DIARY.DBF [--format oal|csv] [-o FILE] [--zone Z] [--observer NAME]",
     "prints the diary as an OpenAstronomyLog 2.1 or CSV file", RunLogExport}};
DbCommandEntry LogImportEntry{{"log-import", "log-import DIARY.DBF FILE [--zone Z] [--dry-run]",
                               "adds an OpenAstronomyLog 2.1 or CSV file to the diary",
                               RunLogImport}};

}  // namespace
}  // namespace zendb
