// zenitharo-db: command-line tool for the engine's files. Each sub-command lives
// in its own function (and may live in its own file app/zenitharo-db-*.cpp) and
// joins the tool's table with a static DbCommandEntry:
//
//   static int RunIndex(const std::vector<std::string>& args) { ... }
//   static zendb::DbCommandEntry IndexEntry{
//       {"index", "index FILE.TBX", "builds the index file", RunIndex}};
//
// The arguments are those after the sub-command's name. The exit code is the
// function's result: 0 done, 1 an engine error (see ReportEngineError), 2 wrong usage
// (the tool then names the command's usage on standard error), or RefuseArguments'
// result. Output goes
// through platform::WriteStdout (platform/std_streams.h), so that a failed write
// makes the exit code 1.
#pragma once

#include <string>
#include <vector>

namespace zendb {

struct DbCommand {
  const char* Name;
  const char* Usage;    // shown in the tool's usage text, e.g. "dump FILE.DBF"
  const char* Summary;  // what it does, in a few words, for --help
  int (*Run)(const std::vector<std::string>& args);
};

// Adds a command to the tool's table when constructed (at program start).
struct DbCommandEntry {
  explicit DbCommandEntry(const DbCommand& command);
};

// Takes the engine error and prints the one line
//   zenitharo-db: engine error CODE (MEANING) in file NAME
// on standard error; NAME is the recorded file name, else fallback_name.
// Returns 1, the exit code after an engine error.
int ReportEngineError(const std::string& fallback_name);
// The same, naming `shown` when the engine recorded the file `recorded` (a new
// file being built for it, say).
int ReportEngineError(const std::string& fallback_name, const std::string& recorded,
                      const std::string& shown);

// Wrong usage that the command explains itself: prints
//   zenitharo-db: MESSAGE
// on standard error and returns kExitRefused, which ends the tool with exit
// code 2 without its usage text.
inline constexpr int kExitRefused = -2;
int RefuseArguments(const std::string& message);

// Code page 437 bytes as UTF-8 (bytes below 128 as they stand).
std::string Cp437ToUtf8(const std::string& bytes);

// Sets how much memory an index build may take (zenitharo-db-index.cpp): a
// quarter of the machine's memory, or ZENITHARO_INDEX_MEMORY MiB when that is
// set. False, with the line printed on standard error, for a value that is
// not a whole number of MiB from 1 up.
bool SetIndexMemory();

// Makes the engine's 79-character name limit harmless for a path given on the
// command line: changes into the file's folder and returns the bare file name.
std::string EnterFolderOf(const std::string& path);

}  // namespace zendb
