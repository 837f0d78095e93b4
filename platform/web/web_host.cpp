// The browser host: the page's canvas, its keyboard events, the browser's clock
// and storage. Every wait of the program returns control to the browser through
// emscripten_sleep and the asynchronous imports below (ASYNCIFY), so the
// program's own code stays synchronous.
#include "platform/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/files.h"
#include "platform/folder_lock.h"
#include "platform/headless.h"
#include "platform/host_keys.h"
#include "platform/keyboard.h"
#include "platform/launcher.h"
#include "platform/local_time.h"
#include "platform/offered_keys.h"
#include "platform/screen_frame.h"
#include "platform/web/persisting_files.h"

// --- The page's side (the page script keeps Module.zen, see web/zenitharo-page.js) ---

// The page's side is JavaScript, laid out by hand.
// clang-format off
// Copies the page's option `name` into buf (UTF-8, NUL-terminated); returns its
// length in bytes, -1 when the page did not give it.
EM_JS(int, zen_web_option, (const char* name, char* buf, int size), {
  const options = (Module.zen && Module.zen.options) || {};
  const key = UTF8ToString(name);
  if (!Object.prototype.hasOwnProperty.call(options, key)) return -1;
  const value = String(options[key]);
  stringToUTF8(value, buf, size);
  return lengthBytesUTF8(value);
});

// Takes the oldest key event of the page into buf: a key press (its
// KeyboardEvent.key), a key-script name (an on-screen key, 16) or typed text
// (the page's text field, 32); returns its modifiers (1 Ctrl, 2 Shift, 4 Alt)
// and kind plus 8, or 0 when none waits.
EM_JS(int, zen_web_next_key, (char* buf, int size), {
  const queue = Module.zen ? Module.zen.keys : [];
  while (queue.length > 0) {
    const e = queue.shift();
    const value = e.token !== undefined ? e.token : e.text !== undefined ? e.text : e.key;
    if (lengthBytesUTF8(value) + 1 > size) continue;
    stringToUTF8(value, buf, size);
    const kind = e.token !== undefined ? 16 : e.text !== undefined ? 32 : 0;
    return 8 | kind | (e.ctrl ? 1 : 0) | (e.shift ? 2 : 0) | (e.alt ? 4 : 0);
  }
  return 0;
});

// Gives the page the keys the showing screen offers (key-script names, one a
// line), whether it reads typed text and the key a tap stands for.
EM_JS(void, zen_web_offer, (const char* keys, int typing, const char* tap), {
  if (Module.zen && Module.zen.onOffer) {
    const names = UTF8ToString(keys).split('\n').filter((s) => s.length > 0);
    Module.zen.onOffer({keys: names, typing: typing !== 0, tap: UTF8ToString(tap)});
  }
});

// Gives the page the lines of text the screen shows, for its reader.
EM_JS(void, zen_web_screen_text, (const char* text), {
  if (Module.zen && Module.zen.onScreenText) Module.zen.onScreenText(UTF8ToString(text).split('\n'));
});

// Drops the key events that wait.
EM_JS(void, zen_web_drop_keys, (), {
  if (Module.zen) Module.zen.keys.length = 0;
});

// Gives the canvas's backing store that size; 1 when it had another (the
// canvas is blank then), else 0.
EM_JS(int, zen_web_fit_canvas, (int width, int height), {
  const canvas = Module.canvas;
  if (canvas.width === width && canvas.height === height) return 0;
  canvas.width = width;
  canvas.height = height;
  return 1;
});

// Copies the bounding rectangle of `count` rectangles (x, y, width, height:
// four ints each at `rects`) of the RGBA picture of the canvas's size at
// `rgba` to the canvas. One copy costs the browser less than one for each
// rectangle, and the picture holds the whole screen, so what lies between
// them is copied unchanged. The picture's ImageData is kept while it still
// lies on the same memory; the context takes the low-latency path, which
// spares the browser a compositing step for each present.
EM_JS(void, zen_web_present, (const unsigned char* rgba, int width, int height, const int* rects,
                              int count), {
  const canvas = Module.canvas;
  let frame = Module.zenFrame;
  if (!frame || frame.rgba !== rgba || frame.image.width !== width ||
      frame.image.height !== height || frame.image.data.buffer !== HEAPU8.buffer) {
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    frame = Module.zenFrame = {rgba: rgba, image: new ImageData(pixels, width, height),
                               context: canvas.getContext('2d', {alpha: false,
                                                                 desynchronized: true})};
  }
  let x0 = width, y0 = height, x1 = 0, y1 = 0;
  for (let i = 0; i < count; ++i) {
    const r = (rects >> 2) + 4 * i;
    x0 = Math.min(x0, HEAP32[r]);
    y0 = Math.min(y0, HEAP32[r + 1]);
    x1 = Math.max(x1, HEAP32[r] + HEAP32[r + 2]);
    y1 = Math.max(y1, HEAP32[r + 1] + HEAP32[r + 3]);
  }
  if (x1 > x0 && y1 > y0) frame.context.putImageData(frame.image, 0, 0, x0, y0, x1 - x0, y1 - y0);
});

