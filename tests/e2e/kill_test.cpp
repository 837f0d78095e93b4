// The real executable killed (SIGKILL) in the middle of a session that saves,
// then started again. Four sessions killed at a sample of their file events:
//   - DiaryAdd: the diary ("/5") adds entries (Ctrl+F6);
//   - LocationAdd: the location screen (from the horizon view, "/3" and C) adds
//     places to the shipped city table, whose index rebuilds take longest;
//   - LocationEditF7: the location screen edits places (Ctrl+F5, a marker typed
//     into the remark) and ends with F7, which takes the place over and
//     rewrites Location.cfg;
//   - DiaryMemo: a diary whose last text line Z10 is a memo field, each entry's
//     text filling one or more blocks of MYBOOK.DBT, edited (Ctrl+F5, a marker
//     typed into Z1) and added to; every save rewrites the memo (in place, or
//     at the end of MYBOOK.DBT when it outgrows its blocks).
// and three killed at every one of their file events, each one add: the diary
// (DiaryAddEach), the memo diary (DiaryMemoAddEach) and the shipped city table
// (LocationAddEach).
// A session is a row of steps, each one save; after each step the script takes
// a snapshot into a folder of its own. The snapshot is taken only once the
// program waits for its next key, so a snapshot on disk means that step's
// save (sort and save included) had returned.
//
// Where the kill lands: the program itself raises SIGKILL just before its N-th
// file event (ZENITHARO_KILL_AT=N, see platform/kill_switch.h). One whole run
// counts the events of the session (ZENITHARO_COUNT_EVENTS) and gives the
// state after it. Each trial kills at a chosen event: a seeded random sample of
// them and the session's last events (the last save and the leaving), or every
// event of the session. Every trial must end by SIGKILL, and the same seed
// kills at the same events on every machine.
//
// After each kill a new run enters the screen and leaves it. Then:
//   - `zenitharo-db check` passes on the data file with both index files;
//   - each step's record is as the whole run left it when the step's snapshot
//     exists, as before the session when the step after the last snapshot is
//     not yet reached, and one of the two for the step being saved (an added
//     record wholly there or absent: one the kill left blank, appended but
//     not yet filled, is gone after the new run, also when its memo field
//     already holds a block); every other record is as before. Memo fields are
//     compared by their texts;
//   - Location.cfg is the old or the new file, whole, by the same rule;
//   - no file is left in the folder beyond the session's own and its indexes.
// At least one trial must have left the files out of step before the new run
// (so the kills do land inside saves), and in the sessions killed at every
// event at least one must have left a blank record; the first such folder is
// also entered by runs killed at each event of that new run (the removal of
// the blank record and the index files built afresh), each followed by a
// whole run and the same checks. The seed is fixed; ZEN_KILL_SEED sets
// another for a longer hunt.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../place/screen_test_support.h"
#include "e2e_support.h"
#include "platform/folder_lock.h"

