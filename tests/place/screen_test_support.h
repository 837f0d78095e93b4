// Test support for the database screens: a host that hands out keys and runs
// checks between them, a working folder with data files, screen text reading,
// small dBASE file writers and readers for fixtures, the diary's fields and
// entries, and the index check of a data file's index files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "db/check.h"
#include "db/dbf.h"
#include "db/errors.h"
#include "db/tbx.h"
#include "place/screen_state.h"
#include "platform/headless.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/textscreen.h"

namespace place_test {

namespace fs = std::filesystem;

// A host that feeds a list of steps: keys (in the headless key script syntax)
// and checks that run when the program next waits for a key. When the steps
// are used up it requests quit, as the headless host does.
//
// A check runs only when the screen waits again, so a screen that returns too
// soon would skip the checks (and keys) left. The host therefore fails the test
// when it is removed (another host installed, or the platform reset) with steps
// not used; a test whose screen is meant to leave before the last checks says
// so with LeavesBeforeTheLastChecks().
class StepHost : public platform::Host {
 public:
  explicit StepHost(platform::DateTime now) : now_(now) {}
  ~StepHost() override {
    if (leaves_early_) {
      EXPECT_TRUE(std::all_of(steps_.begin(), steps_.end(), [](const Step& s) {
        return bool(s.Check);
      })) << "the screen left before it took all the keys of the script";
    } else {
      EXPECT_TRUE(steps_.empty())
          << "the screen left with " << steps_.size()
          << " steps of the script not used: it did not wait for the keys and checks given";
    }
  }
  StepHost(const StepHost&) = delete;
  StepHost& operator=(const StepHost&) = delete;

  void Keys(const std::string& script) {
    std::vector<platform::KeyScriptStep> steps;
    std::string error;
    ASSERT_TRUE(platform::ParseKeyScript(script, steps, error)) << error;
    for (const auto& s : steps) {
      if (s.Kind == platform::KeyScriptStep::Kind::kKeys) steps_.push_back({s.Codes, nullptr});
    }
  }
  void Then(std::function<void()> check) { steps_.push_back({{}, std::move(check)}); }
  // The screen is meant to leave before waiting again: every key must still be
  // handed out, but the checks after the last of them may be left unrun.
  void LeavesBeforeTheLastChecks() { leaves_early_ = true; }
  // The test saw the run end early on purpose (the program was ended, or a
  // notice left the screen at the first key): the steps left are dropped.
  void EndedEarly() { steps_.clear(); }

  void PollInput(bool) override { Feed(); }
  void WaitForInput() override { Feed(); }
  platform::DateTime Now() override { return now_; }
  void Sleep(int) override {}

  bool UsedUp() const { return steps_.empty(); }

  // A report that ends the program is held: counted, and the check given to
  // OnHold (if any) runs at that moment.
  void HoldFinalReport() override {
    ++Holds;
    if (OnHold) OnHold();
  }
  int Holds = 0;
  std::function<void()> OnHold;

