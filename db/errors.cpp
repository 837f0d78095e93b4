// The engine error state of the one engine (engine.h); see errors.h.
#include "db/errors.h"

#include <utility>

#include "db/engine.h"
#include "platform/files.h"

namespace db {

namespace {
// Names the program opens are at most 79 characters long.
std::string CutName(const std::string& name) {
  return name.size() > 79 ? name.substr(0, 79) : name;
}
}  // namespace

std::uint16_t TakeDbError() { return TheEngine().TakeError(); }

std::string TakeDbErrorFile() { return TheEngine().TakeErrorFile(); }

std::uint16_t PeekDbError() { return TheEngine().PeekError(); }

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

bool DbEntryCheck() { return TheEngine().EntryCheck(); }

void SetDbError(std::uint16_t code) { TheEngine().SetError(code); }

void SetDbIoError(std::uint16_t code, const std::string& file_name) {
  TheEngine().SetIoError(code, file_name);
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

DbErrorSetAside::DbErrorSetAside()
    : code_(std::exchange(TheEngine().error_, 0)), file_(TheEngine().error_file_) {}

// With nothing set aside, an error of the clean-up is the first error and stays.
DbErrorSetAside::~DbErrorSetAside() {
  if (code_ == 0) return;
  TheEngine().error_ = code_;
  TheEngine().error_file_ = file_;
}

}  // namespace db
