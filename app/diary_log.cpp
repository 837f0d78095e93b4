// The diary's log exchange on its tables; see diary_log.h.
#include "app/diary_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/zenitharo-db-diary.h"
#include "app/zenitharo-db.h"
#include "db/dbf.h"
#include "db/errors.h"
#include "db/tbx.h"
#include "platform/files.h"
#include "platform/forms.h"
#include "platform/keyboard.h"
#include "platform/kill_switch.h"
#include "shell/config.h"
#include "shell/program.h"
#include "shell/state.h"
#include "zones/zones.h"

namespace zendb {
namespace {

constexpr const char* kTextFields[log::kLineCount] = {"Z1", "Z2", "Z3", "Z4", "Z5",
                                                      "Z6", "Z7", "Z8", "Z9", "Z10"};

// The numbers of the diary's fields in a data file.
struct DiaryFields {
  int Date = 0, Time = 0, Keyword = 0, Subject = 0, Sort = 0;
  int Lines[log::kLineCount] = {};
};

int FieldNumber(db::DbfFile& data, const std::string& name, std::size_t length) {
  for (int n = 1; n <= data.FieldCount(); ++n) {
    const db::FieldDescriptor f = data.FieldDescriptor(n);
    if (f.Name() == name) {
      return f.Type == 'C' && static_cast<std::size_t>(f.Length) == length ? n : 0;
    }
  }
  return 0;
}

// False when the table lacks one of the diary's fields (of its type and width).
bool FindDiaryFields(db::DbfFile& data, DiaryFields* f) {
  f->Date = FieldNumber(data, "DATE", 10);
  f->Time = FieldNumber(data, "TIME", 8);
  f->Keyword = FieldNumber(data, "KEYWORD", log::kKeywordWidth);
  f->Subject = FieldNumber(data, "TITEL", log::kSubjectWidth);
  f->Sort = FieldNumber(data, "SORTDATE", 14);
  bool all = f->Date && f->Time && f->Keyword && f->Subject && f->Sort;
  for (int i = 0; i < log::kLineCount; ++i) {
    f->Lines[i] = FieldNumber(data, kTextFields[i], log::kLineWidth);
    all = all && f->Lines[i] != 0;
  }
  return all;
}

std::string TrimRight(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// SORTDATE as a diary save makes it from DATE and TIME.
std::string SortDateOf(const std::string& date, const std::string& time) {
  return date.substr(6, 4) + date.substr(0, 2) + date.substr(3, 2) + time.substr(0, 2) +
         time.substr(3, 2) + time.substr(6, 2);
}

struct DiaryEntry {
  log::Entry Entry;
  std::string Sort;
  std::int32_t Record;
};

// The live entries of an open data file in date order (SORTDATE, then record
// number); *undated counts those without a calendar date, which are left out.
// Records appended but never saved (all blank) are passed over.
std::vector<log::Entry> ReadEntries(db::DbfFile& data, const DiaryFields& f, long* undated) {
  std::vector<DiaryEntry> all;
  for (std::int32_t r = 1; r <= data.RecordCount(); ++r) {
    data.GoTo(r);
    if (db::PeekDbError() != 0) return {};
    if (data.IsDeleted()) continue;
    DiaryEntry d;
    d.Record = r;
    d.Entry.Date = data.GetField(f.Date);
    d.Entry.Time = data.GetField(f.Time);
    d.Entry.Keyword = TrimRight(data.GetField(f.Keyword));
    d.Entry.Subject = TrimRight(data.GetField(f.Subject));
    bool blank = d.Entry.Keyword.empty() && d.Entry.Subject.empty() &&
                 TrimRight(d.Entry.Date).empty() && TrimRight(d.Entry.Time).empty();
    for (int i = 0; i < log::kLineCount; ++i) {
      d.Entry.Lines[static_cast<std::size_t>(i)] = TrimRight(data.GetField(f.Lines[i]));
      blank = blank && d.Entry.Lines[static_cast<std::size_t>(i)].empty();
    }
    if (blank) continue;
    if (!platform::IsCalendarDate(d.Entry.Date)) {
      ++*undated;
      continue;
    }
    d.Sort = SortDateOf(d.Entry.Date, d.Entry.Time + std::string(8, ' '));
    all.push_back(std::move(d));
  }
  std::stable_sort(all.begin(), all.end(),
                   [](const DiaryEntry& a, const DiaryEntry& b) { return a.Sort < b.Sort; });
  std::vector<log::Entry> entries;
  entries.reserve(all.size());
  for (auto& d : all) entries.push_back(std::move(d.Entry));
  return entries;
}

// Opens a diary for reading: the data file open, its fields found.
std::unique_ptr<db::DbfFile> OpenDiary(const std::string& name, DiaryFields* fields,
                                       std::string* shown, log::Failure* failure) {
  *shown = platform::FullFileName(name);
  auto data = db::DbfFile::OpenDbf(name);
  auto engine_failure = [&] {
    failure->Engine = true;
    failure->File = *shown;
    return nullptr;
  };
  if (!data) return engine_failure();
  *shown = platform::FullFileName(data->Name());
  data->Open();
  if (db::PeekDbError() != 0) return engine_failure();
  if (!FindDiaryFields(*data, fields)) {
    data->Close();
    db::TakeDbError();
    failure->Message = Cp437ToUtf8(*shown) +
                       " is not a diary (no fields DATE, TIME, KEYWORD, "
                       "TITEL, Z1 to Z10 and SORTDATE as MYBOOK.DBF has them)";
    return nullptr;
  }
  return data;
}

using EntryKey = std::tuple<std::string, std::string, std::string, std::string>;

EntryKey KeyOf(const log::Entry& e) {
  return {e.Date, e.Time, TrimRight(e.Keyword), TrimRight(e.Subject)};
}

bool SameName(std::string a, const char* b) {
  for (char& c : a) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return a == b;
}

// Puts a new file on the disk (its data, before a rename makes it the file).
// In the web edition the folder is in memory, and the page writes it to the
// browser's storage after the import in one go: a sync there would wait on the
// browser, which a call from the page cannot.
#if defined(__EMSCRIPTEN__)
constexpr bool kSyncFiles = false;
#else
constexpr bool kSyncFiles = true;
#endif

bool SyncFile(const std::string& name) {
  if (!kSyncFiles) return true;
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// The new files of an import, removed again unless renamed into place.
class NewFiles {
 public:
  ~NewFiles() {
    for (const std::string& n : names_) ::unlink(n.c_str());
  }
  void Add(const std::string& name) { names_.push_back(name); }
  void Renamed(const std::string& name) {
    names_.erase(std::remove(names_.begin(), names_.end(), name), names_.end());
  }

 private:
  std::vector<std::string> names_;
};

bool CopyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  platform::KillSwitchEvent();
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  platform::KillSwitchEvent();
  out << bytes.str();
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace

namespace log {

Place LoadPlace(bool zone_given, double zone) {
  const shell::SkyState kept = shell::Sky;
  shell::Sky.PlaceName = shell::kDefaultPlaceName;
  shell::Sky.Longitude = -8.21;
  shell::Sky.Latitude = 47.42;
  shell::Sky.TimeZone = 1;
  platform::TextFile file(shell::Sky.LocationFileName);
  if (file.Reset()) {
    std::vector<std::string> lines;
    std::string line;
    do {
      file.ReadLine(&line);
      if (platform::IoStatus() != 0) break;
      lines.push_back(line);
    } while (!file.Eof());
    file.Close();
    platform::DecodeEditedLines(lines);
    for (const std::string& text : lines)
      shell::ParseConfigLine(text.substr(0, shell::kConfigLineLength));
  }
  platform::TakeIoStatus();
  Place place;
  place.Name = shell::Sky.PlaceName;
  place.EastLongitude = -shell::Sky.Longitude;
  place.Latitude = shell::Sky.Latitude;
  place.ZoneMinutes = static_cast<int>(std::lround((zone_given ? zone : shell::Sky.TimeZone) * 60));
  // A zone named by TZ= gives each entry the offset in force at its time; a
  // zone given to the tool is fixed.
  if (!zone_given && !shell::Sky.ZoneName.empty())
    place.Zone = zones::FindZone(shell::Sky.ZoneName);
  shell::Sky = kept;
  return place;
}

bool ReadDiary(const std::string& name, std::vector<Entry>* entries, long* undated,
               std::string* shown, Failure* failure) {
  DiaryFields fields;
  auto data = OpenDiary(name, &fields, shown, failure);
  if (!data) return false;
  *entries = ReadEntries(*data, fields, undated);
  if (db::PeekDbError() != 0) {
    failure->Engine = true;
    failure->File = *shown;
    return false;
  }
  data->Close();
  db::TakeDbError();
  return true;
}

bool ImportIntoDiary(const std::string& name, const std::vector<Entry>& imported,
                     const ImportNotes& notes, bool dry_run, std::string* summary,
                     Failure* failure) {
  DiaryFields fields;
  std::string shown;
  auto data = OpenDiary(name, &fields, &shown, failure);
  if (!data) return false;
  auto engine_failure = [&](const std::string& file) {
    failure->Engine = true;
    failure->File = file;
    return false;
  };
  const std::string shown_utf8 = Cp437ToUtf8(shown);
  if (!CheckDiaryDates(*data, shown)) {
    failure->Message = shown_utf8 + " fails its check; nothing imported";
    return false;
  }
  long undated = 0;
  std::set<EntryKey> present;
  for (const Entry& e : ReadEntries(*data, fields, &undated)) present.insert(KeyOf(e));
  if (db::PeekDbError() != 0) return engine_failure(shown);
  const std::string data_name = data->Name();
  data->Close();
  if (db::PeekDbError() != 0) return engine_failure(shown);
  std::vector<const Entry*> added;
  long skipped = 0;
  for (const Entry& e : imported) {
    if (present.insert(KeyOf(e)).second) {
      added.push_back(&e);
    } else {
      ++skipped;
    }
  }
  auto summarise = [&](const char* verb) {
    std::string line = shown_utf8 + ": " + std::to_string(added.size()) + " entries " + verb +
                       ", " + std::to_string(skipped) + " there already (skipped)";
    if (notes.CutEntries > 0) {
      line += ", " + std::to_string(notes.CutEntries) + " cut to fit their fields (" +
              std::to_string(notes.CutCharacters) +
              " characters not stored, \"...\" ends their last line)";
    }
    if (notes.Replaced > 0) {
      line += ", " + std::to_string(notes.Replaced) +
              " characters without a code page 437 form stored as \"?\"";
    }
    *summary = line;
    return true;
  };
  if (dry_run || added.empty()) return summarise(dry_run ? "to add" : "added");

  // The new table beside the old one, then its indexes over it.
  std::string dir, base, ext;
  platform::SplitPath(platform::ExpandFileName(data_name), &dir, &base, &ext);
  const std::string new_data = base + ext + ".import.tmp";
  NewFiles new_files;
  new_files.Add(new_data);
  if (!CopyFile(data_name, new_data)) {
    failure->Message =
        "cannot copy " + shown_utf8 + " beside it: " + std::strerror(errno) + "; nothing imported";
    return false;
  }
  auto failed = [&](const std::string& file) {
    failure->Engine = true;
    failure->File = file;
    failure->Recorded = platform::ExpandFileName(new_data);
    failure->Shown = shown;
    return false;
  };
  {
    auto copy = db::DbfFile::OpenDbf(new_data);
    if (!copy) return failed(shown);
    copy->Open();
    // Records an add appended and never saved go, as the diary's open removes them.
    std::int32_t keep = copy->RecordCount();
    for (; keep > 0 && db::PeekDbError() == 0; --keep) {
      copy->GoTo(keep);
      bool blank = !copy->IsDeleted();
      for (int n = 1; blank && n <= copy->FieldCount(); ++n)
        blank = TrimRight(copy->GetField(n)).empty();
      if (!blank) break;
    }
    if (db::PeekDbError() == 0 && keep < copy->RecordCount()) copy->TruncateRecords(keep);
    for (const Entry* e : added) {
      if (db::PeekDbError() != 0) break;
      copy->AppendBlank();
      copy->PutField(fields.Date, e->Date);
      copy->PutField(fields.Time, e->Time);
      copy->PutField(fields.Keyword, e->Keyword);
      copy->PutField(fields.Subject, e->Subject);
      for (int i = 0; i < kLineCount; ++i)
        copy->PutField(fields.Lines[i], e->Lines[static_cast<std::size_t>(i)]);
      copy->PutField(fields.Sort, SortDateOf(e->Date, e->Time));
      copy->WriteRecord();
    }
    copy->Close();
    if (db::PeekDbError() != 0) return failed(shown);
  }
  // The diary's own indexes, when this is the diary's own table.
  struct IndexPlan {
    const char* File;
    const char* Field;
  };
  std::vector<IndexPlan> plans;
  if (SameName(base + ext, "MYBOOK.DBF"))
    plans = {{"MYBKNDX1.TBX", "KEYWORD"}, {"MYBKNDX2.TBX", "SORTDATE"}};
  std::vector<std::string> new_indexes;
  for (const IndexPlan& plan : plans) {
    const std::string temp = std::string(plan.File) + ".import.tmp";
    new_files.Add(temp);
    auto copy = db::DbfFile::OpenDbf(new_data);
    if (!copy) return failed(shown);
    auto index = db::CreateTbx(temp, plan.Field, copy.get());
    if (!index) return failed(plan.File);
    copy->Open();
    index->Open();
    index->Rebuild();
    index->Close();
    copy->Close();
    if (db::PeekDbError() != 0) return failed(plan.File);
    new_indexes.push_back(temp);
  }
  std::vector<std::string> to_sync = new_indexes;
  to_sync.push_back(new_data);
  for (const std::string& n : to_sync) {
    if (!SyncFile(n)) {
      failure->Message = "cannot write " + n + ": " + std::strerror(errno) + "; nothing imported";
      return false;
    }
  }
  // The indexes first, the data file last: until its rename the old table
  // stands, and the indexes renamed before it no longer match it.
  for (std::size_t i = 0; i < new_indexes.size(); ++i) {
    if (!platform::RenameFile(new_indexes[i], plans[i].File)) {
      const int io = platform::TakeIoStatus();
      // The diary's open builds an index that does not match its table afresh.
      failure->Message = std::string("cannot replace ") + plans[i].File + " (I/O error " +
                         std::to_string(io) + "); nothing imported";
      return false;
    }
    new_files.Renamed(new_indexes[i]);
  }
  if (!platform::RenameFile(new_data, base + ext)) {
    const int io = platform::TakeIoStatus();
    failure->Message = "cannot replace " + shown_utf8 + " (I/O error " + std::to_string(io) +
                       "); nothing imported";
    return false;
  }
  new_files.Renamed(new_data);
  if (kSyncFiles) {
    if (const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
  return summarise("added");
}

}  // namespace log
}  // namespace zendb
