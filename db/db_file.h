// DbFile: a named disk file that can be opened and closed. It is the base of
// every file the engine keeps (data files, index files) and, on its own, the
// memo file of a table.
//
// Every operation that can fail starts with the engine's entry check and does
// nothing while an engine error is pending; failures become the engine error
// with this file's full path (see db/errors.h). Nothing here throws.
#pragma once

#include <memory>
#include <string>

#include "platform/files.h"

namespace db {

// Longest file name the engine accepts; longer names are cut.
inline constexpr std::size_t kDbMaxName = 79;

// A named file with an optional open handle. Constructed only through InitFile
// (or by a derived class), which returns none on failure.
class DbFile {
 public:
  // Name cut to 79 characters and expanded to a full path. The file is tried for
  // reading and writing (a missing file is accepted); any other I/O code becomes
  // the engine error with this name, and the result is none.
  static std::unique_ptr<DbFile> InitFile(const std::string& name);

  virtual ~DbFile();
  DbFile(const DbFile&) = delete;
  DbFile& operator=(const DbFile&) = delete;

  // The expanded full path.
  const std::string& Name() const { return name_; }
  bool IsOpen() const { return handle_ != nullptr; }

  // Opens the existing file for reading and writing; nothing if already open.
  // On failure the handle stays none and the name is recorded.
  virtual void Open();
  // Commits what was written: remembers the position, closes and reopens the
  // file, and seeks back. Nothing when closed.
  virtual void Flush();
  // Closes the file; on failure the name is recorded (the handle is released).
  virtual void Close();
  // Close, then release what the object holds (name, buffers); the owner then
  // destroys the object.
  virtual void Done();

  // Renames the closed file: 302 when open; on success the new full path is kept.
  void Rename(const std::string& new_name);

  // The open handle, or nullptr while closed. The engine's file classes and the
  // memo routines do their reads and writes through it, then call CheckIo().
  platform::File* Handle() { return handle_.get(); }

  // Reads and clears the file layer's status after file work on this file: a
  // failure becomes the engine error with this file's name. True when all went well.
  bool CheckIo() const;

 protected:
  // For derived classes: a file object with an already expanded name, closed.
  explicit DbFile(std::string expanded_name) : name_(std::move(expanded_name)) {}
  DbFile(DbFile&& other) noexcept;
  DbFile& operator=(DbFile&& other) noexcept;
  // Shared part of InitFile: cuts, expands and tries the name. Returns false (with
  // the engine error set) when the file exists but cannot be opened.
  static bool PrepareName(const std::string& name, std::string* expanded);
  // Closes the handle without touching the engine error or the I/O status word.
  void CloseQuietly();

  std::string name_;
  std::unique_ptr<platform::File> handle_;  // none while closed
};

}  // namespace db
