// Files of the virtual PC: status word, host and in-memory file systems, fault
// injection, and the File / TextFile objects. See files.h for the conventions.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/kill_switch.h"
#include "platform/machine.h"

namespace platform {

// --- Status word ---------------------------------------------------------------

namespace {
// The host file system stays outside the machine (machine.h): it owns the
// working folder's handle, which belongs to the process for the whole run.
HostFileSystem HostFileSystemOfProcess;

// toupper is defined only for unsigned char values and EOF; without the inner cast, a byte above
// 127 could arrive as a negative number.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

int IoStatus() { return TheMachine().IoStatus; }

// Reading also clears the word, which lets File, TextFile, RenameFile and DeleteFile work again
// after an error.
int TakeIoStatus() { return std::exchange(TheMachine().IoStatus, 0); }

// The first failure wins: later codes are dropped until TakeIoStatus clears the word, so a failing
// close does not hide the write error before it. Passing 0 clears nothing.
void SetIoStatus(int code) {
  int& status = TheMachine().IoStatus;
  if (status == 0) status = code;
}

// A null pointer in the machine stands for the host file system, so SetFileSystem(nullptr) goes
// back to it.
FileSystem& Files() {
  FileSystem* installed = TheMachine().Files;
  return installed ? *installed : HostFileSystemOfProcess;
}
void SetFileSystem(FileSystem* fs) { TheMachine().Files = fs; }

// Remembers what was installed before, null included, for the destructor to put back. Nested
// scopes must end in reverse order, as blocks do, or the wrong file system is restored.
ScopedFileSystem::ScopedFileSystem(FileSystem* fs) : previous_(TheMachine().Files) {
  TheMachine().Files = fs;
}
ScopedFileSystem::~ScopedFileSystem() { TheMachine().Files = previous_; }

// --- Host file system -------------------------------------------------------------

namespace {

// `fallback` is the caller's own code for errors not listed: a full disk (ENOSPC) during a write
// comes out as kIoWriteError.
int CodeFromErrno(int e, int fallback) {
  switch (e) {
    case ENOENT: return kIoFileNotFound;
    case ENOTDIR: return kIoPathNotFound;
    case EMFILE:
    case ENFILE: return kIoTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return kIoAccessDenied;
    default: return fallback;
  }
}

// Missing file or missing folder: DOS tells the two apart. `dir_fd` is the
// folder relative names are taken in.
int NotFoundCode(int dir_fd, const std::string& name) {
  std::filesystem::path p(name);
  // A bare name lies in the folder of dir_fd, so only the file can be missing. For "data/a.txt"
  // the answer depends on whether "data" exists and is a folder.
  if (!p.has_parent_path()) return kIoFileNotFound;
  struct stat st;
  if (::fstatat(dir_fd, p.parent_path().c_str(), &st, 0) != 0 || !S_ISDIR(st.st_mode))
    return kIoPathNotFound;
  return kIoFileNotFound;
}

// Takes the name as it stands if such an entry exists, else the one entry of its
// folder whose name differs only in letter case.
std::string ResolveCase(int dir_fd, const std::string& name) {
  struct stat st;
  // An exact match wins over one in another case. The entry itself is examined, so a symbolic link
  // counts as existing even when its target is gone.
  if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return name;
  std::filesystem::path p(name);
  // Only the last part of the name is matched without regard to case. With "data/A.TXT" on disk,
  // "data/a.txt" finds it, but the folder has to be spelled as it is.
  std::string dir = p.has_parent_path() ? p.parent_path().string() : ".";
  std::string want = Upper(p.filename().string());
  if (want.empty()) return name;
  int fd = ::openat(dir_fd, dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return name;
  // On success the stream owns fd and closedir closes both; on failure fd still has to be closed
  // by hand.
  DIR* d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    return name;
  }
  std::string found;
  while (dirent* e = ::readdir(d)) {
    if (Upper(e->d_name) == want) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  // Returning the name unchanged lets a create use the caller's spelling and makes other calls
  // fail with ENOENT, which NotFoundCode then refines.
  if (found.empty()) return name;
  return p.has_parent_path() ? (p.parent_path() / found).string() : found;
}

// A name that is there but is not a regular file or a folder: it counts as
// missing, and the user is told why the program does not take it.
void NoticeNotRegular(const std::string& name, mode_t mode) {
  const char* what = S_ISFIFO(mode)                   ? "a FIFO"
                     : S_ISSOCK(mode)                 ? "a socket"
                     : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                                                      : "not a regular file";
  std::fprintf(stderr, "%s: %s is %s, taken as missing\n", program_invocation_short_name,
               name.c_str(), what);
}

// An open file that owns its descriptor and keeps its own position, which it passes to pread and
// pwrite; the descriptor's offset plays no part.
class HostOpenFile : public OpenFile {
 public:
  explicit HostOpenFile(int fd) : fd_(fd) {}
  ~HostOpenFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  int Read(void* buffer, std::size_t n, std::size_t* got) override {
    *got = 0;
    auto* p = static_cast<char*>(buffer);
    // Repeats until n bytes have come or the file ends, so a short count with kIoOk means end of
    // file. A call interrupted by a signal is repeated at the same place.
    while (*got < n) {
      ssize_t r = ::pread(fd_, p + *got, n - *got, static_cast<off_t>(pos_ + *got));
      if (r < 0) {
        if (errno == EINTR) continue;
        return kIoReadError;
      }
      if (r == 0) break;
      *got += static_cast<std::size_t>(r);
    }
    pos_ += *got;
    return kIoOk;
  }
  int Write(const void* buffer, std::size_t n) override {
    // Comes before the bytes change, so whatever it does meets the file in its old state.
    // Truncate, a create, Rename and Remove keep the same order.
    KillSwitchEvent();
    const auto* p = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < n) {
      ssize_t r = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(pos_ + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        // Only a refusal keeps its own code; other failures, such as a full disk, become
        // kIoWriteError. pos_ moves only after all n bytes are written.
        return CodeFromErrno(errno, kIoWriteError) == kIoAccessDenied ? kIoAccessDenied
                                                                      : kIoWriteError;
      }
      done += static_cast<std::size_t>(r);
    }
    pos_ += n;
    return kIoOk;
  }
  int Seek(std::uint64_t position) override {
    pos_ = position;
    return kIoOk;
  }
  int Size(std::uint64_t* size) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return kIoReadError;
    *size = static_cast<std::uint64_t>(st.st_size);
    return kIoOk;
  }
  int Truncate() override {
    KillSwitchEvent();
    // pos_ becomes the new length: at position 100 of a 300-byte file, the first 100 bytes stay.
    return ::ftruncate(fd_, static_cast<off_t>(pos_)) == 0 ? kIoOk : kIoWriteError;
  }
  int Sync() override { return ::fsync(fd_) == 0 ? kIoOk : kIoWriteError; }
  int Close() override {
    int rc = ::close(fd_);
    // Forgotten even when close fails, so the destructor cannot close a number the system may have
    // given to another file by then.
    fd_ = -1;
    return rc == 0 ? kIoOk : kIoWriteError;
  }

