// Cost of presenting one frame of a view update in the window host: each
// iteration steps the heliocentric view (not timed), then brings a 640x480
// window buffer up to date with it (what the host converts at a present), and
// copies a 640x480 RGB frame (the peer: no palette work, no comparison). The
// counters give both times in microseconds, their ratio, and the same ratio
// for the full-frame RGB conversion (every row converted at every present).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/display.h"
#include "platform/screen_frame.h"
#include "view_bench_support.h"
#include "views/heliocentric_view.h"
#include "views/time_control.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_PresentHelioStep(benchmark::State& state) {
  viewbench::ResetForView(false);
  views::BuildHelioScreen();
  const views::TimeKeySettings keys = views::TimeKeySettingsFor(views::ViewKind::kHeliocentric);
  std::vector<std::uint32_t> window(640 * 480);
  platform::FrameTarget target;
  target.Pixels = window.data();
  target.Width = 640;
  target.Height = 480;
  target.Pitch = 640;
  platform::ScreenFrame frame;
  std::vector<platform::FrameRect> changed;
  frame.Update(platform::TheDisplay(), true, target, changed);
  std::vector<std::uint8_t> from(640 * 480 * 3, 7), to(640 * 480 * 3);
  Clock::duration presenting{}, copying{}, rendering{};
  for (auto _ : state) {
    views::StepInstant(keys, +1);
    views::UpdateHelioView();
    const auto t0 = Clock::now();
    frame.Update(platform::TheDisplay(), true, target, changed);
    benchmark::DoNotOptimize(window.data());
    const auto t1 = Clock::now();
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    platform::RgbImage full = platform::TheDisplay().Render();
    benchmark::DoNotOptimize(full.Rgb.data());
    const auto t3 = Clock::now();
    presenting += t1 - t0;
    copying += t2 - t1;
    rendering += t3 - t2;
  }
  const double p = std::chrono::duration<double>(presenting).count();
  const double c = std::chrono::duration<double>(copying).count();
  const double r = std::chrono::duration<double>(rendering).count();
  const double n = static_cast<double>(state.iterations());
  state.counters["present_us"] = p * 1e6 / n;
  state.counters["copy_us"] = c * 1e6 / n;
  state.counters["present_to_copy"] = c > 0 ? p / c : 0;
  state.counters["full_render_to_copy"] = c > 0 ? r / c : 0;
}
BENCHMARK(BM_PresentHelioStep);

}  // namespace

BENCHMARK_MAIN();