 private:
  struct Step {
    std::vector<std::uint8_t> Codes;
    std::function<void()> Check;
  };
  void Feed() {
    if (platform::QueuedKeyCount() > 0) return;
    while (!steps_.empty()) {
      Step step = std::move(steps_.front());
      steps_.pop_front();
      if (step.Check) {
        step.Check();
        continue;
      }
      for (std::uint8_t c : step.Codes) platform::PushKey(c);
      return;
    }
    platform::RequestQuit();
  }
  platform::DateTime now_;
  std::deque<Step> steps_;
  bool leaves_early_ = false;
};

// EndedEarly for the StepHost installed now (for a run that ended the program).
inline void CurrentStepsEndedEarly() {
  if (auto* steps = dynamic_cast<StepHost*>(&platform::CurrentHost())) steps->EndedEarly();
}

// Installs a fresh StepHost at that time (replacing, and so checking, the one
// before); returns it for the test's steps.
inline StepHost* InstallStepHost(platform::DateTime now) {
  auto host = std::make_unique<StepHost>(now);
  StepHost* steps = host.get();
  platform::InstallHost(std::move(host));
  return steps;
}

// Characters of a text-screen row (1-based column, count).
inline std::string ScreenText(int row, int column, int count) {
  std::string s;
  for (int c = column; c < column + count; ++c) {
    s.push_back(static_cast<char>(platform::ReadCell(c, row).Ch));
  }
  return s;
}
inline std::uint8_t ScreenAttr(int column, int row) { return platform::ReadCell(column, row).Attr; }

inline std::string ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A dBASE III file of character fields (name, length) and records of texts.
inline std::string DbfBytes(const std::vector<std::pair<std::string, int>>& fields,
                            const std::vector<std::vector<std::string>>& records) {
  auto u16 = [](std::string& s, unsigned v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
  };
  auto u32 = [&](std::string& s, unsigned v) {
    u16(s, v & 0xFFFF);
    u16(s, v >> 16);
  };
  int record_length = 1;
  for (const auto& f : fields) record_length += f.second;
  std::string out;
  out.push_back(3);
  out += std::string("\x1a\x0c\x14", 3);
  u32(out, static_cast<unsigned>(records.size()));
  u16(out, static_cast<unsigned>(32 + 32 * fields.size() + 2));
  u16(out, static_cast<unsigned>(record_length));
  out += std::string(20, '\0');
  int offset = 1;
  for (const auto& f : fields) {
    std::string name = f.first;
    name.resize(11, '\0');
    out += name;
    out.push_back('C');
    u32(out, static_cast<unsigned>(offset));
    out.push_back(static_cast<char>(f.second));
    out += std::string(15, '\0');
    offset += f.second;
  }
  out += std::string("\x0d\x00", 2);
  for (const auto& r : records) {
    out.push_back(' ');
    for (std::size_t i = 0; i < fields.size(); ++i) {
      std::string text = i < r.size() ? r[i] : "";
      text.resize(static_cast<std::size_t>(fields[i].second), ' ');
      out += text;
    }
  }
  out.push_back('\x1a');
  return out;
}

// Field texts of every record of a data file written as above (no deleted ones).
inline std::vector<std::vector<std::string>> DbfRecords(const fs::path& path) {
  std::string b = ReadFileBytes(path);
  std::vector<std::vector<std::string>> out;
  if (b.size() < 32) return out;
  auto u16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(b[at]) |
                                 static_cast<unsigned char>(b[at + 1]) << 8);
  };
  unsigned count = u16(4) | u16(6) << 16;
  unsigned header = u16(8), length = u16(10);
  std::vector<int> widths;
  for (unsigned d = 32; d + 32 <= header; d += 32) {
    widths.push_back(static_cast<unsigned char>(b[d + 16]));
  }
  for (unsigned r = 0; r < count; ++r) {
    std::size_t at = header + static_cast<std::size_t>(r) * length + 1;
    std::vector<std::string> rec;
    for (int w : widths) {
      rec.push_back(at + w <= b.size() ? b.substr(at, static_cast<std::size_t>(w)) : "");
      at += static_cast<std::size_t>(w);
    }
    out.push_back(rec);
  }
  return out;
}

// The text padded with blanks (or cut) to n characters.
inline std::string Padded(const std::string& s, std::size_t n) {
  std::string t = s;
  t.resize(n, ' ');
  return t;
}

// The diary's fields: DATE, TIME, KEYWORD, TITEL, Z1 ... Z10, SORTDATE.
inline std::vector<std::pair<std::string, int>> DiaryFields() {
  std::vector<std::pair<std::string, int>> f = {
      {"DATE", 10}, {"TIME", 8}, {"KEYWORD", 15}, {"TITEL", 40}};
  for (int i = 1; i <= 10; ++i) f.push_back({"Z" + std::to_string(i), 70});
  f.push_back({"SORTDATE", 14});
  return f;
}

