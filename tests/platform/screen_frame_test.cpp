// A host's picture: a full conversion shows the screen in the scaled, centred
// 4:3 frame (the window) or at its own size (the page's canvas, RGBA bytes); updates after random drawing convert only what changed,
// and the buffer then equals a full conversion, with every written pixel inside
// the rectangles reported.
#include "platform/screen_frame.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/night.h"
#include "platform/textscreen.h"

namespace platform {
namespace {

// A buffer of the host's size; rows padded so that pitch and width differ.
struct Buffer {
  Buffer(int width, int height, int r_shift = 16, int g_shift = 8, int b_shift = 0) {
    Pixels.assign(static_cast<std::size_t>(width + 3) * height, 0x12345678);
    Target.Pixels = Pixels.data();
    Target.Width = width;
    Target.Height = height;
    Target.Pitch = width + 3;
    Target.RShift = r_shift;
    Target.GShift = g_shift;
    Target.BShift = b_shift;
    Target.Opaque = 0xFF000000u;
  }
  std::uint32_t At(int x, int y) const {
    return Pixels[static_cast<std::size_t>(y) * Target.Pitch + x];
  }
  std::vector<std::uint32_t> Pixels;
  FrameTarget Target;
};

// What the buffer must hold: the device's own rendering, each screen pixel a
// block of ScaleX by ScaleY buffer pixels from the layout's corner, black
// around it.
std::uint32_t ExpectedAt(const RgbImage& screen, const FrameTarget& t, const FrameLayout& l, int tx,
                         int ty) {
  const int fx = tx - l.X;
  const int fy = ty - l.Y;
  if (fx < 0 || fy < 0 || fx >= screen.Width * l.ScaleX || fy >= screen.Height * l.ScaleY)
    return t.Opaque;
  const std::uint8_t* p =
      &screen.Rgb[(static_cast<std::size_t>(fy / l.ScaleY) * screen.Width + fx / l.ScaleX) * 3];
  return (std::uint32_t{p[0]} << t.RShift) | (std::uint32_t{p[1]} << t.GShift) |
         (std::uint32_t{p[2]} << t.BShift) | t.Opaque;
}

// Number of buffer pixels that differ from the full conversion (the first one reported).
// The layout is the one FrameLayoutFor gives unless one is named.
int Mismatches(const Buffer& b, bool blink, std::optional<FrameLayout> layout = std::nullopt) {
  RgbImage screen = TheDisplay().Render(blink, true);
  if (b.Target.Night) ToNight(screen);
  const FrameLayout l =
      layout.value_or(FrameLayoutFor(screen.Height, b.Target.Width, b.Target.Height));
  int n = 0;
  for (int y = 0; y < b.Target.Height; ++y)
    for (int x = 0; x < b.Target.Width; ++x)
      if (b.At(x, y) != ExpectedAt(screen, b.Target, l, x, y)) {
        if (n++ == 0) ADD_FAILURE() << "first wrong pixel at " << x << "," << y;
      }
  return n;
}

bool Inside(const std::vector<FrameRect>& rects, int x, int y) {
  for (const FrameRect& r : rects)
    if (x >= r.X && x < r.X + r.W && y >= r.Y && y < r.Y + r.H) return true;
  return false;
}

// Pixels that changed from `before` but lie outside every reported rectangle.
int UnreportedChanges(const Buffer& before, const Buffer& after,
                      const std::vector<FrameRect>& rects) {
  int n = 0;
  for (int y = 0; y < after.Target.Height; ++y)
    for (int x = 0; x < after.Target.Width; ++x)
      n += before.At(x, y) != after.At(x, y) && !Inside(rects, x, y);
  return n;
}

// Draws a few random things on the current screen: primitives, text, images
// moved, bytes written straight into the page, now and then a palette change
// or a page flip; in text mode cells with and without blinking, cursor moves.
void DrawRandomly(std::mt19937& rng) {
  auto r = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  if (InTextMode()) {
    for (int k = r(1, 3); k > 0; --k) {
      WriteTextAt(r(1, 75), r(1, 25),
                  std::string(static_cast<std::size_t>(r(1, 5)), static_cast<char>(r(33, 250))),
                  static_cast<std::uint8_t>(r(0, 255)));
    }
    if (r(0, 3) == 0) GotoXY(r(1, 80), r(1, 25));
    if (r(0, 5) == 0) SetCursorShape(r(0, 7), 7);
    return;
  }
  SetColor(r(0, 15));
  SetFillStyle(FillPattern::kSolid, r(0, 15));
  switch (r(0, 8)) {
    case 0: Bar(r(-20, 640), r(-20, 480), r(0, 660), r(0, 500)); break;
    case 1: Line(r(-50, 700), r(-50, 500), r(-50, 700), r(-50, 500)); break;
    case 2: Circle(r(0, 639), r(0, 479), r(1, 60)); break;
    case 3: FillEllipse(r(0, 639), r(0, 479), r(1, 40), r(1, 40)); break;
    case 4: PutPixel(r(0, 639), r(0, 479), r(0, 15)); break;
    case 5: DrawText(r(-10, 630), r(-10, 470), "Jupiter 12:34"); break;
    case 6: {
      const PixelImage cell = GetImage(r(0, 600), r(0, 300), r(0, 600), r(0, 300));
      PutImage(r(-5, 630), r(-5, 340), cell);
      break;
    }
    case 7: {  // straight into the page, as a picture that mirrors its rows does
      std::uint8_t* page = TheDisplay().ActivePixels();
      const int y = r(0, TheDisplay().Height() - 1);
      const int x = r(0, 600);
      std::fill(page + y * 640 + x, page + y * 640 + x + r(1, 39),
                static_cast<std::uint8_t>(r(0, 15)));
      break;
    }
    default:
      if (r(0, 1) == 0) SetPaletteRgb(r(0, 15), r(0, 63), r(0, 63), r(0, 63));
      if (TheDisplay().PageCount() == 2) {
        SetActivePage(r(0, 1));
        if (r(0, 1) == 0) SetVisualPage(r(0, 1));
      }
      break;
  }
}

class ScreenFrameTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPlatform(); }
};

