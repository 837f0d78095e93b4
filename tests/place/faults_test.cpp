// I/O faults in the database screens. Each case is one run of a screen that
// writes: a diary entry added or edited, a place added or edited, F7's
// Location.cfg, and the rebuild of missing index files on entry. A first run
// counts the writes, creates, renames and removes it makes; then the case is run
// again from the same start once for every single one of them failing, and once
// for a disk that is full from each write on. After each faulty run the screen
// is entered again without faults, and then:
//   - the data file holds every record it held before, each either as before
//     or as the clean run left it; a record appended by the run is absent or
//     complete (one left blank, appended but not filled, is gone once the
//     screen is entered again);
//   - both index files pass the index check against the data file;
//   - Location.cfg is the old file or the new one, byte for byte, and no
//     temporary file is left behind;
//   - no failure passed as success: the location screen ended with its error
//     line and exit code 1 after a failed database write, and a run that
//     reported nothing left exactly what the clean run left. The diary tells
//     of a failed save on its trouble line and shows the page count of the
//     disk; without that line what it shows must be what is stored.
// A second test damages one index file after a record was added (an older copy
// of it, or the file cut short) and expects the next entry to build it afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "db/check.h"
#include "db/dbf.h"
#include "db/errors.h"
#include "db/tbx.h"
#include "place/diary_screen.h"
#include "place/location_screen.h"
#include "place/screen_state.h"
#include "platform/files.h"
#include "platform/folder_lock.h"
#include "screen_test_support.h"
#include "shell/state.h"

namespace place {
namespace {

using namespace place_test;

// ---- Fixtures ------------------------------------------------------------------------

const std::vector<std::vector<std::string>> kEntries = FourDiaryEntries();

const std::vector<std::vector<std::string>> kCities = {
    {" Berlin", " Germany", "-0132400", "+523100", " +  1 ", " Brandenburg"},
    {" Adelaide", " Australia", "-1383600", "-345600", " + 10 ", " South Australia"},
    {" Z\x81rich", " Switzerland", "-0083200", "+472200", " +  1 ", ""},
    {" New York", " USA", "+0740000", "+404200", " -  5 ", " New York"},
    {" Cairo", " Egypt", "-0311500", "+300300", " +  2 ", ""},
};

const char kOldConfig[] = "PLACE=OLD PLACE\r\nLONGITUDE=1.00WL\r\nLATITUDE=2.00NB\r\nZONE=3\r\n";

[[noreturn]] void ThrowExit(int code) { throw code; }

// ---- A file system that logs what is done to which file -----------------------------------

// Wraps a file system and notes, for every write, create, rename and remove,
// the name of the file concerned, in order; the failing operation is named in
// the messages of the checks.
class OperationLog : public platform::FileSystem {
 public:
  explicit OperationLog(platform::FileSystem* inner) : inner_(inner) {}
  std::vector<std::string> Writes, Creates, Renames, Removes;

  int Open(const std::string& name, platform::OpenMode mode,
           std::unique_ptr<platform::OpenFile>* out) override {
    if (mode == platform::OpenMode::kCreate) Creates.push_back(name);
    std::unique_ptr<platform::OpenFile> inner;
    int rc = inner_->Open(name, mode, &inner);
    if (rc == 0) *out = std::make_unique<LoggedFile>(this, name, std::move(inner));
    return rc;
  }
  int Rename(const std::string& from, const std::string& to) override {
    Renames.push_back(from + " -> " + to);
    return inner_->Rename(from, to);
  }
  int Remove(const std::string& name) override {
    Removes.push_back(name);
    return inner_->Remove(name);
  }
  bool FindFile(const std::string& name, std::string* actual) override {
    return inner_->FindFile(name, actual);
  }
  std::string Expand(const std::string& name) override { return inner_->Expand(name); }

 private:
  class LoggedFile : public platform::OpenFile {
   public:
    LoggedFile(OperationLog* log, std::string name, std::unique_ptr<platform::OpenFile> inner)
        : log_(log), name_(std::move(name)), inner_(std::move(inner)) {}
    int Read(void* b, std::size_t n, std::size_t* got) override { return inner_->Read(b, n, got); }
    int Write(const void* b, std::size_t n) override {
      log_->Writes.push_back(name_);
      return inner_->Write(b, n);
    }
    int Seek(std::uint64_t p) override { return inner_->Seek(p); }
    int Size(std::uint64_t* s) override { return inner_->Size(s); }
    int Truncate() override {
      log_->Writes.push_back(name_ + " (cut)");
      return inner_->Truncate();
    }
    int Sync() override { return inner_->Sync(); }
    int Close() override { return inner_->Close(); }