 private:
  int fd_;
  std::uint64_t pos_ = 0;
};

}  // namespace

HostFileSystem::~HostFileSystem() {
  if (dir_fd_ >= 0) ::close(dir_fd_);
}

bool HostFileSystem::UseFolder(const std::string& path, std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = "cannot open the folder " + path + ": " + std::strerror(errno);
    return false;
  }
  // The new folder is opened and its full path found before the old handle is given up, so a
  // failure up to here leaves the previous folder in use.
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(path, ec);
  if (ec) {
    ::close(fd);
    if (error) *error = "cannot find the full path of " + path + ": " + ec.message();
    return false;
  }
  if (dir_fd_ >= 0) ::close(dir_fd_);
  dir_fd_ = fd;
  dir_path_ = full.lexically_normal().string();
  // Normalizing keeps a trailing slash, so "/work/" is cut to "/work"; the size check spares the
  // root "/".
  if (dir_path_.size() > 1 && dir_path_.back() == '/') dir_path_.pop_back();
  return true;
}

// Until UseFolder has succeeded, AT_FDCWD makes the ...at calls start from the current folder of
// the process.
int HostFileSystem::FolderHandle() const { return dir_fd_ >= 0 ? dir_fd_ : AT_FDCWD; }

std::string HostFileSystem::FolderPath() const {
  if (dir_fd_ >= 0) return dir_path_;
  std::error_code ec;
  std::filesystem::path here = std::filesystem::current_path(ec);
  return ec ? std::string(".") : here.string();
}

