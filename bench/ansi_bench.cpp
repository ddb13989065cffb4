// Rendering ANSI art onto the screen the reading window shows: the
// generator's art of 64 KB (the largest message a BBS usually sends),
// beside the detector that decides whether a text is rendered at all, run
// over the same art and over a plain text of the same size.
#include <benchmark/benchmark.h>

#include <string>

#include "reader/reading/ansi_screen.h"
#include "tools/packet_extensions.h"

namespace {

constexpr std::size_t kMessageBytes = 64 * 1024;

const std::string& Art() {
  static const std::string art =
      tavro::packetgen::AnsiArtText(kMessageBytes).substr(0, kMessageBytes);
  return art;
}

void BM_RenderAnsi64K(benchmark::State& state) {
  std::size_t rows = 0;
  for (auto _ : state) {
    const tavro::AnsiScreen screen = tavro::RenderAnsi(Art());
    rows = screen.rows;
    benchmark::DoNotOptimize(screen.cells.data());
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Art().size()));
}
BENCHMARK(BM_RenderAnsi64K)->Unit(benchmark::kMillisecond);

void BM_HoldsAnsiArt(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tavro::HoldsAnsi(Art()));
}
BENCHMARK(BM_HoldsAnsiArt)->Unit(benchmark::kMicrosecond);

// The detector's worst everyday case: no escape at all, every byte looked at.
void BM_HoldsAnsiPlain64K(benchmark::State& state) {
  std::string plain;
  while (plain.size() < kMessageBytes)
    plain += "A line of plain text as people type it, no colours.\n";
  plain.resize(kMessageBytes);
  for (auto _ : state) benchmark::DoNotOptimize(tavro::HoldsAnsi(plain));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain.size()));
}
BENCHMARK(BM_HoldsAnsiPlain64K)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