EM_JS(void, zen_web_set_idle, (int idle), {
  if (idle) {
    Module.canvas.setAttribute('data-idle', 'true');
  } else {
    Module.canvas.removeAttribute('data-idle');
  }
});

// Waits up to `ms` milliseconds; a key event on the page ends the wait early.
EM_ASYNC_JS(void, zen_web_wait, (int ms), {
  await new Promise((resolve) => {
    const done = () => {
      clearTimeout(timer);
      if (Module.zen && Module.zen.wake === done) Module.zen.wake = null;
      resolve();
    };
    const timer = setTimeout(done, Math.max(0, ms));
    if (Module.zen) {
      if (Module.zen.keys.length > 0) {
        done();
        return;
      }
      Module.zen.wake = done;
    }
  });
});

// The run is over (the host goes when the program's main has finished): the
// page says so and offers to start again.
EM_JS(void, zen_web_ended, (), {
  if (Module.zen && Module.zen.onEnded) Module.zen.onEnded();
});

// Whether the working folder is the visitor's lasting storage: 0 in a private
// session (the page was opened with a script, its files are a copy in memory)
// and where the browser gave no storage at the start (the page has said that
// nothing is kept); the program then works on in memory.
EM_JS(int, zen_web_storage_kept, (), {
  return Module.zen && Module.zen.folderMounted ? 1 : 0;
});

// Writes the named files (full names, one a line) of the working folder to the
// browser's storage, in one transaction; a name whose file is gone is removed
// there. Names are matched without regard to letter case, as the program
// matches them. `seeds` names files that go there only when it has none of
// that name (the shipped files the start-up copied in). 1 on success.
EM_ASYNC_JS(int, zen_web_persist, (const char* names_text, const char* seeds_text), {
  const zen = Module.zen;
  if (!zen || !zen.folderMounted) return 1;
  const lines = (text) => UTF8ToString(text).split('\n').filter((s) => s.startsWith(zen.folder + '/'));
  const names = lines(names_text);
  const seeds = lines(seeds_text);
  const local = (path) => {
    try {
      const stat = FS.stat(path);
      if (!FS.isFile(stat.mode)) return null;
      return {timestamp: stat.mtime, mode: stat.mode, contents: FS.readFile(path)};
    } catch (e) {
      return null;
    }
  };
  // The paths in the folder of that name, in any letter case.
  const localVariants = (path) => {
    const slash = path.lastIndexOf('/');
    const folder = path.substring(0, slash);
    const lower = path.toLowerCase();
    try {
      return FS.readdir(folder).map((n) => folder + '/' + n).filter((p) => p.toLowerCase() === lower);
    } catch (e) {
      return [];
    }
  };
  const failed = (err) => {
    if (zen.onStorageError) zen.onStorageError(err);
    return 0;
  };
  return await new Promise((resolve) => {
    IDBFS.getDB(zen.folder, (err, db) => {
      if (err) {
        resolve(failed(err));
        return;
      }
      let transaction;
      try {
        transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      } catch (e) {
        resolve(failed(e));
        return;
      }
      transaction.oncomplete = () => resolve(1);
      transaction.onabort = () => resolve(failed(transaction.error || new Error('aborted')));
      const store = transaction.objectStore(IDBFS.DB_STORE_NAME);
      const keys = store.getAllKeys();
      keys.onsuccess = () => {
        const stored = keys.result.map(String);
        const storedVariants = (path) => stored.filter((k) => k.toLowerCase() === path.toLowerCase());
        try {
          for (const name of names) {
            const paths = new Set(storedVariants(name).concat(localVariants(name)));
            for (const path of paths) {
              const entry = local(path);
              if (entry) {
                store.put(entry, path);
              } else {
                store.delete(path);
              }
            }
          }
          for (const seed of seeds) {
            const entry = local(seed);
            if (entry && storedVariants(seed).length === 0) store.put(entry, seed);
          }
        } catch (e) {
          transaction.abort();
        }
      };
    });
  });
});

