// zenitharo-db check: the dates of the diary's table (see zenitharo-db-diary.h).
#include "app/zenitharo-db-diary.h"

#include <cstdint>
#include <string>

#include "app/zenitharo-db.h"
#include "db/errors.h"
#include "platform/forms.h"
#include "platform/keyboard.h"
#include "platform/std_streams.h"

namespace zendb {
namespace {

constexpr const char* kBlankDate = "  /  /    ";
// The places of TIME and what a save may leave in each: the form's picture
// "29:59:59" with a blank wherever a digit may be deleted.
constexpr const char* kTimePlaces[8] = {" 012",        " 0123456789", ":",       " 012345",
                                        " 0123456789", ":",           " 012345", " 0123456789"};
constexpr int kShownLimit = 10;

// The field's number when the table has it as a character field of that
// length; 0 otherwise.
int CharacterField(db::DbfFile& data, const std::string& name, int length) {
  for (int n = 1; n <= data.FieldCount(); ++n) {
    const db::FieldDescriptor f = data.FieldDescriptor(n);
    if (f.Name() == name) return f.Type == 'C' && f.Length == length ? n : 0;
  }
  return 0;
}

bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

bool DateOfASave(const std::string& date) {
  return date == kBlankDate || platform::IsCalendarDate(date);
}

bool TimeOfASave(const std::string& time) {
  if (time.size() != 8) return false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (std::string(kTimePlaces[i]).find(time[i]) == std::string::npos) return false;
  }
  return true;
}

// SORTDATE as a save makes it from DATE and TIME.
std::string SortDateOf(const std::string& date, const std::string& time) {
  return date.substr(6, 4) + date.substr(0, 2) + date.substr(3, 2) + time.substr(0, 2) +
         time.substr(3, 2) + time.substr(6, 2);
}

}  // namespace

bool HasDiaryLayout(db::DbfFile& data) {
  return CharacterField(data, "DATE", 10) != 0 && CharacterField(data, "TIME", 8) != 0 &&
         CharacterField(data, "SORTDATE", 14) != 0;
}

bool CheckDiaryDates(db::DbfFile& data, const std::string& shown) {
  const int date_field = CharacterField(data, "DATE", 10);
  const int time_field = CharacterField(data, "TIME", 8);
  const int sort_field = CharacterField(data, "SORTDATE", 14);
  if (date_field == 0 || time_field == 0 || sort_field == 0) return true;
  long found = 0;
  auto report = [&](std::int32_t record, const std::string& text) {
    if (++found <= kShownLimit) {
      platform::WriteStdout(Cp437ToUtf8(shown) + ": record " + std::to_string(record) + ": " +
                            Cp437ToUtf8(text) + "\n");
    }
  };
  for (std::int32_t r = 1; r <= data.RecordCount(); ++r) {
    data.GoTo(r);
    if (db::PeekDbError() != 0) {
      db::TakeDbError();
      db::TakeDbErrorFile();
      continue;
    }
    if (data.IsDeleted()) continue;
    const std::string date = data.GetField(date_field);
    const std::string time = data.GetField(time_field);
    const std::string sort = data.GetField(sort_field);
    if (IsBlank(date) && IsBlank(time) && IsBlank(sort)) continue;
    if (!DateOfASave(date)) {
      report(r, "DATE \"" + date + "\" is no date a diary save writes (mm/dd/yyyy)");
    } else if (!TimeOfASave(time)) {
      report(r, "TIME \"" + time + "\" is no time a diary save writes (hh:mm:ss)");
    } else if (sort != SortDateOf(date, time)) {
      report(r, "SORTDATE \"" + sort + "\" does not follow from DATE and TIME (\"" +
                    SortDateOf(date, time) + "\")");
    }
  }
  if (found > kShownLimit) {
    platform::WriteStdout(Cp437ToUtf8(shown) + ": " + std::to_string(found) +
                          " records with dates no diary save writes, in all\n");
  }
  return found == 0;
}

// Lives here, beside the diary check that prints with it, so that the page's log
// exchange links it without the tool.
std::string Cp437ToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char b : bytes) {
    if (b < 0x80) {
      out += static_cast<char>(b);
      continue;
    }
    const char32_t u = platform::kCp437Unicode[b];
    if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

}  // namespace zendb
