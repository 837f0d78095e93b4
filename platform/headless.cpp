// The headless host: key script parser, virtual clock, snapshots.
#include "platform/headless.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_map>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/png.h"
#include "platform/std_streams.h"

namespace platform {

namespace {

// Named keys of the script: lower-case name without "-" and "+" -> codes.
const std::unordered_map<std::string, std::vector<std::uint8_t>>& NamedKeys() {
  static const std::unordered_map<std::string, std::vector<std::uint8_t>> kMap = {
      {"esc", {keys::kEscape}},
      {"escape", {keys::kEscape}},
      {"enter", {keys::kEnter}},
      {"return", {keys::kEnter}},
      {"ctrlenter", {keys::kCtrlEnter}},
      {"backspace", {keys::kBackspace}},
      {"bs", {keys::kBackspace}},
      {"tab", {keys::kTab}},
      {"space", {' '}},
      {"lt", {'<'}},
      {"gt", {'>'}},
      {"del", {0, keys::kDel}},
      {"delete", {0, keys::kDel}},
      {"ins", {0, keys::kInsert}},
      {"insert", {0, keys::kInsert}},
      {"home", {0, keys::kHome}},
      {"end", {0, keys::kEnd}},
      {"up", {0, keys::kUp}},
      {"down", {0, keys::kDown}},
      {"left", {0, keys::kLeft}},
      {"right", {0, keys::kRight}},
      {"pgup", {0, keys::kPgUp}},
      {"pgdn", {0, keys::kPgDn}},
      {"pageup", {0, keys::kPgUp}},
      {"pagedown", {0, keys::kPgDn}},
      {"f1", {0, keys::kF1}},
      {"f2", {0, keys::kF2}},
      {"f3", {0, keys::kF3}},
      {"f4", {0, keys::kF4}},
      {"f5", {0, keys::kF5}},
      {"f6", {0, keys::kF6}},
      {"f7", {0, keys::kF7}},
      {"f8", {0, keys::kF8}},
      {"f9", {0, keys::kF9}},
      {"f10", {0, keys::kF10}},
      {"ctrlf5", {0, keys::kCtrlF5}},
      {"ctrlf6", {0, keys::kCtrlF6}},
      {"ctrlpgup", {0, keys::kCtrlPgUp}},
      {"ctrlpgdn", {0, keys::kCtrlPgDn}},
      {"ctrlhome", {0, keys::kCtrlHome}},
      {"ctrlend", {0, keys::kCtrlEnd}},
      {"ctrlleft", {0, keys::kCtrlLeft}},
      {"ctrlright", {0, keys::kCtrlRight}},
      {"shifttab", {0, keys::kShiftTab}},
  };
  return kMap;
}

// Length of the UTF-8 sequence starting with byte b (1 for a stray byte).
std::size_t Utf8Length(unsigned char b) {
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xF8) == 0xF0) return 4;
  return 1;
}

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

// Parses the script into steps; see headless.h for the syntax.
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
      std::size_t len = Utf8Length(c);
      std::string_view ch = script.substr(i, len);
      i += len;
      std::vector<std::uint8_t> codes;
      // Map through the typed-text table.
      std::uint32_t cp = 0;
      if (len == 1) {
        cp = c;
      } else {
        cp = static_cast<unsigned char>(ch[0]) & (0x7F >> len);
        for (std::size_t k = 1; k < ch.size(); ++k) {
          cp = (cp << 6) | (static_cast<unsigned char>(ch[k]) & 0x3F);
        }
      }
      auto code = UnicodeToCp437(static_cast<char32_t>(cp));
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
    step.Codes = it->second;
    steps.push_back(std::move(step));
  }
  return true;
}

bool TakeSnapshot(const std::string& file, std::string& error) {
  return WritePng(file, TheDisplay().Render(true, true), error);
}

// A snapshot of the script or the final one: one that cannot be written is
// reported and counted, and ends the run with exit code 1 (std_streams.h).
void HeadlessHost::Snapshot(const std::string& file) {
  std::string error;
  if (TakeSnapshot(file, error)) return;
  ++failed_snapshots_;
  NoteFailedOutput();
  std::fprintf(stderr, "zenitharo: snapshot %s: %s\n", file.c_str(), error.c_str());
}

HeadlessHost::HeadlessHost(HeadlessOptions options) : options_(std::move(options)) {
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

void HeadlessHost::WaitForInput() {
  if (FeedNextKey(true)) return;
  EndOfScript();
}

void HeadlessHost::FixStart() {
  if (start_fixed_) return;
  start_fixed_ = true;
  if (options_.StartIsUtc) return;
  const std::int64_t zone = ZoneMilliseconds(ClockZoneHours());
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
    options.Script.clear();
  }
  auto instant = ParseClockStart(start);
  if (!instant) {
    std::fprintf(stderr, "zenitharo: bad instant \"%.*s\"\n", static_cast<int>(start.size()),
                 start.data());
    instant = ParseClockStart("2000-01-01T12:00:00");
  }
  options.Start = instant->Time;
  options.StartIsUtc = instant->Utc;
  options.FinalSnapshot = final_snapshot;
  auto host = std::make_unique<HeadlessHost>(std::move(options));
  HeadlessHost* raw = host.get();
  InstallHost(std::move(host));
  return raw;
}

}  // namespace platform
