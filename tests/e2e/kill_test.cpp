// The real executable killed (SIGKILL) in the middle of a session that adds
// records, then started again: the diary ("/5") adding entries, and the
// location screen (from the horizon view, "/3" and C) adding places to the
// shipped city table, whose index rebuilds take longest.
//
// The session adds the records K01, K02, ... one after the other (Ctrl+F6, the
// fields, Ctrl+Enter). After each one the script takes a snapshot into a folder
// of its own: the snapshot is taken only once the program waits for its next
// key, so a snapshot on disk means that record's save, sort and save included,
// had returned.
//
// Where the kill lands: the test watches the working folder with inotify (every
// write, create, delete and rename there is one event), and a trial kills the
// program as soon as it has seen a seeded random number of events, from 1 to
// the count of a whole session. The working folder is touched only while the
// program saves or builds its indexes, so every kill comes in the middle of
// (or just after) one of those.
//
// After each kill a new run enters the screen and leaves it. Then:
//   - `zenitharo-db check` passes on the data file with both index files;
//   - the shipped records are there as shipped, followed by K01 ... Kj intact,
//     in order, where every record whose snapshot exists is among them and at
//     most one more (the one being saved) follows; instead of that one there
//     may be a blank record (the append was written, the record not yet put in);
//   - no temporary file is left in the folder.
// At least half of the trials must have killed the program before its end, and
// at least one must have left the files out of step before the new run (so the
// kills do land inside saves). The seed is fixed; ZEN_KILL_SEED sets another
// for a longer hunt.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "../place/screen_test_support.h"
#include "platform/folder_lock.h"
#include "e2e_support.h"

