// The window host: SDL2 window, key events and text input, real time.
#include "platform/sdl/sdl_host.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/local_time.h"
#include "platform/screen_frame.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/window_icon.h"
#include "platform/std_streams.h"

namespace platform {

namespace {

constexpr int kLogicalWidth = 640;  // every mode is shown in a 4:3 frame
constexpr int kLogicalHeight = 480;
constexpr Uint32 kBlinkMs = 267;     // half period of blinking text and cursor
constexpr Uint32 kClockPollMs = 5;   // clock readings closer than this wait
constexpr int kFarewellSeconds = 5;  // the last picture stays this long at most

// Set when the connection to the X server broke (the server went away).
volatile bool XConnectionLost = false;

#if defined(SDL_VIDEO_DRIVER_X11)

// Xlib's handlers for a broken connection. By default Xlib prints a line and
// calls exit() from inside whatever call noticed it: the program's screens
// are not left, and the exit handlers' teardown of the window then waits for
// ever on the dead connection. These only note the loss and return, and Xlib
// returns from the call (every later call on the connection fails at once);
// the host then ends the program as a quit does.
int OnXIoError(Display* /*display*/) {
  XConnectionLost = true;
  return 0;
}
void OnXIoErrorExit(Display* /*display*/, void* /*data*/) { XConnectionLost = true; }

// Puts the handlers above on SDL's X connection. Xlib is taken from the
// process (SDL has loaded it), so the program does not link it itself. With an
// Xlib older than 1.7 (no exit handler) the exit still comes from Xlib, but
// the teardown of the window is skipped.
void WatchXConnection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  using SetHandler = int (*(*)(int (*)(Display*)))(Display*);
  using SetExitHandler = void (*)(Display*, void (*)(Display*, void*), void*);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetIOErrorHandler"))) set(OnXIoError);
  if (auto set_exit = reinterpret_cast<SetExitHandler>(dlsym(xlib, "XSetIOErrorExitHandler"))) {
    set_exit(info.info.x11.display, OnXIoErrorExit, nullptr);
  }
  dlclose(xlib);  // SDL keeps it loaded
}
#else
void WatchXConnection(SDL_Window* /*window*/) {}
#endif

// The window host. Purpose: show the display device in a window, turn the
// window's keyboard events into DOS key codes, give real time.
class SdlHost : public Host {
 public:
  SdlHost() = default;
  ~SdlHost() override;

  bool Open(std::string& error);

  void PollInput(bool idle) override;
  void WaitForInput() override;
  DateTime Now() override;
  DateTime PeekNow() override;
  void Sleep(int milliseconds) override;
  void PresentNow() override;
  void Finish() override;
  void HoldFinalReport() override;

 private:
  void HandleEvent(const SDL_Event& event);
  void HandleKey(const SDL_KeyboardEvent& key);
  void ToggleFullscreen();
  void HoldPicture(int seconds);
  bool BlinkPhase() const { return (SDL_GetTicks() / kBlinkMs) % 2 == 0; }
  // Presents when something changed and the refresh interval has passed;
  // returns the milliseconds until a present may be due again.
  Uint32 PresentIfDue(bool force = false);
  void Present();
  SDL_Surface* DrawingSurface(SDL_Surface* window_surface);
  void WaitEvents(Uint32 timeout_ms);
  void TakeEvents();
  // True once the display is gone: notes it the first time (the message, a
  // failed output for the exit code, the quit request); from then on no SDL
  // video call is made (the window's teardown would wait for ever).
  bool DisplayLost();

