// Files of the virtual PC: a process-wide I/O status word, a file-system seam,
// and the file and text-file objects the program's file code works with.
//
// The I/O status word
//   Every file operation of the program records its outcome in one process-wide
//   status word instead of failing loudly. A failure sets the word to a DOS-style
//   code (below); the code that did the file work must read it with TakeIoStatus(),
//   which also clears it. While a status is pending, further operations on File
//   and TextFile objects do nothing (they return 0 / false / empty), so a run of
//   calls can be checked once at the end. Close() is the exception: it always
//   releases the handle, and records nothing over a pending status.
//
// Codes
//   0   no error
//   2   file not found            3   path not found
//   4   too many open files       5   access denied (also a read-only file system)
//   100 read past the end / read error
//   101 write failure (disk full, device error)
//   103 file not open
//
// The seam
//   All file access goes through the FileSystem returned by Files(). The host
//   file system is the default; tests install a MemoryFileSystem, or wrap one in a
//   FaultInjectingFileSystem to make a chosen create, write, rename or remove fail.
//   File names behave as on a DOS disk: when no file has exactly the name asked
//   for, a file whose name differs only in letter case is taken instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum IoCode : int {
  kIoOk = 0,
  kIoFileNotFound = 2,
  kIoPathNotFound = 3,
  kIoTooManyOpenFiles = 4,
  kIoAccessDenied = 5,
  kIoReadError = 100,
  kIoWriteError = 101,
  kIoFileNotOpen = 103,
};

// --- The status word -------------------------------------------------------

// The pending status (0 when none); does not clear it.
int IoStatus();
// Returns the pending status and clears it.
int TakeIoStatus();
// Records a failure; an earlier pending status is kept (the first failure counts).
void SetIoStatus(int code);

// --- The seam ----------------------------------------------------------------

enum class OpenMode {
  kRead,       // existing file, read only
  kReadWrite,  // existing file, read and write
  kCreate,     // create or truncate, read and write
};

// One open file of a FileSystem. Every call returns an I/O code (0 = success).
class OpenFile {
 public:
  virtual ~OpenFile() = default;
  // Reads up to n bytes at the position; *got receives the count (0 at the end).
  virtual int Read(void* buffer, std::size_t n, std::size_t* got) = 0;
  // Writes all n bytes at the position, growing the file as needed.
  virtual int Write(const void* buffer, std::size_t n) = 0;
  // Moves the position; a position past the end is allowed (a later write fills with zeros).
  virtual int Seek(std::uint64_t position) = 0;
  virtual int Size(std::uint64_t* size) = 0;
  // Cuts the file at the position.
  virtual int Truncate() = 0;
  // Forces written data to stable storage.
  virtual int Sync() = 0;
  virtual int Close() = 0;
};

// Where files live. Names are relative to the working folder or absolute.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual int Open(const std::string& name, OpenMode mode, std::unique_ptr<OpenFile>* out) = 0;
  // Renames a file, replacing an existing target (atomic on the host).
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Remove(const std::string& name) = 0;
  // True when an ordinary file of that name exists; *actual receives its name as stored.
  virtual bool FindFile(const std::string& name, std::string* actual) = 0;
  // The name in its canonical form, the form file names are kept in: "."
  // and ".." parts resolved without following links; a name inside the working
  // folder stays relative to it (so it stays as short as the program made it),
  // a name outside it is a full path.
  virtual std::string Expand(const std::string& name) = 0;
  // The full path of a name, for messages to the user.
  virtual std::string FullPath(const std::string& name) { return Expand(name); }
};

// The file system in use; the host's unless a test installed another.
FileSystem& Files();
// Installs a file system (nullptr: back to the host's). The caller keeps ownership.
void SetFileSystem(FileSystem* fs);

// Installs a file system for the lifetime of the object.
class ScopedFileSystem {
 public:
  explicit ScopedFileSystem(FileSystem* fs);
  ~ScopedFileSystem();
  ScopedFileSystem(const ScopedFileSystem&) = delete;
  ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

 private:
  FileSystem* previous_;
};

