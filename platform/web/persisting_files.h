// A file system that writes its changes through to lasting storage: the web
// host's working folder lives in memory and is copied to the browser's storage
// after each change.
//
// Wraps another file system and calls `persist` after every change is
// complete: the close of a file opened for writing, a rename, a remove. When
// `persist` fails, that operation gives 101 (write failure), so the program
// reports it as it reports a disk that failed; the change itself stays in the
// inner file system and goes out with the next one that persists.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/files.h"

namespace platform {

class PersistingFileSystem : public FileSystem {
 public:
  // persist: writes the inner file system's changes out; false on failure.
  PersistingFileSystem(FileSystem* inner, std::function<bool()> persist)
      : inner_(inner), persist_(std::move(persist)) {}

  int Open(const std::string& name, OpenMode mode, std::unique_ptr<OpenFile>* out) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& name) override;
  bool FindFile(const std::string& name, std::string* actual) override {
    return inner_->FindFile(name, actual);
  }
  std::string Expand(const std::string& name) override { return inner_->Expand(name); }
  std::string FullPath(const std::string& name) override { return inner_->FullPath(name); }

  // Persists now; the code of the operation that called it when it succeeded,
  // else 101.
  int Persist(int code);

 private:
  FileSystem* inner_;
  std::function<bool()> persist_;
};

}  // namespace platform
