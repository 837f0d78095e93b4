// zenitharo-db check and index: integrity check and repair of index files.
//
//   zenitharo-db check FILE.DBF [FILE.TBX...]
//       Reads every record of the data file and checks each index file against
//       it; in the diary's table also the dates (zenitharo-db-diary.h). Prints
//       every broken rule as "FILE: problem", or "FILE: ok". Exit
//       code 0 only when all is well, 1 when something is broken.
//   zenitharo-db index FILE.DBF FIELD FILE.TBX
//       Builds an index file over the named field from every record: in a new
//       file beside FILE.TBX, which then takes its place. Only a missing file,
//       an empty one or an index file (one that begins with the header every
//       index file has) is replaced; anything else is left as it is, with exit
//       code 2, as is an index name that is the data file or its memo file
//       (under any name: another letter case, a link). Exit code 0 when done,
//       1 after an engine error or a failed replacement (the old file then
//       stays whole and the new one is removed). On a terminal, a table of
//       10000 records or more shows the progress on standard error. The build
//       takes at most a quarter of the machine's memory, or
//       ZENITHARO_INDEX_MEMORY MiB (SetIndexMemory, zenitharo-db.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/zenitharo-db-diary.h"
#include "app/zenitharo-db.h"
#include "db/check.h"
#include "db/coding.h"
#include "db/dbf.h"
#include "db/errors.h"
#include "db/memo.h"
#include "db/tbx.h"
#include "db/tbx_page.h"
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

// --- index: the new file and its rename ---------------------------------------------

// The first 15 bytes of every index file: the signature, the four layout words
// (255, the page size, the longest key, the most entries of a node) and the
// root page, which never moves. The engine writes them when it creates the
// file and never changes them, so a file that begins with them is an index
// whatever else in it is damaged (its tree, its free list, a torn last page);
// no other kind of file begins with them by chance.
std::string IndexHeaderStart() {
  std::uint8_t start[db::tbx::kHdrFree] = {'T', 'B', 'X'};
  db::PutLe16(start + 3, 255);
  db::PutLe16(start + 5, db::kTbxPageSize);
  db::PutLe16(start + 7, db::kTbxMaxKey);
  db::PutLe16(start + 9, db::kTbxMaxEntries);
  db::PutLe32(start + db::tbx::kHdrRoot, 1);
  return std::string(reinterpret_cast<const char*>(start), sizeof start);
}

// The new index is built in a file of its own beside the old one, named after
// it (INDEX1.TBX.Ab12Cd.tmp), and renamed over it when complete. A signal that
// ends the tool (Ctrl+C, kill, a closed terminal) removes it first; only a
// kill that leaves no chance (SIGKILL, a power cut) leaves it, under that name.
constexpr std::size_t kTempEnding = 11;  // ".XXXXXX.tmp"
char TempPath[PATH_MAX + kTempEnding + 1];
volatile std::sig_atomic_t TempArmed = 0;