   private:
    OperationLog* log_;
    std::string name_;
    std::unique_ptr<platform::OpenFile> inner_;
  };
  platform::FileSystem* inner_;
};

// ---- Cases ------------------------------------------------------------------------------------

enum class Screen { kDiary, kLocation };

struct Case {
  const char* Name;
  Screen Which;
  bool IndexesBefore;  // the index files exist when the faulty run starts
  const char* Keys;    // the run, up to the key that saves (or leaves)
  const char* Leave;   // keys after it
};

const Case kCases[] = {
    {"DiaryNewEntry", Screen::kDiary, true,
     "<CtrlF6> venus <Tab> <Tab> <Tab> Evening<Space>star <Tab> "
     "Bright<Space>in<Space>the<Space>west. "
     "<CtrlEnter>",
     "<Esc>"},
    {"DiaryEditedDate", Screen::kDiary, true,
     "<CtrlPgDn> <Up> <Up> <CtrlF5> <Tab> <Right> <Right> 01 <CtrlEnter>", "<Esc>"},
    {"DiaryRebuildsMissingIndexes", Screen::kDiary, false, "", "<Esc>"},
    {"LocationNewPlace", Screen::kLocation, true,
     "<CtrlF6> Aarau <Down> Switzerland <Down> -0080312 <Down> +472336 <Down> + <Space> 1 <Down> "
     "canton "
     "<CtrlEnter>",
     "<F9>"},
    {"LocationEditedRemark", Screen::kLocation, true,
     "<F3> Cairo <Enter> <CtrlF5> <Down> <Down> <Down> <Down> <Down> Nile <CtrlEnter>", "<F9>"},
    {"LocationRebuildsMissingIndexes", Screen::kLocation, false, "", "<F9>"},
    {"LocationF7WritesLocationCfg", Screen::kLocation, true,
     "<F3> Aarau <Enter> <F3> Adelaide <Enter>", "<F7>"},
};

enum class Fault { kNone, kWrite, kFullDisk, kCreate, kRename, kRemove };

// What one run of a case did and showed.
struct Outcome {
  int ExitCode = 0;             // 1 when the location screen ended the program
  bool Fired = false;           // the injected failure happened
  bool WriteProtected = false;  // the screen showed its write-protected notice
  std::string Shown;            // the screen's record area right after the save
  // The files written, created, renamed and removed, one entry per operation.
  std::vector<std::string> Writes, Creates, Renames, Removes;
};

class FaultsTest : public ::testing::TestWithParam<Case> {
 protected:
  void TearDown() override { Clear(); }

