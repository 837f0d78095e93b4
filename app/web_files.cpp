// The web edition's file buttons (web/zenitharo-files.js): the working folder
// exported and imported as a zip file (folder_archive.h), and the diary
// exported and imported as an OpenAstronomyLog file through the same code as
// zenitharo-db log-export and log-import (diary_log.h).
//
// The page calls these while the program waits for a key. Each works on the
// working folder (the current directory) and on one exchange file in the
// browser's memory (kExchangeFile), which the page fills before an import and
// reads after an export. Each returns "+" and a line to show on success, "-"
// and the reason on failure. The files are changed in memory only: the page
// writes the folder to the browser's storage afterwards, in one go, so nothing
// here waits on the browser.
#include <emscripten/emscripten.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/diary_log.h"
#include "app/folder_archive.h"
#include "app/zenitharo-db-log.h"
#include "db/dbf.h"
#include "db/errors.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace {

constexpr const char* kExchangeFile = "/tmp/zenitharo-exchange";
constexpr const char* kDiary = "MYBOOK.DBF";
// The observer of an export: the page has no login name.
constexpr const char* kObserver = "observer";

std::string& Answer() {
  static std::string answer;
  return answer;
}

const char* Done(bool ok, const std::string& text) {
  Answer() = (ok ? "+" : "-") + text;
  return Answer().c_str();
}

bool ReadExchange(std::string& data) {
  std::ifstream in(kExchangeFile, std::ios::binary);
  if (!in) return false;
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool WriteExchange(const std::string& data) {
  std::ofstream out(kExchangeFile, std::ios::binary | std::ios::trunc);
  out << data;
  out.close();
  return !out.fail();
}

// Today's date of the program's zone from the machine's clock: the host's own
// clock reading may wait for the page, which a call from the page cannot.
db::DbfDate TodayWithoutWaiting() {
  const platform::DateTime local =
      platform::FromMilliseconds(platform::ToMilliseconds(platform::HostUtcNow()) +
                                 platform::ZoneMilliseconds(platform::ClockZoneHours()));
  return db::DbfDate{local.Year, local.Month, local.Day};
}

// For the length of one call: the engine's work on the folder in memory
// only (the page stores it after), dated without waiting.
class MemoryOnly {
 public:
  MemoryOnly() : files_(&platform::HostFiles()) { db::SetDbToday(TodayWithoutWaiting); }
  ~MemoryOnly() { db::SetDbToday(nullptr); }
  MemoryOnly(const MemoryOnly&) = delete;
  MemoryOnly& operator=(const MemoryOnly&) = delete;

 private:
  platform::ScopedFileSystem files_;
};

// The engine's error of a failure as a line, taken.
std::string FailureText(const zendb::log::Failure& failure) {
  if (!failure.Engine) return failure.Message;
  const std::uint16_t code = db::TakeDbError();
  std::string file = db::TakeDbErrorFile();
  if (file.empty() || file == failure.Recorded) file = failure.File;
  return "engine error " + std::to_string(code) + " in file " + file;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* zen_files_export_folder() {
  const MemoryOnly memory_only;
  std::string zip, error;
  if (!app::ExportFolder(std::filesystem::current_path(), zip, error)) return Done(false, error);
  if (!WriteExchange(zip)) return Done(false, "no room for the zip file");
  return Done(true, "");
}

EMSCRIPTEN_KEEPALIVE const char* zen_files_import_folder() {
  const MemoryOnly memory_only;
  std::string zip, error;
  if (!ReadExchange(zip)) return Done(false, "the file could not be read");
  if (!app::ImportFolder(std::filesystem::current_path(), zip, error)) {
    return Done(false, error + "; nothing was changed");
  }
  return Done(true, "");
}

EMSCRIPTEN_KEEPALIVE const char* zen_files_export_log() {
  if (db::PeekDbError() != 0) return Done(false, "the program has a table error to report first");
  const MemoryOnly memory_only;
  const zendb::log::Place place = zendb::log::LoadPlace(false, 0);
  std::vector<zendb::log::Entry> entries;
  long undated = 0;
  std::string shown;
  zendb::log::Failure failure;
  if (!zendb::log::ReadDiary(kDiary, &entries, &undated, &shown, &failure)) {
    return Done(false, FailureText(failure));
  }
  if (!WriteExchange(zendb::log::ExportOal(entries, place, kObserver))) {
    return Done(false, "no room for the log");
  }
  return Done(
      true, std::to_string(entries.size()) + " entries exported" +
                (undated > 0 ? ", " + std::to_string(undated) + " without a calendar date left out"
                             : std::string()));
}

EMSCRIPTEN_KEEPALIVE const char* zen_files_import_log() {
  if (db::PeekDbError() != 0) return Done(false, "the program has a table error to report first");
  std::string text;
  if (!ReadExchange(text)) return Done(false, "the file could not be read");
  const MemoryOnly memory_only;
  const zendb::log::Place place = zendb::log::LoadPlace(false, 0);
  std::vector<zendb::log::Entry> imported;
  zendb::log::ImportNotes notes;
  std::string error;
  if (!zendb::log::ReadLog(text, place, &imported, &notes, &error)) {
    return Done(false, error + "; nothing imported");
  }
  std::string summary;
  zendb::log::Failure failure;
  if (!zendb::log::ImportIntoDiary(kDiary, imported, notes, false, &summary, &failure)) {
    return Done(false, FailureText(failure));
  }
  return Done(true, summary);
}

}  // extern "C"