// Reads the working folder afresh from the browser's storage, where another
// tab may have changed it; 1 on success.
EM_ASYNC_JS(int, zen_web_reload, (), {
  const zen = Module.zen;
  if (!zen || !zen.folderMounted) return 1;
  return await new Promise((resolve) => {
    FS.syncfs(true, (err) => {
      if (err && zen.onStorageError) zen.onStorageError(err);
      resolve(err ? 0 : 1);
    });
  });
});

// Takes the page's cross-tab lock of that name (Web Locks) without waiting and
// holds it until zen_web_unlock; 1 when taken, 0 when another tab holds it,
// 2 when the browser has no such locks (the page has said so).
EM_ASYNC_JS(int, zen_web_lock, (const char* name_text), {
  const zen = Module.zen || {};
  const name = 'zenitharo ' + UTF8ToString(name_text);
  if (!navigator.locks) return 2;
  zen.heldLocks = zen.heldLocks || {};
  return await new Promise((resolve) => {
    navigator.locks.request(name, {ifAvailable: true}, (lock) => {
      if (!lock) {
        resolve(0);
        return undefined;
      }
      return new Promise((release) => {
        zen.heldLocks[name] = release;
        resolve(1);
      });
    }).catch(() => resolve(2));
  });
});

EM_JS(void, zen_web_unlock, (const char* name_text), {
  const zen = Module.zen || {};
  const name = 'zenitharo ' + UTF8ToString(name_text);
  const release = zen.heldLocks && zen.heldLocks[name];
  if (!release) return;
  delete zen.heldLocks[name];
  release();
});
// clang-format on

namespace platform {

namespace {

constexpr int kBlinkMs = 267;       // half period of blinking text and cursor
constexpr int kRefreshMs = 16;      // the page is drawn at most this often
constexpr int kClockPollMs = 5;     // clock readings closer than this wait
constexpr int kScriptYieldMs = 50;  // a scripted run lets the page breathe this often

double NowMs() { return emscripten_get_now(); }

std::optional<std::string> PageOption(const char* name) {
  std::string value(256, '\0');
  int length = zen_web_option(name, value.data(), static_cast<int>(value.size()));
  if (length < 0) return std::nullopt;
  if (length + 1 > static_cast<int>(value.size())) {
    value.assign(static_cast<std::size_t>(length) + 1, '\0');
    length = zen_web_option(name, value.data(), static_cast<int>(value.size()));
  }
  value.resize(static_cast<std::size_t>(length));
  return value;
}

// True while the program runs; the exit handlers that run after the host is
// gone (a temporary file removed) are not written through.
bool HostAlive = false;

std::string JoinLines(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += name + "\n";
  return text;
}

// The shipped files in the working folder, by full name: the start-up copied
// in those the storage lacked, and the first persist that succeeds stores them
// there where it still lacks them, so that the stored files stay of one
// edition and a reload from the storage keeps them.
bool SeedsStored = false;

std::string Seeds() {
  std::vector<std::string> names;
  std::error_code ec;
  if (const std::optional<std::filesystem::path> shipped = ShippedDataDirectory()) {
    for (const auto& entry : std::filesystem::directory_iterator(*shipped, ec)) {
      const std::string name = entry.path().filename().string();
      if (HostFiles().FindFile(name, nullptr)) names.push_back(HostFiles().FullPath(name));
    }
  }
  return JoinLines(names);
}

bool PersistToStorage(const std::vector<std::string>& names) {
  if (!HostAlive) return true;
  const std::string seeds = SeedsStored ? std::string() : Seeds();
  if (zen_web_persist(JoinLines(names).c_str(), seeds.c_str()) != 1) return false;
  SeedsStored = true;
  return true;
}

PersistingFileSystem& BrowserFiles() {
  static PersistingFileSystem files(&HostFiles(), PersistToStorage);
  return files;
}

// --- The lock of the working folder across the page's tabs (folder_lock.h) ---

// The locks this page holds, by full name: two holders in one page contend too.
std::set<std::string>& PageLocks() {
  static std::set<std::string> held;
  return held;
}

// Only where the folder is the visitor's storage, which other tabs share, is
// the lock taken across tabs. Once it is, the folder is read afresh, after the
// changes still waiting (and the shipped files) have gone out, so that the
// tables this tab opens next are the ones the last holder left. A failure
// there has been reported by the page as a storage failure; when the changes
// could not go out, the folder is not read afresh, which would drop them.
bool AcquirePageLock(const std::string& name) {
  if (PageLocks().count(name) != 0) return false;
  if (zen_web_storage_kept() == 1) {
    if (zen_web_lock(name.c_str()) == 0) return false;
    if (BrowserFiles().Flush() && (SeedsStored || PersistToStorage({}))) zen_web_reload();
  }
  PageLocks().insert(name);
  return true;
}

void ReleasePageLock(const std::string& name) {
  if (PageLocks().erase(name) != 0) zen_web_unlock(name.c_str());
}

// The browser host. Purpose: show the display device on the page's canvas,
// turn its key events into DOS codes, give time; with a key script, run it in
// virtual time through a headless host first.
class WebHost : public Host {
 public:
  explicit WebHost(std::optional<HeadlessOptions> script) {
    if (script) {
      script->AtEnd = [this] { script_ended_ = true; };
      script_ = std::make_unique<HeadlessHost>(std::move(*script));
    }
    HostAlive = true;
  }
  ~WebHost() override {
    HostAlive = false;
    zen_web_ended();
  }