  void Clear() {
    platform::ResetPlatform();
    ResetScreenState();
    db::TakeDbError();
    db::TakeDbErrorFile();
    work_.reset();
  }
  // A fresh folder with the data file, the old Location.cfg and, as the case
  // says, index files made by a clean run.
  void Prepare() {
    Clear();
    db::InitSortBuffer();
    work_ = std::make_unique<WorkFolder>();
    work_->Write("MYBOOK.DBF", DbfBytes(DiaryFields(), kEntries));
    work_->Write("CITY.DBF", DbfBytes(kCityFields, kCities));
    work_->Write("Location.cfg", kOldConfig);
    shell::Sky.PlaceName = "CAIRO";
    shell::Sky.Longitude = 1;
    shell::Sky.Latitude = 2;
    shell::Sky.TimeZone = 3;
    shell::Sky.LocationFileName = "Location.cfg";
    TheScreenState().EndProgram = ThrowExit;
    if (GetParam().IndexesBefore) {
      EXPECT_EQ(Enter(GetParam().Leave == std::string("<Esc>") ? "<Esc>" : "<F9>", nullptr), 0);
    }
  }
  // Runs the case's screen once with the keys given; returns its exit code.
  int Enter(const std::string& keys, std::string* shown, const std::string& leave = "") {
    // A fresh virtual PC: text mode, no key the write-protected notice left
    // unread, and no quit request left by a run that used up its keys (the
    // screen would leave at once, without a key). The file system the run
    // counts or fails through stays installed.
    platform::FileSystem* files = &platform::Files();
    platform::ResetPlatform();
    if (files != &platform::HostFiles()) platform::SetFileSystem(files);
    StepHost* steps = InstallStepHost(platform::DateTime{1995, 1, 2, 21, 5, 9});
    steps->Keys(keys);
    if (shown) steps->Then([shown] { *shown = RecordArea(); });
    if (!leave.empty()) steps->Keys(leave);
    int code = 0;
    try {
      if (GetParam().Which == Screen::kDiary) {
        DiaryScreen();
      } else {
        LocationScreen();
      }
    } catch (int c) {
      code = c;
    }
    // A run the fault ended (the program, or the write-protected notice at the
    // first key) leaves the keys after that point unused.
    if (code != 0 || ScreenText(12, 25, 25) == "Disk is write-protected !" ||
        (shown && shown->find("Disk is write-protected !") != std::string::npos)) {
      steps->EndedEarly();
    }
    return code;
  }
  // The rows of the screen that show the current record and the page count,
  // then the diary's trouble line (row 24).
  static std::string RecordArea() {
    std::string s;
    for (int row = 2; row <= 19; ++row) s += ScreenText(row, 1, 80) + "\n";
    return s + ScreenText(24, 1, 80) + "\n";
  }
  // True when the diary's trouble line in a record area tells of a failed save.
  static bool ReportsFailedSave(const std::string& area) {
    return area.find("Entry not saved (error ") != std::string::npos;
  }
  // True when the diary's boxes in a record area are blank or show, field for
  // field, one of the records (key word, date, time, subject, first line).
  static bool ShowsStoredEntryOrNone(const std::string& area,
                                     const std::vector<std::vector<std::string>>& records) {
    if (area.size() < 18 * 81) return false;
    auto cell = [&](int row, int column, int width) {
      return area.substr(static_cast<std::size_t>((row - 2) * 81 + column - 1),
                         static_cast<std::size_t>(width));
    };
    const std::vector<std::string> shown = {cell(5, 16, 15), cell(5, 46, 10), cell(5, 68, 8),
                                            cell(7, 16, 40), cell(10, 6, 70)};
    if (std::all_of(shown.begin(), shown.end(), [](const std::string& f) {
          return f.find_first_not_of(' ') == std::string::npos;
        })) {
      return true;
    }
    for (const auto& r : records) {
      if (std::vector<std::string>{r[2], r[0], r[1], r[3], r[4]} == shown) return true;
    }
    return false;
  }
  // The page count " Pages :    5 " of a record area.
  static std::string Pages(const std::string& area) {
    return area.size() >= 76 ? area.substr(62, 14) : "";
  }
  static std::string PagesOf(std::size_t records) {
    char text[16];
    std::snprintf(text, sizeof text, " Pages : %4zu ", records);
    return text;
  }
  // One faulty (or, with kNone, counting) run of the case from a fresh start.
  std::unique_ptr<Outcome> RunCase(Fault fault, long n) {
    Prepare();
    auto run = std::make_unique<Outcome>();
    platform::HostFileSystem host;
    platform::FaultInjectingFileSystem faulty(&host);
    OperationLog log(&faulty);
    switch (fault) {
      case Fault::kNone: break;
      case Fault::kWrite: faulty.FailWrite(n); break;
      case Fault::kFullDisk: faulty.FailWritesAfter(n - 1); break;
      case Fault::kCreate: faulty.FailCreate(n); break;
      case Fault::kRename: faulty.FailRename(n); break;
      case Fault::kRemove: faulty.FailRemove(n); break;
    }
    {
      platform::ScopedFileSystem scoped(&log);
      run->ExitCode = Enter(GetParam().Keys, &run->Shown, GetParam().Leave);
      run->WriteProtected = ScreenText(12, 25, 25) == "Disk is write-protected !" ||
                            run->Shown.find("Disk is write-protected !") != std::string::npos;
    }
    run->Fired = faulty.Fired();
    run->Writes = log.Writes;
    run->Creates = log.Creates;
    run->Renames = log.Renames;
    run->Removes = log.Removes;
    return run;
  }

  std::string DataName() const { return GetParam().Which == Screen::kDiary ? "MYBOOK" : "CITY"; }
  std::vector<std::string> IndexNames() const {
    if (GetParam().Which == Screen::kDiary) return {"MYBKNDX1", "MYBKNDX2"};
    return {"INDEX1", "INDEX2"};
  }
  std::vector<std::vector<std::string>> Records() {
    return DbfRecords(work_->Path() / (DataName() + ".DBF"));
  }
  std::string Config() { return ReadFileBytes(work_->Path() / "Location.cfg"); }