// Every screen row gets the same whole number of buffer lines and every pixel
// the same whole number of columns: the width of a 640x480 frame's whole
// scale, the height nearest to a 4:3 picture that fits; centred.
TEST_F(ScreenFrameTest, EachModeHasOneWholeScaleForAllItsRowsAndColumns) {
  struct Case {
    int Rows, Width, Height;
    FrameLayout Want;
  };
  for (const Case& c : {
           Case{480, 640, 480, {1, 1, 0, 0}},
           Case{480, 1280, 960, {2, 2, 0, 0}},
           Case{480, 1000, 700, {1, 1, 180, 110}},
           Case{480, 1920, 1080, {2, 2, 320, 60}},
           Case{480, 600, 400, {1, 1, -20, -40}},  // smaller than the frame: cut, centred
           Case{350, 640, 480, {1, 1, 0, 65}},
           Case{350, 960, 720, {1, 1, 160, 185}},
           Case{350, 1280, 960, {2, 2, 0, 130}},
           Case{350, 1280, 1049, {2, 2, 0, 174}},
           Case{350, 1280, 1050, {2, 3, 0, 0}},
           Case{350, 1920, 1080, {2, 3, 320, 15}},
           Case{400, 640, 480, {1, 1, 0, 40}},
           Case{400, 1280, 960, {2, 2, 0, 80}},
           Case{400, 1280, 1200, {2, 2, 0, 200}},  // 3 lines would be further from 4:3
           Case{400, 1920, 1440, {3, 3, 0, 120}},
           Case{400, 1920, 1600, {3, 4, 0, 0}},
       }) {
    SCOPED_TRACE(std::to_string(c.Rows) + " rows in " + std::to_string(c.Width) + "x" +
                 std::to_string(c.Height));
    EXPECT_EQ(FrameLayoutFor(c.Rows, c.Width, c.Height), c.Want);
  }
}

