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
#include "app/diary_log.h"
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

// Reports a failure of the diary's exchange on standard error; the exit code.
int Report(const log::Failure& failure) {
  if (failure.Engine) return ReportEngineError(failure.File, failure.Recorded, failure.Shown);
  std::fprintf(stderr, "zenitharo-db: %s\n", failure.Message.c_str());
  return 1;
}

std::string LoginName() {
  if (const passwd* pw = ::getpwuid(::geteuid()); pw != nullptr && pw->pw_name[0] != '\0') {
    return pw->pw_name;
  }
  if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0') return user;
  return "observer";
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
  shell::ResetProgram();
  const log::Place place = log::LoadPlace(zone_given, zone);
  std::vector<log::Entry> entries;
  long undated = 0;
  std::string shown;
  log::Failure failure;
  if (!log::ReadDiary(name, &entries, &undated, &shown, &failure)) return Report(failure);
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
  shell::ResetProgram();
  const log::Place place = log::LoadPlace(zone_given, zone);
  std::vector<log::Entry> imported;
  log::ImportNotes notes;
  std::string error;
  if (!log::ReadLog(text, place, &imported, &notes, &error)) {
    std::fprintf(stderr, "zenitharo-db: %s: %s; nothing imported\n", log_name.c_str(),
                 error.c_str());
    return 1;
  }
  std::string summary;
  log::Failure failure;
  if (!log::ImportIntoDiary(name, imported, notes, dry_run, &summary, &failure)) {
    return Report(failure);
  }
  platform::WriteStdout(summary + "\n");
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