namespace {

using namespace place_test;
using namespace e2e;

using Records = std::vector<std::vector<std::string>>;

constexpr int kRandomTrials = 14;
constexpr int kTailTrials = 6;
constexpr unsigned kSeed = 20261220;

std::string Number(int i) { return (i < 10 ? "0" : "") + std::to_string(i); }

// Whether the record is blank but for its memo field (skip: -1 for none).
bool Blank(const std::vector<std::string>& record, int skip) {
  for (std::size_t i = 0; i < record.size(); ++i) {
    if (static_cast<int>(i) != skip && record[i].find_first_not_of(' ') != std::string::npos)
      return false;
  }
  return true;
}

// The fields of a record with "|" between them, for messages.
std::string Joined(const std::vector<std::string>& record) {
  std::string s;
  for (const std::string& f : record) s += (s.empty() ? "" : "|") + f;
  return s;
}

// One save of a session.
enum class Saves { kAdd, kEdit, kConfig };
struct Step {
  Saves Kind;
  std::string Keys;
};

std::string DiaryAdd(int i) {
  return "<CtrlF6> k" + Number(i) + " <Tab> <Tab> <Tab> Entry<Space>" + Number(i) +
         " <Tab> Line<Space>" + Number(i) + " <CtrlEnter>";
}
std::string LocationAdd(int i) {
  return "<CtrlF6> K" + Number(i) + " <Down> Land<Space>" + Number(i) +
         " <Down> -0080312 <Down> +472336 <Down> + <Space> 1 <Down> Line<Space>" + Number(i) +
         " <CtrlEnter>";
}
// The marker E<i> typed over the start of the remark, then on to the next place.
std::string LocationEdit(int i) {
  return "<CtrlF5> <Down> <Down> <Down> <Down> <Down> E" + Number(i) + " <CtrlEnter> <Up>";
}
// The marker E<i> typed over the start of Z1, then on to the older entry.
std::string DiaryEdit(int i) {
  return "<CtrlF5> <Tab> <Tab> <Tab> <Tab> E" + Number(i) + " <CtrlEnter> <Down>";
}

// The diary fixture of the memo session: four entries whose Z10 is a memo
// field; their texts take 1, 1, 3 and 1 blocks, the first and the last so
// full that a rewrite (one byte longer) needs a new block at the end.
constexpr int kDiaryMemoField = 13;
void WriteMemoDiary(const fs::path& folder) {
  auto fields = DiaryFields();
  fields[kDiaryMemoField].second = 10;
  Records records = FourDiaryEntries();
  const std::size_t lengths[] = {510, 100, 1200, 509};
  std::string memo(512, ' ');
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::size_t block = memo.size() / 512;
    records[i][kDiaryMemoField] =
        std::string(10 - std::to_string(block).size(), ' ') + std::to_string(block);
    std::string text;
    while (text.size() < lengths[i])
      text += "Notes " + std::to_string(i + 1) + " of " + records[i][3] + ". ";
    text.resize(lengths[i]);
    memo += text + "\x1a\x1a";
    memo.resize((memo.size() + 511) / 512 * 512, ' ');
  }
  const std::uint32_t blocks = static_cast<std::uint32_t>(memo.size() / 512);
  for (int b = 0; b < 4; ++b)
    memo[static_cast<std::size_t>(b)] = static_cast<char>(blocks >> (8 * b) & 0xFF);
  std::string dbf = DbfBytes(fields, records);
  dbf[0] = static_cast<char>(0x83);           // dBASE III with memo
  dbf[32 + 32 * kDiaryMemoField + 11] = 'M';  // Z10's type
  std::ofstream(folder / "MYBOOK.DBF", std::ios::binary) << dbf;
  std::ofstream(folder / "MYBOOK.DBT", std::ios::binary) << memo;
}

// One screen's session.
struct Session {
  const char* Name;
  const char* Choice;  // the program's parameter
  const char* Enter;   // keys that reach the screen
  const char* Leave;   // keys that end the program after the steps
  const char* Reopen;  // keys that leave the screen and end the program
  const char* Table;   // data file without extension
  const char* Indexes[2];
  int MarkerField;  // the field an edit marks (edits only)
  int MemoField;    // the memo field, -1 for none
  std::vector<Step> Steps;
  bool EveryEvent = false;  // killed at every event, not at a sample
};

const Session kSessions[] = {
    {"DiaryAdd",
     "/5",
     "<wait:5>",
     "<Esc> <Esc>",
     "<Esc> <Esc>",
     "MYBOOK",
     {"MYBKNDX1", "MYBKNDX2"},
     -1,
     -1,
     {{Saves::kAdd, DiaryAdd(1)},
      {Saves::kAdd, DiaryAdd(2)},
      {Saves::kAdd, DiaryAdd(3)},
      {Saves::kAdd, DiaryAdd(4)}}},
    {"LocationAdd",
     "/3",
     "<wait:5> C",
     "<F9> <Esc> <Esc>",
     "<F9> <Esc> <Esc>",
     "CITY",
     {"INDEX1", "INDEX2"},
     -1,
     -1,
     {{Saves::kAdd, LocationAdd(1)}, {Saves::kAdd, LocationAdd(2)}, {Saves::kAdd, LocationAdd(3)}}},
    {"LocationEditF7",
     "/3",
     "<wait:5> C",
     "<Esc> <Esc>",
     "<F9> <Esc> <Esc>",
     "CITY",
     {"INDEX1", "INDEX2"},
     5,
     -1,
     {{Saves::kEdit, LocationEdit(1)},
      {Saves::kEdit, LocationEdit(2)},
      {Saves::kEdit, LocationEdit(3)},
      {Saves::kConfig, "<F7>"}}},
    {"DiaryMemo",
     "/5",
     "<wait:5>",
     "<Esc> <Esc>",
     "<Esc> <Esc>",
     "MYBOOK",
     {"MYBKNDX1", "MYBKNDX2"},
     4,
     kDiaryMemoField,
     {{Saves::kEdit, DiaryEdit(1)},
      {Saves::kEdit, DiaryEdit(2)},
      {Saves::kEdit, DiaryEdit(3)},
      {Saves::kAdd, DiaryAdd(1)},
      {Saves::kAdd, DiaryAdd(2)}}},
    {"DiaryAddEach",
     "/5",
     "<wait:5>",
     "<Esc> <Esc>",
     "<Esc> <Esc>",
     "MYBOOK",
     {"MYBKNDX1", "MYBKNDX2"},
     -1,
     -1,
     {{Saves::kAdd, DiaryAdd(1)}},
     true},
    {"DiaryMemoAddEach",
     "/5",
     "<wait:5>",
     "<Esc> <Esc>",
     "<Esc> <Esc>",
     "MYBOOK",
     {"MYBKNDX1", "MYBKNDX2"},
     -1,
     kDiaryMemoField,
     {{Saves::kAdd, DiaryAdd(1)}},
     true},
    {"LocationAddEach",
     "/3",
     "<wait:5> C",
     "<F9> <Esc> <Esc>",
     "<F9> <Esc> <Esc>",
     "CITY",
     {"INDEX1", "INDEX2"},
     -1,
     -1,
     {{Saves::kAdd, LocationAdd(1)}},
     true},
};

