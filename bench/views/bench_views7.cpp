// One update of the equatorial, horizon and Jupiter-moons views as a time step makes it (step
// the minute, normalise, compute, move the symbols or the moons, redraw the time panel and
// the Moon phase picture), in the headless host, and its peer, the computation alone for the
// same steps. The Share benchmarks time both in one run and report the part of an update
// spent outside the computation (drawing and bookkeeping): below one half, the drawing costs
// less than the computation. The rows with high:0 (labelled "default precision") are the
// figures of the program as it starts, with the short series, where the computation is
// cheapest and the drawing's part the largest.
#include <benchmark/benchmark.h>

#include "astro/ephemeris.h"
#include "platform/launcher.h"
#include "shell/screen.h"
#include "shell/state.h"
#include "view_bench_support.h"
#include "views/equatorial_view.h"
#include "views/galilean_moons.h"
#include "views/horizon_profile.h"
#include "views/horizon_view.h"
#include "views/jupiter_view.h"
#include "views/time_control.h"
#include "views/view_loop.h"

namespace {

using shell::Sky;

// Which view: 2 equatorial with the Moon phase picture, 20 without it, 3 horizon in mode 1,
// 30 in mode 2, 4 Jupiter moons.
enum View : int {
  kEquatorial = 2,
  kEquatorialNoMoon = 20,
  kHorizon1 = 3,
  kHorizon2 = 30,
  kJupiter = 4
};

// The view entered at a fixed instant and place, the shipped horizon profile loaded.
void EnterView(int which, bool high_precision) {
  viewbench::ResetForView(high_precision);
  shell::ViewPalette();
  Sky.MoonShown = which != kEquatorialNoMoon;
  Sky.HorizonMode =
      which == kHorizon2 ? shell::HorizonChart::kSouthernHalf : shell::HorizonChart::kWholeHorizon;
  if (const auto shipped = platform::ShippedDataDirectory())
    views::LoadHorizonProfileFrom((*shipped / "HORIZONT.DAT").string(), views::Horizon);
  switch (which) {
    case kEquatorial:
    case kEquatorialNoMoon: views::EquatorialViewDefinition().Build(); break;
    case kJupiter: views::JupiterViewDefinition(320, 70).Build(); break;
    default: views::HorizonViewDefinition().Build(); break;
  }
}

views::ViewKind KindOf(int which) {
  if (which == kHorizon2 || which == kHorizon1) return views::ViewKind::kHorizon;
  if (which == kJupiter) return views::ViewKind::kJupiterMoons;
  return views::ViewKind::kEquatorial;
}

void Update(int which) {
  switch (which) {
    case kEquatorial:
    case kEquatorialNoMoon: views::UpdateEquatorialView(); break;
    case kJupiter: views::UpdateJupiterView(); break;
    default: views::UpdateHorizonView(); break;
  }
}

// What the update computes: all bodies, or the Sun, Jupiter and its moons.
void Compute(int which) {
  if (which == kJupiter) {
    astro::ComputeSunAndJupiter(Sky.Year, Sky.Month, Sky.Day, Sky.Hour, Sky.Minute, Sky.Second,
                                Sky.Longitude, Sky.Latitude, Sky.TimeZone, false, shell::Eph);
    benchmark::DoNotOptimize(views::ComputeGalileanMoons(shell::Eph.Instant));
    return;
  }
  viewbench::ComputeFromSky();
}

void BM_ViewUpdate(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  EnterView(which, state.range(1) != 0);
  const views::TimeKeySettings keys = views::TimeKeySettingsFor(KindOf(which));
  for (auto _ : state) {
    views::StepInstant(keys, +1);
    Update(which);
  }
  benchmark::DoNotOptimize(shell::Eph.Sun.EarthL);
}

void BM_ComputationAlone(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  EnterView(which, state.range(1) != 0);
  const views::TimeKeySettings keys = views::TimeKeySettingsFor(KindOf(which));
  for (auto _ : state) {
    views::StepInstant(keys, +1);
    Compute(which);
  }
  benchmark::DoNotOptimize(shell::Eph.Sun.EarthL);
}

// Each iteration: one computation alone, then one full update at the next step; the
// counter is 1 - compute / update over the whole run.
void BM_ViewUpdateShare(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  EnterView(which, state.range(1) != 0);
  viewbench::TimeComputeAndUpdate(
      state, views::TimeKeySettingsFor(KindOf(which)), [which] { Compute(which); },
      [which] { Update(which); });
  state.SetLabel(viewbench::PrecisionLabel(state.range(1) != 0));
}

void Views(benchmark::internal::Benchmark* b) {
  b->ArgNames({"view", "high"});
  for (int which : {kEquatorial, kEquatorialNoMoon, kHorizon1, kHorizon2}) {
    b->Args({which, 0});
    b->Args({which, 1});
  }
  b->Args({kJupiter, 0});
}

BENCHMARK(BM_ViewUpdate)->Apply(Views);
BENCHMARK(BM_ComputationAlone)->Apply(Views);
BENCHMARK(BM_ViewUpdateShare)->Apply(Views);

}  // namespace

BENCHMARK_MAIN();
