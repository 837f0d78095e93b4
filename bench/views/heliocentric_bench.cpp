// One update of the heliocentric view as a time step makes it (step the hour,
// normalise, compute all bodies, wipe and draw the symbols, redraw the changed
// characters of the time panel), in the headless host, with the short and the
// long series; and its peer, the all-bodies computation alone for the same
// steps. The Share benchmarks time both in one run and report the part of an
// update spent outside ComputeEphemeris (drawing and bookkeeping).
#include <benchmark/benchmark.h>

#include "astro/ephemeris.h"
#include "shell/screen.h"
#include "shell/state.h"
#include "view_bench_support.h"
#include "views/heliocentric_view.h"
#include "views/symbol_layer.h"
#include "views/time_control.h"

namespace {

// The heliocentric view entered at a fixed instant and place.
void EnterView(bool high_precision) {
  viewbench::ResetForView(high_precision);
  views::BuildHelioScreen();
}

void Compute() { viewbench::ComputeFromSky(); }

void BM_HelioUpdate(benchmark::State& state) {
  EnterView(state.range(0) != 0);
  const views::TimeKeySettings keys = views::TimeKeySettingsFor(views::ViewKind::kHeliocentric);
  for (auto _ : state) {
    views::StepInstant(keys, +1);
    views::UpdateHelioView();
  }
  benchmark::DoNotOptimize(shell::Eph.Sun.EarthL);
}

void BM_ComputeEphemerisAlone(benchmark::State& state) {
  EnterView(state.range(0) != 0);
  const views::TimeKeySettings keys = views::TimeKeySettingsFor(views::ViewKind::kHeliocentric);
  for (auto _ : state) {
    views::StepInstant(keys, +1);
    Compute();
  }
  benchmark::DoNotOptimize(shell::Eph.Sun.EarthL);
}

// Each iteration: one computation alone, then one full update at the next
// step; the counter is 1 - compute / update over the whole run.
void BM_HelioUpdateShare(benchmark::State& state) {
  EnterView(state.range(0) != 0);
  viewbench::TimeComputeAndUpdate(state, views::TimeKeySettingsFor(views::ViewKind::kHeliocentric),
                                  Compute, views::UpdateHelioView);
  state.SetLabel(viewbench::PrecisionLabel(state.range(0) != 0));
}

// The two drawing parts of an update alone: wiping and drawing the nine
// symbols (positions alternating between two instants), and the time panel's
// changed characters (texts alternating between two instants).
void BM_DrawHelioPlanetsOnly(benchmark::State& state) {
  EnterView(false);
  views::BodyTable x[2], y[2];
  for (int k = 0; k < 2; ++k) {
    shell::Sky.Hour = static_cast<int16_t>(shell::Sky.Hour + 120);
    views::UpdateHelioView();
    x[k] = views::BodyScreenX;
    y[k] = views::BodyScreenY;
  }
  int k = 0;
  for (auto _ : state) {
    views::BodyScreenX = x[k];
    views::BodyScreenY = y[k];
    views::DrawHelioPlanets(views::kSymbolBodies);
    k ^= 1;
  }
}

void BM_TimePanelOnly(benchmark::State& state) {
  EnterView(false);
  astro::Ephemeris e[2];
  for (auto& one : e) {
    shell::Sky.Hour = static_cast<int16_t>(shell::Sky.Hour + 120);
    Compute();
    one = shell::Eph;
  }
  shell::SelectArea(shell::ScreenArea::kSidePanel);
  int k = 0;
  for (auto _ : state) {
    shell::Eph.UtcDate = e[k].UtcDate;
    shell::Eph.LocalDate = e[k].LocalDate;
    shell::DrawTimePanel(15, 220);
    k ^= 1;
  }
}

BENCHMARK(BM_DrawHelioPlanetsOnly);
BENCHMARK(BM_TimePanelOnly);
BENCHMARK(BM_HelioUpdate)->Arg(0)->Arg(1)->ArgName("high");
BENCHMARK(BM_ComputeEphemerisAlone)->Arg(0)->Arg(1)->ArgName("high");
BENCHMARK(BM_HelioUpdateShare)->Arg(0)->Arg(1)->ArgName("high");

}  // namespace

BENCHMARK_MAIN();
