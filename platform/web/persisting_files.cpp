// The file system that writes its changes through (see persisting_files.h).
#include "platform/web/persisting_files.h"

namespace platform {

namespace {

// An open file of the persisting file system: notes whether it changed the
// file, and persists when such a file is closed.
class PersistingOpenFile : public OpenFile {
 public:
  PersistingOpenFile(PersistingFileSystem* fs, std::unique_ptr<OpenFile> inner, bool changed)
      : fs_(fs), inner_(std::move(inner)), changed_(changed) {}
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
    return fs_->Persist(code);
  }

 private:
  PersistingFileSystem* fs_;
  std::unique_ptr<OpenFile> inner_;
  bool changed_;
};

}  // namespace

int PersistingFileSystem::Persist(int code) {
  const bool ok = persist_();
  return code == kIoOk && !ok ? kIoWriteError : code;
}

int PersistingFileSystem::Open(const std::string& name, OpenMode mode,
                               std::unique_ptr<OpenFile>* out) {
  std::unique_ptr<OpenFile> inner;
  const int code = inner_->Open(name, mode, &inner);
  out->reset();
  if (code != kIoOk) return code;
  // A created file is a change even when nothing is written into it.
  *out = std::make_unique<PersistingOpenFile>(this, std::move(inner), mode == OpenMode::kCreate);
  return kIoOk;
}

int PersistingFileSystem::Rename(const std::string& from, const std::string& to) {
  const int code = inner_->Rename(from, to);
  return code == kIoOk ? Persist(code) : code;
}

int PersistingFileSystem::Remove(const std::string& name) {
  const int code = inner_->Remove(name);
  return code == kIoOk ? Persist(code) : code;
}

}  // namespace platform
