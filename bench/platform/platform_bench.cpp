// Per-frame costs of the virtual PC: rendering the visual page to RGB (what a
// host does at each present) next to a plain copy of the same bytes, and the
// drawing of one stroked menu caption. Then the primitives a view update uses
// (a 9x9 cell saved and put back, short horizontal runs, 8x8 text, single
// pixels), each next to its peer: the same pixels written straight into the page.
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
  SetGraphicsMode(GraphicsMode::kVga640x480);
  for (int i = 0; i < 16; ++i) {
    SetFillStyle(FillPattern::kSolid, i);
    Bar(i * 40, 0, i * 40 + 39, 479);
  }
  for (auto _ : state) {
    RgbImage img = TheDisplay().Render();
    benchmark::DoNotOptimize(img.Rgb.data());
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
    benchmark::DoNotOptimize(img.Rgb.data());
  }
}
BENCHMARK(BM_RenderTextFrame);

void BM_StrokedMenuLine(benchmark::State& state) {
  SetGraphicsMode(GraphicsMode::kVga640x480);
  SetTextStyle(TextFont::kStroked, 2);
  SetColor(14);
  for (auto _ : state) DrawText(219, 160, " 1  Heliozentric  ");
}
BENCHMARK(BM_StrokedMenuLine);

// ---- Primitives of a view update, each with its peer -------------------------------

// The page in the 640x480 mode with the viewport of the views' chart area (1, 1) ... (639, 349).
std::uint8_t* ChartPage() {
  SetGraphicsMode(GraphicsMode::kVga640x480);
  SetViewport(1, 1, 639, 349, true);
  return TheDisplay().PageData(0);
}

// Ten 9x9 cells saved and put back, as the symbol layer moves ten symbols.
void BM_SaveAndPutCells(benchmark::State& state) {
  ChartPage();
  PixelImage cells[10];
  for (auto _ : state) {
    for (int i = 0; i < 10; ++i) cells[i] = GetImage(40 * i + 5, 100, 40 * i + 13, 108);
    for (int i = 0; i < 10; ++i) PutImage(40 * i + 5, 100, cells[i]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SaveAndPutCells);

void BM_SaveAndPutCellsPeer(benchmark::State& state) {
  std::uint8_t* page = ChartPage();
  std::uint8_t cells[10][81];
  for (auto _ : state) {
    for (int i = 0; i < 10; ++i)
      for (int r = 0; r < 9; ++r)
        std::memcpy(&cells[i][r * 9], page + (101 + r) * 640 + 40 * i + 6, 9);
    for (int i = 0; i < 10; ++i)
      for (int r = 0; r < 9; ++r)
        std::memcpy(page + (101 + r) * 640 + 40 * i + 6, &cells[i][r * 9], 9);
    benchmark::DoNotOptimize(cells);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SaveAndPutCellsPeer);

// Seventy horizontal runs of ten pixels, as a changing Moon phase picture draws them.
void BM_HorizontalRuns(benchmark::State& state) {
  ChartPage();
  for (auto _ : state) {
    for (int i = 0; i < 70; ++i) {
      SetColor(i & 15);
      Line(500, 20 + i, 509, 20 + i);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_HorizontalRuns);

void BM_HorizontalRunsPeer(benchmark::State& state) {
  std::uint8_t* page = ChartPage();
  for (auto _ : state) {
    for (int i = 0; i < 70; ++i) std::memset(page + (21 + i) * 640 + 501, i & 15, 10);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_HorizontalRunsPeer);

// A line of the time panel: fifteen characters of the 8x8 font.
void BM_BitmapText(benchmark::State& state) {
  ChartPage();
  SetColor(15);
  for (auto _ : state) {
    DrawText(10, 10, "01.01.2000 13:0");
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BitmapText);

void BM_BitmapTextPeer(benchmark::State& state) {
  std::uint8_t* page = ChartPage();
  for (auto _ : state) {
    for (int r = 0; r < 8; ++r) std::memset(page + (11 + r) * 640 + 11, 15, 15 * 8);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BitmapTextPeer);

// Twenty-five single pixels, about one body symbol's set pixels.
void BM_PutPixels(benchmark::State& state) {
  ChartPage();
  for (auto _ : state) {
    for (int i = 0; i < 25; ++i) PutPixel(200 + (i % 8), 200 + i / 8, 9);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PutPixels);

void BM_PutPixelsPeer(benchmark::State& state) {
  std::uint8_t* page = ChartPage();
  for (auto _ : state) {
    for (int i = 0; i < 25; ++i) page[(201 + i / 8) * 640 + 201 + (i % 8)] = 9;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PutPixelsPeer);

}  // namespace

BENCHMARK_MAIN();