// The machine's own files (POSIX). Relative names are taken in the working
// folder: the current directory, or the folder given to UseFolder, which is
// then held open by a handle and every operation names its file relative to
// that handle. So a folder path of any length works (the program's names stay
// short), and no relative name reaches a file outside the folder even when the
// folder is renamed or the current directory changes while the program runs.
//
// Only regular files are opened; anything else of that name (a FIFO, a device,
// a socket) counts as a missing file and is never opened, so it cannot block
// the program; a notice goes to standard error. A folder gives 5.
class HostFileSystem : public FileSystem {
 public:
  HostFileSystem() = default;
  ~HostFileSystem() override;
  HostFileSystem(const HostFileSystem&) = delete;
  HostFileSystem& operator=(const HostFileSystem&) = delete;

  // Makes `path` the working folder. False with a message in `error` when it is
  // not a folder that can be opened; the previous folder stays then.
  bool UseFolder(const std::string& path, std::string* error);
  // The working folder's full path.
  std::string FolderPath() const;
  // The handle relative names are taken in (AT_FDCWD: the current directory).
  int FolderHandle() const;

  int Open(const std::string& name, OpenMode mode, std::unique_ptr<OpenFile>* out) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& name) override;
  bool FindFile(const std::string& name, std::string* actual) override;
  std::string Expand(const std::string& name) override;
  std::string FullPath(const std::string& name) override;

 private:
  int dir_fd_ = -1;       // the working folder's handle; -1: the current directory
  std::string dir_path_;  // its full path when dir_fd_ is open
};

// The host file system that Files() gives when no test installed another.
HostFileSystem& HostFiles();
// Makes `path` the working folder of the host file system and the process's
// current directory. False with a message in `error` on failure.
bool SetWorkingFolder(const std::string& path, std::string* error);

// Files held in memory, for tests: a flat name space under the folder "/mem".
// Names are matched without regard to letter case, as on a DOS disk.
class MemoryFileSystem : public FileSystem {
 public:
  int Open(const std::string& name, OpenMode mode, std::unique_ptr<OpenFile>* out) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& name) override;
  bool FindFile(const std::string& name, std::string* actual) override;
  std::string Expand(const std::string& name) override;

  // Test access to the stored bytes.
  bool Exists(const std::string& name);
  std::vector<std::uint8_t>& Contents(
      const std::string& name);  // creates an empty file when absent
  std::vector<std::string> Names();
  // A read-only disk: opening for writing, creating, renaming and removing give 5.
  void SetWriteProtected(bool on) { write_protected_ = on; }
  // Number of files open at the moment.
  int OpenCount() const { return open_count_; }

 private:
  friend class MemoryOpenFile;
  std::string Key(const std::string& name) const;
  std::map<std::string, std::pair<std::string, std::shared_ptr<std::vector<std::uint8_t>>>> files_;
  bool write_protected_ = false;
  int open_count_ = 0;
};

// Wraps another file system and makes chosen operations fail, for fault tests.
// Operations are counted from the moment of construction (or Reset()).
class FaultInjectingFileSystem : public FileSystem {
 public:
  explicit FaultInjectingFileSystem(FileSystem* inner) : inner_(inner) {}

  // Fail the n-th Write (1-based) from now on, with the given code; 0 disables.
  void FailWrite(long n, int code = kIoWriteError) {
    fail_write_ = n;
    write_code_ = code;
  }
  // Fail every Write after the first n succeeded (a full disk).
  void FailWritesAfter(long n, int code = kIoWriteError) {
    fail_writes_after_ = n;
    write_code_ = code;
  }
  // Fail the n-th Open in kCreate mode (1-based); 0 disables.
  void FailCreate(long n, int code = kIoAccessDenied) {
    fail_create_ = n;
    create_code_ = code;
  }
  void FailRename(long n, int code = kIoAccessDenied) {
    fail_rename_ = n;
    rename_code_ = code;
  }
  void FailRemove(long n, int code = kIoAccessDenied) {
    fail_remove_ = n;
    remove_code_ = code;
  }
  void Reset();

  long Writes() const { return writes_; }
  long Creates() const { return creates_; }
  long Renames() const { return renames_; }
  // True once any injected failure has fired.
  bool Fired() const { return fired_; }

