// The whole-machine reset: nothing of the previous test is left behind.
#include <gtest/gtest.h>

#include <array>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/textscreen.h"

namespace platform {
namespace {

double ZoneTwoHours() { return 2.0; }
std::int64_t FixedUnixMs() { return 86'400'000; }  // 1970-01-02T00:00:00Z

// Puts something into every piece of the machine's state.
void DirtyEveryPart(MemoryFileSystem& memory) {
  InstallHeadlessHost("abc", "2031-05-06T07:08:09Z");
  SetClockZoneSource(ZoneTwoHours);
  SetHostUtcSource(FixedUnixMs);
  SetTextAttribute(0x4E);
  SetGraphicsMode(GraphicsMode::kEga640x350TwoPages);
  SetViewport(10, 20, 30, 40, false);
  SetColor(3);
  SetFillStyle(FillPattern::kEmpty, 9);
  SetTextStyle(TextFont::kStroked, 4);
  SetPaletteRgb(1, 63, 0, 0);
  SetActivePage(1);
  Bar(0, 0, 5, 5);
  SetFileSystem(&memory);
  SetIoStatus(kIoFileNotFound);
  PushKey('x');
  PushExtendedKey(keys::kF1);
  RequestQuit();
  ReadKey();
  ReadKey();
  ReadKey();
  ReadKey();  // queue used up: a forced Escape
}

TEST(MachineTest, ResetPlatformLeavesNoStateBehind) {
  ResetPlatform();
  MemoryFileSystem memory;
  DirtyEveryPart(memory);
  ASSERT_EQ(ForcedEscapeCount(), 1);
  ASSERT_EQ(IoStatus(), kIoFileNotFound);
  ASSERT_EQ(&Files(), &memory);

  PushKey('y');
  ResetPlatform();

  // Files and the I/O status word.
  EXPECT_EQ(IoStatus(), 0);
  EXPECT_EQ(&Files(), &HostFiles());
  // Keys and the quit path.
  EXPECT_EQ(QueuedKeyCount(), 0);
  EXPECT_FALSE(QuitRequested());
  EXPECT_EQ(ForcedEscapeCount(), 0);
  // Display: text mode, blank cells, power-on palette, page 0.
  const DisplayDevice& display = TheDisplay();
  EXPECT_TRUE(display.IsText());
  EXPECT_EQ(display.ActivePage(), 0);
  EXPECT_EQ(display.PaletteEntry(1), 1);
  EXPECT_EQ(display.ColourRegister(1), (Rgb6{0, 0, 42}));
  EXPECT_EQ(display.CellAt(0, 0), TextCell{});
  EXPECT_EQ(GetTextAttribute(), 0x07);
  // Drawing state: the text screen's whole area, colour 15, solid fill, 8x8 font.
  const Viewport v = GetViewport();
  EXPECT_EQ((std::array<int, 4>{v.X1, v.Y1, v.X2, v.Y2}), (std::array<int, 4>{0, 0, 639, 399}));
  EXPECT_TRUE(v.Clip);
  EXPECT_EQ(GetColor(), 15);
  EXPECT_EQ(GetFillStyle().Pattern, FillPattern::kSolid);
  EXPECT_EQ(GetFillStyle().Colour, 15);
  EXPECT_EQ(GetTextStyle().Font, TextFont::kBitmap8x8);
  EXPECT_EQ(GetTextStyle().Size, 1);
  // Clock: zone 0, the system clock, the default host's virtual clock.
  EXPECT_EQ(ClockZoneHours(), 0.0);
  EXPECT_NE(HostUtcNow().Year, 1970);
  EXPECT_EQ(ReadDateTime(), (DateTime{2000, 1, 1, 0, 0, 0, 0, 6}));
}

}  // namespace
}  // namespace platform
