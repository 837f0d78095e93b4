#include "place/diskfiles.h"

#include <cstdio>

#include "platform/clock.h"
#include "platform/files.h"
#include "shell/textmode.h"

namespace place {

// In: a directory ("" or ending in "/") and a file name. Out: true when it exists under that name.
bool FileExistsIn(const std::string& directory, const std::string& name) {
  // The directory is taken as given: a host directory name is case-sensitive,
  // while the file lookup itself matches names without regard to case.
  std::string wanted = name;
  shell::UpperCaseInPlace(wanted);
  std::string actual;
  if (!platform::Files().FindFile(directory + wanted, &actual)) return false;
  std::string found_dir, found_base, found_ext;
  platform::SplitPath(actual, &found_dir, &found_base, &found_ext);
  std::string found = found_base + found_ext;
  shell::UpperCaseInPlace(found);
  return found == wanted;
}

// In: a file name. Out: the file deleted; 0 or the I/O code of the first failure.
int DeleteFileNamed(const std::string& name) {
  platform::File file(name);
  file.ResetReadOnly();
  file.Close();
  platform::DeleteFile(name);
  return platform::TakeIoStatus();
}

// In: the current directory. Out: true when a file could be created there.
bool DirectoryWritable() {
  platform::File file("TEST.TST");
  file.Rewrite();
  file.Close();
  if (platform::TakeIoStatus() != 0) return false;
  platform::DeleteFile("TEST.TST");
  platform::TakeIoStatus();
  return true;
}

// Out: "YYYYMMDD" of the program clock's date.
std::string DateStamp() {
  const platform::DateTime now = platform::ReadDateTime();
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d", now.Year, now.Month, now.Day);
  return text;
}

// Out: "HH:MM:SS" of the program clock's time.
std::string TimeStamp() {
  const platform::DateTime now = platform::ReadDateTime();
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.Hour, now.Minute, now.Second);
  return text;
}

}  // namespace place
