// Test support for the end-to-end tests: a scratch folder with shipped data
// files, the real executable started headless with its output in a file, PNG
// snapshots read back and compared pixel for pixel, and small text helpers.
//
// The including test program defines ZEN_EXECUTABLE (the program under test),
// ZEN_SHIPPED_DATA_DIR (the shipped data files) and ZEN_E2E_DIR (the reviewed
// pictures).
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "platform/display.h"
#include "tests/golden_picture.h"

namespace e2e {

namespace fs = std::filesystem;

// A new empty folder named from the mkdtemp pattern given ("/tmp/zpe2e_XXXXXX");
// an empty path when it cannot be made.
inline fs::path TempFolder(std::string pattern) {
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

// Copies the shipped data files of those names into the folder.
inline void CopyShipped(const fs::path& folder, std::initializer_list<const char*> names) {
  for (const char* name : names)
    fs::copy_file(fs::path(ZEN_SHIPPED_DATA_DIR) / name, folder / name);
}

// The whole content of a file ("" when it cannot be read).
inline std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts argv[0] with its arguments in the folder `dir`, standard output into the
// file `out` and standard error into `err` (into `out` too when `err` is empty);
// the environment entries ("NAME=value") are added to the test's own. Returns
// the child's process id.
inline pid_t Spawn(std::vector<std::string> argv, const fs::path& dir, const fs::path& out,
                   const fs::path& err = {}, const std::vector<std::string>& environment = {}) {
  const pid_t pid = fork();
  if (pid == 0) {
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = err.empty() ? o : open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(o, 1);
    dup2(e, 2);
    if (chdir(dir.c_str()) != 0) _exit(126);
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    execv(raw[0], raw.data());
    _exit(127);
  }
  return pid;
}

// Waits for the child to end; returns its wait status.
inline int WaitStatus(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// The exit code of a wait status; 128 + the signal for a child killed by one.
inline int ExitCode(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs the command as Spawn does and waits for it; returns its exit code.
inline int Run(std::vector<std::string> argv, const fs::path& dir, const fs::path& out,
               const fs::path& err = {}, const std::vector<std::string>& environment = {}) {
  return ExitCode(WaitStatus(Spawn(std::move(argv), dir, out, err, environment)));
}

// The command line of a headless run in the folder `work` at the clock given
// (ISO date and time) with the key script and the program parameter.
inline std::vector<std::string> HeadlessCommand(const fs::path& work, const std::string& clock,
                                                const std::string& keys,
                                                const std::string& choice) {
  return {ZEN_EXECUTABLE, "--headless", "--dir", work.string(), "--clock",
          clock,          "--keys",     keys,    choice};
}

// Decodes a PNG; fails the test when it cannot.
inline platform::RgbImage Picture(const fs::path& file) { return golden::ReadPicture(file); }

// The reviewed picture of that name.
inline platform::RgbImage Reviewed(const std::string& name) {
  return Picture(fs::path(ZEN_E2E_DIR) / name);
}

// Number of differing pixels of two snapshots (a very large number when the sizes differ).
inline long Differing(const platform::RgbImage& a, const platform::RgbImage& b) {
  return golden::DifferingPixels(a, b);
}

// Expects two pictures of the same size and pixels; names the first differing pixel.
inline void ExpectSamePicture(const platform::RgbImage& actual,
                              const platform::RgbImage& expected) {
  EXPECT_TRUE(golden::SamePicture(actual, expected));
}

// Compares the snapshot `name` in the folder with the reviewed picture of the same
// name, or writes the reviewed picture when ZEN_UPDATE_SNAPSHOTS is set.
inline void ExpectReviewed(const fs::path& folder, const std::string& name) {
  golden::ExpectReviewed(Picture(folder / name), fs::path(ZEN_E2E_DIR) / name);
}

// A test with a scratch folder root_ of its own, removed afterwards, and in it the
// working folder work_ for the program's files.
class ScratchTest : public ::testing::Test {
 protected:
  // Makes root_ from the mkdtemp pattern and work_ as root_/work with copies of
  // the shipped files named; fails the test when the folder cannot be made.
  void MakeScratch(const std::string& pattern, const std::string& work,
                   std::initializer_list<const char*> shipped) {
    root_ = TempFolder(pattern);
    ASSERT_FALSE(root_.empty());
    work_ = root_ / work;
    fs::create_directory(work_);
    CopyShipped(work_, shipped);
  }
  void TearDown() override {
    if (!root_.empty()) fs::remove_all(root_);
  }

  fs::path root_, work_;
};

// The key (or any text) `times` times over.
inline std::string Repeat(const std::string& key, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += key;
  return s;
}

// The last text screen as the program prints it at the end of a headless run,
// each row padded to 80 columns and all joined: a text the program wrapped onto
// the next row reads on whole.
inline std::string JoinedRows(const std::string& printed) {
  std::string joined, row;
  for (std::size_t start = 0; start < printed.size();) {
    std::size_t end = printed.find('\n', start);
    if (end == std::string::npos) end = printed.size();
    row = printed.substr(start, end - start);
    if (row.size() < 80) row.resize(80, ' ');
    joined += row;
    start = end + 1;
  }
  return joined;
}

// The text without its trailing blanks.
inline std::string Trimmed(const std::string& s) {
  std::size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? "" : s.substr(0, end + 1);
}

}  // namespace e2e
