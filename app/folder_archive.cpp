// The working folder as a zip file: writing, reading with every check, the
// tables' check, the folder replaced whole. See folder_archive.h.
#include "app/folder_archive.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <system_error>

#include "db/check.h"
#include "db/coding.h"
#include "db/dbf.h"
#include "db/errors.h"
#include "db/tbx.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// These numbers are compared and written in little-endian order, so 0x04034b50 stands in the file
// as the bytes 50 4B 03 04, "PK" and two small numbers. The other two signatures also begin with
// "PK".
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
// The three sizes cover only the fixed part of each header. Name, extra field and comment follow
// it and are counted separately wherever these are used.
constexpr std::size_t kLocalSize = 30;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kEndSize = 22;
constexpr std::uint16_t kVersion = 20;         // 2.0: stored files, no zip64
// The high byte of the "made by" field names the system, the low byte the version: 3 << 8 joined
// with 20 gives 0x0314.
constexpr std::uint16_t kMadeOnUnix = 3 << 8;  // the external attributes are a file mode
constexpr const char* kLockFile = "ZENITHARO.LCK";
// Both are folders, and FolderFiles lists regular files only, so neither is ever exported or moved
// as one of the folder's own files.
constexpr const char* kStaging = ".zenitharo-import";
constexpr const char* kBackup = ".zenitharo-replaced";

// The tables the program keeps in the folder and the indexes over each.
struct KnownTable {
  // Spelled in upper case here, because every comparison puts the archive's name through Upper
  // first.
  const char* Data;
  std::array<const char*, 2> Indexes;
};
constexpr KnownTable kTables[] = {{"CITY.DBF", {"INDEX1.TBX", "INDEX2.TBX"}},
                                  {"MYBOOK.DBF", {"MYBKNDX1.TBX", "MYBKNDX2.TBX"}}};