  bool lost_ = false;
  SDL_Window* window_ = nullptr;
  // The window's pixels are written straight into its surface when that has
  // 8-bit components in 32 bits, else into `shadow_` and blitted from there.
  SDL_Surface* shadow_ = nullptr;
  SDL_Surface* last_surface_ = nullptr;
  int last_surface_w_ = 0, last_surface_h_ = 0;
  ScreenFrame frame_;
  std::vector<FrameRect> changed_;
  std::vector<SDL_Rect> rects_;
  Uint32 refresh_ms_ = 16;
  Uint32 last_present_ = 0;
  std::uint64_t presented_change_ = ~0ULL;
  bool presented_blink_ = true;
  bool needs_redraw_ = true;
  Uint32 last_clock_read_ = 0;
  std::uint64_t held_change_ = ~0ULL;  // the picture a hold last ended on
  bool swallow_text_ = false;          // the text of the night key is dropped
};

SdlHost::~SdlHost() {
  if (lost_ || XConnectionLost) return;  // nothing to tear down on a dead connection
  if (shadow_ != nullptr) SDL_FreeSurface(shadow_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_Quit();
}

bool SdlHost::Open(std::string& error) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = SDL_GetError();
    return false;
  }
  // Without a display SDL falls back to drivers that show nothing; the program
  // would then wait for keys no one can type. Those are taken only when asked
  // for by name (SDL_VIDEODRIVER).
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (driver != nullptr && (asked == nullptr || asked[0] == '\0') &&
      (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0 ||
       SDL_strcmp(driver, "evdev") == 0)) {
    error = "no display found";
    return false;
  }
  // On X11 the window's surface goes to the server as shared-memory images of
  // just the rectangles that changed; SDL's default there, a GL texture of the
  // whole window drawn at each present, costs a software renderer a lot.
  if (driver != nullptr && SDL_strcmp(driver, "x11") == 0) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  // The largest whole multiple of 640x480 that fits the desktop, at most 2.
  int scale = 1;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    if (mode.w >= 2 * kLogicalWidth + 64 && mode.h >= 2 * kLogicalHeight + 96) scale = 2;
    if (mode.refresh_rate > 0) refresh_ms_ = std::max<Uint32>(1, 1000 / mode.refresh_rate);
  }
  window_ = SDL_CreateWindow("Zenitharo V6.2", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kLogicalWidth * scale, kLogicalHeight * scale,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    error = SDL_GetError();
    return false;
  }
  WatchXConnection(window_);
  SetWindowIcon(window_);
  SDL_SetWindowMinimumSize(window_, kLogicalWidth, kLogicalHeight);
  if (SDL_GetWindowSurface(window_) == nullptr) {
    error = SDL_GetError();
    return false;
  }
  SDL_StartTextInput();
  Present();
  return true;
}

// Converts what changed since the last present into the window's surface and
// sends just those rectangles to the screen.
void SdlHost::Present() {
  if (DisplayLost()) return;
  const DisplayDevice& d = TheDisplay();
  const bool blink = BlinkPhase();
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface != nullptr) {
    // A new surface (the window was resized) starts with nothing on it.
    if (needs_redraw_ || surface != last_surface_ || surface->w != last_surface_w_ ||
        surface->h != last_surface_h_) {
      frame_.Invalidate();
    }
    last_surface_ = surface;
    last_surface_w_ = surface->w;
    last_surface_h_ = surface->h;
    SDL_Surface* drawn = DrawingSurface(surface);
    if (drawn != nullptr && SDL_LockSurface(drawn) == 0) {
      FrameTarget target;
      target.Pixels = static_cast<std::uint32_t*>(drawn->pixels);
      target.Width = drawn->w;
      target.Height = drawn->h;
      target.Pitch = drawn->pitch / 4;
      target.RShift = drawn->format->Rshift;
      target.GShift = drawn->format->Gshift;
      target.BShift = drawn->format->Bshift;
      target.Opaque = drawn->format->Amask;
      target.Night = Night();
      frame_.Update(d, blink, target, changed_);
      SDL_UnlockSurface(drawn);
      rects_.clear();
      for (const FrameRect& r : changed_) rects_.push_back(SDL_Rect{r.X, r.Y, r.W, r.H});
      if (drawn != surface) {
        for (const SDL_Rect& r : rects_) {
          SDL_Rect from = r, to = r;
          SDL_BlitSurface(drawn, &from, surface, &to);
        }
      }
      if (!rects_.empty()) {
        SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
      }
    }
  }
  last_present_ = SDL_GetTicks();
  presented_change_ = d.ChangeCount();
  presented_blink_ = blink;
  needs_redraw_ = false;
}