// The files of one state of the working folder that the checks compare.
struct State {
  Records Rows;  // memo fields replaced by their texts
  std::string Config;
};

class KillTest : public ::testing::TestWithParam<Session> {
 protected:
  void SetUp() override {
    root_ = TempFolder("/tmp/zpkill_XXXXXX");
    ASSERT_FALSE(root_.empty());
  }
  void TearDown() override { fs::remove_all(root_); }

  const Session& S() const { return GetParam(); }
  fs::path Work() const { return root_ / "w"; }
  fs::path Snaps() const { return root_ / "snaps"; }

  // A fresh working folder with the session's data and an empty snapshot folder.
  void Fresh() {
    fs::remove_all(Work());
    fs::remove_all(Snaps());
    fs::create_directory(Work());
    fs::create_directory(Snaps());
    CopyShipped(Work(), {"Location.cfg", "HORIZONT.DAT", "CITY.DBF", "MYBOOK.DBF"});
    if (S().MemoField >= 0) {
      fs::remove(Work() / "MYBOOK.DBF");
      WriteMemoDiary(Work());
    }
  }

  std::string SessionKeys() const {
    std::string keys = S().Enter;
    for (std::size_t k = 1; k <= S().Steps.size(); ++k) {
      keys += " " + S().Steps[k - 1].Keys +
              " <snap:" + (Snaps() / ("done" + Number(static_cast<int>(k)) + ".png")).string() +
              ">";
    }
    return keys + " " + S().Leave;
  }

  // Runs zenitharo headless on the session's screen with the keys and the
  // environment given; returns the exit code.
  int RunWith(const std::string& keys, const std::vector<std::string>& environment) {
    return e2e::Run(HeadlessCommand(Work(), "1995-01-02T21:05:09", keys, S().Choice), root_,
                    root_ / "out.txt", {}, environment);
  }

  // The screen entered and left again; returns the exit code.
  int Reopen() { return RunWith(std::string(S().Enter) + " " + S().Reopen, {}); }

  // zenitharo-db check on the session's files; "" when all is well.
  std::string CheckProblems() {
    const std::string command = "cd '" + Work().string() + "' && '" + ZEN_DB_EXECUTABLE +
                                "' check " + S().Table + ".DBF " + S().Indexes[0] + ".TBX " +
                                S().Indexes[1] + ".TBX > '" + (root_ / "check.txt").string() +
                                "' 2>&1";
    return std::system(command.c_str()) == 0 ? "" : ReadFileBytes(root_ / "check.txt");
  }

  // Snapshots taken: the number of steps whose save had returned.
  int Completed() {
    int n = 0;
    while (n < static_cast<int>(S().Steps.size()) &&
           fs::exists(Snaps() / ("done" + Number(n + 1) + ".png")))
      ++n;
    return n;
  }