  void PollInput(bool idle) override;
  void WaitForInput() override;
  DateTime Now() override;
  DateTime PeekNow() override;
  void Sleep(int milliseconds) override;
  // While a script runs, its virtual clock paces as the headless host's does.
  std::int64_t MonotonicMs() override {
    return Scripting() ? script_->MonotonicMs() : Host::MonotonicMs();
  }
  void PresentNow() override {
    if (!ScriptAhead()) PresentIfDue(true);
  }
  void Finish() override;
  void HoldFinalReport() override;

 private:
  bool Scripting() const { return script_ && !script_ended_; }
  // A script whose virtual clock is ahead of the real time since the start:
  // nobody could see its pictures, so none is presented until its end.
  bool ScriptAhead() const {
    return Scripting() && static_cast<double>(script_->ElapsedMs()) >= NowMs() - start_real_;
  }
  // With a script blinking text and the cursor stay shown, as in a snapshot.
  bool BlinkPhase() const { return script_ || static_cast<long long>(NowMs() / kBlinkMs) % 2 == 0; }
  void TakeKeys();
  // Hands the page what changed of the keys the screen offers and of its text.
  void ShareScreen();
  // Presents when the picture changed and the refresh interval has passed;
  // returns the milliseconds until a present may be due again.
  int PresentIfDue(bool force = false);
  void Present();
  void Wait(int ms);
  // Gives the page a turn (to draw the canvas, to take events) when the
  // program has not waited for a while: a frame, or kScriptYieldMs in a script.
  void YieldNowAndThen();
  // The script is used up: show the picture, mark the canvas and wait for the
  // first key of the page's keyboard.
  void EndScript();
  // After the headless host's poll or wait: the script's end, else a turn
  // for the page now and then.
  void AfterScriptStep();
  void WaitForKey();

