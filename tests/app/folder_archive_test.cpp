// The folder's zip file: an export imported into another folder gives the same
// files byte for byte; another program's zip reads ours and we read its; every
// kind of damaged or foreign archive is refused with its reason, and the folder
// is then left exactly as it was.
#include "app/folder_archive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "db/coding.h"
#include "db/engine.h"

namespace app {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void WriteAll(const fs::path& file, const std::string& data) {
  std::ofstream(file, std::ios::binary) << data;
}

// Name -> contents of every entry of a folder (files and folders alike).
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(folder)) {
    files[e.path().filename().string()] = e.is_regular_file() ? ReadAll(e.path()) : "<folder>";
  }
  return files;
}

class FolderArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db::ResetEngine();
    char pattern[] = "/tmp/zen_archive_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    from_ = root_ / "from";
    to_ = root_ / "to";
    fs::create_directories(from_);
    fs::create_directories(to_);
    for (const char* name : {"Location.cfg", "HORIZONT.DAT", "CITY.DBF", "MYBOOK.DBF"})
      fs::copy_file(fs::path(ZEN_SHIPPED_DATA_DIR) / name, from_ / name);
    WriteAll(from_ / "ZENITHARO.LCK", "");
    // The folder an import goes to: a file of the same name, one the archive lacks.
    WriteAll(to_ / "Location.cfg", "PLACE=ELSEWHERE\r\n");
    WriteAll(to_ / "OLD.TXT", "old");
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string Exported() {
    std::string zip, error;
    EXPECT_TRUE(ExportFolder(from_, zip, error)) << error;
    return zip;
  }

  fs::path root_, from_, to_;
};

TEST_F(FolderArchiveTest, AnExportImportedElsewhereGivesTheSameFilesAndNoOthers) {
  const std::string zip = Exported();
  std::string error;
  ASSERT_TRUE(ImportFolder(to_, zip, error)) << error;
  std::map<std::string, std::string> want = Contents(from_);
  want.erase("ZENITHARO.LCK");  // the lock is the folder's own, never exported
  EXPECT_EQ(Contents(to_), want);
  EXPECT_EQ(Contents(to_).size(), 4u) << "OLD.TXT went, no staging folder was left";
}

// Python's zipfile module, another program's reader and writer: it finds our
// archive sound, and its own stored archive imports.
TEST_F(FolderArchiveTest, AnotherProgramReadsOurZipAndWeReadItsStoredOne) {
  WriteAll(root_ / "ours.zip", Exported());
  const std::string ours =
      "/usr/bin/python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]);"
      " sys.exit(z.testzip() is not None or len(z.namelist()) != 4)' " +
      (root_ / "ours.zip").string();
  EXPECT_EQ(std::system(ours.c_str()), 0);
  const std::string theirs =
      "cd " + from_.string() +
      " && /usr/bin/python3 -c 'import zipfile; z = zipfile.ZipFile(\"../theirs.zip\", \"w\");"
      " [z.write(n) for n in (\"Location.cfg\", \"MYBOOK.DBF\")]; z.close()'";
  ASSERT_EQ(std::system(theirs.c_str()), 0);
  std::string error;
  ASSERT_TRUE(ImportFolder(to_, ReadAll(root_ / "theirs.zip"), error)) << error;
  EXPECT_EQ(ReadAll(to_ / "MYBOOK.DBF"), ReadAll(from_ / "MYBOOK.DBF"));
  EXPECT_FALSE(fs::exists(to_ / "OLD.TXT"));
}

// An archive of the entries given (name, contents), written by WriteZip.
std::string ZipOf(std::initializer_list<std::pair<const char*, std::string>> files) {
  std::vector<ArchiveEntry> entries;
  for (const auto& [name, data] : files) entries.push_back({name, data});
  return WriteZip(entries);
}

// The position of the central directory of a zip file (from its end record).
std::size_t CentralOffset(const std::string& zip) {
  return db::GetLe32(reinterpret_cast<const std::uint8_t*>(zip.data()) + zip.size() - 6);
}

