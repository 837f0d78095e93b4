// CPU time the program uses while its main menu waits 5 seconds for a key, in
// the real SDL2 window on a virtual X server (Xvfb). Counters:
//   program_cpu_percent  CPU time of zenitharo over the 5 s, in % of one core
//   xserver_cpu_percent  CPU time of the X server meanwhile (what presenting costs)
// The program's CPU time is read from /proc/<pid>/schedstat (nanoseconds on a CPU).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Starts a program; stdout goes to `out_fd` when it is >= 0, else to /dev/null.
pid_t Spawn(std::vector<std::string> argv, const std::string& display, int out_fd = -1) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(out_fd >= 0 ? out_fd : null_fd, 1);
    dup2(null_fd, 2);
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    execv(raw[0], raw.data());
    _exit(127);
  }
  return pid;
}

// CPU time of a process so far, in nanoseconds; -1 when it cannot be read.
long long CpuNanoseconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  long long on_cpu = -1;
  in >> on_cpu;
  return on_cpu;
}

// Waits up to `seconds` for the process to end; returns its exit code, or -1.
int WaitForExit(pid_t pid, double seconds) {
  const auto until = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < until) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

// Runs a command to its end and returns its first output line.
std::string Output(std::vector<std::string> argv, const std::string& display) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  const pid_t pid = Spawn(std::move(argv), display, fds[1]);
  close(fds[1]);
  std::string text;
  char buffer[256];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  return text.substr(0, text.find('\n'));
}

void BM_MenuIdleInWindow(benchmark::State& state) {
  for (auto _ : state) {
    // A virtual X server on a free display number, reported through a pipe.
    int display_pipe[2];
    if (pipe(display_pipe) != 0) {
      state.SkipWithError("pipe");
      return;
    }
    const pid_t xvfb = fork();
    if (xvfb == 0) {
      close(display_pipe[0]);
      const int null_fd = open("/dev/null", O_RDWR);
      dup2(null_fd, 1);
      dup2(null_fd, 2);
      const std::string fd = std::to_string(display_pipe[1]);
      execl(ZEN_XVFB, ZEN_XVFB, "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(display_pipe[1]);
    std::string number;
    char c;
    while (read(display_pipe[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(display_pipe[0]);
    if (number.empty()) {
      state.SkipWithError("Xvfb did not start");
      WaitForExit(xvfb, 0);
      return;
    }
    const std::string display = ":" + number;

    char pattern[] = "/tmp/zenitharo_idle_XXXXXX";
    const fs::path work = mkdtemp(pattern);
    fs::copy_file(fs::path(ZEN_SHIPPED_DATA_DIR) / "Location.cfg", work / "Location.cfg");
    const pid_t program = Spawn({ZEN_EXECUTABLE, "--dir", work.string()}, display);
    const std::string window =
        Output({ZEN_XDOTOOL, "search", "--sync", "--onlyvisible", "--name", "Zenitharo"}, display);
    // Enter ends the title screen where there is one (the menu ignores it); then
    // the menu is drawn and waits for a key.
    Output({ZEN_XDOTOOL, "windowfocus", "--sync", window}, display);
    Output({ZEN_XDOTOOL, "key", "--clearmodifiers", "Return"}, display);
    std::this_thread::sleep_for(std::chrono::seconds(1));

    const long long program_start = CpuNanoseconds(program);
    const long long xvfb_start = CpuNanoseconds(xvfb);
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const long long program_end = CpuNanoseconds(program);
    const long long xvfb_end = CpuNanoseconds(xvfb);
    const double wall_ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();

    Output({ZEN_XDOTOOL, "windowfocus", "--sync", window}, display);
    Output({ZEN_XDOTOOL, "key", "--clearmodifiers", "Escape"}, display);
    const int code = WaitForExit(program, 10);
    kill(xvfb, SIGTERM);
    WaitForExit(xvfb, 5);
    fs::remove_all(work);

    if (window.empty() || program_start < 0 || program_end < 0) {
      state.SkipWithError("no window, or the program's CPU time could not be read");
      return;
    }
    if (code != 0) {
      state.SkipWithError("the program did not end with exit code 0 after Escape");
      return;
    }
    state.SetIterationTime(wall_ns / 1e9);
    state.counters["program_cpu_percent"] = 100.0 * static_cast<double>(program_end - program_start) / wall_ns;
    state.counters["xserver_cpu_percent"] = 100.0 * static_cast<double>(xvfb_end - xvfb_start) / wall_ns;
  }
}
BENCHMARK(BM_MenuIdleInWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
