// File routines of the database screens (see diskfiles.h).
#include "place/diskfiles.h"

#include <cstdio>

#include "platform/clock.h"
#include "platform/files.h"
#include "shell/textmode.h"

namespace place {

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

int DeleteFileNamed(const std::string& name) {
  platform::File file(name);
  file.ResetReadOnly();
  file.Close();
  platform::DeleteFile(name);
  return platform::TakeIoStatus();
}

bool DirectoryWritable() {
  platform::File file("TEST.TST");
  file.Rewrite();
  file.Close();
  if (platform::TakeIoStatus() != 0) return false;
  platform::DeleteFile("TEST.TST");
  platform::TakeIoStatus();
  return true;
}

std::string DateStamp() {
  const platform::DateTime now = platform::ReadDateTime();
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d", now.Year, now.Month, now.Day);
  return text;
}

std::string TimeStamp() {
  const platform::DateTime now = platform::ReadDateTime();
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.Hour, now.Minute, now.Second);
  return text;
}

}  // namespace place
