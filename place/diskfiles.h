// File routines shared by the database screens: does a file exist, delete a
// file, can the current directory be written, and the date and time stamps.
#pragma once

#include <string>

namespace place {

// Upper-cases the name and looks for directory + name among ordinary files;
// true only when the file found has exactly that name (letter case aside, as on
// a DOS disk). The directory ("" or ending in "/") is used as given, since host
// directory names are case-sensitive. Touches no I/O status.
bool FileExistsIn(const std::string& directory, const std::string& name);

// Opens the file, closes it and deletes it. Returns 0 or the I/O error code
// (2 when there is no such file); the status word is cleared.
int DeleteFileNamed(const std::string& name);

// Creates "TEST.TST" in the current directory and closes it; when that worked,
// deletes it again and returns true; returns false when the file could not be
// created. Leaves no file behind and no status pending.
bool DirectoryWritable();

// Today's date of the program clock as eight digits "YYYYMMDD".
std::string DateStamp();
// The current time of the program clock as "HH:MM:SS".
std::string TimeStamp();

}  // namespace place
