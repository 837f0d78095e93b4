// The file system that writes its changes through (see persisting_files.h).
#include "platform/web/persisting_files.h"

namespace platform {

namespace {

// An open file of the persisting file system: notes whether it changed the
// file, and persists when such a file is closed.
class PersistingOpenFile : public OpenFile {
 public:
  PersistingOpenFile(PersistingFileSystem* fs, std::unique_ptr<OpenFile> inner, std::string name,
                     bool changed)
      : fs_(fs), inner_(std::move(inner)), name_(std::move(name)), changed_(changed) {}
  int Read(void* b, std::size_t n, std::size_t* got) override { return inner_->Read(b, n, got); }
  int Write(const void* b, std::size_t n) override {
    changed_ = true;
    return inner_->Write(b, n);
  }
  int Seek(std::uint64_t p) override { return inner_->Seek(p); }
  int Size(std::uint64_t* s) override { return inner_->Size(s); }
  int Truncate() override {
    changed_ = true;
    return inner_->Truncate();
  }
  int Sync() override { return inner_->Sync(); }
  int Close() override {
    const int code = inner_->Close();
    if (!changed_) return code;
    changed_ = false;
    return fs_->Persist(code, {name_});
  }

 private:
  PersistingFileSystem* fs_;
  std::unique_ptr<OpenFile> inner_;
  std::string name_;  // full name
  bool changed_;
};

}  // namespace

int PersistingFileSystem::Persist(int code, const std::vector<std::string>& names) {
  waiting_.insert(names.begin(), names.end());
  const bool ok = Flush();
  return code == kIoOk && !ok ? kIoWriteError : code;
}

bool PersistingFileSystem::Flush() {
  if (waiting_.empty()) return true;
  if (!persist_(std::vector<std::string>(waiting_.begin(), waiting_.end()))) return false;
  waiting_.clear();
  return true;
}

int PersistingFileSystem::Open(const std::string& name, OpenMode mode,
                               std::unique_ptr<OpenFile>* out) {
  std::unique_ptr<OpenFile> inner;
  const int code = inner_->Open(name, mode, &inner);
  out->reset();
  if (code != kIoOk) return code;
  // A created file is a change even when nothing is written into it.
  *out = std::make_unique<PersistingOpenFile>(this, std::move(inner), inner_->FullPath(name),
                                              mode == OpenMode::kCreate);
  return kIoOk;
}

int PersistingFileSystem::Rename(const std::string& from, const std::string& to) {
  const std::string from_name = inner_->FullPath(from);
  const std::string to_name = inner_->FullPath(to);
  const int code = inner_->Rename(from, to);
  return code == kIoOk ? Persist(code, {from_name, to_name}) : code;
}

int PersistingFileSystem::Remove(const std::string& name) {
  const std::string full = inner_->FullPath(name);
  const int code = inner_->Remove(name);
  return code == kIoOk ? Persist(code, {full}) : code;
}

}  // namespace platform
