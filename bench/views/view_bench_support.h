// Shared set-up of the view benchmarks: the virtual PC in the 640x480 mode with
// the standard areas at a fixed place and instant, the computation of all bodies
// for that state, and the share benchmark's loop
// that times a computation alone and a whole update in one run.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

#include "astro/ephemeris.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "shell/screen.h"
#include "shell/state.h"
#include "views/time_control.h"

namespace viewbench {

// The virtual PC reset as the menu leaves it for a view (without a palette),
// Winterthur's neighbourhood (8.21 E, 47.42 N, zone 1) at 2000-01-01 13:00:00,
// the short or the long series.
inline void ResetForView(bool high_precision) {
  platform::ResetPlatform();
  platform::SetGraphicsMode(platform::GraphicsMode::kVga640x480);
  platform::SetFillStyle(platform::FillPattern::kEmpty, 0);
  shell::SetSkyDefaults();
  shell::SetStandardAreas();
  shell::Sky.Longitude = -8.21;
  shell::Sky.Latitude = 47.42;
  shell::Sky.TimeZone = 1;
  shell::Sky.Year = 2000;
  shell::Sky.Month = 1;
  shell::Sky.Day = 1;
  shell::Sky.Hour = 13;
  shell::Sky.Minute = 0;
  shell::Sky.Second = 0;
  shell::Sky.HighPrecision = high_precision;
}

// All bodies computed for the instant, place and series in shell::Sky, into shell::Eph.
inline void ComputeFromSky() {
  shell::SkyState& sky = shell::Sky;
  astro::ComputeEphemeris(sky.Year, sky.Month, sky.Day, sky.Hour, sky.Minute, sky.Second,
                          sky.Longitude, sky.Latitude, sky.TimeZone, sky.HighPrecision, shell::Eph);
}

// Each iteration: one time step and compute() alone, then one more step and
// update() (the whole update of the view); the counters give both times per
// iteration in microseconds and 1 - compute / update over the whole run (the
// part of an update spent outside the computation).
template <class Compute, class Update>
void TimeComputeAndUpdate(benchmark::State& state, const views::TimeKeySettings& keys,
                          Compute compute, Update update) {
  using Clock = std::chrono::steady_clock;
  Clock::duration computing{}, updating{};
  for (auto _ : state) {
    views::StepInstant(keys, +1);
    const auto t0 = Clock::now();
    compute();
    const auto t1 = Clock::now();
    views::StepInstant(keys, +1);
    update();
    const auto t2 = Clock::now();
    computing += t1 - t0;
    updating += t2 - t1;
  }
  const double c = std::chrono::duration<double>(computing).count();
  const double u = std::chrono::duration<double>(updating).count();
  state.counters["compute_us"] = benchmark::Counter(c * 1e6 / state.iterations());
  state.counters["update_us"] = benchmark::Counter(u * 1e6 / state.iterations());
  state.counters["outside_compute_share"] = u > 0 ? 1.0 - c / u : 0;
}

// The label of a share figure: the program starts with the short series, so its figure is
// the one the program shows by default.
inline const char* PrecisionLabel(bool high_precision) {
  return high_precision ? "long series" : "default precision";
}

}  // namespace viewbench
