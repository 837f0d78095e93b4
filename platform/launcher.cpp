// The launcher: options, host, working directory; the end of a run.
#include "platform/launcher.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "platform/display.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/std_streams.h"

#ifndef ZENITHARO_SOURCE_DATA_DIR
#define ZENITHARO_SOURCE_DATA_DIR ""
#endif
#ifndef ZENITHARO_INSTALL_DATA_DIR
#define ZENITHARO_INSTALL_DATA_DIR ""
#endif

namespace platform {

namespace fs = std::filesystem;

namespace {

// Codes for runs that end inside Launch: 2 when the command line or key script is wrong, 1 when
// the surroundings fail, such as the output, the window or the directory.
constexpr int kExitUsage = 2;
constexpr int kExitSetUp = 1;

const char kUsage[] =
    "Usage: zenitharo [options] [/c | other]\n"
    "\n"
    "  /1 .. /5          open a menu choice at once (1 heliocentric .. 5 diary)\n"
    "  other             any other first parameter shows the farewell screen only\n"
    "\n"
    "Options:\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n"
    "  --dir DIR         keep all files in DIR (default: $XDG_DATA_HOME/zenitharo,\n"
    "                    else ~/.local/share/zenitharo); a new or empty DIR gets\n"
    "                    the shipped files\n"
    "  --headless        run without a window\n"
    "  --night           night mode: everything shown in red by its brightness, the\n"
    "                    snapshots too (Ctrl+Alt+N in the window turns it on and off)\n"
    "  --keys SCRIPT     keys to type, e.g. \"1 <Left> <Left> <F10> x <Esc> <Esc>\"\n"
    "                    (plain characters, <Name> keys such as <Enter> <Esc> <F1>\n"
    "                    <Up> <PgDn> <CtrlF5> <Space> <lt> <gt>, <code:N>,\n"
    "                    <snap:FILE.png>, <wait:SECONDS>); implies --headless\n"
    "  --clock INSTANT   start the clock at YYYY-MM-DDTHH:MM:SS, local time of the\n"
    "                    place, or at an instant such as 2026-07-01T12:00:00Z or\n"
    "                    2026-07-01T17:30:00+05:30 (headless;\n"
    "                    default 2000-01-01T12:00:00)\n"
    "  --snap FILE.png   picture of the screen when the key script is used up\n"
    "                    (headless)\n"
    "  --                end of options\n"
    "\n"
    "Standard output carries the last text screen of a run (the farewell\n"
    "screen); --help, --version and a headless run refuse to start when it is\n"
    "closed. When its reader goes away (| head -1), the output stops quietly.\n"
    "\n"
    "Exit codes: 0 done, 1 failure (no window, the display lost, no working\n"
    "directory, an engine error in the location database, a snapshot or the\n"
    "output not written, standard output closed, its reader gone), 2 bad usage.\n"
    "SIGTERM, SIGHUP and SIGINT end the run as a quit does, with 0. When Location.cfg\n"
    "cannot be read at the start, the code of its \"Runtime error\" report:\n"
    "2 missing, 4 too many open files, 5 access denied (or not a file), 100 read\n"
    "error; 203 no memory for a screen image.\n";

// Splits "--name=value" into name and value.
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name,
               const std::optional<std::string>& inline_value, std::string& value,
               std::string& error) {
  // A value after the equals sign is taken even when it is empty; callers that cannot use an empty
  // one test for it themselves.
  if (inline_value) {
    value = *inline_value;
    return true;
  }
  if (i + 1 >= args.size()) {
    error = "option " + name + " needs a value";
    return false;
  }
  // Moves the caller's index on, so that the parsing loop does not read the value again as an
  // argument. The value is taken whatever it looks like, even with leading dashes.
  value = args[++i];
  return true;
}

// Resolves a name against the current directory, so it has to run before the working folder is
// set. If that fails, the name is returned unchanged.
std::string Absolute(const std::string& file) {
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(file), ec);
  return ec ? file : p.string();
}

}  // namespace

