// The working folder as one .zip file and back: the web page's export and
// import of the visitor's files (app/web_files.cpp).
//
// The archive holds the folder's own files (Location.cfg, HORIZONT.DAT, the
// tables and their indexes), each stored as it is (no compression), under its
// bare name. An import reads the whole archive first and refuses it, with a
// message and nothing changed, when anything in it is wrong: not a zip file,
// a damaged local header or central directory, a file whose CRC does not
// match, a name with a folder in it (a path, "..", a folder entry), a name
// twice (letter case aside, as the program matches names), a compressed or
// encrypted file, no Location.cfg, or a table that fails the engine's check
// (every record readable, every index of a table the program knows sound
// against its data). Only then is the folder replaced, whole: the files of the
// archive in, every other file of the folder out; when a step of that fails,
// what was moved goes back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct ArchiveEntry {
  std::string Name;
  std::string Data;
  std::uint32_t DosTime = 0;  // the file's time: DOS date in the high 16 bits, time in the low
};

// A zip file of the entries, each stored (method 0), in the order given.
std::string WriteZip(const std::vector<ArchiveEntry>& entries);

// Reads every entry of a zip file and checks it as an import does (see above;
// Location.cfg and the tables aside). False, with a one-line message in
// `error`, when anything is wrong; `entries` is then left empty.
bool ReadZip(std::string_view zip, std::vector<ArchiveEntry>& entries, std::string& error);

// The folder's files (every regular file at its top level but the folder's
// lock file, ZENITHARO.LCK), by name, as a zip file. False, with a message,
// when one cannot be read.
bool ExportFolder(const std::filesystem::path& folder, std::string& zip, std::string& error);

// Replaces the folder's files by those of the archive, or changes nothing and
// says why in `error` (see above).
bool ImportFolder(const std::filesystem::path& folder, std::string_view zip, std::string& error);

}  // namespace app