TEST_F(ScreenFrameTest, AFullConversionShowsTheScreenScaledAndCentred) {
  struct Case {
    const char* What;
    int Mode;  // 0 text, 1 640x350, 2 640x480
    int Width, Height;
    int RShift, BShift;
    FrameLayout Layout;
  };
  for (const Case c : {Case{"480 lines", 2, 640, 480, 16, 0, {1, 1, 0, 0}},
                       Case{"350 lines, one line each", 1, 640, 480, 16, 0, {1, 1, 0, 65}},
                       Case{"text, one line each", 0, 640, 480, 16, 0, {1, 1, 0, 40}},
                       Case{"doubled", 2, 1280, 960, 16, 0, {2, 2, 0, 0}},
                       Case{"350 lines, three lines each", 1, 1300, 1060, 16, 0, {2, 3, 10, 5}},
                       Case{"letterboxed", 1, 1000, 700, 16, 0, {1, 1, 180, 175}},
                       Case{"doubled, letterboxed", 0, 1400, 1000, 16, 0, {2, 2, 60, 100}},
                       Case{"blue in the low bits swapped", 2, 700, 500, 0, 16, {1, 1, 30, 10}},
                       // The page's canvas: the screen's own size, red in the low bits.
                       Case{"canvas, 480 lines", 2, 640, 480, 0, 16, {1, 1, 0, 0}},
                       Case{"canvas, 350 lines", 1, 640, 350, 0, 16, {1, 1, 0, 0}},
                       Case{"canvas, text", 0, 640, 400, 0, 16, {1, 1, 0, 0}}}) {
    SCOPED_TRACE(c.What);
    ResetPlatform();
    std::mt19937 rng(7);
    if (c.Mode != 0)
      SetGraphicsMode(c.Mode == 1 ? GraphicsMode::kEga640x350TwoPages : GraphicsMode::kVga640x480);
    for (int i = 0; i < 60; ++i) DrawRandomly(rng);
    if (c.Mode == 0) WriteTextAt(3, 4, "blinking", 0x8E);
    for (bool blink : {true, false}) {
      Buffer b(c.Width, c.Height, c.RShift, 8, c.BShift);
      ScreenFrame frame;
      std::vector<FrameRect> changed;
      frame.Update(TheDisplay(), blink, b.Target, changed);
      EXPECT_EQ(Mismatches(b, blink, c.Layout), 0) << "blink " << blink;
      EXPECT_EQ(changed, (std::vector<FrameRect>{{0, 0, c.Width, c.Height}}));
    }
  }
}

TEST_F(ScreenFrameTest, UpdatesAfterRandomDrawingEqualAFullConversion) {
  struct Case {
    const char* What;
    int Width, Height;  // 0: the screen's own size, a new buffer at each mode set (the canvas)
  };
  for (const Case c : {Case{"640x480", 640, 480}, Case{"doubled", 1280, 960},
                       Case{"letterboxed", 1003, 777}, Case{"the screen's size", 0, 0}}) {
    SCOPED_TRACE(c.What);
    ResetPlatform();
    std::mt19937 rng(11);
    const bool own_size = c.Width == 0;
    Buffer b(own_size ? 640 : c.Width, own_size ? TheDisplay().Height() : c.Height);
    ScreenFrame frame;
    std::vector<FrameRect> changed;
    bool blink = true;
    for (int round = 0; round < 240; ++round) {
      // Now and then a mode set; in text mode the blink phase turns.
      if (round % 80 == 0) {
        const int mode = round / 80 % 3;
        if (mode == 0)
          RestoreTextMode();
        else
          SetGraphicsMode(mode == 1 ? GraphicsMode::kEga640x350TwoPages
                                    : GraphicsMode::kVga640x480);
        if (own_size) b = Buffer(640, TheDisplay().Height(), 0, 8, 16);
      }
      for (int k = std::uniform_int_distribution<int>(0, 3)(rng); k > 0; --k) DrawRandomly(rng);
      if (round % 7 == 0) blink = !blink;
      const Buffer before = b;
      frame.Update(TheDisplay(), blink, b.Target, changed);
      ASSERT_EQ(Mismatches(b, blink), 0) << "round " << round;
      ASSERT_EQ(UnreportedChanges(before, b, changed), 0) << "round " << round;
    }
  }
}

