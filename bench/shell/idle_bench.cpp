// CPU time the program uses in the real SDL2 window on a virtual X server
// (Xvfb), over 5 seconds in each of these states:
//   MenuIdle       the main menu waits for a key
//   ViewIdle       the heliocentric view waits for a key
//   ViewRealTime   the heliocentric view follows the clock (key R): one redraw a second
//   ViewAnimating  the heliocentric view steps forward (key F), paced at 60 steps a second
// Counters:
//   ProgramCpuPercent  CPU time of zenitharo (all its threads), in % of one core
//   XserverCpuPercent  CPU time of the X server meanwhile (what presenting costs there)
//   FramesPerSecond    frames the program presented; while animating, one per step
// CPU time is read from /proc/<pid>/task/*/schedstat (nanoseconds on a CPU); the
// frames are counted by present_counter.so, preloaded into the program.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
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
// `env` entries ("NAME=value") are added to the environment.
pid_t Spawn(std::vector<std::string> argv, const std::string& display, int out_fd = -1,
            const std::vector<std::string>& env = {}) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(out_fd >= 0 ? out_fd : null_fd, 1);
    dup2(null_fd, 2);
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    for (const std::string& e : env) {
      const std::size_t eq = e.find('=');
      setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    execv(raw[0], raw.data());
    _exit(127);
  }
  return pid;
}

// CPU time of a process so far, all its threads, in nanoseconds; -1 when it
// cannot be read.
long long CpuNanoseconds(pid_t pid) {
  std::error_code ec;
  long long total = -1;
  for (const fs::directory_entry& task :
       fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "schedstat");
    long long on_cpu = -1;
    if (in >> on_cpu) total = (total < 0 ? 0 : total) + on_cpu;
  }
  return total;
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
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  return text.substr(0, text.find('\n'));
}

// What one measured stretch gave.
struct Measured {
  double ProgramCpuPercent = 0;
  double XserverCpuPercent = 0;
  double FramesPerSecond = 0;
};

// One run of zenitharo in its window on a fresh virtual X server, in a scratch
// folder with the shipped Location.cfg.
class WindowSession {
 public:
  ~WindowSession() { Close(); }

