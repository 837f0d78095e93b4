// The real executable killed (SIGKILL) in the middle of a diary session that
// adds entries, then started again.
//
// The session ("/5", headless) adds the entries K01, K02, ... one after the
// other (Ctrl+F6, key word, subject, first text line, Ctrl+Enter). After each
// entry the script takes a snapshot into a folder of its own: the snapshot is
// taken only once the program waits for its next key, so a snapshot on disk
// means that entry's save, sort and save included, had returned.
//
// Where the kill lands: the test watches the working folder with inotify (every
// write, create, delete and rename there is one event), and a trial kills the
// program as soon as it has seen a seeded random number of events, from 1 to
// the count of a whole session. The working folder is touched only while the
// program saves or builds its indexes, so every kill comes in the middle of
// (or just after) one of those.
//
// After each kill a new run opens the diary and leaves it. Then:
//   - `zenitharo-db check` passes on MYBOOK.DBF with both index files;
//   - the shipped entries are there as shipped, followed by K01 ... Kj intact,
//     in order, where every entry whose snapshot exists is among them and at
//     most one more (the one being saved) follows; instead of that one there
//     may be a blank record (the append was written, the entry not yet put in);
//   - no temporary file is left in the folder.
// At least half of the trials must have killed the program before its end, and
// at least one must have left the files out of step before the new run (so the
// kills do land inside saves). The seed is fixed; ZEN_KILL_SEED sets another
// for a longer hunt.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "../place/screen_test_support.h"

namespace {

using namespace place_test;

constexpr int kEntries = 5;
constexpr int kTrials = 24;
constexpr unsigned kSeed = 20261220;

std::string Number(int i) { return (i < 10 ? "0" : "") + std::to_string(i); }

std::string Trimmed(const std::string& s) {
  std::size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? "" : s.substr(0, end + 1);
}

bool Blank(const std::vector<std::string>& record) {
  for (const std::string& f : record) {
    if (f.find_first_not_of(' ') != std::string::npos) return false;
  }
  return true;
}

class KillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zpkill_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    shipped_ = DbfRecords(fs::path(ZEN_SHIPPED_DATA_DIR) / "MYBOOK.DBF");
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
    for (const char* name : {"Location.cfg", "HORIZONT.DAT", "CITY.DBF", "MYBOOK.DBF"})
      fs::copy_file(fs::path(ZEN_SHIPPED_DATA_DIR) / name, Work() / name);
  }

  std::string SessionKeys() const {
    std::string keys = "<wait:5>";
    for (int i = 1; i <= kEntries; ++i) {
      keys += " <CtrlF6> k" + Number(i) + " <Tab> <Tab> <Tab> Entry<Space>" + Number(i) + " <Tab> Line<Space>" +
              Number(i) + " <CtrlEnter> <snap:" + (Snaps() / ("done" + Number(i) + ".png")).string() + ">";
    }
    return keys + " <Esc> <Esc>";
  }

  // Starts zenitharo headless on the diary with the keys given.
  pid_t Start(const std::string& keys) {
    std::vector<std::string> argv = {ZEN_EXECUTABLE, "--headless", "--dir", Work().string(), "--clock",
                                     "1995-01-02T21:05:09", "--keys", keys, "/5"};
    const pid_t pid = fork();
    if (pid == 0) {
      int out = open((root_ / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(out, 2);
      if (chdir(root_.c_str()) != 0) _exit(126);
      std::vector<char*> raw;
      for (std::string& a : argv) raw.push_back(a.data());
      raw.push_back(nullptr);
      execv(raw[0], raw.data());
      _exit(127);
    }
    return pid;
  }
  static int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

  // Runs the session, killing it after `kill_after` events in the working
  // folder (0: never). Returns the exit status and the events seen.
  std::pair<int, long> Session(long kill_after) {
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

  // The diary entered and left again; returns the exit code.
  int Reopen() {
    int status = 0;
    waitpid(Start("<wait:5> <Esc> <Esc>"), &status, 0);
    return ExitCode(status);
  }

  // zenitharo-db check on the diary's files; "" when all is well.
  std::string CheckProblems() {
    fs::path tool = fs::path(ZEN_DB_EXECUTABLE);
    std::string command = "cd '" + Work().string() + "' && '" + tool.string() +
                          "' check MYBOOK.DBF MYBKNDX1.TBX MYBKNDX2.TBX > '" + (root_ / "check.txt").string() +
                          "' 2>&1";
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
    auto records = DbfRecords(Work() / "MYBOOK.DBF");
    ASSERT_GE(records.size(), shipped_.size()) << "shipped entries lost";
    for (std::size_t i = 0; i < shipped_.size(); ++i) EXPECT_EQ(records[i], shipped_[i]) << "shipped entry " << i + 1;
    const int added = static_cast<int>(records.size() - shipped_.size());
    EXPECT_GE(added, completed) << "a completed save is missing";
    EXPECT_LE(added, completed + 1);
    for (int k = 1; k <= added; ++k) {
      const auto& r = records[shipped_.size() + static_cast<std::size_t>(k) - 1];
      if (k == added && k > completed && Blank(r)) continue;  // appended, not yet filled
      ASSERT_EQ(r.size(), 15u);
      EXPECT_EQ(Trimmed(r[2]), "K" + Number(k)) << "entry " << k;
      EXPECT_EQ(Trimmed(r[3]), "Entry " + Number(k)) << "entry " << k;
      EXPECT_EQ(Trimmed(r[4]), "Line " + Number(k)) << "entry " << k;
      EXPECT_EQ(r[14], r[0].substr(6, 4) + r[0].substr(0, 2) + r[0].substr(3, 2) + r[1].substr(0, 2) +
                           r[1].substr(3, 2) + r[1].substr(6, 2))
          << "entry " << k;
    }
  }
  void ExpectNoStrayFiles() {
    std::vector<std::string> stray;
    for (const auto& e : fs::directory_iterator(Work())) {
      std::string name = e.path().filename().string();
      if (name != "Location.cfg" && name != "HORIZONT.DAT" && name != "CITY.DBF" && name != "MYBOOK.DBF" &&
          name != "MYBKNDX1.TBX" && name != "MYBKNDX2.TBX")
        stray.push_back(name);
    }
    EXPECT_EQ(stray, std::vector<std::string>{});
  }

  fs::path root_;
  std::vector<std::vector<std::string>> shipped_;
};

TEST_F(KillTest, EveryCompletedEntrySurvivesAKillAndTheFilesPassTheCheck) {
  // A whole session counts the events and must add every entry.
  Fresh();
  auto [code, events] = Session(0);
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
    auto [killed_code, seen] = Session(kill_after);
    if (killed_code == 128 + SIGKILL) ++interrupted;
    else EXPECT_EQ(killed_code, 0);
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

}  // namespace