  std::unique_ptr<HeadlessHost> script_;
  bool script_ended_ = false;
  std::int64_t clock_base_ms_ = 0;  // the virtual instant where the script ended
  double clock_base_real_ = 0;
  double start_real_ = NowMs();
  ScreenFrame frame_;
  std::vector<std::uint32_t> canvas_;  // the canvas's RGBA picture
  std::vector<FrameRect> changed_;
  std::uint64_t presented_change_ = ~0ULL;
  bool presented_blink_ = true;
  double last_present_ = -1e9;
  double last_yield_ = 0;
  double last_clock_read_ = -1e9;
  std::uint64_t shared_offer_ = ~0ULL;
  std::string shared_text_;
};

void WebHost::TakeKeys() {
  char key[64];
  while (const int mods = zen_web_next_key(key, sizeof key)) {
    if (Scripting()) continue;  // the script types while it lasts
    if ((mods & 32) != 0) {
      PushTypedText(key);
      continue;
    }
    if ((mods & 16) != 0) {
      // An on-screen key does what its name does in a key script.
      const std::string name = key;
      std::vector<KeyScriptStep> steps;
      std::string error;
      if (ParseKeyScript(name.size() == 1 ? name : "<" + name + ">", steps, error)) {
        for (const KeyScriptStep& step : steps) {
          for (std::uint8_t code : step.Codes) PushKey(code);
        }
      }
      continue;
    }
    HostKey k;
    k.Key = key;
    k.Ctrl = (mods & 1) != 0;
    k.Shift = (mods & 2) != 0;
    k.Alt = (mods & 4) != 0;
    for (std::uint8_t code : HostKeyCodes(k)) PushKey(code);
  }
}

void WebHost::ShareScreen() {
  const KeyOffer& offer = OfferedKeys();
  if (OfferedKeysChange() != shared_offer_) {
    shared_offer_ = OfferedKeysChange();
    zen_web_offer(JoinLines(offer.Keys).c_str(), offer.Typing ? 1 : 0, offer.Tap.c_str());
  }
  // The text screen's rows as they read, else the texts the picture states.
  std::string text;
  const DisplayDevice& d = TheDisplay();
  if (d.IsText()) {
    for (int row = 0; row < kTextRows; ++row) {
      std::string line;
      for (int column = 0; column < kTextColumns; ++column) {
        const std::uint8_t ch = d.CellAt(column, row).Ch;
        line.push_back(ch == 0 ? ' ' : static_cast<char>(ch));
      }
      const std::size_t first = line.find_first_not_of(' ');
      if (first == std::string::npos) continue;
      const std::size_t last = line.find_last_not_of(' ');
      text += Cp437ToUtf8(line.substr(first, last - first + 1)) + "\n";
    }
  } else {
    text = JoinLines(offer.Text);
  }
  if (text != shared_text_) {
    shared_text_ = text;
    zen_web_screen_text(text.c_str());
  }
}

// Converts what changed since the last present into the canvas's picture and
// copies the part that holds them to the canvas.
void WebHost::Present() {
  const DisplayDevice& d = TheDisplay();
  const bool blink = BlinkPhase();
  const int width = d.Width();
  const int height = d.Height();
  canvas_.resize(static_cast<std::size_t>(width) * height);
  if (zen_web_fit_canvas(width, height) != 0) frame_.Invalidate();
  // Little-endian memory: red in the first byte of each pixel, alpha in the last.
  const FrameTarget target{.Pixels = canvas_.data(),
                           .Width = width,
                           .Height = height,
                           .Pitch = width,
                           .RShift = 0,
                           .GShift = 8,
                           .BShift = 16,
                           .Opaque = 0xFF000000u};
  frame_.Update(d, blink, target, changed_);
  static_assert(sizeof(FrameRect) == 4 * sizeof(int));
  if (!changed_.empty()) {
    zen_web_present(reinterpret_cast<const unsigned char*>(canvas_.data()), width, height,
                    &changed_.front().X, static_cast<int>(changed_.size()));
  }
  last_present_ = NowMs();
  presented_change_ = d.ChangeCount();
  presented_blink_ = blink;
}

int WebHost::PresentIfDue(bool force) {
  const DisplayDevice& d = TheDisplay();
  const bool blink_matters = d.IsText() && !script_;
  const double now = NowMs();
  const auto to_blink = [&] {
    return blink_matters ? kBlinkMs - static_cast<int>(std::fmod(NowMs(), kBlinkMs)) : 1000;
  };
  const bool dirty =
      d.ChangeCount() != presented_change_ || (blink_matters && BlinkPhase() != presented_blink_);
  const int since = static_cast<int>(now - last_present_);
  if (dirty && (force || since >= kRefreshMs)) {
    Present();
    return to_blink();
  }
  if (dirty) return kRefreshMs - since;
  return to_blink();
}

void WebHost::Wait(int ms) {
  zen_web_wait(std::max(ms, 0));
  last_yield_ = NowMs();
}

void WebHost::YieldNowAndThen() {
  if (NowMs() - last_yield_ < (Scripting() ? kScriptYieldMs : kRefreshMs)) return;
  if (!ScriptAhead()) PresentIfDue(true);
  Wait(0);
}

void WebHost::EndScript() {
  clock_base_ms_ = ToMilliseconds(script_->Now());
  clock_base_real_ = NowMs();
  zen_web_drop_keys();
  WaitForKey();
}

void WebHost::WaitForKey() {
  PresentIfDue(true);
  ShareScreen();
  zen_web_set_idle(1);
  while (QueuedKeyCount() == 0 && !QuitRequested()) {
    Wait(PresentIfDue());
    TakeKeys();
  }
  zen_web_set_idle(0);
  PresentIfDue();
}

void WebHost::AfterScriptStep() {
  if (script_ended_) {
    EndScript();
  } else {
    YieldNowAndThen();
  }
}

void WebHost::PollInput(bool idle) {
  if (Scripting()) {
    script_->PollInput(idle);
    AfterScriptStep();
    return;
  }
  TakeKeys();
  const int wait = PresentIfDue();
  if (idle && QueuedKeyCount() == 0 && !QuitRequested()) {
    // The program waits for a key, polling: the page may know, once the
    // canvas shows the picture.
    const bool shown = TheDisplay().ChangeCount() == presented_change_;
    if (shown) {
      ShareScreen();
      zen_web_set_idle(1);
    }
    Wait(std::min(wait, MsToNextSecond()));
    if (shown) zen_web_set_idle(0);
    TakeKeys();
    PresentIfDue();
  } else {
    YieldNowAndThen();
  }
}

void WebHost::WaitForInput() {
  if (Scripting()) {
    script_->WaitForInput();
    AfterScriptStep();
    return;
  }
  TakeKeys();
  WaitForKey();
}

DateTime WebHost::Now() {
  if (Scripting()) {
    YieldNowAndThen();
    return script_->Now();
  }
  // A loop that polls the clock for the next second sleeps between readings.
  if (NowMs() - last_clock_read_ < kClockPollMs) {
    PresentIfDue();
    Wait(kClockPollMs);
    TakeKeys();
  }
  last_clock_read_ = NowMs();
  return PeekNow();
}

// The clock read for dating a file: neither waits nor gives the page its turn.
DateTime WebHost::PeekNow() {
  if (Scripting()) return script_->PeekNow();
  if (script_) {
    // After a script the virtual clock runs on in real time.
    return FromMilliseconds(clock_base_ms_ + static_cast<std::int64_t>(NowMs() - clock_base_real_));
  }
  return HostUtcNow();
}

void WebHost::Sleep(int milliseconds) {
  if (Scripting()) {
    script_->Sleep(milliseconds);
    YieldNowAndThen();
    return;
  }
  const double end = NowMs() + std::max(milliseconds, 0);
  do {
    const int wait = PresentIfDue();
    TakeKeys();
    const double now = NowMs();
    if (now >= end) break;
    Wait(std::min(wait, static_cast<int>(std::ceil(end - now))));
  } while (true);
}

void WebHost::Finish() { PresentIfDue(true); }

// As in the window: only a key pressed while the report is shown ends the wait
// early, and it is not left for anyone to read. A script goes on at once.
void WebHost::HoldFinalReport() {
  if (Scripting()) return;
  TakeKeys();
  DiscardKeys();
  PresentIfDue(true);
  const double end = NowMs() + kFinalReportSeconds * 1000;
  while (QueuedKeyCount() == 0 && !QuitRequested()) {
    const double now = NowMs();
    if (now >= end) break;
    Wait(std::min(PresentIfDue(), static_cast<int>(std::ceil(end - now))));
    TakeKeys();
  }
  DiscardKeys();
}

}  // namespace

std::unique_ptr<Host> CreateWebHost(std::string& error) {
  const std::optional<std::string> keys = PageOption("keys");
  const std::optional<std::string> clock = PageOption("clock");
  std::optional<HeadlessOptions> script;
  if (keys || clock) {
    // A bad option of the link is its own error, not the window's: said as
    // the launcher says a bad --keys or --clock, and the run ends with 2.
    const auto refuse = [](const std::string& message) -> std::unique_ptr<Host> {
      std::fprintf(stderr, "zenitharo: %s\n", message.c_str());
      std::exit(2);
    };
    script.emplace();
    if (keys && !ParseKeyScript(*keys, script->Script, error)) {
      return refuse("bad key script in the link: " + error);
    }
    // Snapshots have nowhere to go in the page.
    std::erase_if(script->Script,
                  [](const KeyScriptStep& s) { return s.Kind == KeyScriptStep::Kind::kSnapshot; });
    const std::optional<ClockStart> start = ParseClockStart(clock.value_or("2000-01-01T12:00:00"));
    if (!start) {
      return refuse("bad clock \"" + *clock +
                    "\" in the link (expected YYYY-MM-DDTHH:MM:SS, optionally with Z or +HH:MM)");
    }
    script->Start = start->Time;
    script->StartIsUtc = start->Utc;
  }
  SetFileSystem(&BrowserFiles());
  SetHostFolderLocks({AcquirePageLock, ReleasePageLock});
  return std::make_unique<WebHost>(std::move(script));
}

}  // namespace platform