// Reads the arguments from left to right into a freshly reset options object; a repeated option
// takes its last value. On false, error holds the message and options may be partly filled, so the
// caller must not use them.
bool ParseLaunchOptions(const std::vector<std::string>& args, LaunchOptions& options,
                        std::string& error) {
  options = LaunchOptions{};
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Anything that does not begin with two dashes is a parameter for the program, such as /1 or a
    // single dash. Parameters and options may be mixed in any order until a bare double dash,
    // after which everything is a parameter.
    if (options_ended || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      options.Parameters.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    std::string name = arg;
    std::optional<std::string> inline_value;
    // Only the first equals sign separates, so --keys=a=b gives the name --keys and the value a=b.
    if (std::size_t eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      inline_value = arg.substr(eq + 1);
    }
    std::string value;
    if (name == "--help" || name == "--version" || name == "--headless" || name == "--night") {
      // A switch with a value is refused, so that --night=0 is not silently read as turning night
      // mode on.
      if (inline_value) {
        error = "option " + name + " takes no value";
        return false;
      }
      if (name == "--help") options.Help = true;
      if (name == "--version") options.Version = true;
      if (name == "--headless") options.Headless = true;
      if (name == "--night") options.Night = true;
    } else if (name == "--dir") {
      if (!TakeValue(args, i, name, inline_value, value, error)) return false;
      if (value.empty()) {
        error = "option --dir needs a directory";
        return false;
      }
      options.Dir = value;
    } else if (name == "--keys") {
      if (!TakeValue(args, i, name, inline_value, value, error)) return false;
      options.Keys = value;
      // A key script, a start clock and a final picture are used by the headless host alone, so
      // each of these options selects it without --headless being given.
      options.Headless = true;
    } else if (name == "--clock") {
      if (!TakeValue(args, i, name, inline_value, value, error)) return false;
      std::string problem;
      options.Clock = ParseClockStart(value, &problem);
      if (!options.Clock) {
        error = "bad --clock \"" + value + "\" (" + problem + ")";
        return false;
      }
      options.Headless = true;
    } else if (name == "--snap") {
      if (!TakeValue(args, i, name, inline_value, value, error)) return false;
      if (value.empty()) {
        error = "option --snap needs a file name";
        return false;
      }
      options.Snap = value;
      options.Headless = true;
    } else {
      error = "unknown option " + name;
      return false;
    }
  }
  return true;
}

// The version macro is joined to the neighbouring text at compile time, so the build has to define
// it as a string literal. The main program gets its own wording; other programs put their name
// first.
std::string VersionText(const std::string& program) {
  if (program == "zenitharo") return "Zenitharo V6.2 (build " ZENITHARO_VERSION_TEXT ")\n";
  return program + " (Zenitharo V6.2) " ZENITHARO_VERSION_TEXT "\n";
}

std::optional<fs::path> DefaultWorkDirectory() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Only an absolute path counts. A relative or empty XDG_DATA_HOME is passed over and HOME is
  // tried, so the directory does not depend on where the program was started.
  if (xdg != nullptr && xdg[0] == '/') return fs::path(xdg) / "zenitharo";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') {
    return fs::path(home) / ".local" / "share" / "zenitharo";
  }
  return std::nullopt;
}

std::optional<fs::path> ShippedDataDirectory() {
  std::error_code ec;
  // An installed program takes the data installed beside it (PREFIX/bin and
  // PREFIX/share/zenitharo), wherever the prefix is.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // Going up twice drops the file name and its bin directory: /usr/bin/zenitharo leads to
    // /usr/share/zenitharo.
    fs::path installed = exe.parent_path().parent_path() / "share" / "zenitharo";
    // Asks for a known file and not just the directory, so that an unrelated or empty folder of
    // that name does not hide the candidates below.
    if (fs::is_regular_file(installed / "Location.cfg", ec)) return installed;
  }
  // The source tree comes before the configured install directory, so a program run from its build
  // takes the data of its own sources. An empty entry is skipped.
  for (const char* dir : {ZENITHARO_SOURCE_DATA_DIR, ZENITHARO_INSTALL_DATA_DIR}) {
    if (dir[0] != '\0' && fs::is_directory(dir, ec)) return fs::path(dir);
  }
  return std::nullopt;
}