  // Problems of both index files against the data file, as found on disk.
  std::vector<std::string> IndexProblems() {
    std::vector<std::string> problems = place_test::IndexProblems(DataName(), IndexNames());
    db::TakeDbErrorFile();
    return problems;
  }
  // The files of the folder other than the data, index and configuration files.
  std::vector<std::string> StrayFiles() {
    std::set<std::string> expected = {DataName() + ".DBF", "Location.cfg", "MYBOOK.DBF", "CITY.DBF",
                                      platform::kFolderLockFile};
    for (const std::string& n : IndexNames()) expected.insert(n + ".TBX");
    std::vector<std::string> stray;
    for (const auto& e : fs::directory_iterator(work_->Path())) {
      std::string name = e.path().filename().string();
      if (!expected.count(name)) stray.push_back(name);
    }
    return stray;
  }

  std::unique_ptr<WorkFolder> work_;
};

bool Blank(const std::vector<std::string>& record) {
  return std::all_of(record.begin(), record.end(), [](const std::string& f) {
    return f.find_first_not_of(' ') == std::string::npos;
  });
}

TEST_P(FaultsTest, EveryFailureLosesNothingAndIsNeverTakenForSuccess) {
  const Case& c = GetParam();
  // The start and the clean run's result.
  Prepare();
  const auto before = Records();
  std::unique_ptr<Outcome> clean = RunCase(Fault::kNone, 0);
  ASSERT_EQ(clean->ExitCode, 0);
  ASSERT_FALSE(clean->WriteProtected);
  const auto after = Records();
  const std::string after_config = Config();
  ASSERT_EQ(IndexProblems(), std::vector<std::string>{});
  ASSERT_GE(after.size(), before.size());
  if (c.Which == Screen::kLocation && std::string(c.Leave) == "<F7>") {
    ASSERT_NE(after_config, kOldConfig);
  }
  const struct {
    Fault Which;
    const char* What;
    std::size_t Count;
    const std::vector<std::string>* Names;
  } kinds[] = {
      {Fault::kWrite, "write", clean->Writes.size(), &clean->Writes},
      {Fault::kFullDisk, "disk full from write", clean->Writes.size(), &clean->Writes},
      {Fault::kCreate, "create", clean->Creates.size(), &clean->Creates},
      {Fault::kRename, "rename", clean->Renames.size(), &clean->Renames},
      {Fault::kRemove, "remove", clean->Removes.size(), &clean->Removes},
  };
  ASSERT_GT(clean->Writes.size(), 0u);
  if (c.Which == Screen::kDiary) {
    ASSERT_TRUE(ShowsStoredEntryOrNone(clean->Shown, after)) << clean->Shown;
  }
  for (const auto& kind : kinds) {
    for (std::size_t n = 1; n <= kind.Count; ++n) {
      std::unique_ptr<Outcome> run = RunCase(kind.Which, static_cast<long>(n));
      const std::string at = std::string(kind.What) + " " + std::to_string(n) + " of " +
                             std::to_string(kind.Count) + " (" + (*kind.Names)[n - 1] + ")";
      SCOPED_TRACE(at);
      ASSERT_TRUE(run->Fired);
      // The operations that failed, from the faulty run's own log: one, or on
      // a full disk every write from the n-th on.
      const std::vector<std::string>& tried = kind.Which == Fault::kCreate   ? run->Creates
                                              : kind.Which == Fault::kRename ? run->Renames
                                              : kind.Which == Fault::kRemove ? run->Removes
                                                                             : run->Writes;
      ASSERT_GE(tried.size(), n);
      const std::size_t last = kind.Which == Fault::kFullDisk ? tried.size() : n;
      bool config_failed = false, database_failed = false;
      for (std::size_t i = n - 1; i < last; ++i) {
        if (tried[i].find("Location") != std::string::npos) {
          config_failed = true;
        } else if (tried[i].find("TEST.TST") == std::string::npos) {
          database_failed = true;
        }
      }
      // A file that cannot be removed is left as it was: the screens go on with it.
      const bool harmless = kind.Which == Fault::kRemove;
      // What the faulty run left, before the screen is entered again.
      const auto left = Records();
      const std::string left_config = Config();

      // Reported or not: a failure of the database files ends the location
      // screen with code 1; the write-protected notice stands for the test
      // file; a failure of Location.cfg is silent by design.
      if (c.Which == Screen::kLocation) {
        if (run->WriteProtected || !database_failed || harmless) {
          EXPECT_EQ(run->ExitCode, 0);
        } else {
          EXPECT_EQ(run->ExitCode, 1) << "a failed database operation was not reported";
        }
      }
      if (run->ExitCode == 0 && !run->WriteProtected) {
        if (c.Which == Screen::kLocation || harmless) {
          EXPECT_EQ(left, after) << "a run that reported nothing did not make the whole save";
        } else if (ReportsFailedSave(run->Shown)) {
          // The diary said so and gave the form back with the entry as typed;
          // its page count is that of the entries on disk, or "?" when the
          // table could not be opened again (a full disk takes the index files).
          const std::string pages = Pages(run->Shown);
          EXPECT_TRUE(pages == PagesOf(left.size()) || pages == " Pages :    ? ") << pages;
        } else {
          EXPECT_EQ(left, after) << "the diary did not report a save it did not make";
          EXPECT_TRUE(ShowsStoredEntryOrNone(run->Shown, left))
              << "the diary shows an entry that is not stored:\n"
              << run->Shown;
        }
      }
      if (run->WriteProtected) {
        EXPECT_EQ(left, before);
      }
      EXPECT_TRUE(left_config == kOldConfig || left_config == after_config) << left_config;
      if (config_failed) {
        EXPECT_EQ(left_config, kOldConfig);
      }

      // Entering again without faults.
      EXPECT_EQ(Enter(c.Leave == std::string("<Esc>") ? "<Esc>" : "<F9>", nullptr), 0);
      EXPECT_EQ(IndexProblems(), std::vector<std::string>{});
      // Entering again removes a blank record the failed add left at the end
      // (appended, never filled) and changes nothing else.
      const auto now = Records();
      auto left_kept = left;
      while (left_kept.size() > before.size() && Blank(left_kept.back())) left_kept.pop_back();
      EXPECT_EQ(now, left_kept) << "entering again changed the data";
      ASSERT_GE(now.size(), before.size()) << "records lost";
      ASSERT_LE(now.size(), after.size());
      for (std::size_t i = 0; i < now.size(); ++i) {
        if (i < before.size()) {
          EXPECT_TRUE(now[i] == before[i] || now[i] == after[i])
              << "record " << i + 1 << " damaged";
        } else {
          EXPECT_EQ(now[i], after[i]) << "record " << i + 1 << " half-written";
        }
      }
      std::vector<std::string> stray = StrayFiles();
      if (harmless) std::erase(stray, std::string("TEST.TST"));
      EXPECT_EQ(stray, std::vector<std::string>{});
      if (::testing::Test::HasFailure()) return;  // the first failing step is enough
    }
  }
}

// Index files left out of step with their data file (by a run that ended in
// the middle of a save) or damaged are built afresh on entry; the data file is
// not touched.
class OutOfStepTest : public FaultsTest {};

TEST_P(OutOfStepTest, IndexFilesOutOfStepAreBuiltAfreshOnEntry) {
  const struct {
    const char* What;
    int Index;        // 0 or 1: which of the two files
    bool Stale;       // the file as it was before the record was added
    std::size_t Cut;  // else: the file cut to this many bytes
  } kDamages[] = {
      {"first index from before the append", 0, true, 0},
      {"second index from before the append", 1, true, 0},
      {"first index cut to 100 bytes", 0, false, 100},
      {"second index cut after its header page", 1, false, 1024},
  };
  for (const auto& d : kDamages) {
    SCOPED_TRACE(d.What);
    Prepare();
    const fs::path file =
        work_->Path() / (IndexNames()[static_cast<std::size_t>(d.Index)] + ".TBX");
    const std::string old_bytes = ReadFileBytes(file);
    std::string shown;
    ASSERT_EQ(Enter(GetParam().Keys, &shown, GetParam().Leave), 0);
    const auto records = Records();
    ASSERT_EQ(IndexProblems(), std::vector<std::string>{});
    std::string bytes = d.Stale ? old_bytes : ReadFileBytes(file).substr(0, d.Cut);
    work_->Write(file.filename().string(), bytes);
    ASSERT_NE(IndexProblems(), std::vector<std::string>{});
    std::string entered;
    EXPECT_EQ(Enter("", &entered, GetParam().Leave), 0);
    EXPECT_EQ(IndexProblems(), std::vector<std::string>{});
    EXPECT_EQ(Records(), records);
    if (GetParam().Which == Screen::kDiary) {
      EXPECT_EQ(Pages(entered), Pages(shown));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Saves, FaultsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.Name);
                         });
// The cases that add a record.
INSTANTIATE_TEST_SUITE_P(Appends, OutOfStepTest, ::testing::Values(kCases[0], kCases[3]),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace place