  // Starts the X server and the program with `args`; false with `error` set
  // when either does not come up.
  bool Start(const std::vector<std::string>& args, std::string& error) {
    int display_pipe[2];
    if (pipe(display_pipe) != 0) {
      error = "pipe";
      return false;
    }
    xvfb_ = fork();
    if (xvfb_ == 0) {
      close(display_pipe[0]);
      const int null_fd = open("/dev/null", O_RDWR);
      dup2(null_fd, 1);
      dup2(null_fd, 2);
      const std::string fd = std::to_string(display_pipe[1]);
      execl(ZEN_XVFB, ZEN_XVFB, "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
            "-nolisten", "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(display_pipe[1]);
    std::string number;
    char c;
    while (read(display_pipe[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(display_pipe[0]);
    if (number.empty()) {
      error = "Xvfb did not start";
      return false;
    }
    display_ = ":" + number;

    char pattern[] = "/tmp/zenitharo_window_bench_XXXXXX";
    work_ = mkdtemp(pattern);
    fs::copy_file(fs::path(ZEN_SHIPPED_DATA_DIR) / "Location.cfg", work_ / "Location.cfg");
    const fs::path counter_file = work_ / "presents";
    { std::ofstream(counter_file, std::ios::binary).write("\0\0\0\0\0\0\0\0", 8); }
    const int fd = open(counter_file.c_str(), O_RDONLY);
    void* p = mmap(nullptr, sizeof(std::uint64_t), PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (p != MAP_FAILED) presents_ = static_cast<const volatile std::uint64_t*>(p);

    std::vector<std::string> argv{ZEN_EXECUTABLE, "--dir", work_.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    program_ = Spawn(argv, display_, -1,
                     {std::string("LD_PRELOAD=") + ZEN_PRESENT_COUNTER,
                      "ZEN_PRESENT_COUNTER=" + counter_file.string()});
    window_ =
        Output({ZEN_XDOTOOL, "search", "--sync", "--onlyvisible", "--name", "Zenitharo"}, display_);
    if (window_.empty()) {
      error = "no window";
      return false;
    }
    return true;
  }

  // Types one key (xdotool's name) into the window.
  void Key(const std::string& key) {
    Output({ZEN_XDOTOOL, "windowfocus", "--sync", window_}, display_);
    Output({ZEN_XDOTOOL, "key", "--clearmodifiers", key}, display_);
  }

  // CPU time and frames over `seconds` from now.
  bool Measure(double seconds, Measured& out) {
    const long long program_start = CpuNanoseconds(program_);
    const long long xvfb_start = CpuNanoseconds(xvfb_);
    const std::uint64_t frames_start = Presents();
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const long long program_end = CpuNanoseconds(program_);
    const long long xvfb_end = CpuNanoseconds(xvfb_);
    const std::uint64_t frames_end = Presents();
    const double wall_ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    if (program_start < 0 || program_end < 0) return false;
    out.ProgramCpuPercent = 100.0 * static_cast<double>(program_end - program_start) / wall_ns;
    out.XserverCpuPercent = 100.0 * static_cast<double>(xvfb_end - xvfb_start) / wall_ns;
    out.FramesPerSecond = static_cast<double>(frames_end - frames_start) / (wall_ns / 1e9);
    return true;
  }

  // Waits for the program to end; its exit code, or -1.
  int WaitForEnd() {
    const int code = WaitForExit(program_, 10);
    program_ = -1;
    return code;
  }

 private:
  std::uint64_t Presents() const { return presents_ != nullptr ? *presents_ : 0; }

  void Close() {
    if (program_ > 0) WaitForExit(program_, 0);
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      WaitForExit(xvfb_, 5);
    }
    if (presents_ != nullptr) munmap(const_cast<std::uint64_t*>(presents_), sizeof(std::uint64_t));
    if (!work_.empty()) fs::remove_all(work_);
  }

  pid_t xvfb_ = -1;
  pid_t program_ = -1;
  std::string display_;
  std::string window_;
  fs::path work_;
  const volatile std::uint64_t* presents_ = nullptr;
};

// Starts the program with `args`, passes the title screen with Enter where there
// is one (the menu and the views ignore it), types `keys`, waits a second,
// measures 5 seconds, then types `leave` and expects exit code 0.
void RunInWindow(benchmark::State& state, const std::vector<std::string>& args,
                 const std::vector<std::string>& keys, const std::vector<std::string>& leave) {
  for (auto _ : state) {
    WindowSession session;
    std::string error;
    if (!session.Start(args, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    session.Key("Return");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    for (const std::string& k : keys) session.Key(k);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Measured m;
    const bool measured = session.Measure(5.0, m);
    for (const std::string& k : leave) session.Key(k);
    const int code = session.WaitForEnd();
    if (!measured) {
      state.SkipWithError("the program's CPU time could not be read");
      return;
    }
    if (code != 0) {
      state.SkipWithError("the program did not end with exit code 0");
      return;
    }
    state.SetIterationTime(5.0);
    state.counters["program_cpu_percent"] = m.ProgramCpuPercent;
    state.counters["xserver_cpu_percent"] = m.XserverCpuPercent;
    state.counters["frames_per_second"] = m.FramesPerSecond;
  }
}

void BM_MenuIdleInWindow(benchmark::State& state) { RunInWindow(state, {}, {}, {"Escape"}); }
BENCHMARK(BM_MenuIdleInWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_ViewIdleInWindow(benchmark::State& state) {
  RunInWindow(state, {"/1"}, {}, {"Escape", "Escape"});
}
BENCHMARK(BM_ViewIdleInWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_ViewRealTimeInWindow(benchmark::State& state) {
  RunInWindow(state, {"/1"}, {"r"}, {"Escape", "Escape"});
}
BENCHMARK(BM_ViewRealTimeInWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_ViewAnimatingInWindow(benchmark::State& state) {
  RunInWindow(state, {"/1"}, {"f"}, {"Escape", "Escape"});
}
BENCHMARK(BM_ViewAnimatingInWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