  // The records and Location.cfg as the working folder holds them now.
  State Now() {
    State state{DbfRecords(Work() / (std::string(S().Table) + ".DBF")),
                ReadFileBytes(Work() / "Location.cfg")};
    if (S().MemoField >= 0) {
      const std::string memo = ReadFileBytes(Work() / (std::string(S().Table) + ".DBT"));
      for (auto& r : state.Rows) {
        std::string& f = r[static_cast<std::size_t>(S().MemoField)];
        const std::size_t block = f.find_first_not_of(' ') == std::string::npos ? 0 : std::stoul(f);
        const std::size_t at = std::min(block * 512, memo.size());
        f = block == 0 ? "" : memo.substr(at, memo.find('\x1a', at) - at);
      }
    }
    return state;
  }

  // The files in the folder that are not the session's own or its indexes.
  std::vector<std::string> StrayFiles() {
    std::set<std::string> own = fresh_files_;
    own.insert(std::string(S().Indexes[0]) + ".TBX");
    own.insert(std::string(S().Indexes[1]) + ".TBX");
    std::vector<std::string> stray;
    for (const auto& e : fs::directory_iterator(Work())) {
      if (!own.count(e.path().filename().string())) stray.push_back(e.path().filename().string());
    }
    return stray;
  }

  // The record a step saves: for an add the next appended one, for an edit
  // the one that holds the step's marker after the whole run; -1 for the
  // configuration file.
  void FindPositions() {
    std::size_t appended = before_.Rows.size();
    int edit = 0;
    for (const Step& step : S().Steps) {
      long at = -1;
      if (step.Kind == Saves::kAdd) at = static_cast<long>(appended++);
      if (step.Kind == Saves::kEdit) {
        const std::string marker = "E" + Number(++edit);
        for (std::size_t p = 0; p < before_.Rows.size(); ++p) {
          const std::string& f = after_.Rows[p][static_cast<std::size_t>(S().MarkerField)];
          if (after_.Rows[p] != before_.Rows[p] && f.find(marker) != std::string::npos)
            at = static_cast<long>(p);
        }
        ASSERT_GE(at, 0) << "no record holds " << marker;
      }
      positions_.push_back(at);
    }
  }

  // Checks the state after a kill and a new run (see the file comment).
  void ExpectSteps(const State& now, int completed) {
    ASSERT_GE(now.Rows.size(), before_.Rows.size()) << "records lost";
    ASSERT_LE(now.Rows.size(), after_.Rows.size()) << "records added twice";
    std::vector<bool> saved(now.Rows.size(), false);
    for (std::size_t k = 0; k < S().Steps.size(); ++k) {
      const int step = static_cast<int>(k) + 1;
      const long at = positions_[k];
      const auto p = static_cast<std::size_t>(at);
      bool is_new, is_old;
      if (at < 0) {
        is_new = now.Config == after_.Config;
        is_old = now.Config == before_.Config;
      } else if (p >= now.Rows.size()) {
        is_new = false;
        is_old = S().Steps[k].Kind == Saves::kAdd;
      } else {
        saved[p] = true;
        is_new = now.Rows[p] == after_.Rows[p];
        is_old = p < before_.Rows.size() && now.Rows[p] == before_.Rows[p];
      }
      if (step <= completed) {
        EXPECT_TRUE(is_new) << "step " << step << " completed but not saved";
      } else if (step == completed + 1) {
        EXPECT_TRUE(is_new || is_old) << "step " << step << " left half saved: "
                                      << (at < 0                ? now.Config
                                          : p < now.Rows.size() ? Joined(now.Rows[p])
                                                                : "");
      } else {
        EXPECT_TRUE(is_old) << "step " << step << " saved before it was reached";
      }
    }
    for (std::size_t p = 0; p < now.Rows.size(); ++p) {
      if (saved[p]) continue;
      if (p >= before_.Rows.size()) {
        ADD_FAILURE() << "record " << p + 1 << " added by no step";
      } else if (now.Rows[p] != before_.Rows[p]) {
        ADD_FAILURE() << "record " << p + 1 << " changed by no step";
      }
    }
  }