// The surface the frame is drawn in: the window's own when its format is 32
// bits with 8-bit components, else a 32-bit copy of its size.
SDL_Surface* SdlHost::DrawingSurface(SDL_Surface* window_surface) {
  const SDL_PixelFormat* f = window_surface->format;
  if (f->BytesPerPixel == 4 && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0) {
    return window_surface;
  }
  if (shadow_ == nullptr || shadow_->w != window_surface->w || shadow_->h != window_surface->h) {
    if (shadow_ != nullptr) SDL_FreeSurface(shadow_);
    shadow_ = SDL_CreateRGBSurfaceWithFormat(0, window_surface->w, window_surface->h, 32,
                                             SDL_PIXELFORMAT_XRGB8888);
    frame_.Invalidate();
  }
  return shadow_;
}

Uint32 SdlHost::PresentIfDue(bool force) {
  const DisplayDevice& d = TheDisplay();
  const bool blink_matters = d.IsText();
  const bool dirty = needs_redraw_ || d.ChangeCount() != presented_change_ ||
                     (blink_matters && BlinkPhase() != presented_blink_);
  const Uint32 now = SDL_GetTicks();
  const Uint32 since = now - last_present_;
  if (dirty && (force || since >= refresh_ms_)) {
    Present();
    return blink_matters ? kBlinkMs - SDL_GetTicks() % kBlinkMs : 1000;
  }
  if (dirty) return refresh_ms_ - since;
  return blink_matters ? kBlinkMs - now % kBlinkMs : 1000;
}

bool SdlHost::DisplayLost() {
  if (lost_) return true;
  if (!XConnectionLost) return false;
  lost_ = true;
  std::fprintf(stderr, "zenitharo: the display was lost\n");
  NoteFailedOutput();
  RequestQuit();
  return true;
}

// The wait is bounded (at most a second, see PresentIfDue), so that a quit
// signal is seen soon also when no event comes.
void SdlHost::WaitEvents(Uint32 timeout_ms) {
  if (DisplayLost()) return;
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, static_cast<int>(std::max<Uint32>(timeout_ms, 1))) != 0) {
    HandleEvent(event);
    while (!XConnectionLost && SDL_PollEvent(&event) != 0) HandleEvent(event);
  }
  DisplayLost();
}

void SdlHost::TakeEvents() {
  SDL_Event event;
  while (!DisplayLost() && SDL_PollEvent(&event) != 0) HandleEvent(event);
}

void SdlHost::PollInput(bool idle) {
  TakeEvents();
  if (DisplayLost()) return;
  Uint32 wait = PresentIfDue();
  if (idle && QueuedKeyCount() == 0 && !QuitRequested()) {
    WaitEvents(std::min(wait, static_cast<Uint32>(MsToNextSecond())));
    PresentIfDue();
  }
}

void SdlHost::WaitForInput() {
  while (QueuedKeyCount() == 0 && !QuitRequested() && !DisplayLost()) {
    Uint32 wait = PresentIfDue();
    WaitEvents(wait);
  }
  PresentIfDue();
}

DateTime SdlHost::Now() {
  // A loop that polls the clock for the next second sleeps between readings.
  if (SDL_GetTicks() - last_clock_read_ < kClockPollMs) {
    PresentIfDue();
    if (DisplayLost()) {
      SDL_Delay(kClockPollMs);
    } else {
      WaitEvents(kClockPollMs);
    }
  }
  last_clock_read_ = SDL_GetTicks();
  return HostUtcNow();
}

DateTime SdlHost::PeekNow() { return HostUtcNow(); }

