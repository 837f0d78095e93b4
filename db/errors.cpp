// The engine error state; see errors.h.
#include "db/errors.h"

#include "platform/files.h"

namespace db {

namespace {
std::uint16_t PendingDbError = 0;
std::string PendingDbErrorFile;

// Names the program opens are at most 79 characters long.
std::string CutName(const std::string& name) {
  return name.size() > 79 ? name.substr(0, 79) : name;
}
}  // namespace

std::uint16_t TakeDbError() {
  if (PendingDbError == 0 && platform::IoStatus() != 0) PendingDbError = kDbPendingIoStatus;
  std::uint16_t code = PendingDbError;
  PendingDbError = 0;
  return code;
}

std::string TakeDbErrorFile() {
  std::string name = PendingDbErrorFile;
  PendingDbErrorFile.clear();
  return name;
}

std::uint16_t PeekDbError() { return PendingDbError; }

int FileOpenStatus(const std::string& name) {
  int pending = platform::TakeIoStatus();
  int status;
  {
    platform::File f(CutName(name));
    f.Reset();
    status = platform::TakeIoStatus();
    f.Close();
    platform::TakeIoStatus();
  }
  platform::SetIoStatus(pending);
  return status;
}

bool DbEntryCheck() {
  if (PendingDbError == 0 && platform::IoStatus() != 0) PendingDbError = kDbPendingIoStatus;
  return PendingDbError == 0;
}

void SetDbError(std::uint16_t code) {
  if (PendingDbError == 0) PendingDbError = code;
}

void SetDbIoError(std::uint16_t code, const std::string& file_name) {
  if (PendingDbError != 0) return;
  PendingDbError = code;
  // The full path is kept whole: a deep working folder makes it longer than
  // the names the program uses, and a report must name the file that failed.
  PendingDbErrorFile = platform::FullFileName(file_name);
}

bool DbCheckIo(const std::string& file_name, bool record_name) {
  int status = platform::TakeIoStatus();
  if (status == 0) return true;
  if (record_name)
    SetDbIoError(static_cast<std::uint16_t>(status), file_name);
  else
    SetDbError(static_cast<std::uint16_t>(status));
  return false;
}

DbErrorSetAside::DbErrorSetAside() : code_(PendingDbError), file_(PendingDbErrorFile) {
  PendingDbError = 0;
}

// With nothing set aside, an error of the clean-up is the first error and stays.
DbErrorSetAside::~DbErrorSetAside() {
  if (code_ == 0) return;
  PendingDbError = code_;
  PendingDbErrorFile = file_;
}

}  // namespace db