// A diary record: date (MM/DD/YYYY), time (HH:MM:SS), key word, subject, the
// first text line (Z1), nine empty lines and SORTDATE (YYYYMMDDHHMMSS).
inline std::vector<std::string> DiaryEntry(const std::string& date, const std::string& time,
                                           const std::string& keyword, const std::string& title,
                                           const std::string& first_line) {
  std::vector<std::string> r = {date, time, keyword, title, first_line};
  for (int i = 2; i <= 10; ++i) r.push_back("");
  r.push_back(date.substr(6, 4) + date.substr(0, 2) + date.substr(3, 2) + time.substr(0, 2) +
              time.substr(3, 2) + time.substr(6, 2));
  return r;
}

// A small diary of four entries. Date order: MOON, SATURN (08:30), JUPITER (21:00
// the same day), COMET. Key-word order: COMET, JUPITER, MOON, SATURN.
inline std::vector<std::vector<std::string>> FourDiaryEntries() {
  auto entry = [](const std::string& date, const std::string& time, const std::string& keyword,
                  const std::string& title) {
    return DiaryEntry(date, time, keyword, title, "first line of " + title);
  };
  return {
      entry("01/02/1995", "21:00:00", "JUPITER", "Four moons"),
      entry("01/02/1995", "08:30:00", "SATURN", "Rings wide open"),
      entry("12/31/1994", "23:59:59", "MOON", "Last night of the year"),
      entry("03/15/1996", "20:00:00", "COMET", "Hyakutake"),
  };
}

// The city table's fields.
inline const std::vector<std::pair<std::string, int>> kCityFields = {
    {"LOCATION", 32}, {"COUNTRY", 32}, {"LONGITUDE", 8},
    {"LATITUDE", 7},  {"ZONE", 6},     {"REMARK", 42}};

// Problems of the index files against the data file (names without extension,
// in the current folder), as found on disk by the engine's index check; the
// engine's error is taken.
inline std::vector<std::string> IndexProblems(const std::string& table,
                                              const std::vector<std::string>& indexes) {
  std::vector<std::string> problems;
  auto data = db::DbfFile::OpenDbf(table);
  if (!data) {
    db::TakeDbError();
    return {table + ".DBF cannot be opened"};
  }
  data->Open();
  for (const std::string& name : indexes) {
    auto index = db::OpenTbx(name, data.get());
    if (!index) {
      problems.push_back(name + " cannot be opened");
      db::TakeDbError();
      continue;
    }
    index->Open();
    for (const std::string& p : db::CheckTbx(*index)) problems.push_back(name + ": " + p);
    index->Close();
  }
  data->Close();
  if (int code = db::TakeDbError()) problems.push_back("engine error " + std::to_string(code));
  return problems;
}

// A fresh working folder made current for the test, removed afterwards.
class WorkFolder {
 public:
  WorkFolder() {
    // Short: the engine keeps file names of at most 79 characters with their path.
    static int serial = 0;
    dir_ = fs::temp_directory_path() /
           ("zp" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    previous_ = fs::current_path();
    fs::current_path(dir_);
  }
  ~WorkFolder() {
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }
  const fs::path& Path() const { return dir_; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }

 private:
  fs::path dir_, previous_;
};

// A database screen test: a clean platform, screen state and engine, a fresh working folder
// made current (WriteFiles puts the fixtures there), the text screen, and a
// StepHost at 1995-01-02 21:05:09 in host_ for the test's steps.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetPlatform();
    place::ResetScreenState();
    db::InitSortBuffer();
    db::TakeDbError();
    db::TakeDbErrorFile();
    work_ = std::make_unique<WorkFolder>();
    WriteFiles();
    platform::RestoreTextMode();
    host_ = InstallStepHost(platform::DateTime{1995, 1, 2, 21, 5, 9});
  }
  void TearDown() override {
    platform::ResetPlatform();
    place::ResetScreenState();
    db::TakeDbError();
    db::TakeDbErrorFile();
    work_.reset();
  }
  // Writes the test's files into the fresh working folder (and sets whatever
  // else the screen needs) before the screen and the host are set up.
  virtual void WriteFiles() = 0;

  fs::path In(const std::string& name) const { return work_->Path() / name; }

  std::unique_ptr<WorkFolder> work_;
  StepHost* host_ = nullptr;
};

}  // namespace place_test
