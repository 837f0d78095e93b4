// Per-frame costs of the virtual PC: rendering the visual page to RGB (what a
// host does at each present) next to a plain copy of the same bytes, and the
// drawing of one stroked menu caption.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/display.h"
#include "platform/graphics.h"
#include "platform/textscreen.h"

namespace {

using namespace platform;

// The peer: copying a 640x480 RGB frame without any palette work.
void BM_CopyFrame(benchmark::State& state) {
  std::vector<std::uint8_t> from(640 * 480 * 3, 7), to(640 * 480 * 3);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyFrame);

void BM_RenderGraphicsFrame(benchmark::State& state) {
  SetGraphicsMode(GraphicsMode::Vga640x480);
  for (int i = 0; i < 16; ++i) {
    SetFillStyle(FillPattern::Solid, i);
    Bar(i * 40, 0, i * 40 + 39, 479);
  }
  for (auto _ : state) {
    RgbImage img = TheDisplay().Render();
    benchmark::DoNotOptimize(img.rgb.data());
  }
}
BENCHMARK(BM_RenderGraphicsFrame);

void BM_RenderTextFrame(benchmark::State& state) {
  RestoreTextMode();
  for (int row = 1; row <= 25; ++row) {
    WriteTextAt(1, row, std::string(80, static_cast<char>('A' + row)), 0x1F);
  }
  for (auto _ : state) {
    RgbImage img = TheDisplay().Render();
    benchmark::DoNotOptimize(img.rgb.data());
  }
}
BENCHMARK(BM_RenderTextFrame);

void BM_StrokedMenuLine(benchmark::State& state) {
  SetGraphicsMode(GraphicsMode::Vga640x480);
  SetTextStyle(TextFont::Stroked, 2);
  SetColor(14);
  for (auto _ : state) DrawText(219, 160, " 1  Heliozentric  ");
}
BENCHMARK(BM_StrokedMenuLine);

}  // namespace

BENCHMARK_MAIN();
