// The display order of a 65 000-message view on the default key and on
// three keys, and the bookmark mark of each of its rows with 1 000
// bookmarks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#include "bench/allocation_counter.h"
#include "reader/files/index_files.h"
#include "reader/reading/bookmarks.h"
#include "reader/reading/reading_state.h"
#include "reader/reading/sort_order.h"
#include "tests/support/temp_dir.h"
#include "tools/packet_generator.h"

namespace {

constexpr std::uint32_t kMessages = 65000;
constexpr std::size_t kBookmarks = 1000;

// Written once per run, removed at exit: one conference of kMessages
// messages and kBookmarks of them bookmarked.
const tavro::testsupport::TempDir& Packet() {
  static const tavro::testsupport::TempDir dir;
  static const bool written = [] {
    tavro::packetgen::GeneratorOptions options;
    options.messages = kMessages;
    options.conferences = 1;
    options.personalEvery = 0;
    options.doorFile = false;
    if (!tavro::packetgen::GeneratePacket(options).WriteDirectory(dir.Path())) return false;
    const auto index = tavro::ReadIndex(dir.Path(), 0);
    if (!index) return false;
    for (std::size_t i = 0; i < kBookmarks; ++i) {
      if (!tavro::AddBookmark(dir.Path(), (*index)[i * (kMessages / kBookmarks)])) return false;
    }
    return true;
  }();
  if (!written) std::abort();
  return dir;
}

// A reading window's state for the conference, its headers loaded.
tavro::ReadingState& LoadedView() {
  static tavro::ReadingState state;
  static const bool loaded = [] {
    state.directory = Packet().Path();
    state.selector = 0;
    auto index = tavro::ReadIndex(state.directory, 0);
    if (!index) return false;
    state.index = std::move(*index);
    tavro::StartHeaderLoad(state);
    state.headersReady.Wait();
    return state.headerCount == kMessages;
  }();
  if (!loaded) std::abort();
  return state;
}

// The same headers in a shuffled index order, as in a view whose index
// lists its messages out of turn.
tavro::ReadingState& ShuffledView() {
  static tavro::ReadingState state;
  static const bool shuffled = [] {
    const tavro::ReadingState& loaded = LoadedView();
    state.headers = loaded.headers;
    std::shuffle(state.headers.begin(), state.headers.end(), std::mt19937(1));
    state.headerCount = loaded.headerCount;
    state.headersReady.Post();
    return true;
  }();
  if (!shuffled) std::abort();
  return state;
}

constexpr double kMegabyte = 1024.0 * 1024.0;

// peak_MB: the most one sort held at once above what was held before it.
void BM_Sort(benchmark::State& bench, tavro::ReadingState& (*view)(), tavro::SortOrder sort) {
  tavro::ReadingState& state = view();
  state.sort = sort;
  std::size_t peak = 0;
  for (auto _ : bench) {
    const std::size_t before = tavro::bench::BytesHeld();
    tavro::bench::MarkPeak();
    tavro::SortMessages(state);
    peak = std::max(peak, tavro::bench::PeakSinceMark() - before);
    benchmark::DoNotOptimize(state.order.data());
  }
  if (state.order.size() != kMessages) bench.SkipWithError("wrong order size");
  bench.SetItemsProcessed(static_cast<std::int64_t>(bench.iterations() * kMessages));
  bench.counters["peak_MB"] = static_cast<double>(peak) / kMegabyte;
}
using tavro::kSortDate, tavro::kSortNone, tavro::kSortNumber, tavro::kSortSubject, tavro::kSortTime;
// The default order: by number, over a view that is in order already.
BENCHMARK_CAPTURE(BM_Sort, NumberInOrder, LoadedView, {kSortNumber, kSortNone, kSortNone, 0, 0, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sort, NumberDescending, LoadedView,
                  {kSortNumber, kSortNone, kSortNone, 1, 0, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sort, NumberShuffled, ShuffledView,
                  {kSortNumber, kSortNone, kSortNone, 0, 0, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sort, DateTime, LoadedView, {kSortDate, kSortTime, kSortNone, 0, 0, 0})
    ->Unit(benchmark::kMillisecond);
// Subject, then date descending, then time; the primary level is ascending.
BENCHMARK_CAPTURE(BM_Sort, SubjectDateDescendingTime, LoadedView,
                  {kSortSubject, kSortDate, kSortTime, 0, 1, 0})
    ->Unit(benchmark::kMillisecond);

// What the message list does for its rows: one read of Bookmark.NDX, then a
// question per row.
void BM_BookmarkMarkOfEveryRow(benchmark::State& bench) {
  tavro::ReadingState& view = LoadedView();
  std::size_t marked = 0;
  for (auto _ : bench) {
    tavro::BookmarkSet bookmarks;
    bookmarks.Refresh(view.directory);
    marked = 0;
    for (std::uint16_t m = 0; m < view.headerCount; ++m) {
      marked += bookmarks.Contains(view.index[m].block);
    }
    benchmark::DoNotOptimize(marked);
  }
  if (marked != kBookmarks) bench.SkipWithError("wrong bookmark count");
  bench.SetItemsProcessed(static_cast<std::int64_t>(bench.iterations() * kMessages));
}
BENCHMARK(BM_BookmarkMarkOfEveryRow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