TEST_F(ScreenFrameTest, OnlyTheChangedPixelsAreWritten) {
  struct Case {
    const char* What;
    int Width, Height;
    std::vector<FrameRect> Want;
  };
  for (const Case& c : {Case{"640x480", 640, 480, {{100, 200, 1, 1}, {300, 202, 11, 3}}},
                        Case{"doubled", 1280, 960, {{200, 400, 2, 2}, {600, 404, 22, 6}}},
                        Case{"letterboxed", 700, 500, {{130, 210, 1, 1}, {330, 212, 11, 3}}}}) {
    SCOPED_TRACE(c.What);
    ResetPlatform();
    SetGraphicsMode(GraphicsMode::kVga640x480);
    Buffer b(c.Width, c.Height);
    ScreenFrame frame;
    std::vector<FrameRect> changed;
    frame.Update(TheDisplay(), true, b.Target, changed);
    frame.Update(TheDisplay(), true, b.Target, changed);
    EXPECT_TRUE(changed.empty()) << "nothing drawn, nothing written";
    PutPixel(100, 200, 4);
    SetFillStyle(FillPattern::kSolid, 2);
    Bar(300, 202, 310, 204);
    PutPixel(305, 203, 0);  // drawn twice, black again: the same pixels stay in the rectangle
    frame.Update(TheDisplay(), true, b.Target, changed);
    EXPECT_EQ(changed, c.Want);
    EXPECT_EQ(Mismatches(b, true), 0);
  }
}

TEST_F(ScreenFrameTest, InvalidateRedrawsABufferThatLostItsPixels) {
  SetGraphicsMode(GraphicsMode::kVga640x480);
  SetFillStyle(FillPattern::kSolid, 9);
  Bar(10, 10, 200, 100);
  Buffer b(800, 600);
  ScreenFrame frame;
  std::vector<FrameRect> changed;
  frame.Update(TheDisplay(), true, b.Target, changed);
  std::fill(b.Pixels.begin(), b.Pixels.end(), 0u);
  frame.Invalidate();
  frame.Update(TheDisplay(), true, b.Target, changed);
  EXPECT_EQ(Mismatches(b, true), 0);
  EXPECT_EQ(changed, (std::vector<FrameRect>{{0, 0, 800, 600}}));
}

// Night mode: the buffer shows the screen's luminance in red, in every mode
// (the text screen with its cursor too); turning it on or off redraws all of
// the buffer, though no pixel of the screen changed.
TEST_F(ScreenFrameTest, NightModeShowsTheLuminanceInRedAndATurnRedrawsAll) {
  for (const bool text : {true, false}) {
    SCOPED_TRACE(text ? "text" : "graphics");
    ResetPlatform();
    if (text) {
      RestoreTextMode();
      WriteTextAt(3, 4, "Jupiter", 0x1E);
      WriteTextAt(3, 5, "Saturn", 0x2A);
    } else {
      SetGraphicsMode(GraphicsMode::kVga640x480);
      for (int c = 0; c < 16; ++c) {
        SetFillStyle(FillPattern::kSolid, c);
        Bar(c * 40, 0, c * 40 + 39, 479);
      }
    }
    Buffer b(700, 500);
    ScreenFrame frame;
    std::vector<FrameRect> changed;
    frame.Update(TheDisplay(), true, b.Target, changed);
    for (const bool night : {true, false}) {
      b.Target.Night = night;
      frame.Update(TheDisplay(), true, b.Target, changed);
      EXPECT_EQ(Mismatches(b, true), 0) << "night " << night;
      EXPECT_EQ(changed, (std::vector<FrameRect>{{0, 0, 700, 500}})) << "night " << night;
    }
    b.Target.Night = true;
    frame.Update(TheDisplay(), true, b.Target, changed);
    for (const std::uint32_t p : b.Pixels) {
      if (p == 0x12345678) continue;  // the padding beyond each row
      ASSERT_EQ(p & 0x0000FFFFu, 0u) << "green or blue in night mode";
    }
  }
}

}  // namespace
}  // namespace platform