namespace {

using namespace place_test;
using namespace e2e;

constexpr int kEntries = 5;
constexpr int kTrials = 24;
constexpr unsigned kSeed = 20261220;

std::string Number(int i) { return (i < 10 ? "0" : "") + std::to_string(i); }

bool Blank(const std::vector<std::string>& record) {
  for (const std::string& f : record) {
    if (f.find_first_not_of(' ') != std::string::npos) return false;
  }
  return true;
}

// One screen's session.
struct Session {
  const char* name;
  const char* choice;     // the program's parameter
  const char* enter;      // keys that reach the screen
  const char* leave;      // keys that leave it and end the program
  const char* table;      // data file without extension
  const char* indexes[2];
  // The keys that add record i, up to Ctrl+Enter.
  std::string (*add)(int i);
  // Whether a record is record i as added.
  bool (*is)(const std::vector<std::string>& record, int i);
};

const Session kSessions[] = {
    {"Diary", "/5", "<wait:5>", "<Esc> <Esc>", "MYBOOK", {"MYBKNDX1", "MYBKNDX2"},
     [](int i) {
       return "<CtrlF6> k" + Number(i) + " <Tab> <Tab> <Tab> Entry<Space>" + Number(i) + " <Tab> Line<Space>" +
              Number(i) + " <CtrlEnter>";
     },
     [](const std::vector<std::string>& r, int i) {
       return r.size() == 15 && Trimmed(r[2]) == "K" + Number(i) && Trimmed(r[3]) == "Entry " + Number(i) &&
              Trimmed(r[4]) == "Line " + Number(i) &&
              r[14] == r[0].substr(6, 4) + r[0].substr(0, 2) + r[0].substr(3, 2) + r[1].substr(0, 2) +
                           r[1].substr(3, 2) + r[1].substr(6, 2);
     }},
    {"Location", "/3", "<wait:5> C", "<F9> <Esc> <Esc>", "CITY", {"INDEX1", "INDEX2"},
     [](int i) {
       return "<CtrlF6> K" + Number(i) + " <Down> Land<Space>" + Number(i) +
              " <Down> -0080312 <Down> +472336 <Down> + <Space> 1 <Down> Line<Space>" + Number(i) + " <CtrlEnter>";
     },
     [](const std::vector<std::string>& r, int i) {
       return r.size() == 6 && Trimmed(r[0]) == " K" + Number(i) && Trimmed(r[1]) == " Land " + Number(i) &&
              r[2] == "-0080312" && r[3] == "+472336" && Trimmed(r[5]) == " Line " + Number(i);
     }},
};

class KillTest : public ::testing::TestWithParam<Session> {
 protected:
  void SetUp() override {
    root_ = TempFolder("/tmp/zpkill_XXXXXX");
    ASSERT_FALSE(root_.empty());
    shipped_ = DbfRecords(fs::path(ZEN_SHIPPED_DATA_DIR) / (std::string(GetParam().table) + ".DBF"));
    ASSERT_FALSE(shipped_.empty());
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path Work() const { return root_ / "w"; }
  fs::path Snaps() const { return root_ / "snaps"; }

  // A fresh working folder with the shipped data and an empty snapshot folder.
  void Fresh() {
    fs::remove_all(Work());
    fs::remove_all(Snaps());
    fs::create_directory(Work());
    fs::create_directory(Snaps());
    CopyShipped(Work(), {"Location.cfg", "HORIZONT.DAT", "CITY.DBF", "MYBOOK.DBF"});
  }

  std::string SessionKeys() const {
    std::string keys = GetParam().enter;
    for (int i = 1; i <= kEntries; ++i) {
      keys += " " + GetParam().add(i) + " <snap:" + (Snaps() / ("done" + Number(i) + ".png")).string() + ">";
    }
    return keys + " " + GetParam().leave;
  }

  // Starts zenitharo headless on the session's screen with the keys given.
  pid_t Start(const std::string& keys) {
    return Spawn(HeadlessCommand(Work(), "1995-01-02T21:05:09", keys, GetParam().choice), root_, root_ / "out.txt");
  }

  // Runs the session, killing it after `kill_after` events in the working
  // folder (0: never). Returns the exit status and the events seen.
  std::pair<int, long> RunSession(long kill_after) {
    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(watch, 0);
    EXPECT_GE(inotify_add_watch(watch, Work().c_str(),
                                IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO),
              0);
    const pid_t pid = Start(SessionKeys());
    long events = 0;
    int status = 0;
    bool killed = false;
    alignas(inotify_event) char buffer[8192];
    for (;;) {
      pollfd p{watch, POLLIN, 0};
      poll(&p, 1, 2);
      for (;;) {
        ssize_t got = read(watch, buffer, sizeof buffer);
        if (got <= 0) break;
        for (char* at = buffer; at < buffer + got;) {
          auto* e = reinterpret_cast<inotify_event*>(at);
          ++events;
          at += sizeof(inotify_event) + e->len;
        }
      }
      if (!killed && kill_after > 0 && events >= kill_after) {
        kill(pid, SIGKILL);
        killed = true;
      }
      if (waitpid(pid, &status, WNOHANG) == pid) break;
    }
    close(watch);
    return {ExitCode(status), events};
  }

  // The screen entered and left again; returns the exit code.
  int Reopen() {
    return ExitCode(WaitStatus(Start(std::string(GetParam().enter) + " " + GetParam().leave)));
  }

  // zenitharo-db check on the session's files; "" when all is well.
  std::string CheckProblems() {
    fs::path tool = fs::path(ZEN_DB_EXECUTABLE);
    const Session& session = GetParam();
    std::string command = "cd '" + Work().string() + "' && '" + tool.string() + "' check " + session.table +
                          ".DBF " + session.indexes[0] + ".TBX " + session.indexes[1] + ".TBX > '" +
                          (root_ / "check.txt").string() + "' 2>&1";
    return std::system(command.c_str()) == 0 ? "" : ReadFileBytes(root_ / "check.txt");
  }

  // Snapshots taken: the number of saves that had returned.
  int Completed() {
    int n = 0;
    while (n < kEntries && fs::exists(Snaps() / ("done" + Number(n + 1) + ".png"))) ++n;
    return n;
  }

  // Checks the records against the saves completed (see the file comment).
  void ExpectEntries(int completed) {
    auto records = DbfRecords(Work() / (std::string(GetParam().table) + ".DBF"));
    ASSERT_GE(records.size(), shipped_.size()) << "shipped records lost";
    for (std::size_t i = 0; i < shipped_.size(); ++i) {
      if (records[i] != shipped_[i]) {
        ADD_FAILURE() << "shipped record " << i + 1 << " changed";
        break;
      }
    }
    const int added = static_cast<int>(records.size() - shipped_.size());
    EXPECT_GE(added, completed) << "a completed save is missing";
    EXPECT_LE(added, completed + 1);
    for (int k = 1; k <= added; ++k) {
      const auto& r = records[shipped_.size() + static_cast<std::size_t>(k) - 1];
      if (k == added && k > completed && Blank(r)) continue;  // appended, not yet filled
      EXPECT_TRUE(GetParam().is(r, k)) << "record K" << Number(k) << " is not intact";
    }
  }
  void ExpectNoStrayFiles() {
    std::vector<std::string> stray;
    for (const auto& e : fs::directory_iterator(Work())) {
      std::string name = e.path().filename().string();
      if (name != "Location.cfg" && name != "HORIZONT.DAT" && name != "CITY.DBF" && name != "MYBOOK.DBF" &&
          name != platform::kFolderLockFile &&
          name != std::string(GetParam().indexes[0]) + ".TBX" && name != std::string(GetParam().indexes[1]) + ".TBX")
        stray.push_back(name);
    }
    EXPECT_EQ(stray, std::vector<std::string>{});
  }

  fs::path root_;
  std::vector<std::vector<std::string>> shipped_;
};

TEST_P(KillTest, EveryCompletedRecordSurvivesAKillAndTheFilesPassTheCheck) {
  // A whole session counts the events and must add every record.
  Fresh();
  auto [code, events] = RunSession(0);
  ASSERT_EQ(code, 0) << ReadFileBytes(root_ / "out.txt");
  ASSERT_EQ(Completed(), kEntries);
  ExpectEntries(kEntries);
  ASSERT_EQ(CheckProblems(), "");
  ASSERT_GT(events, 2 * kEntries);

  const char* seed_text = std::getenv("ZEN_KILL_SEED");
  const unsigned seed = seed_text ? static_cast<unsigned>(std::atol(seed_text)) : kSeed;
  std::mt19937 random(seed);
  int interrupted = 0, out_of_step = 0;
  for (int trial = 1; trial <= kTrials; ++trial) {
    const long kill_after = 1 + static_cast<long>(random() % static_cast<unsigned long>(events));
    SCOPED_TRACE("trial " + std::to_string(trial) + ", seed " + std::to_string(seed) + ", kill after event " +
                 std::to_string(kill_after) + " of " + std::to_string(events));
    Fresh();
    const int killed_code = RunSession(kill_after).first;
    if (killed_code == 128 + SIGKILL) {
      ++interrupted;
    } else {
      EXPECT_EQ(killed_code, 0);
    }
    const int completed = Completed();
    if (!CheckProblems().empty()) ++out_of_step;
    EXPECT_EQ(Reopen(), 0) << ReadFileBytes(root_ / "out.txt");
    EXPECT_EQ(CheckProblems(), "");
    ExpectEntries(completed);
    ExpectNoStrayFiles();
    if (HasFailure()) return;
  }
  RecordProperty("interrupted", interrupted);
  RecordProperty("out_of_step", out_of_step);
  EXPECT_GE(interrupted, kTrials / 2);
  EXPECT_GE(out_of_step, 1);
}

INSTANTIATE_TEST_SUITE_P(Sessions, KillTest, ::testing::ValuesIn(kSessions),
                         [](const ::testing::TestParamInfo<Session>& info) { return std::string(info.param.name); });

}  // namespace