  int Open(const std::string& name, OpenMode mode, std::unique_ptr<OpenFile>* out) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& name) override;
  bool FindFile(const std::string& name, std::string* actual) override;
  std::string Expand(const std::string& name) override;

 private:
  friend class FaultOpenFile;
  int CountWrite();
  FileSystem* inner_;
  long fail_write_ = 0, fail_writes_after_ = -1, fail_create_ = 0, fail_rename_ = 0,
       fail_remove_ = 0;
  int write_code_ = kIoWriteError, create_code_ = kIoAccessDenied, rename_code_ = kIoAccessDenied,
      remove_code_ = kIoAccessDenied;
  long writes_ = 0, creates_ = 0, renames_ = 0, removes_ = 0;
  bool fired_ = false;
};

// --- Files as the program uses them ---------------------------------------------

// A file variable: a name and, once opened, an open file. Every operation reports
// through the status word; none does anything while a status is pending (Close
// aside, see above). Positions and sizes are in bytes.
class File {
 public:
  File() = default;
  explicit File(std::string name) : name_(std::move(name)) {}
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&&) noexcept;
  File& operator=(File&&) noexcept;

  void Assign(std::string name) { name_ = std::move(name); }
  const std::string& Name() const { return name_; }
  bool IsOpen() const { return file_ != nullptr; }

  bool Reset();          // open an existing file for reading and writing
  bool ResetReadOnly();  // open an existing file for reading
  bool Rewrite();        // create the file, or cut an existing one to nothing
  // Reads up to n bytes; returns the count read (fewer at the end of the file).
  std::size_t Read(void* buffer, std::size_t n);
  // Reads exactly n bytes or records 100 (read past the end).
  bool ReadExact(void* buffer, std::size_t n);
  bool Write(const void* buffer, std::size_t n);
  bool Seek(std::uint64_t position);
  std::uint64_t Position() const { return position_; }
  std::uint64_t Size();
  bool Truncate();  // at the position
  bool Sync();
  void Close();

 private:
  bool Open(OpenMode mode);
  bool Usable();
  std::string name_;
  std::unique_ptr<OpenFile> file_;
  std::uint64_t position_ = 0;
};

// A text file read or written line by line. Lines end with CR LF when written;
// reading accepts CR LF, LF or CR alone, and a last line without an ending.
// A line read keeps its first kTextLineKept characters; the rest of a longer
// line is skipped, so a huge file costs no more memory than its buffer.
inline constexpr std::size_t kTextLineKept = 255;
class TextFile {
 public:
  explicit TextFile(std::string name) : file_(std::move(name)) {}
  bool Reset() { return file_.ResetReadOnly(); }
  bool Rewrite() { return file_.Rewrite(); }
  // Reads the next line without its ending; false at the end of the file.
  bool ReadLine(std::string* line);
  bool Eof();
  bool WriteLine(const std::string& line);
  void Close();
  File& Raw() { return file_; }

 private:
  bool Fill();
  File file_;
  std::string buffer_;
  std::size_t next_ = 0;
  bool at_end_ = false;
  std::string pending_;  // written text not yet passed to the file
};

// --- OS services on names ---------------------------------------------------------

bool RenameFile(const std::string& from, const std::string& to);  // through the status word
bool DeleteFile(const std::string& name);                         // through the status word
bool FileExists(const std::string& name);                         // touches no status
std::string ExpandFileName(const std::string& name);              // see FileSystem::Expand
std::string FullFileName(const std::string& name);                // see FileSystem::FullPath
// Splits "dir/name.ext" into "dir/", "name" and ".ext".
void SplitPath(const std::string& path, std::string* dir, std::string* name, std::string* ext);

// Replaces a whole file safely: writes "name.$$$", syncs it and renames it over
// the name, so a failure at any point leaves either the old or the new file.
// Reports through the status word; on failure the temporary file is removed.
bool WriteFileAtomically(const std::string& name, const std::string& contents);
// The temporary file WriteFileAtomically writes first ("dir/name.$$$"); one
// left by an interrupted replace holds nothing the program still needs.
std::string AtomicTempName(const std::string& name);

}  // namespace platform