void SdlHost::Sleep(int milliseconds) {
  const Uint32 end = SDL_GetTicks() + static_cast<Uint32>(std::max(milliseconds, 0));
  do {
    Uint32 wait = PresentIfDue();
    Uint32 now = SDL_GetTicks();
    if (static_cast<Sint32>(end - now) <= 0) break;
    if (DisplayLost()) {
      SDL_Delay(end - now);  // the time still passes, without a window
      break;
    }
    WaitEvents(std::min(wait, end - now));
  } while (true);
}

void SdlHost::PresentNow() {
  TakeEvents();
  PresentIfDue(true);
}

// The last picture (the farewell screen) stays until a key, the window's
// closing or kFarewellSeconds, so that a user who started the program from the
// desktop sees it; not when the window was closed, nor again when a final
// report was just held and nothing has been drawn since.
void SdlHost::Finish() {
  TakeEvents();
  PresentIfDue(true);
  if (QuitRequested() || TheDisplay().ChangeCount() == held_change_) return;
  HoldPicture(kFarewellSeconds);
}

void SdlHost::HoldFinalReport() { HoldPicture(kFinalReportSeconds); }

// Keys typed before the picture came up do not count: only a key pressed while
// it is shown ends the wait early. The key is not left for anyone to read.
void SdlHost::HoldPicture(int seconds) {
  TakeEvents();
  DiscardKeys();
  PresentIfDue(true);
  const Uint32 end = SDL_GetTicks() + static_cast<Uint32>(seconds) * 1000;
  while (QueuedKeyCount() == 0 && !QuitRequested()) {
    const Uint32 now = SDL_GetTicks();
    if (static_cast<Sint32>(end - now) <= 0) break;
    WaitEvents(std::min(PresentIfDue(), end - now));
  }
  DiscardKeys();
  held_change_ = TheDisplay().ChangeCount();
}

// F11 and Alt+Enter: the window fills the screen (the desktop's mode, the
// picture scaled and centred as in any window) or goes back to its size.
void SdlHost::ToggleFullscreen() {
  if (DisplayLost()) return;
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  needs_redraw_ = true;
}

void SdlHost::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: RequestQuit(); break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: RequestQuit(); break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
          needs_redraw_ = true;  // the window's pixels must be sent again
          break;
        default: break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET: needs_redraw_ = true; break;
    case SDL_TEXTINPUT:
      if (!swallow_text_) PushTypedText(event.text.text);
      swallow_text_ = false;
      break;
    case SDL_KEYDOWN:
      swallow_text_ = false;
      HandleKey(event.key);
      break;
    default: break;
  }
}

// Keys without a character and Ctrl + letter: DOS codes through the shared
// key table (host_keys.h); the window's own keys first.
void SdlHost::HandleKey(const SDL_KeyboardEvent& key) {
  const std::uint16_t mod = key.keysym.mod;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  const SDL_Keycode sym = key.keysym.sym;
  // The window's own keys; the program never sees them.
  if (sym == SDLK_F11 || (alt && !ctrl && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER))) {
    if (key.repeat == 0) ToggleFullscreen();
    return;
  }
  // Ctrl+Alt+N: night mode on and off. On layouts where Ctrl+Alt is AltGr the
  // key may also type a character; that text event is not the program's.
  if (ctrl && alt && sym == SDLK_n) {
    if (key.repeat == 0) {
      SetNight(!Night());
      needs_redraw_ = true;
    }
    swallow_text_ = true;
    return;
  }
  if (const std::optional<HostKey> press = SdlHostKey(sym, mod)) {
    for (const std::uint8_t code : HostKeyCodes(*press)) PushKey(code);
  }
}

}  // namespace

std::unique_ptr<Host> CreateSdlHost(std::string& error) {
  auto host = std::make_unique<SdlHost>();
  if (!host->Open(error)) return nullptr;
  return host;
}

}  // namespace platform
