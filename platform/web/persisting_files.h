// A file system that writes its changes through to lasting storage: the web
// host's working folder lives in memory and is copied to the browser's storage
// after each change.
//
// Wraps another file system and calls `persist` after every change is
// complete (the close of a file opened for writing, a rename, a remove) with
// the full names of the files that change touched: only they go out, so a file
// that this program did not change is never written back over a newer copy
// that another program (another tab of the page) left in the storage. A name
// whose file is gone stands for a removal. When `persist` fails, that
// operation gives 101 (write failure), so the program reports it as it reports
// a disk that failed; the change itself stays in the inner file system and its
// names go out again with the next persist.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"

namespace platform {

class PersistingFileSystem : public FileSystem {
 public:
  // Writes the named files (full names) of the inner file system out, or
  // removes those that are gone; false on failure.
  using PersistFunction = std::function<bool(const std::vector<std::string>& names)>;

  PersistingFileSystem(FileSystem* inner, PersistFunction persist)
      : inner_(inner), persist_(std::move(persist)) {}

  int Open(const std::string& name, OpenMode mode, std::unique_ptr<OpenFile>* out) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& name) override;
  bool FindFile(const std::string& name, std::string* actual) override {
    return inner_->FindFile(name, actual);
  }
  std::string Expand(const std::string& name) override { return inner_->Expand(name); }
  std::string FullPath(const std::string& name) override { return inner_->FullPath(name); }

  // Persists the files an operation changed, with those still waiting from
  // failed persists; the operation's code when that succeeded, else 101.
  int Persist(int code, const std::vector<std::string>& names);
  // Persists the files still waiting; true when none is left.
  bool Flush();
  // The full names of the files whose persist failed so far.
  const std::set<std::string>& Waiting() const { return waiting_; }

 private:
  FileSystem* inner_;
  PersistFunction persist_;
  std::set<std::string> waiting_;
};

}  // namespace platform