std::string Upper(std::string s) {
  // The cast to unsigned char matters: toupper is undefined for a negative char, which a byte of
  // 128 or more can be.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The tail must be given in upper case, since only the end of s is raised before the comparison.
bool EndsWith(const std::string& s, const char* tail) {
  const std::size_t n = std::char_traits<char>::length(tail);
  return s.size() >= n && Upper(s.substr(s.size() - n)) == tail;
}

// The CRC-32 that zip files use, taken a byte at a time from a table built on the first call. The
// register starts with all bits set and is inverted at the end, so empty data gives 0 and
// "123456789" gives 0xCBF43926.
std::uint32_t Crc32(std::string_view data) {
  static const std::array<std::uint32_t, 256> kTable = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      // One step per bit, lowest bit first: a 1 shifted out folds the reversed polynomial in, a 0
      // only shifts.
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (const char ch : data) c = kTable[(c ^ static_cast<std::uint8_t>(ch)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void Put16(std::string& out, std::uint32_t v) {
  std::uint8_t b[2];
  db::PutLe16(b, v);
  out.append(reinterpret_cast<const char*>(b), 2);
}
void Put32(std::string& out, std::uint32_t v) {
  std::uint8_t b[4];
  db::PutLe32(b, v);
  out.append(reinterpret_cast<const char*>(b), 4);
}
// No bounds check here: the caller makes sure that the whole field or header read from pos lies
// within the archive.
const std::uint8_t* At(std::string_view zip, std::size_t pos) {
  return reinterpret_cast<const std::uint8_t*>(zip.data()) + pos;
}

// The DOS date and time of a file's last change (local time), or 1980-01-01.
std::uint32_t DosTimeOf(const fs::path& file) {
  struct stat st {};
  std::tm tm{};
  // tm_year counts from 1900, so 80 to 207 means 1980 to 2107, just what the seven year bits of a
  // DOS date can hold.
  if (stat(file.c_str(), &st) != 0 || localtime_r(&st.st_mtime, &tm) == nullptr ||
      tm.tm_year < 80 || tm.tm_year > 207) {
    return (1u << 5 | 1u) << 16;
  }
  // Year since 1980, month and day in 7, 4 and 5 bits; tm_mon counts from 0, hence the 1 added. 15
  // March 2024 gives 44 << 9 | 3 << 5 | 15 = 0x586F.
  const std::uint32_t date =
      static_cast<std::uint32_t>((tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
  // Seconds are kept in steps of two to fit five bits: 13:45:31 gives 13 << 11 | 45 << 5 | 15 =
  // 0x6DAF, which reads back as 13:45:30.
  const std::uint32_t time =
      static_cast<std::uint32_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
  return date << 16 | time;
}

// A name the folder can hold as its own file: no folder, no "..", nothing unprintable.
bool PlainName(const std::string& name) {
  // Two dots in a row are refused anywhere in the name, so "a..b" fails as well as "..".
  if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
  for (const char c : name) {
    // Compared as unsigned, so that letters above 127 pass; as a signed char they would be
    // negative and fall under the test for control characters.
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || u < 32 || u == 127) return false;
  }
  return true;
}

bool ReadWhole(const fs::path& file, std::string& data) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteWhole(const fs::path& file, const std::string& data) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  // Closed before the test, because buffered bytes may reach the disk only now: a full disk can
  // first show here. A failed open leaves the same fail state, so one test covers opening, writing
  // and closing.
  out.close();
  return !out.fail();
}

// The engine's error, taken, as " (error N)".
std::string TakenError() {
  const std::uint16_t code = db::TakeDbError();
  db::TakeDbErrorFile();
  return " (error " + std::to_string(code) + ")";
}

// The engine's check of one table of the staging folder: every record
// readable, each index there sound against the data. "" when all is well,
// else the first problem.
std::string CheckTable(const fs::path& dir, const std::string& data_name,
                       const std::vector<std::string>& index_names) {
  const std::string shown = data_name + ": ";
  auto data = db::DbfFile::OpenDbf((dir / data_name).string());
  if (!data) return shown + "not a sound table" + TakenError();
  data->Open();
  if (db::PeekDbError() != 0) return shown + "cannot be opened" + TakenError();
  std::string problem;
  // Records are numbered from 1. The loop ends at the first unreadable one and leaves its error
  // pending, for TakenError below to add its number to the message.
  for (std::int32_t r = 1; r <= data->RecordCount() && problem.empty(); ++r) {
    data->GoTo(r);
    if (db::PeekDbError() != 0) problem = shown + "record " + std::to_string(r) + " unreadable";
  }
  if (!problem.empty()) problem += TakenError();
  for (const std::string& name : index_names) {
    if (!problem.empty()) break;
    // The index is opened over the data file through a bare pointer. Each index goes out of scope
    // at the end of its turn, before the table is closed below.
    auto index = db::OpenTbx((dir / name).string(), data.get());
    if (!index) {
      problem = name + ": not an index file" + TakenError();
    } else if (index->KeyFieldNumber() > data->FieldCount()) {
      problem = name + ": its key field is not one of " + data_name + "'s";
    } else {
      // Reached only once the key field's number is known to be within the table's fields. Only
      // the first problem found is reported.
      const std::vector<std::string> found = db::CheckTbx(*index);
      if (!found.empty()) problem = name + ": " + found.front();
      // Whatever error the check left pending is taken here, so that it isn't mistaken for one of
      // the next index or table.
      db::TakeDbError();
      db::TakeDbErrorFile();
    }
  }
  data->Close();
  db::TakeDbError();
  db::TakeDbErrorFile();
  return problem;
}

// Every table of the archive (its entries written to `dir`) through the check.
std::string CheckTables(const fs::path& dir, const std::vector<ArchiveEntry>& entries) {
  std::set<std::string> names;
  for (const ArchiveEntry& e : entries) names.insert(Upper(e.Name));
  std::set<std::string> covered;
  for (const KnownTable& t : kTables) {
    covered.insert(t.Indexes.begin(), t.Indexes.end());
    if (names.count(t.Data) == 0) continue;
    // The names are collected as the archive spells them, not as kTables does, because the staging
    // files carry that spelling and a file system may tell letter case apart.
    std::vector<std::string> indexes;
    for (const ArchiveEntry& e : entries) {
      const std::string upper = Upper(e.Name);
      if (upper == t.Indexes[0] || upper == t.Indexes[1]) indexes.push_back(e.Name);
    }
    std::string data_name;
    for (const ArchiveEntry& e : entries)
      if (Upper(e.Name) == t.Data) data_name = e.Name;
    if (std::string problem = CheckTable(dir, data_name, indexes); !problem.empty()) return problem;
  }
  // Tables the program doesn't know are checked too, for readable records only, as nothing here
  // says which index would belong to them.
  for (const ArchiveEntry& e : entries) {
    const std::string upper = Upper(e.Name);
    if (EndsWith(upper, ".DBF") &&
        std::none_of(std::begin(kTables), std::end(kTables),
                     [&](const KnownTable& t) { return upper == t.Data; })) {
      if (std::string problem = CheckTable(dir, e.Name, {}); !problem.empty()) return problem;
    }
  }
  return "";
}

// The regular files at the top level of a folder but its lock file.
std::vector<fs::path> FolderFiles(const fs::path& folder, std::error_code& ec) {
  std::vector<fs::path> files;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // A separate error code, so that one entry whose type can't be read is passed over without
    // ending the walk or making the caller see a failure.
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;
    if (Upper(it->path().filename().string()) == kLockFile) continue;
    files.push_back(it->path());
  }
  // A directory is walked in no fixed order; sorting gives the exported archive the same order
  // each time.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

// Builds the archive in one pass, with the directory growing in a second string until all files
// are in. One entry "A" of 3 bytes takes 30 + 1 + 3 = 34 bytes, its directory record 46 + 1 = 47
// and the end record 22, 103 in all, with the directory at offset 34.
std::string WriteZip(const std::vector<ArchiveEntry>& entries) {
  std::string zip, central;
  for (const ArchiveEntry& e : entries) {
    // Taken before the local header is added, since the directory record has to point at that
    // header's first byte.
    const std::uint32_t offset = static_cast<std::uint32_t>(zip.size());
    const std::uint32_t crc = Crc32(e.Data);
    const auto size = static_cast<std::uint32_t>(e.Data.size());
    const auto name_length = static_cast<std::uint32_t>(e.Name.size());
    Put32(zip, kLocalSignature);
    Put16(zip, kVersion);
    Put16(zip, 0);  // flags
    Put16(zip, 0);  // stored
    Put32(zip, e.DosTime);
    Put32(zip, crc);
    Put32(zip, size);
    Put32(zip, size);
    Put16(zip, name_length);
    Put16(zip, 0);  // no extra field
    zip += e.Name;
    zip += e.Data;
    Put32(central, kCentralSignature);
    Put16(central, kMadeOnUnix | kVersion);
    Put16(central, kVersion);
    Put16(central, 0);
    Put16(central, 0);
    Put32(central, e.DosTime);
    Put32(central, crc);
    Put32(central, size);
    Put32(central, size);
    Put16(central, name_length);
    Put16(central, 0);  // extra field
    Put16(central, 0);  // comment
    Put16(central, 0);  // disk
    Put16(central, 0);  // internal attributes
    // The file mode sits in the high 16 bits: a regular file, readable by all and writable by its
    // owner.
    Put32(central, 0100644u << 16);
    Put32(central, offset);
    central += e.Name;
  }
  // Must be read before the directory is appended, or it would point past it.
  const auto central_offset = static_cast<std::uint32_t>(zip.size());
  zip += central;
  Put32(zip, kEndSignature);
  Put16(zip, 0);
  Put16(zip, 0);
  Put16(zip, static_cast<std::uint32_t>(entries.size()));
  Put16(zip, static_cast<std::uint32_t>(entries.size()));
  Put32(zip, static_cast<std::uint32_t>(central.size()));
  Put32(zip, central_offset);
  Put16(zip, 0);  // comment
  return zip;
}

bool ReadZip(std::string_view zip, std::vector<ArchiveEntry>& entries, std::string& error) {
  entries.clear();
  // Every refusal goes through here, so entries already read are dropped and the caller never sees
  // half an archive.
  auto fail = [&](std::string message) {
    entries.clear();
    error = std::move(message);
    return false;
  };
  // The end record: the last one whose comment reaches the end of the file.
  std::size_t end = std::string_view::npos;
  if (zip.size() >= kEndSize) {
    // The comment's length is a 16-bit field, so the end record can't begin earlier than 22 +
    // 65535 bytes before the end. In a file of 100000 bytes the search stops at 34443.
    const std::size_t lowest = zip.size() > kEndSize + 0xFFFF ? zip.size() - kEndSize - 0xFFFF : 0;
    // Starts one too high because p is lowered before each use: it runs from size - 22 down to
    // lowest itself, and the unsigned p doesn't wrap inside the loop when lowest is 0.
    for (std::size_t p = zip.size() - kEndSize + 1; p-- > lowest;) {
      if (db::GetLe32(At(zip, p)) == kEndSignature &&
          p + kEndSize + db::GetLe16(At(zip, p + 20)) == zip.size()) {
        end = p;
        break;
      }
    }
  }
  if (end == std::string_view::npos) return fail("not a zip file (no end of its directory)");
  const std::uint8_t* e = At(zip, end);
  const std::uint32_t count = db::GetLe16(e + 10);
  const std::uint32_t central_size = db::GetLe32(e + 12);
  const std::uint32_t central_offset = db::GetLe32(e + 16);
  if (db::GetLe16(e + 4) != 0 || db::GetLe16(e + 6) != 0 || db::GetLe16(e + 8) != count) {
    return fail("a zip file of several parts");
  }
  // Added in 64 bits, as two 32-bit values could wrap round to a fitting sum. The directory must
  // end exactly where the end record begins, which also keeps every later bound inside the
  // archive.
  if (static_cast<std::uint64_t>(central_offset) + central_size != end) {
    return fail("the zip file's directory is cut short or damaged");
  }
  std::set<std::string> seen;
  std::size_t pos = central_offset;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (pos + kCentralSize > end || db::GetLe32(At(zip, pos)) != kCentralSignature) {
      return fail("the zip file's directory is cut short or damaged");
    }
    const std::uint8_t* c = At(zip, pos);
    const std::uint16_t flags = db::GetLe16(c + 8);
    const std::uint16_t method = db::GetLe16(c + 10);
    ArchiveEntry entry;
    entry.DosTime = db::GetLe32(c + 12);
    const std::uint32_t crc = db::GetLe32(c + 16);
    const std::uint32_t packed = db::GetLe32(c + 20);
    const std::uint32_t size = db::GetLe32(c + 24);
    const std::size_t name_length = db::GetLe16(c + 28);
    // Name, extra field and comment all follow the fixed part, so their lengths together lead to
    // the next record.
    const std::size_t skip = name_length + db::GetLe16(c + 30) + db::GetLe16(c + 32);
    const std::uint32_t local = db::GetLe32(c + 42);
    if (pos + kCentralSize + skip > end) {
      return fail("the zip file's directory is cut short or damaged");
    }
    entry.Name.assign(zip.substr(pos + kCentralSize, name_length));
    pos += kCentralSize + skip;
    const std::string& name = entry.Name;
    if (!name.empty() && (name.back() == '/' || name.back() == '\\')) {
      return fail(name + ": a folder; the archive may hold only the folder's own files");
    }
    if (!PlainName(name)) {
      return fail(name + ": a path; the archive may hold only the folder's own files");
    }
    // Names are held in upper case, so "City.dbf" and "CITY.DBF" count as the same file.
    if (!seen.insert(Upper(name)).second) return fail(name + ": there twice in the zip file");
    if ((flags & 1) != 0) return fail(name + ": encrypted");
    if (method != 0 || packed != size) {
      return fail(name + ": compressed (method " + std::to_string(method) +
                  "); only stored files can be imported");
    }
    // Its local header: the same name and method, the data within the file.
    if (static_cast<std::uint64_t>(local) + kLocalSize > central_offset ||
        db::GetLe32(At(zip, local)) != kLocalSignature) {
      return fail(name + ": its local header is damaged");
    }
    const std::uint8_t* l = At(zip, local);
    const std::size_t local_name = db::GetLe16(l + 26);
    // The extra field's length comes from the local header, as it may differ from the directory's.
    // With the header at 0, the name MYBOOK.DBF and no extra field, the data begins at 30 + 10 =
    // 40.
    const std::uint64_t data = std::uint64_t{local} + kLocalSize + local_name + db::GetLe16(l + 28);
    // The order counts: the name's end is tested against the directory's start before substr reads
    // the name.
    if (db::GetLe16(l + 8) != method || local_name != name_length ||
        local + kLocalSize + local_name > central_offset ||
        zip.substr(local + kLocalSize, local_name) != name || data + size > central_offset) {
      return fail(name + ": its local header is damaged");
    }
    entry.Data.assign(zip.substr(static_cast<std::size_t>(data), size));
    if (Crc32(entry.Data) != crc) return fail(name + ": damaged (its CRC does not match)");
    entries.push_back(std::move(entry));
  }
  // A directory with bytes left over after the counted records is refused as well, so the count
  // and the size must agree.
  if (pos != end) return fail("the zip file's directory is cut short or damaged");
  return true;
}

bool ExportFolder(const fs::path& folder, std::string& zip, std::string& error) {
  std::error_code ec;
  const std::vector<fs::path> files = FolderFiles(folder, ec);
  if (ec) {
    error = "the folder cannot be read: " + ec.message();
    return false;
  }
  std::vector<ArchiveEntry> entries;
  for (const fs::path& file : files) {
    ArchiveEntry entry;
    entry.Name = file.filename().string();
    entry.DosTime = DosTimeOf(file);
    if (!ReadWhole(file, entry.Data)) {
      error = entry.Name + " cannot be read";
      return false;
    }
    entries.push_back(std::move(entry));
  }
  zip = WriteZip(entries);
  return true;
}

bool ImportFolder(const fs::path& folder, std::string_view zip, std::string& error) {
  std::vector<ArchiveEntry> entries;
  if (!ReadZip(zip, entries, error)) return false;
  // The lock file belongs to the folder in use, not to its contents. FolderFiles leaves it out
  // too, so an import neither moves nor overwrites it.
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [](const ArchiveEntry& e) { return Upper(e.Name) == kLockFile; }),
                entries.end());
  if (std::none_of(entries.begin(), entries.end(),
                   [](const ArchiveEntry& e) { return Upper(e.Name) == "LOCATION.CFG"; })) {
    error = "the zip file holds no Location.cfg: not a Zenitharo folder";
    return false;
  }
  // The staging and the backup folders lie inside the folder, so that every
  // move is a rename within one file system (the browser's folder is a mount).
  const fs::path staging = folder / kStaging;
  const fs::path backup = folder / kBackup;
  std::error_code ec;
  // create_directory returns false for a folder that is already there, so one left standing would
  // stop the import below.
  fs::remove_all(staging, ec);
  fs::remove_all(backup, ec);
  auto give_up = [&](std::string message) {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    error = std::move(message);
    return false;
  };
  if (!fs::create_directory(staging, ec)) return give_up("no room for the import: " + ec.message());
  for (const ArchiveEntry& e : entries) {
    if (!WriteWhole(staging / e.Name, e.Data)) return give_up(e.Name + " cannot be written");
  }
  // The tables are checked as files in the staging folder, because the engine opens them by path.
  // None of the folder's own files has been moved yet, so a refusal costs only the staging folder.
  if (std::string problem = CheckTables(staging, entries); !problem.empty()) {
    return give_up(problem);
  }
  const std::vector<fs::path> old_files = FolderFiles(folder, ec);
  if (ec || !fs::create_directory(backup, ec)) {
    return give_up("the folder cannot be replaced: " + ec.message());
  }
  // Old files out, new ones in; on a failure every move is undone.
  std::vector<fs::path> moved_out, moved_in;
  bool failed = false;
  // All old files leave before the first new one enters, so files the archive lacks go as well and
  // no name is still taken.
  for (const fs::path& file : old_files) {
    fs::rename(file, backup / file.filename(), ec);
    if (ec) {
      failed = true;
      break;
    }
    moved_out.push_back(file.filename());
  }
  for (std::size_t i = 0; !failed && i < entries.size(); ++i) {
    fs::rename(staging / entries[i].Name, folder / entries[i].Name, ec);
    if (ec) {
      failed = true;
      break;
    }
    moved_in.push_back(entries[i].Name);
  }
  if (failed) {
    // The message is saved first, and the undo uses an error code of its own, so the user is told
    // of the step that failed.
    const std::string reason = ec.message();
    std::error_code ignored;
    // New files are removed before the old ones return, since both may have the same name.
    for (const fs::path& name : moved_in) fs::remove(folder / name, ignored);
    for (const fs::path& name : moved_out) fs::rename(backup / name, folder / name, ignored);
    fs::remove_all(backup, ignored);
    return give_up("the folder cannot be replaced: " + reason);
  }
  // The new files are in place by now, so a failure to clear these folders doesn't turn the import
  // into a failed one.
  fs::remove_all(backup, ec);
  fs::remove_all(staging, ec);
  return true;
}

}  // namespace app