// Creates the directory and copies in the shipped files it lacks; never
// overwrites a file that is there. The copies are the user's to change: they
// get read and write permission for the user whatever the installed mode (a
// read-only package store ships 0444).
bool PrepareWorkDirectory(const fs::path& dir, const std::optional<fs::path>& shipped,
                          std::string& error) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) {
    error = "cannot create the directory " + dir.string() + (ec ? ": " + ec.message() : "");
    return false;
  }
  // Having no shipped data is not a failure here; the directory is made and left as it is.
  if (!shipped) return true;
  fs::recursive_directory_iterator it(*shipped, ec), end;
  if (ec) {
    error = "cannot read " + shipped->string() + ": " + ec.message();
    return false;
  }
  for (; it != end; it.increment(ec)) {
    if (ec) {
      error = "cannot read " + shipped->string() + ": " + ec.message();
      return false;
    }
    // The path below the shipped root is repeated below the target, so sub/a.txt lands in
    // sub/a.txt of the working directory.
    const fs::path relative = fs::relative(it->path(), *shipped, ec);
    if (ec) continue;
    const fs::path target = dir / relative;
    // The iterator gives a directory before its contents, so the target's parent exists by the
    // time a file is copied into it.
    if (it->is_directory(ec)) {
      fs::create_directories(target, ec);
      continue;
    }
    if (!it->is_regular_file(ec)) continue;
    // The status is that of the name itself and not of a link's target. A dangling symbolic link
    // therefore counts as present and is left alone, where the rename below would replace it.
    if (fs::exists(fs::symlink_status(target, ec))) continue;
    // Copy to a temporary name, then move into place, so a failed copy leaves
    // no half-written file that a later run would take as the user's.
    fs::path temp = target;
    // The temporary file lies beside the target, hence normally on the same file system, where a
    // rename replaces the name in one step. A leftover from an interrupted run is overwritten by
    // the copy.
    temp += ".seeding";
    fs::copy_file(it->path(), temp, fs::copy_options::overwrite_existing, ec);
    if (!ec) {
      // Permissions are added before the rename, so the file is already writable when it appears
      // under its final name. Other permission bits are kept.
      fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add,
                      ec);
    }
    if (!ec) fs::rename(temp, target, ec);
    if (ec) {
      // The clean-up has its own error code, because ec still holds the reason that the message
      // below reports.
      std::error_code ignored;
      fs::remove(temp, ignored);
      error = "cannot copy " + it->path().string() + " to " + target.string() + ": " + ec.message();
      return false;
    }
  }
  return true;
}