int HostFileSystem::Open(const std::string& name, OpenMode mode, std::unique_ptr<OpenFile>* out) {
  out->reset();
  if (name.empty()) return kIoFileNotFound;
  const int at = dir_fd_ >= 0 ? dir_fd_ : AT_FDCWD;
  std::string path = ResolveCase(at, name);
  // Opened without blocking, so that a FIFO of that name cannot hold the
  // program; blocking is switched back on once the file is known to be regular.
  int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  switch (mode) {
    case OpenMode::kRead: flags |= O_RDONLY; break;
    case OpenMode::kReadWrite: flags |= O_RDWR; break;
    case OpenMode::kCreate: flags |= O_RDWR | O_CREAT; break;
  }
  if (mode == OpenMode::kCreate) KillSwitchEvent();
  int fd = ::openat(at, path.c_str(), flags, 0644);
  if (fd < 0) {
    int e = errno;
    if (e == ENOENT) return NotFoundCode(at, path);
    return CodeFromErrno(e, kIoAccessDenied);
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return kIoAccessDenied;
  }
  // POSIX lets a folder be opened for reading, so it is refused here, with the same code that
  // EISDIR gives when opening for writing.
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    if (S_ISDIR(st.st_mode)) return kIoAccessDenied;
    NoticeNotRegular(path, st.st_mode);
    return kIoFileNotFound;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Cut only now: a create never truncates what it must not open.
  if (mode == OpenMode::kCreate && st.st_size != 0 && ::ftruncate(fd, 0) != 0) {
    int e = errno;
    ::close(fd);
    return CodeFromErrno(e, kIoWriteError);
  }
  *out = std::make_unique<HostOpenFile>(fd);
  return kIoOk;
}

int HostFileSystem::Rename(const std::string& from, const std::string& to) {
  const int at = dir_fd_ >= 0 ? dir_fd_ : AT_FDCWD;
  std::string src = ResolveCase(at, from);
  // The target is resolved as well: if "stars.dat" exists, a rename to "STARS.DAT" replaces it
  // instead of adding a second file. renameat swaps an existing target in one step, which
  // WriteFileAtomically depends on.
  std::string dst = ResolveCase(at, to);
  KillSwitchEvent();
  if (::renameat(at, src.c_str(), at, dst.c_str()) != 0) {
    int e = errno;
    if (e == ENOENT) return NotFoundCode(at, src);
    return CodeFromErrno(e, kIoAccessDenied);
  }
  return kIoOk;
}

