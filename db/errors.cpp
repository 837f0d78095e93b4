// The engine error state; see errors.h.
#include "db/errors.h"

#include "platform/files.h"

namespace db {

namespace {
std::uint16_t g_code = 0;
std::string g_file;

// Names the program opens are at most 79 characters long.
std::string CutName(const std::string& name) { return name.size() > 79 ? name.substr(0, 79) : name; }
}  // namespace

std::uint16_t TakeDbError() {
  if (g_code == 0 && platform::IoStatus() != 0) g_code = kDbPendingIoStatus;
  std::uint16_t code = g_code;
  g_code = 0;
  return code;
}

std::string TakeDbErrorFile() {
  std::string name = g_file;
  g_file.clear();
  return name;
}

std::uint16_t PeekDbError() { return g_code; }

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
  if (g_code == 0 && platform::IoStatus() != 0) g_code = kDbPendingIoStatus;
  return g_code == 0;
}

void SetDbError(std::uint16_t code) {
  if (g_code == 0) g_code = code;
}

void SetDbIoError(std::uint16_t code, const std::string& file_name) {
  if (g_code != 0) return;
  g_code = code;
  // The full path is kept whole: a deep working folder makes it longer than
  // the names the program uses, and a report must name the file that failed.
  g_file = platform::FullFileName(file_name);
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

DbErrorSetAside::DbErrorSetAside() : code_(g_code), file_(g_file) { g_code = 0; }

// With nothing set aside, an error of the clean-up is the first error and stays.
DbErrorSetAside::~DbErrorSetAside() {
  if (code_ == 0) return;
  g_code = code_;
  g_file = file_;
}

}  // namespace db