extern "C" void RemoveTempAndDie(int signal_number) {
  if (TempArmed) ::unlink(TempPath);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Holds the ending signals back while the temporary file's name changes hands.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int s : kEndingSignals) sigaddset(&held, s);
    sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// The temporary file: created empty (never one that is there), removed again
// by Discard or by a signal unless Commit renamed it over its target.
class TempIndexFile {
 public:
  ~TempIndexFile() { Discard(); }

  // Creates PATH.XXXXXX.tmp in PATH's folder; false with errno set on failure.
  bool Create(const std::string& path) {
    const std::string pattern = path + ".XXXXXX.tmp";
    if (pattern.size() >= sizeof TempPath) {
      errno = ENAMETOOLONG;
      return false;
    }
    for (int s : kEndingSignals) {
      struct sigaction now {};
      sigaction(s, nullptr, &now);
      if (now.sa_handler != SIG_IGN) std::signal(s, RemoveTempAndDie);
    }
    SignalsHeld held;
    std::memcpy(TempPath, pattern.c_str(), pattern.size() + 1);
    const int fd = ::mkstemps(TempPath, 4);
    if (fd < 0) return false;
    ::close(fd);
    TempArmed = 1;
    return true;
  }
  std::string Path() const { return TempPath; }

  // Gives the new file the old one's permissions and owner (a new file's for
  // a new index), puts it on the disk and renames it over `target`. False
  // with errno set when that fails; the temporary file stays then.
  bool Commit(const std::string& target, const struct stat* old) {
    mode_t mode;
    if (old != nullptr) {
      mode = old->st_mode & 07777;
      // The owner follows only when the tool may give it (run by root); else
      // the new file is the user's who built it.
      if (::chown(TempPath, old->st_uid, old->st_gid) != 0) errno = 0;
    } else {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    if (::chmod(TempPath, mode) != 0) return false;
    const int fd = ::open(TempPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced) return false;
    SignalsHeld held;
    if (::rename(TempPath, target.c_str()) != 0) return false;
    TempArmed = 0;
    return true;
  }

  void Discard() {
    SignalsHeld held;
    if (TempArmed) ::unlink(TempPath);
    TempArmed = 0;
  }
};

// The folder of a path, for syncing it after a rename.
void SyncFolderOf(const std::string& path) {
  std::string dir;
  platform::SplitPath(path, &dir, nullptr, nullptr);
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Whether the index may be written to `target` (the file the name opens);
// *replaced is where it goes (the file a link points to), *old its state when
// there is one. Else the refusal's exit code, its line printed.
int JudgeIndexTarget(const std::string& target, std::string* replaced, struct stat* old,
                     bool* exists) {
  const std::string shown = platform::FullFileName(target);
  *replaced = target;
  struct stat st;
  if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char real[PATH_MAX];
    if (::realpath(target.c_str(), real) == nullptr) {
      return RefuseArguments("the index file " + shown +
                             " is a link to a file that is not there; not replaced");
    }
    *replaced = platform::ExpandFileName(real);
  }
  int error_number = 0;
  switch (platform::InspectOutputTarget(*replaced, IndexHeaderStart(), &error_number)) {
    case platform::OutputTarget::kAbsent: *exists = false; return 0;
    case platform::OutputTarget::kReplace:
      *exists = ::stat(replaced->c_str(), old) == 0;
      // A rename would replace a file that may not be written; it stays as it is.
      if (*exists && ::access(replaced->c_str(), W_OK) != 0) {
        std::fprintf(stderr, "zenitharo-db: cannot replace %s: %s\n", shown.c_str(),
                     std::strerror(errno));
        return 1;
      }
      return 0;
    case platform::OutputTarget::kRefuse: break;
    case platform::OutputTarget::kUnreadable:
      std::fprintf(stderr, "zenitharo-db: cannot read %s: %s; not replaced\n", shown.c_str(),
                   std::strerror(error_number));
      return 1;
  }
  const bool regular = ::stat(replaced->c_str(), &st) == 0 && S_ISREG(st.st_mode);
  return RefuseArguments(
      shown + (regular ? " is not an index file (no index header)" : " is not a regular file") +
      "; not replaced: give the index another name");
}

// index FILE.DBF FIELD FILE.TBX
int RunIndex(const std::vector<std::string>& args) {
  if (args.size() != 3) return 2;
  std::vector<std::string> index_names = IndexNames(args, 2);
  std::string name = EnterFolderOf(args[0]);
  std::string local = LocalName(index_names[0]);
  // The new index replaces its file: never one of the table's own files.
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
  // Nor anything else that is not an index.
  std::string target;
  struct stat old {};
  bool exists = false;
  if (int refused = JudgeIndexTarget(index_file, &target, &old, &exists); refused != 0) {
    return refused;
  }
  const std::string target_shown = platform::FullFileName(target);
  // The engine takes names of up to 79 characters; the new file's is longer by
  // its ending. A name given from the data file's folder is short.
  if (platform::ExpandFileName(target).size() + kTempEnding > db::kDbMaxName) {
    return RefuseArguments("the index file's path " + target_shown + " is too long: outside the " +
                           "data file's folder it may have " +
                           std::to_string(db::kDbMaxName - kTempEnding) + " characters");
  }

  std::string shown = platform::FullFileName(name);
  auto data = db::DbfFile::OpenDbf(name);
  if (!data) return ReportEngineError(shown);
  shown = platform::FullFileName(data->Name());
  data->Open();
  if (db::PeekDbError() != 0) return ReportEngineError(shown);

  TempIndexFile temp;
  if (!temp.Create(target)) {
    std::fprintf(stderr, "zenitharo-db: cannot create a new file beside %s: %s\n",
                 target_shown.c_str(), std::strerror(errno));
    return 1;
  }
  const std::string temp_name = platform::ExpandFileName(temp.Path());
  auto failed = [&](std::unique_ptr<db::TbxIndex>* index) {
    if (index != nullptr) index->reset();  // closed before its file goes
    temp.Discard();
    return ReportEngineError(target_shown, temp_name, target_shown);
  };
  auto index = db::CreateTbx(temp_name, args[1], data.get());
  if (!index) return failed(nullptr);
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
  if (db::PeekDbError() != 0) return failed(&index);
  db::FieldDescriptor field = data->FieldDescriptor(index->KeyFieldNumber());
  db::TakeDbError();
  if (!temp.Commit(target, exists ? &old : nullptr)) {
    const int error_number = errno;
    temp.Discard();
    std::fprintf(stderr, "zenitharo-db: cannot replace %s: %s; it is left as it was\n",
                 target_shown.c_str(), std::strerror(error_number));
    return 1;
  }
  SyncFolderOf(target);
  Print(target_shown, std::to_string(keys) + " keys over field " + field.Name());
  return 0;
}

}  // namespace

bool SetIndexMemory() {
  std::uint64_t bytes = 0;
  if (const char* given = std::getenv("ZENITHARO_INDEX_MEMORY"); given != nullptr) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long mib = std::strtoull(given, &end, 10);
    if (*given < '0' || *given > '9' || *end != '\0' || errno != 0 || mib == 0 ||
        mib > (std::uint64_t{1} << 40)) {
      std::fprintf(stderr,
                   "zenitharo-db: ZENITHARO_INDEX_MEMORY is \"%s\"; give a whole number of MiB "
                   "from 1 up\n",
                   given);
      return false;
    }
    bytes = static_cast<std::uint64_t>(mib) << 20;
  } else {
    const long pages = ::sysconf(_SC_PHYS_PAGES), page_size = ::sysconf(_SC_PAGE_SIZE);
    bytes = pages > 0 && page_size > 0
                ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size) / 4
                : 0;
  }
  if (bytes > 0) db::SetRebuildCachePages(static_cast<std::size_t>(bytes / db::kTbxPageSize));
  return true;
}

namespace {

DbCommandEntry CheckEntry{{"check", "check FILE.DBF [FILE.TBX...]",
                           "checks the data file and its index files", RunCheck}};
DbCommandEntry IndexEntry{
    {"index", "index FILE.DBF FIELD FILE.TBX", "builds an index file over a field", RunIndex}};

}  // namespace
}  // namespace zendb