int HostFileSystem::Remove(const std::string& name) {
  const int at = dir_fd_ >= 0 ? dir_fd_ : AT_FDCWD;
  std::string path = ResolveCase(at, name);
  struct stat st;
  // Folders are refused before KillSwitchEvent, so a refusal raises no event. A link to a folder
  // is not followed; the link itself is removed.
  if (::fstatat(at, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
    return kIoAccessDenied;
  KillSwitchEvent();
  if (::unlinkat(at, path.c_str(), 0) != 0) {
    int e = errno;
    if (e == ENOENT) return NotFoundCode(at, path);
    return CodeFromErrno(e, kIoAccessDenied);
  }
  return kIoOk;
}

bool HostFileSystem::FindFile(const std::string& name, std::string* actual) {
  const int at = dir_fd_ >= 0 ? dir_fd_ : AT_FDCWD;
  std::string path = ResolveCase(at, name);
  struct stat st;
  // Links are followed here, so a link to a regular file counts as found, while folders and
  // devices do not.
  if (::fstatat(at, path.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) return false;
  if (actual) *actual = std::filesystem::path(path).filename().string();
  return true;
}

std::string HostFileSystem::Expand(const std::string& name) {
  if (name.empty()) return name;
  std::filesystem::path p = std::filesystem::path(name).lexically_normal();
  if (p.is_absolute()) {
    // A full path into the working folder becomes relative to it again.
    std::filesystem::path inside = p.lexically_relative(FolderPath());
    // With "/work" as the folder, "/work/data/a.txt" becomes "data/a.txt". "/other/b.txt" would
    // need ".." and stays a full path, as does the folder itself.
    if (!inside.empty() && *inside.begin() != ".." && inside != ".") return inside.string();
    return p.string();
  }
  std::string s = p.string();
  return s.empty() ? name : s;
}

std::string HostFileSystem::FullPath(const std::string& name) {
  std::string expanded = Expand(name);
  if (expanded.empty() || expanded[0] == '/') return expanded;
  return (std::filesystem::path(FolderPath()) / expanded).lexically_normal().string();
}

HostFileSystem& HostFiles() { return HostFileSystemOfProcess; }

bool SetWorkingFolder(const std::string& path, std::string* error) {
  // chdir comes second so that both calls look the path up from the same place; after a chdir, a
  // relative "data" would be searched for inside itself.
  if (!HostFileSystemOfProcess.UseFolder(path, error)) return false;
  if (::chdir(path.c_str()) != 0) {
    if (error) *error = "cannot enter " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// --- In-memory file system ---------------------------------------------------------

class MemoryOpenFile : public OpenFile {
 public:
  // Shares the bytes with the file system: other handles see writes at once, and a file removed
  // while open stays usable through this one. The handle counts as open until Close or the
  // destructor takes it off, once. `fs` must outlive it.
  MemoryOpenFile(MemoryFileSystem* fs, std::shared_ptr<std::vector<std::uint8_t>> data,
                 bool writable)
      : fs_(fs), data_(std::move(data)), writable_(writable) {
    ++fs_->open_count_;
  }
  ~MemoryOpenFile() override {
    if (open_) --fs_->open_count_;
  }
  int Read(void* buffer, std::size_t n, std::size_t* got) override {
    *got = 0;
    if (pos_ < data_->size()) {
      *got = static_cast<std::size_t>(std::min<std::uint64_t>(n, data_->size() - pos_));
      std::memcpy(buffer, data_->data() + pos_, *got);
    }
    pos_ += *got;
    return kIoOk;
  }
  int Write(const void* buffer, std::size_t n) override {
    // Write protection is looked up at each call, so switching it on also stops files already open
    // for writing.
    if (!writable_ || fs_->write_protected_) return kIoAccessDenied;
    if (n == 0) return kIoOk;
    // A write past the end fills the gap with zeros: 3 bytes at position 10 of a 4-byte file give
    // 13 bytes, with 4 to 9 zero.
    if (pos_ + n > data_->size()) data_->resize(static_cast<std::size_t>(pos_ + n));
    std::memcpy(data_->data() + pos_, buffer, n);
    pos_ += n;
    return kIoOk;
  }
  int Seek(std::uint64_t position) override {
    pos_ = position;
    return kIoOk;
  }
  int Size(std::uint64_t* size) override {
    *size = data_->size();
    return kIoOk;
  }
  int Truncate() override {
    if (!writable_ || fs_->write_protected_) return kIoAccessDenied;
    if (pos_ < data_->size()) data_->resize(static_cast<std::size_t>(pos_));
    return kIoOk;
  }
  int Sync() override { return kIoOk; }
  int Close() override {
    if (open_) --fs_->open_count_;
    open_ = false;
    return kIoOk;
  }

 private:
  MemoryFileSystem* fs_;
  std::shared_ptr<std::vector<std::uint8_t>> data_;
  bool writable_;
  bool open_ = true;
  std::uint64_t pos_ = 0;
};

// Makes the map key that ignores letter case: "/mem/./stars.dat", "./stars.dat" and "STARS.DAT"
// all become "STARS.DAT".
std::string MemoryFileSystem::Key(const std::string& name) const {
  std::string n = name;
  const std::string prefix = "/mem/";
  if (n.rfind(prefix, 0) == 0) n = n.substr(prefix.size());
  while (n.rfind("./", 0) == 0) n = n.substr(2);
  return Upper(n);
}

int MemoryFileSystem::Open(const std::string& name, OpenMode mode, std::unique_ptr<OpenFile>* out) {
  out->reset();
  std::string key = Key(name);
  // This store has no folders, so a slash left over after Key means a path that does not exist.
  if (key.empty() || key.find('/') != std::string::npos)
    return key.empty() ? kIoFileNotFound : kIoPathNotFound;
  auto it = files_.find(key);
  if (mode == OpenMode::kCreate) {
    if (write_protected_) return kIoAccessDenied;
    if (it == files_.end()) {
      it = files_.emplace(key, std::make_pair(name, std::make_shared<std::vector<std::uint8_t>>()))
               .first;
    } else {
      // Empties the same vector instead of making a new one, so handles already open on the file
      // see it empty too. The spelling stored first stays.
      it->second.second->clear();
    }
  } else {
    if (it == files_.end()) return kIoFileNotFound;
    if (mode == OpenMode::kReadWrite && write_protected_) return kIoAccessDenied;
  }
  *out = std::make_unique<MemoryOpenFile>(this, it->second.second, mode != OpenMode::kRead);
  return kIoOk;
}

int MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  if (write_protected_) return kIoAccessDenied;
  auto it = files_.find(Key(from));
  if (it == files_.end()) return kIoFileNotFound;
  // Copies the spelling and the shared pointer, not the bytes, because the erase ends the
  // iterator. Erasing before storing also lets a rename that changes only letter case work, since
  // both names then have one key.
  auto entry = it->second;
  files_.erase(it);
  entry.first = to;
  files_[Key(to)] = entry;
  return kIoOk;
}

int MemoryFileSystem::Remove(const std::string& name) {
  if (write_protected_) return kIoAccessDenied;
  return files_.erase(Key(name)) ? kIoOk : kIoFileNotFound;
}

bool MemoryFileSystem::FindFile(const std::string& name, std::string* actual) {
  auto it = files_.find(Key(name));
  if (it == files_.end()) return false;
  if (actual) *actual = std::filesystem::path(it->second.first).filename().string();
  return true;
}

std::string MemoryFileSystem::Expand(const std::string& name) {
  if (name.rfind("/mem/", 0) == 0) return name;
  std::string n = name;
  while (n.rfind("./", 0) == 0) n = n.substr(2);
  return "/mem/" + n;
}

bool MemoryFileSystem::Exists(const std::string& name) { return files_.count(Key(name)) != 0; }

// Creates an empty file when the name is missing, regardless of write protection. The reference is
// to the stored vector itself, which lives on after Remove only while an open file holds it.
std::vector<std::uint8_t>& MemoryFileSystem::Contents(const std::string& name) {
  auto it = files_.find(Key(name));
  if (it == files_.end())
    it =
        files_
            .emplace(Key(name), std::make_pair(name, std::make_shared<std::vector<std::uint8_t>>()))
            .first;
  return *it->second.second;
}

std::vector<std::string> MemoryFileSystem::Names() {
  std::vector<std::string> names;
  for (auto& [key, entry] : files_) names.push_back(entry.first);
  return names;
}

// --- Fault injection -------------------------------------------------------------

class FaultOpenFile : public OpenFile {
 public:
  FaultOpenFile(FaultInjectingFileSystem* fs, std::unique_ptr<OpenFile> inner)
      : fs_(fs), inner_(std::move(inner)) {}
  int Read(void* b, std::size_t n, std::size_t* got) override { return inner_->Read(b, n, got); }
  int Write(const void* b, std::size_t n) override {
    // Counted before the inner file is touched, so an injected failure leaves the contents as they
    // were. Truncate counts as a write too; the other calls pass straight through.
    if (int rc = fs_->CountWrite()) return rc;
    return inner_->Write(b, n);
  }
  int Seek(std::uint64_t p) override { return inner_->Seek(p); }
  int Size(std::uint64_t* s) override { return inner_->Size(s); }
  int Truncate() override {
    if (int rc = fs_->CountWrite()) return rc;
    return inner_->Truncate();
  }
  int Sync() override { return inner_->Sync(); }
  int Close() override { return inner_->Close(); }

 private:
  FaultInjectingFileSystem* fs_;
  std::unique_ptr<OpenFile> inner_;
};

void FaultInjectingFileSystem::Reset() {
  fail_write_ = fail_create_ = fail_rename_ = fail_remove_ = 0;
  // -1 switches this off, since 0 is a real setting that fails every write from the first. The
  // codes to be returned are not reset.
  fail_writes_after_ = -1;
  writes_ = creates_ = renames_ = removes_ = 0;
  fired_ = false;
}

int FaultInjectingFileSystem::CountWrite() {
  ++writes_;
  // With fail_write_ = 3 the third write fails and the fourth goes through; with
  // fail_writes_after_ = 2 the third and all later ones fail.
  if ((fail_write_ > 0 && writes_ == fail_write_) ||
      (fail_writes_after_ >= 0 && writes_ > fail_writes_after_)) {
    fired_ = true;
    return write_code_;
  }
  return kIoOk;
}

int FaultInjectingFileSystem::Open(const std::string& name, OpenMode mode,
                                   std::unique_ptr<OpenFile>* out) {
  out->reset();
  if (mode == OpenMode::kCreate) {
    // An injected create failure returns before the inner open, so an existing file of that name
    // is not cut.
    ++creates_;
    if (fail_create_ > 0 && creates_ == fail_create_) {
      fired_ = true;
      return create_code_;
    }
  }
  std::unique_ptr<OpenFile> inner;
  int rc = inner_->Open(name, mode, &inner);
  if (rc != kIoOk) return rc;
  *out = std::make_unique<FaultOpenFile>(this, std::move(inner));
  return kIoOk;
}

int FaultInjectingFileSystem::Rename(const std::string& from, const std::string& to) {
  ++renames_;
  if (fail_rename_ > 0 && renames_ == fail_rename_) {
    fired_ = true;
    return rename_code_;
  }
  return inner_->Rename(from, to);
}

int FaultInjectingFileSystem::Remove(const std::string& name) {
  ++removes_;
  if (fail_remove_ > 0 && removes_ == fail_remove_) {
    fired_ = true;
    return remove_code_;
  }
  return inner_->Remove(name);
}

bool FaultInjectingFileSystem::FindFile(const std::string& name, std::string* actual) {
  return inner_->FindFile(name, actual);
}

std::string FaultInjectingFileSystem::Expand(const std::string& name) {
  return inner_->Expand(name);
}

// --- File ------------------------------------------------------------------------------

File::~File() { Close(); }

File::File(File&& other) noexcept
    : name_(std::move(other.name_)), file_(std::move(other.file_)), position_(other.position_) {}

File& File::operator=(File&& other) noexcept {
  // Without this check a self-assignment would close the very file it should keep. The source is
  // left without a file, so its destructor closes nothing.
  if (this != &other) {
    Close();
    name_ = std::move(other.name_);
    file_ = std::move(other.file_);
    position_ = other.position_;
  }
  return *this;
}

// Gate of the File operations: a pending status turns them into no-ops, so callers can chain calls
// and check once at the end. Close does not pass through here, so handles are released even after
// an error.
bool File::Usable() {
  if (IoStatus() != 0) return false;
  if (!file_) {
    SetIoStatus(kIoFileNotOpen);
    return false;
  }
  return true;
}

bool File::Open(OpenMode mode) {
  if (IoStatus() != 0) return false;
  Close();
  int rc = Files().Open(name_, mode, &file_);
  if (rc != kIoOk) {
    file_.reset();
    SetIoStatus(rc);
    return false;
  }
  position_ = 0;
  return true;
}

bool File::Reset() { return Open(OpenMode::kReadWrite); }
bool File::ResetReadOnly() { return Open(OpenMode::kRead); }
bool File::Rewrite() { return Open(OpenMode::kCreate); }

std::size_t File::Read(void* buffer, std::size_t n) {
  if (!Usable()) return 0;
  std::size_t got = 0;
  int rc = file_->Read(buffer, n, &got);
  position_ += got;
  if (rc != kIoOk) SetIoStatus(rc);
  return got;
}

bool File::ReadExact(void* buffer, std::size_t n) {
  if (!Usable()) return false;
  std::size_t got = Read(buffer, n);
  if (IoStatus() != 0) return false;
  // Read treats a short count at the end of the file as success; here it becomes kIoReadError,
  // with the position already past the bytes that came.
  if (got != n) {
    SetIoStatus(kIoReadError);
    return false;
  }
  return true;
}

bool File::Write(const void* buffer, std::size_t n) {
  if (!Usable()) return false;
  int rc = file_->Write(buffer, n);
  if (rc != kIoOk) {
    SetIoStatus(rc);
    // The position after a failed write is unknown; re-seek to keep ours and the file's in step.
    file_->Seek(position_);
    return false;
  }
  position_ += n;
  return true;
}

bool File::Seek(std::uint64_t position) {
  if (!Usable()) return false;
  int rc = file_->Seek(position);
  if (rc != kIoOk) {
    SetIoStatus(rc);
    return false;
  }
  position_ = position;
  return true;
}

std::uint64_t File::Size() {
  if (!Usable()) return 0;
  std::uint64_t size = 0;
  int rc = file_->Size(&size);
  if (rc != kIoOk) SetIoStatus(rc);
  return size;
}

bool File::Truncate() {
  if (!Usable()) return false;
  int rc = file_->Truncate();
  if (rc != kIoOk) SetIoStatus(rc);
  return rc == kIoOk;
}

bool File::Sync() {
  if (!Usable()) return false;
  int rc = file_->Sync();
  if (rc != kIoOk) SetIoStatus(rc);
  return rc == kIoOk;
}

void File::Close() {
  if (!file_) return;
  int rc = file_->Close();
  // Dropped whether or not the close succeeded, so a second Close, such as the destructor's, does
  // nothing.
  file_.reset();
  if (rc != kIoOk) SetIoStatus(rc);
}

// --- TextFile -------------------------------------------------------------------------

bool TextFile::Fill() {
  if (at_end_) return false;
  char chunk[4096];
  std::size_t got = file_.Read(chunk, sizeof chunk);
  // A read that fails without delivering bytes also ends the text; the status word tells it from a
  // true end.
  if (got == 0) {
    at_end_ = true;
    return false;
  }
  // Unread characters are kept and the new chunk goes behind them. next_ is an index into the
  // buffer, so it has to go back to 0 together with the erase.
  buffer_.erase(0, next_);
  next_ = 0;
  buffer_.append(chunk, got);
  return true;
}

bool TextFile::Eof() {
  if (next_ < buffer_.size()) return false;
  return !Fill();
}

bool TextFile::ReadLine(std::string* line) {
  line->clear();
  if (IoStatus() != 0) return false;
  if (Eof()) return false;
  for (;;) {
    while (next_ < buffer_.size()) {
      char c = buffer_[next_++];
      if (c == '\n') return true;
      if (c == '\r') {
        // The ending may be split between chunks: a '\r' as the last buffered character needs
        // another Fill before a following '\n' can be skipped, or that '\n' would appear as an
        // extra empty line.
        if (next_ >= buffer_.size()) Fill();
        if (next_ < buffer_.size() && buffer_[next_] == '\n') ++next_;
        return true;
      }
      // Characters beyond kTextLineKept are consumed but not stored, so the next call starts at
      // the next line.
      if (line->size() < kTextLineKept) line->push_back(c);
    }
    if (!Fill()) return true;  // a last line without an ending
  }
}

bool TextFile::WriteLine(const std::string& line) {
  if (IoStatus() != 0) return false;
  pending_ += line;
  pending_ += "\r\n";
  // Below 4096 bytes the line is only buffered, so true does not mean written; an error may show
  // up in a later WriteLine or in Close.
  if (pending_.size() >= 4096) {
    bool ok = file_.Write(pending_.data(), pending_.size());
    pending_.clear();
    return ok;
  }
  return true;
}

void TextFile::Close() {
  // The last lines reach the file only here, so this must come before the close. With a status
  // pending, File::Write refuses and they are dropped.
  if (!pending_.empty() && file_.IsOpen()) file_.Write(pending_.data(), pending_.size());
  pending_.clear();
  file_.Close();
}

// --- Names -----------------------------------------------------------------------------

bool RenameFile(const std::string& from, const std::string& to) {
  if (IoStatus() != 0) return false;
  int rc = Files().Rename(from, to);
  if (rc != kIoOk) SetIoStatus(rc);
  return rc == kIoOk;
}

bool DeleteFile(const std::string& name) {
  if (IoStatus() != 0) return false;
  int rc = Files().Remove(name);
  if (rc != kIoOk) SetIoStatus(rc);
  return rc == kIoOk;
}

bool FileExists(const std::string& name) { return Files().FindFile(name, nullptr); }

std::string ExpandFileName(const std::string& name) { return Files().Expand(name); }

std::string FullFileName(const std::string& name) { return Files().FullPath(name); }

void SplitPath(const std::string& path, std::string* dir, std::string* name, std::string* ext) {
  std::size_t slash = path.find_last_of("/\\");
  std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  std::size_t dot = path.find_last_of('.');
  // A dot in a folder name is not an extension: "v1.2/readme" gives "v1.2/", "readme" and "".
  // "a/b.tar.gz" gives "a/", "b.tar" and ".gz".
  if (dot == std::string::npos || dot < start) dot = path.size();
  if (dir) *dir = path.substr(0, start);
  if (name) *name = path.substr(start, dot - start);
  if (ext) *ext = path.substr(dot);
}

std::string AtomicTempName(const std::string& name) {
  std::string dir, base;
  SplitPath(name, &dir, &base, nullptr);
  // "data/stars.dat" gives "data/stars.$$$". Staying in the same folder keeps the later rename
  // within one file system, where it can replace the target in one step.
  return dir + base + ".$$$";
}

bool WriteFileAtomically(const std::string& name, const std::string& contents) {
  if (IoStatus() != 0) return false;
  const std::string temp = AtomicTempName(name);
  {
    File f(temp);
    // The target is untouched until the rename, so a failure here leaves its old contents. Without
    // the Sync first, a power cut could leave the name on data that never reached the disk.
    if (f.Rewrite() && f.Write(contents.data(), contents.size()) && f.Sync()) {
      f.Close();
    } else {
      f.Close();
    }
  }
  if (IoStatus() == 0) RenameFile(temp, name);
  if (IoStatus() != 0) {
    // The first failure is taken out and stored again for the caller. The removal's own result is
    // ignored, since the temporary file may never have been created.
    int code = TakeIoStatus();
    Files().Remove(temp);
    SetIoStatus(code);
    return false;
  }
  return true;
}

}  // namespace platform
