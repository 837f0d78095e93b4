// The real executable, run headless: a report that ends the program is on the
// last text screen with its file name whole and on standard error with the
// program's name, and a run leaves no working files behind (MEMO.TMP, the
// temporary file of an interrupted save of Location.cfg).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

using namespace e2e;

// A working folder whose full path is well past 80 characters.
const std::string kDeepFolder =
    "a_working_folder_with_a_name_long_enough_to_push_its_files_past_the_end_of_a_screen_row";

class ReportsE2eTest : public ScratchTest {
 protected:
  void SetUp() override { MakeScratch("/tmp/zrep_e2e_XXXXXX", kDeepFolder, {}); }

  struct Result {
    int ExitCode = -1;
    std::string Screen;  // the last text screen, rows joined (JoinedRows)
    std::string Err;
  };
  Result Run(const std::string& keys, const std::string& choice) {
    Result r;
    r.ExitCode = e2e::Run(HeadlessCommand(work_, "1995-01-02T21:05:09", keys, choice), root_,
                          root_ / "out.txt", root_ / "err.txt");
    r.Screen = JoinedRows(ReadAll(root_ / "out.txt"));
    r.Err = ReadAll(root_ / "err.txt");
    return r;
  }
  std::set<std::string> FilesLeft() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(work_))
      names.insert(entry.path().filename().string());
    return names;
  }
};

TEST_F(ReportsE2eTest, MissingLocationCfgIsReportedWholeOnScreenAndStandardError) {
  const std::string text = "Runtime error 2: cannot open " + (work_ / "Location.cfg").string();
  ASSERT_GT(text.size(), 80u);
  CopyShipped(work_, {"HORIZONT.DAT"});  // a folder in use, so it is not seeded
  const Result run = Run("<Esc>", "");
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_EQ(run.Err, "zenitharo: " + text + "\n");
  EXPECT_EQ(run.Screen.find(text), 0u) << run.Screen;
  EXPECT_EQ(FilesLeft(), std::set<std::string>{"HORIZONT.DAT"});
}

TEST_F(ReportsE2eTest, EngineErrorInTheLocationScreenIsReportedWholeOnScreenAndStandardError) {
  CopyShipped(work_, {"Location.cfg", "HORIZONT.DAT"});  // no CITY.DBF
  const std::string line =
      "Es trat der Laufzeitfehler 2 in der Datei " + (work_ / "CITY.DBF").string() + " auf! ";
  const Result run = Run("<wait:5> C <Esc> <Esc>", "/3");
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, "zenitharo: " + line + "\n");
  EXPECT_NE(run.Screen.find(line), std::string::npos) << run.Screen;
  EXPECT_EQ(FilesLeft(), (std::set<std::string>{"HORIZONT.DAT", "Location.cfg"}));
}

// Each run in a fresh copy of the shipped files, with the temporary file of a
// save of Location.cfg cut short before its rename: afterwards the folder holds
// the shipped files and what the run made of its own, nothing else.
TEST_F(ReportsE2eTest, ARunLeavesNoWorkingFilesBehind) {
  struct Case {
    const char* What;
    const char* Keys;
    const char* Choice;
    std::set<std::string> Made;
  } cases[] = {
      {"menu and Escape", "<Enter> <Esc>", "", {}},
      {"a diary entry written",
       "<wait:5> <CtrlF6> Sky <CtrlEnter> <Esc> <Esc>",
       "/5",
       {"MYBKNDX1.TBX", "MYBKNDX2.TBX"}},
      {"the location screen left with F9",
       "<wait:5> C <F9> <Esc> <Esc>",
       "/3",
       {"INDEX1.TBX", "INDEX2.TBX"}},
  };
  const std::set<std::string> shipped = {"CITY.DBF", "HORIZONT.DAT", "Location.cfg", "MYBOOK.DBF"};
  work_ = root_ / "w";  // the table engine's own file names stay within 79 characters
  for (const Case& c : cases) {
    fs::remove_all(work_);
    fs::create_directory(work_);
    CopyShipped(work_, {"CITY.DBF", "HORIZONT.DAT", "Location.cfg", "MYBOOK.DBF"});
    std::ofstream(work_ / "Location.$$$") << "PLACE=HALF";
    const Result run = Run(c.Keys, c.Choice);
    EXPECT_EQ(run.ExitCode, 0) << c.What << ": " << run.Err;
    std::set<std::string> expected = shipped;
    expected.insert(c.Made.begin(), c.Made.end());
    EXPECT_EQ(FilesLeft(), expected) << c.What;
    EXPECT_EQ(ReadAll(work_ / "Location.cfg"),
              ReadAll(fs::path(ZEN_SHIPPED_DATA_DIR) / "Location.cfg"))
        << c.What;
  }
}

}  // namespace
