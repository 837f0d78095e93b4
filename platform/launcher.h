// The launcher: command-line options of the executable, host and working
// directory set-up.
//
//   zenitharo [options] [/c | other]
//   --help              usage on stdout, exit 0
//   --version           "Zenitharo V6.2" on stdout, exit 0
//   --dir DIR           work in DIR (created when missing; a new or empty DIR
//                       is seeded like the default directory)
//   --headless          no window: headless host (headless.h)
//   --night             night mode (night.h) in the window and in snapshots
//   --keys SCRIPT       key script for the headless host (implies --headless)
//   --clock INSTANT     start of the virtual clock: YYYY-MM-DDTHH:MM:SS, local
//                       time of the place in Location.cfg, or an instant with
//                       "Z" or an offset (...T12:00:00Z, ...T17:30:00+05:30)
//                       (implies --headless; default 2000-01-01T12:00:00)
//   --snap FILE.png     snapshot when the key script is used up, or at the end
//                       of the run if that comes first (implies --headless)
//   --                  ends the options; everything after it is the program's
// Options may stand anywhere before "--"; the other parameters, in order, are
// the program's own.
//
// Without --dir the program works in $XDG_DATA_HOME/zenitharo, or
// ~/.local/share/zenitharo when XDG_DATA_HOME is not set: created on first run
// and seeded with every shipped data file it does not yet hold (existing user
// files are never overwritten). Shipped data: the source tree's data/ folder,
// else the installed share/zenitharo.
//
// Snapshot file names, also those of <snap:FILE> script items, are taken
// relative to the directory the program was started in.
//
// The program's main:
//
//   int main(int argc, char** argv) {
//     platform::LaunchResult launch =
//         platform::Launch(argc, argv, platform::CreateSdlHost);  // or nullptr
//     if (launch.ExitNow) return launch.exit_code;
//     int code = 0;
//     try { code = RunTheProgram(launch.parameters); }
//     catch (const platform::QuitNow&) { ...closing steps...; }
//     return platform::FinishRun(code);
//   }
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/host.h"

namespace platform {

// Makes the window host; on failure returns nullptr with a message in `error`.
using WindowHostFactory = std::unique_ptr<Host> (*)(std::string& error);

// The parsed options (no side effects).
struct LaunchOptions {
  bool Help = false;
  bool Version = false;
  bool Headless = false;
  bool Night = false;
  std::optional<std::string> Dir;
  std::optional<std::string> Keys;
  std::optional<ClockStart> Clock;
  std::optional<std::string> Snap;
  std::vector<std::string> Parameters;  // the program's own, in order
};

// Parses argv[1..]. On a bad option returns false with a message in `error`.
bool ParseLaunchOptions(const std::vector<std::string>& args, LaunchOptions& options,
                        std::string& error);

// The --version line: "Zenitharo V6.2 (build X.Y.Z)" for the program,
// "TOOL (Zenitharo V6.2) X.Y.Z" for a tool of that name; ends in a newline.
std::string VersionText(const std::string& program);

// The per-user working directory: $XDG_DATA_HOME/zenitharo, else
// $HOME/.local/share/zenitharo; none when neither variable is set.
std::optional<std::filesystem::path> DefaultWorkDirectory();

// The shipped data folder: PREFIX/share/zenitharo beside an installed program
// (PREFIX/bin), else the first existing one of the compiled-in source
// data folder and installed data folder; none when neither exists.
std::optional<std::filesystem::path> ShippedDataDirectory();

// Creates `dir` (with parents) and copies into it every regular file of
// `shipped` (top level) that `dir` does not hold yet. Returns false with a
// message when the directory cannot be created or a copy fails.
bool PrepareWorkDirectory(const std::filesystem::path& dir,
                          const std::optional<std::filesystem::path>& shipped, std::string& error);

struct LaunchResult {
  bool ExitNow = false;  // --help, --version or an error: end with exit_code
  int ExitCode = 0;      // 2 for a bad command line, 1 for a set-up failure
  std::vector<std::string> Parameters;
};

// Parses the options, prints help/version/errors, installs the chosen host
// (window_host may be nullptr when no window host is built: then only
// --headless works), prepares and enters the working directory.
LaunchResult Launch(int argc, char** argv, WindowHostFactory window_host);

// Ends the run: the host's Finish (final snapshot), and when the screen is in
// text mode its text is written to stdout (UTF-8, trailing blanks and empty
// rows dropped), as the last screen stays on a DOS console. Returns exit_code.
int FinishRun(int exit_code);

// Writes the text screen to a string as FinishRun prints it.
std::string TextScreenAsUtf8();

}  // namespace platform