  // The folder as the kill left it (with a blank record at its end) is entered
  // by a run killed at each of its file events in turn, then by a whole run;
  // the checks after a kill hold then, too. The folder is left as the kill left it.
  void KillTheRemovalAtEachEvent(int completed) {
    const fs::path left = root_ / "left";
    fs::remove_all(left);
    fs::copy(Work(), left);
    const fs::path count_file = root_ / "reopen_events.txt";
    ASSERT_EQ(RunWith(std::string(S().Enter) + " " + S().Reopen,
                      {"ZENITHARO_COUNT_EVENTS=" + count_file.string()}),
              0);
    const long events = std::atol(ReadFileBytes(count_file).c_str());
    ASSERT_GE(events, 3) << "the removal writes the header, cuts the file and ends it";
    for (long at = 1; at <= events; ++at) {
      SCOPED_TRACE("the removal killed at event " + std::to_string(at) + " of " +
                   std::to_string(events));
      fs::remove_all(Work());
      fs::copy(left, Work());
      ASSERT_EQ(RunWith(std::string(S().Enter) + " " + S().Reopen,
                        {"ZENITHARO_KILL_AT=" + std::to_string(at)}),
                128 + SIGKILL);
      EXPECT_EQ(Reopen(), 0) << ReadFileBytes(root_ / "out.txt");
      EXPECT_EQ(CheckProblems(), "");
      ExpectSteps(Now(), completed);
      EXPECT_EQ(StrayFiles(), std::vector<std::string>{});
      if (HasFailure()) return;
    }
    fs::remove_all(Work());
    fs::copy(left, Work());
  }

  fs::path root_;
  State before_, after_;
  std::set<std::string> fresh_files_;
  std::vector<long> positions_;
};

TEST_P(KillTest, EveryCompletedSaveSurvivesAKillAndTheFilesPassTheCheck) {
  // A whole session counts the events, saves every step and leaves the state after it.
  Fresh();
  before_ = Now();
  for (const auto& e : fs::directory_iterator(Work()))
    fresh_files_.insert(e.path().filename().string());
  const fs::path count_file = root_ / "events.txt";
  ASSERT_EQ(RunWith(SessionKeys(), {"ZENITHARO_COUNT_EVENTS=" + count_file.string()}), 0)
      << ReadFileBytes(root_ / "out.txt");
  ASSERT_EQ(Completed(), static_cast<int>(S().Steps.size()));
  ASSERT_EQ(CheckProblems(), "");
  after_ = Now();
  FindPositions();
  if (HasFatalFailure()) return;
  const long events = std::atol(ReadFileBytes(count_file).c_str());
  ASSERT_GT(events, 2 * static_cast<long>(S().Steps.size()));

  // The events to kill at: a seeded sample and the last ones, each once, in order.
  const char* seed_text = std::getenv("ZEN_KILL_SEED");
  const unsigned seed = seed_text ? static_cast<unsigned>(std::atol(seed_text)) : kSeed;
  std::mt19937 random(seed);
  std::set<long> kill_at;
  for (int t = 0; t < kRandomTrials; ++t)
    kill_at.insert(1 + static_cast<long>(random() % static_cast<unsigned long>(events)));
  const long first_of_all = S().EveryEvent ? 1 : events - kTailTrials + 1;
  for (long e = std::max(1L, first_of_all); e <= events; ++e) kill_at.insert(e);

  int out_of_step = 0, left_blank = 0;
  for (long at : kill_at) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", killed at event " + std::to_string(at) +
                 " of " + std::to_string(events));
    Fresh();
    ASSERT_EQ(RunWith(SessionKeys(), {"ZENITHARO_KILL_AT=" + std::to_string(at)}), 128 + SIGKILL)
        << ReadFileBytes(root_ / "out.txt");
    const int completed = Completed();
    if (!CheckProblems().empty()) ++out_of_step;
    int blank_here = 0;
    for (const auto& row : Now().Rows) blank_here += Blank(row, S().MemoField) ? 1 : 0;
    // The first blank record left is removed by a run killed at each of its events in turn.
    if (S().EveryEvent && blank_here > 0 && left_blank == 0) KillTheRemovalAtEachEvent(completed);
    if (HasFailure()) return;
    left_blank += blank_here;
    EXPECT_EQ(Reopen(), 0) << ReadFileBytes(root_ / "out.txt");
    EXPECT_EQ(CheckProblems(), "");
    ExpectSteps(Now(), completed);
    EXPECT_EQ(StrayFiles(), std::vector<std::string>{});
    if (HasFailure()) return;
  }
  RecordProperty("out_of_step", out_of_step);
  RecordProperty("left_blank", left_blank);
  EXPECT_GE(out_of_step, 1);
  // The kills at every event do hit the moment between the append and the filling.
  if (S().EveryEvent) {
    EXPECT_GE(left_blank, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Sessions, KillTest, ::testing::ValuesIn(kSessions),
                         [](const ::testing::TestParamInfo<Session>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