TEST_F(FolderArchiveTest, ABadArchiveIsRefusedWithItsReasonAndChangesNothing) {
  const std::string good = Exported();
  const std::string location = ReadAll(from_ / "Location.cfg");
  const std::string book = ReadAll(from_ / "MYBOOK.DBF");
  struct Case {
    const char* Name;
    std::function<std::string()> Zip;
    const char* Reason;  // a part of the message
  };
  const Case cases[] = {
      {"not a zip file", [] { return std::string("PLACE=NOWHERE\r\n"); }, "not a zip file"},
      {"damaged local header",
       [&] {
         std::string z = good;
         z[1] = 'X';  // the first entry's local signature
         return z;
       },
       "its local header is damaged"},
      {"local header of another name",
       [&] {
         std::string z = good;
         z[30] ^= 0x20;  // the first entry's name, letter case turned
         return z;
       },
       "its local header is damaged"},
      {"bad CRC",
       [&] {
         std::string z = good;
         z[30 + 8 + 100] ^= 1;  // a byte of the first file (CITY.DBF)
         return z;
       },
       "CITY.DBF: damaged (its CRC does not match)"},
      {"truncated central directory",
       [&] {
         std::string z = good;
         const std::size_t central = CentralOffset(z);
         return z.substr(0, central + 60) + z.substr(z.size() - 22);
       },
       "cut short"},
      {"cut short at its end", [&] { return good.substr(0, good.size() - 10); }, "not a zip file"},
      {"a path with ..",
       [&] {
         return ZipOf({{"Location.cfg", location}, {"../x", "x"}});
       },
       "../x: a path"},
      {"a file in a folder",
       [&] {
         return ZipOf({{"Location.cfg", location}, {"sub/MYBOOK.DBF", book}});
       },
       "sub/MYBOOK.DBF: a path"},
      {"a folder",
       [&] {
         return ZipOf({{"Location.cfg", location}, {"sub/", ""}});
       },
       "sub/: a folder"},
      {"duplicate names",
       [&] {
         return ZipOf({{"Location.cfg", location}, {"LOCATION.CFG", location}});
       },
       "LOCATION.CFG: there twice"},
      {"compressed",
       [&] {
         std::string z = ZipOf({{"Location.cfg", location}});
         z[8] = 8;                      // method in the local header
         z[CentralOffset(z) + 10] = 8;  // and in the directory
         return z;
       },
       "compressed (method 8)"},
      {"no Location.cfg",
       [&] {
         return ZipOf({{"MYBOOK.DBF", book}});
       },
       "no Location.cfg"},
      {"a damaged table",
       [&] {
         return ZipOf({{"Location.cfg", location}, {"MYBOOK.DBF", book.substr(0, 40)}});
       },
       "MYBOOK.DBF: "},
      {"a damaged index",
       [&] {
         return ZipOf({{"Location.cfg", location},
                       {"MYBOOK.DBF", book},
                       {"MYBKNDX1.TBX", "TBX" + std::string(4093, '\x7f')}});
       },
       "MYBKNDX1.TBX: "},
  };
  const std::map<std::string, std::string> before = Contents(to_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string error;
    EXPECT_FALSE(ImportFolder(to_, c.Zip(), error));
    EXPECT_NE(error.find(c.Reason), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    EXPECT_EQ(Contents(to_), before);
  }
}

// The diary's index as the tool builds it imports; the same index with one
// stored key changed no longer matches its table and is refused.
TEST_F(FolderArchiveTest, AnIndexIsCheckedAgainstItsTable) {
  const std::string build = "cd " + from_.string() + " && " + ZEN_DB_TOOL +
                            " index MYBOOK.DBF KEYWORD MYBKNDX1.TBX >/dev/null";
  ASSERT_EQ(std::system(build.c_str()), 0);
  std::string error;
  ASSERT_TRUE(ImportFolder(to_, Exported(), error)) << error;
  EXPECT_EQ(ReadAll(to_ / "MYBKNDX1.TBX"), ReadAll(from_ / "MYBKNDX1.TBX"));

  std::string index = ReadAll(from_ / "MYBKNDX1.TBX");
  // A stored key of the root page (page 1, from byte 1024): its first letter changed.
  std::size_t at = index.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1024);
  ASSERT_NE(at, std::string::npos);
  index[at] = index[at] == 'Z' ? 'Y' : 'Z';
  WriteAll(from_ / "MYBKNDX1.TBX", index);
  const std::map<std::string, std::string> before = Contents(to_);
  EXPECT_FALSE(ImportFolder(to_, Exported(), error));
  EXPECT_EQ(error.rfind("MYBKNDX1.TBX: ", 0), 0u) << error;
  EXPECT_EQ(Contents(to_), before);
}

}  // namespace
}  // namespace app