// Carries a run from the command line to an installed host. The steps go from cheap checks to
// lasting effects: options, standard output, help and version, host, working directory, and the
// host's installation last. When ExitNow is set in the result, the caller must end with ExitCode
// and not start the program, since no host was installed.
LaunchResult Launch(int argc, char** argv, WindowHostFactory window_host) {
  LaunchResult result;
  // Leaves out the program name. The tests on argc keep the range valid and empty when argc is 0.
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  LaunchOptions options;
  std::string error;
  // Prints the message and marks the shared result as finished; it returns a copy, so each failing
  // step can simply return what this gives.
  auto fail = [&result](int code, const std::string& message) {
    std::fprintf(stderr, "zenitharo: %s\n", message.c_str());
    result.ExitNow = true;
    result.ExitCode = code;
    return result;
  };
  if (!ParseLaunchOptions(args, options, error)) {
    return fail(kExitUsage, error + " (try --help)");
  }
  // Standard output is the result of these runs; nothing is done without it.
  if ((options.Help || options.Version || options.Headless) && StandardOutputWasClosed()) {
    return fail(kExitSetUp, "standard output is closed");
  }
  // Help is tested before version and wins when both are given. Either one ends the run before any
  // signal handler, host or directory is set up.
  if (options.Help) {
    WriteStdout(kUsage);
    result.ExitNow = true;
    return result;
  }
  if (options.Version) {
    WriteStdout(VersionText("zenitharo"));
    result.ExitNow = true;
    return result;
  }

  // The host. Snapshot names are fixed before the working directory changes.
  // The quit signals come first, so that the window host keeps them.
  InstallQuitSignals();
  std::unique_ptr<Host> host;
  if (options.Headless) {
    HeadlessOptions headless;
    // The script is parsed before the working directory is touched, so a mistake in it ends the
    // run without creating files.
    if (options.Keys && !ParseKeyScript(*options.Keys, headless.Script, error)) {
      return fail(kExitUsage, "bad key script: " + error);
    }
    for (KeyScriptStep& step : headless.Script) {
      if (step.Kind == KeyScriptStep::Kind::kSnapshot) step.File = Absolute(step.File);
    }
    if (options.Snap) headless.FinalSnapshot = Absolute(*options.Snap);
    // The default is parsed on each headless run, even when a clock was given, because the
    // argument of value_or is evaluated first. The literal must therefore stay a form that
    // ParseClockStart accepts.
    const ClockStart start = options.Clock.value_or(*ParseClockStart("2000-01-01T12:00:00"));
    headless.Start = start.Time;
    headless.StartIsUtc = start.Utc;
    host = std::make_unique<HeadlessHost>(std::move(headless));
  } else {
    // A build without a window passes a null factory and can still run headless.
    if (window_host == nullptr) {
      return fail(kExitSetUp, "this build has no window; use --headless");
    }
    host = window_host(error);
    if (!host) {
      return fail(kExitSetUp,
                  "cannot open the window: " + error + " (without a display, use --headless)");
    }
  }

  host->SetNight(options.Night);

  // The working directory.
  std::error_code ec;
  if (options.Dir) {
    // A folder that is new or holds nothing at all is set up like the default
    // one; a folder with anything in it is the user's as it stands (a run may
    // be meant to work without some of the shipped files).
    const bool fresh = !fs::exists(*options.Dir, ec) || fs::is_empty(*options.Dir, ec);
    if (fresh) {
      if (!PrepareWorkDirectory(*options.Dir, ShippedDataDirectory(), error)) {
        return fail(kExitSetUp, error);
      }
    }
    // Catches a path that exists but is no directory, such as a file with contents: it is not
    // empty, so the set-up above was skipped.
    if (!fs::is_directory(*options.Dir, ec)) {
      return fail(kExitSetUp, "cannot create the directory " + *options.Dir);
    }
    if (!SetWorkingFolder(*options.Dir, &error)) return fail(kExitSetUp, error);
  } else if (auto dir = DefaultWorkDirectory()) {
    // The default directory is completed at every start, so a shipped file that was deleted comes
    // back, unlike in a filled directory named with --dir.
    if (!PrepareWorkDirectory(*dir, ShippedDataDirectory(), error)) {
      return fail(kExitSetUp, error);
    }
    if (!SetWorkingFolder(dir->string(), &error)) return fail(kExitSetUp, error);
  } else {
    // With no place for a default directory the run goes on where it was started, with a notice
    // and without copying shipped files.
    std::fprintf(stderr,
                 "zenitharo: neither XDG_DATA_HOME nor HOME is set; "
                 "working in the current directory\n");
  }

  // Installed only after all steps that can fail. Until here the local pointer owns the host, so
  // an early return destroys it.
  InstallHost(std::move(host));
  result.Parameters = std::move(options.Parameters);
  return result;
}

// Collects the text cells row by row, cuts the blank ends, and joins the rows with line feeds. It
// reads the display as it stands, so the caller must first check that a text mode is on.
std::string TextScreenAsUtf8() {
  const DisplayDevice& d = TheDisplay();
  std::vector<std::string> rows;
  for (int row = 0; row < kTextRows; ++row) {
    std::string line;
    for (int col = 0; col < kTextColumns; ++col) line += static_cast<char>(d.CellAt(col, row).Ch);
    // Trailing spaces, zero bytes and FF bytes, which show as blanks, are cut. The explicit length
    // 3 is needed, as the string would otherwise end at the zero byte.
    std::size_t last = line.find_last_not_of(std::string(" \0\xFF", 3));
    // With text in columns 0 and 1 only, last is 1 and everything from column 2 goes. A row of
    // blanks alone is erased whole.
    line.erase(last == std::string::npos ? 0 : last + 1);
    rows.push_back(Cp437ToUtf8(line));
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::string out;
  // Empty rows between filled ones stay as empty lines, since only those at the bottom were
  // dropped. A blank screen gives an empty string.
  for (const std::string& r : rows) out += r + "\n";
  return out;
}

// Ends a run in a fixed order: the host finishes while it is still installed, a text screen goes
// to standard output, the output is flushed, and the host is removed last. After a graphics screen
// nothing is printed. The exit code is handed through unchanged.
int FinishRun(int exit_code) {
  CurrentHost().Finish();
  if (TheDisplay().IsText()) {
    std::string text = TextScreenAsUtf8();
    WriteStdout(text);
  }
  FlushStdout();
  InstallHost(nullptr);
  return exit_code;
}

}  // namespace platform
