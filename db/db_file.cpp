// DbFile: a named disk file that can be opened and closed; see db_file.h.
#include "db/db_file.h"

#include "db/errors.h"

namespace db {

namespace {
std::string Cut(const std::string& name) {
  return name.size() > kDbMaxName ? name.substr(0, kDbMaxName) : name;
}
}  // namespace

bool DbFile::PrepareName(const std::string& name, std::string* expanded) {
  if (!DbEntryCheck()) return false;
  *expanded = platform::ExpandFileName(Cut(name));
  platform::File probe(*expanded);
  probe.Reset();
  int status = platform::TakeIoStatus();
  probe.Close();
  platform::TakeIoStatus();
  if (status != 0 && status != platform::kIoFileNotFound) {
    SetDbIoError(static_cast<std::uint16_t>(status), *expanded);
    return false;
  }
  return true;
}

std::unique_ptr<DbFile> DbFile::InitFile(const std::string& name) {
  std::string expanded;
  if (!PrepareName(name, &expanded)) return nullptr;
  return std::unique_ptr<DbFile>(new DbFile(std::move(expanded)));
}

DbFile::~DbFile() { CloseQuietly(); }

DbFile::DbFile(DbFile&& other) noexcept
    : name_(std::move(other.name_)), handle_(std::move(other.handle_)) {
  other.name_.clear();
}

DbFile& DbFile::operator=(DbFile&& other) noexcept {
  if (this != &other) {
    CloseQuietly();
    name_ = std::move(other.name_);
    handle_ = std::move(other.handle_);
    other.name_.clear();
  }
  return *this;
}

// Releases the handle while keeping the status word as it was: destruction must
// not leave a status behind nor take one that belongs to someone else.
void DbFile::CloseQuietly() {
  if (!handle_) return;
  int pending = platform::TakeIoStatus();
  handle_->Close();
  handle_.reset();
  platform::TakeIoStatus();
  platform::SetIoStatus(pending);
}

bool DbFile::CheckIo() const { return DbCheckIo(name_); }

void DbFile::Open() {
  if (!DbEntryCheck() || handle_) return;
  auto file = std::make_unique<platform::File>(name_);
  file->Reset();
  if (!CheckIo()) return;
  handle_ = std::move(file);
}

// Commits the file: close and reopen it, then seek back to where it was.
void DbFile::Flush() {
  if (!DbEntryCheck() || !handle_) return;
  std::uint64_t position = handle_->Position();
  handle_->Close();
  handle_->Reset();
  handle_->Seek(position);
  if (!CheckIo() && !handle_->IsOpen()) handle_.reset();
}

void DbFile::Close() {
  if (!DbEntryCheck() || !handle_) return;
  handle_->Close();
  handle_.reset();
  CheckIo();
}

void DbFile::Done() {
  Close();
  if (handle_ == nullptr) name_.clear();
}

void DbFile::Rename(const std::string& new_name) {
  if (!DbEntryCheck()) return;
  if (handle_) {
    SetDbError(kDbRenameOpenFile);
    return;
  }
  std::string expanded = platform::ExpandFileName(Cut(new_name));
  platform::RenameFile(name_, expanded);
  if (!CheckIo()) return;
  name_ = expanded;
}

}  // namespace db
