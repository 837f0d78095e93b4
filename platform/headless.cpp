// The headless host: key script parser, virtual clock, snapshots.
#include "platform/headless.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_map>

#include "platform/display.h"
#include "platform/host_keys.h"
#include "platform/keyboard.h"
#include "platform/night.h"
#include "platform/png.h"
#include "platform/std_streams.h"

namespace platform {

namespace {

// Named keys of the script: lower-case name without "-" and "+" -> the key
// press it stands for, given its codes by the hosts' shared table.
const std::unordered_map<std::string, HostKey>& NamedKeys() {
  constexpr bool kCtrl = true;
  static const std::unordered_map<std::string, HostKey> kMap = {
      {"esc", {"Escape"}},
      {"escape", {"Escape"}},
      {"enter", {"Enter"}},
      {"return", {"Enter"}},
      {"ctrlenter", {"Enter", kCtrl}},
      {"backspace", {"Backspace"}},
      {"bs", {"Backspace"}},
      {"tab", {"Tab"}},
      {"space", {" "}},
      {"lt", {"<"}},
      {"gt", {">"}},
      {"del", {"Delete"}},
      {"delete", {"Delete"}},
      {"ins", {"Insert"}},
      {"insert", {"Insert"}},
      {"home", {"Home"}},
      {"end", {"End"}},
      {"up", {"ArrowUp"}},
      {"down", {"ArrowDown"}},
      {"left", {"ArrowLeft"}},
      {"right", {"ArrowRight"}},
      {"pgup", {"PageUp"}},
      {"pgdn", {"PageDown"}},
      {"pageup", {"PageUp"}},
      {"pagedown", {"PageDown"}},
      {"f1", {"F1"}},
      {"f2", {"F2"}},
      {"f3", {"F3"}},
      {"f4", {"F4"}},
      {"f5", {"F5"}},
      {"f6", {"F6"}},
      {"f7", {"F7"}},
      {"f8", {"F8"}},
      {"f9", {"F9"}},
      {"f10", {"F10"}},
      {"ctrlf5", {"F5", kCtrl}},
      {"ctrlf6", {"F6", kCtrl}},
      {"ctrlpgup", {"PageUp", kCtrl}},
      {"ctrlpgdn", {"PageDown", kCtrl}},
      {"ctrlhome", {"Home", kCtrl}},
      {"ctrlend", {"End", kCtrl}},
      {"ctrlleft", {"ArrowLeft", kCtrl}},
      {"ctrlright", {"ArrowRight", kCtrl}},
      {"shifttab", {"Tab", false, true}},
  };
  return kMap;
}

// Succeeds only when the entire text is one decimal integer that fits an int; trailing characters,
// blanks and a leading '+' fail. A leading '-' is accepted here, so callers check the range
// themselves.
bool ParseWholeNumber(std::string_view text, int& out) {
  if (text.empty()) return false;
  auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

bool ParseSeconds(std::string_view text, std::int64_t& ms) {
  // Digits with an optional fraction: "5", "0.25".
  if (text.empty()) return false;
  double value = 0;
  double scale = 1;
  bool dot = false;
  bool digit = false;
  for (char c : text) {
    if (c == '.' && !dot) {
      dot = true;
    } else if (c >= '0' && c <= '9') {
      digit = true;
      if (dot) {
        scale /= 10;
        value += (c - '0') * scale;
      } else {
        value = value * 10 + (c - '0');
      }
    } else {
      return false;
    }
  }
  if (!digit || value > static_cast<double>(kMaxWaitSeconds)) return false;
  ms = std::llround(value * 1000);
  return true;
}

}  // namespace

bool ParseKeyScript(std::string_view script, std::vector<KeyScriptStep>& steps,
                    std::string& error) {
  steps.clear();
  std::size_t i = 0;
  while (i < script.size()) {
    unsigned char c = static_cast<unsigned char>(script[i]);
    if (std::isspace(c)) {
      ++i;
      continue;
    }
    if (c != '<') {
      const std::size_t first = i;
      char32_t cp = 0;
      if (!NextUtf8Character(script, i, cp)) {
        error = "byte " + std::to_string(first) + " of the script is not UTF-8";
        return false;
      }
      const std::string_view ch = script.substr(first, i - first);
      // Map through the typed-text table.
      auto code = UnicodeToCp437(cp);
      if (!code) {
        error = "character \"" + std::string(ch) + "\" has no code page 437 form";
        return false;
      }
      KeyScriptStep step;
      step.Codes = {*code};
      steps.push_back(std::move(step));
      continue;
    }
    std::size_t close = script.find('>', i + 1);
    if (close == std::string_view::npos) {
      error = "unclosed <" + std::string(script.substr(i + 1, 20));
      return false;
    }
    std::string_view item = script.substr(i + 1, close - i - 1);
    i = close + 1;
    std::size_t colon = item.find(':');
    if (colon != std::string_view::npos) {
      std::string head;
      for (char h : item.substr(0, colon))
        head += static_cast<char>(std::tolower(static_cast<unsigned char>(h)));
      std::string_view arg = item.substr(colon + 1);
      KeyScriptStep step;
      if (head == "snap") {
        if (arg.empty()) {
          error = "<snap:> needs a file name";
          return false;
        }
        step.Kind = KeyScriptStep::Kind::kSnapshot;
        step.File = std::string(arg);
      } else if (head == "wait") {
        step.Kind = KeyScriptStep::Kind::kWait;
        if (!ParseSeconds(arg, step.WaitMs)) {
          error = "bad number of seconds in <" + std::string(item) + "> (0 to " +
                  std::to_string(kMaxWaitSeconds) + ", 10000 years)";
          return false;
        }
      } else if (head == "code") {
        int n = -1;
        if (!ParseWholeNumber(arg, n) || n < 0 || n > 255) {
          error = "bad code in <" + std::string(item) + "> (0 to 255)";
          return false;
        }
        step.Codes = {static_cast<std::uint8_t>(n)};
      } else {
        error = "unknown item <" + std::string(item) + ">";
        return false;
      }
      steps.push_back(std::move(step));
      continue;
    }
    std::string name;
    for (char h : item) {
      if (h == '-' || h == '+') continue;
      name += static_cast<char>(std::tolower(static_cast<unsigned char>(h)));
    }
    auto it = NamedKeys().find(name);
    if (it == NamedKeys().end()) {
      error = "unknown key name <" + std::string(item) + ">";
      return false;
    }
    KeyScriptStep step;
    step.Codes = HostKeyCodes(it->second);
    steps.push_back(std::move(step));
  }
  return true;
}

bool TakeSnapshot(const std::string& file, std::string& error, bool night) {
  RgbImage picture = TheDisplay().Render(true, true);
  if (night) ToNight(picture);
  return WritePng(file, picture, error);
}

// A snapshot of the script or the final one: one that cannot be written is
// reported and counted, and ends the run with exit code 1 (std_streams.h).
void HeadlessHost::Snapshot(const std::string& file) {
  std::string error;
  if (TakeSnapshot(file, error, Night())) return;
  ++failed_snapshots_;
  NoteFailedOutput();
  std::fprintf(stderr, "zenitharo: snapshot %s: %s\n", file.c_str(), error.c_str());
}

HeadlessHost::HeadlessHost(HeadlessOptions options) : options_(std::move(options)) {
  // All three instants start equal, so no wait is pending before the first script item.
  start_ms_ = ToMilliseconds(options_.Start);
  now_ms_ = start_ms_;
  not_before_ms_ = start_ms_;
}

// Hands out script items until one key is queued. A <wait:N> item sets the
// instant before which the next key is not given; allow_wait_jump moves the
// clock there at once (the program is waiting anyway).
bool HeadlessHost::FeedNextKey(bool allow_wait_jump) {
  while (next_ < options_.Script.size()) {
    if (now_ms_ < not_before_ms_) {
      if (!allow_wait_jump) return false;
      now_ms_ = not_before_ms_;
    }
    const KeyScriptStep& step = options_.Script[next_];
    switch (step.Kind) {
      case KeyScriptStep::Kind::kKeys:
        ++next_;
        for (std::uint8_t code : step.Codes) PushKey(code);
        busy_polls_ = 0;
        return true;
      case KeyScriptStep::Kind::kSnapshot:
        ++next_;
        Snapshot(step.File);
        break;
      case KeyScriptStep::Kind::kWait:
        ++next_;
        // Waits add up; the sum stops at a ceiling far beyond the last year.
        not_before_ms_ =
            now_ms_ > kClockCeilingMs - step.WaitMs ? kClockCeilingMs : now_ms_ + step.WaitMs;
        break;
    }
  }
  return false;
}

// A callback in AtEnd replaces the default ending entirely: neither the final snapshot nor the
// quit request happens here. It can be called again if the program keeps asking for input.
void HeadlessHost::EndOfScript() {
  if (options_.AtEnd) {
    options_.AtEnd();
    return;
  }
  Finish();
  RequestQuit();
}

void HeadlessHost::PollInput(bool idle) {
  // Idle polls with no clock reading and no sleep since the previous poll come
  // from a loop that does nothing but wait for a key: from the second of them
  // in a row it gets the next key at once, with the clock moved on over a
  // pending wait, as a key read does. (A single such poll may be a look.)
  waiting_polls_ = idle && !paced_ ? waiting_polls_ + 1 : 0;
  paced_ = false;
  if (FeedNextKey(waiting_polls_ >= 2)) return;
  if (!ScriptUsedUp()) {
    // A wait is pending and the program draws or follows the clock: each poll
    // that finds no key counts as one frame of virtual time, so an animation
    // that never reads the clock still gets on.
    now_ms_ += kPollFrameMs;
    return;
  }
  if (idle || ++busy_polls_ > kBusyPollLimit) EndOfScript();
}

// The program is blocked here, so pending waits are skipped by moving the clock forward, and
// running out of keys ends the script immediately.
void HeadlessHost::WaitForInput() {
  if (FeedNextKey(true)) return;
  EndOfScript();
}

// Turns a local start time into UTC once, at the first clock reading. With a zone offset of
// 7,200,000 ms, 12:00 becomes 10:00.
void HeadlessHost::FixStart() {
  if (start_fixed_) return;
  start_fixed_ = true;
  if (options_.StartIsUtc) return;
  const std::int64_t zone = ZoneMilliseconds(ClockZoneHours());
  // All three move by the same amount, so time that has already passed and a wait still pending
  // keep their lengths.
  start_ms_ -= zone;
  now_ms_ -= zone;
  not_before_ms_ -= zone;
}

DateTime HeadlessHost::Now() {
  FixStart();
  paced_ = true;
  DateTime t = FromMilliseconds(now_ms_);
  now_ms_ += 1;  // each reading moves the clock on, so polling for a new second ends
  return t;
}

// Unlike Now, this reading leaves the virtual time where it is.
DateTime HeadlessHost::PeekNow() {
  FixStart();
  return FromMilliseconds(now_ms_);
}

void HeadlessHost::Sleep(int milliseconds) {
  paced_ = true;
  if (milliseconds > 0) now_ms_ += milliseconds;
}

std::int64_t HeadlessHost::MonotonicMs() {
  paced_ = true;
  const std::int64_t elapsed = ElapsedMs();
  now_ms_ += 1;  // as Now: a loop that waits for the reading to move on ends
  return elapsed;
}

void HeadlessHost::Finish() {
  // The flag is set before the snapshot is tried, so repeated calls write the file at most once,
  // even if that attempt failed.
  if (final_taken_) return;
  final_taken_ = true;
  if (!options_.FinalSnapshot.empty()) Snapshot(options_.FinalSnapshot);
}

HeadlessHost* InstallHeadlessHost(std::string_view script, std::string_view start,
                                  const std::string& final_snapshot) {
  HeadlessOptions options;
  std::string error;
  if (!ParseKeyScript(script, options.Script, error)) {
    std::fprintf(stderr, "zenitharo: bad key script: %s\n", error.c_str());
    // Discards the steps parsed before the error, so a bad script runs as an empty one instead of
    // stopping halfway.
    options.Script.clear();
  }
  auto instant = ParseClockStart(start);
  if (!instant) {
    // The view need not end in a zero byte, hence the explicit length.
    std::fprintf(stderr, "zenitharo: bad instant \"%.*s\"\n", static_cast<int>(start.size()),
                 start.data());
    // This text must be one that ParseClockStart accepts, since the result is dereferenced next.
    instant = ParseClockStart("2000-01-01T12:00:00");
  }
  options.Start = instant->Time;
  options.StartIsUtc = instant->Utc;
  options.FinalSnapshot = final_snapshot;
  auto host = std::make_unique<HeadlessHost>(std::move(options));
  // Taken before ownership moves to InstallHost; the returned pointer does not own the host and
  // must not be deleted by the caller.
  HeadlessHost* raw = host.get();
  InstallHost(std::move(host));
  return raw;
}

}  // namespace platform
