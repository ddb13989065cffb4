// The thread order of the 65 000-message benchmark conference: the order
// made from headers and ids in memory, reading the ids from the view's files
// (HEADERS.DAT of a BBS of today, or every text's kludge lines without it),
// and the whole SortMessages on the thread key beside a sort on three keys.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "bench/sequential_read.h"
#include "reader/files/control_file.h"
#include "reader/files/index_files.h"
#include "reader/platform/file_system.h"
#include "reader/reading/reading_state.h"
#include "reader/reading/sort_order.h"
#include "reader/reading/thread_order.h"
#include "reader/reading/view_message_ids.h"
#include "tests/support/temp_dir.h"
#include "tools/packet_generator.h"

namespace {

constexpr std::uint32_t kMessages = 65000;
constexpr tavro::SortOrder kByThread = {{tavro::kSortThread, tavro::kSortNone, tavro::kSortNone},
                                        {false, false, false}};

// A view's reading state, its headers loaded.
struct View {
  tavro::testsupport::TempDir dir;
  tavro::ReadingState state;
};

// Written once per run, removed at exit: the conference of a BBS of today,
// or the same without what such BBSes add (no ids, only references).
tavro::ReadingState& LoadedView(bool modern) {
  static View views[2];
  static bool loaded[2] = {false, false};
  View& view = views[modern];
  if (!loaded[modern]) {
    tavro::ReadingState& state = view.state;
    if (!tavro::packetgen::WriteBenchmarkConference(view.dir.Path(), kMessages, modern))
      std::abort();
    state.directory = view.dir.Path();
    state.selector = 0;
    auto index = tavro::ReadIndex(state.directory, 0);
    if (!index) std::abort();
    state.index = std::move(*index);
    tavro::StartHeaderLoad(state);
    state.headersReady.Wait();
    if (state.headerCount != kMessages) std::abort();
    loaded[modern] = true;
  }
  return view.state;
}
tavro::ReadingState& ModernView() { return LoadedView(true); }
tavro::ReadingState& PlainView() { return LoadedView(false); }

const std::vector<tavro::MessageIds>& ModernIds() {
  static const std::vector<tavro::MessageIds> ids = tavro::ReadViewMessageIds(ModernView());
  return ids;
}

// threads: how many messages start one.
void BM_OrderThreads65K(benchmark::State& bench) {
  const tavro::ReadingState& view = ModernView();
  const std::vector<tavro::MessageIds>& ids = ModernIds();
  std::size_t roots = 0;
  for (auto _ : bench) {
    const tavro::ThreadOrder threads =
        tavro::OrderThreads(view.headers, kMessages, ids, kByThread, true);
    roots = 0;
    for (const std::uint16_t depth : threads.depth) roots += depth == 0;
    benchmark::DoNotOptimize(threads.order.data());
  }
  bench.counters["threads"] = static_cast<double>(roots);
  bench.SetItemsProcessed(static_cast<std::int64_t>(bench.iterations() * kMessages));
}
BENCHMARK(BM_OrderThreads65K)->Unit(benchmark::kMillisecond);

// The same headers without ids: references and subjects alone.
void BM_OrderThreadsWithoutIds65K(benchmark::State& bench) {
  const tavro::ReadingState& view = ModernView();
  for (auto _ : bench) {
    const tavro::ThreadOrder threads =
        tavro::OrderThreads(view.headers, kMessages, {}, kByThread, true);
    benchmark::DoNotOptimize(threads.order.data());
  }
}
BENCHMARK(BM_OrderThreadsWithoutIds65K)->Unit(benchmark::kMillisecond);

void BM_ReadViewMessageIds65K(benchmark::State& bench, tavro::ReadingState& (*view)()) {
  const tavro::ReadingState& state = view();
  for (auto _ : bench) benchmark::DoNotOptimize(tavro::ReadViewMessageIds(state).data());
}
// HEADERS.DAT gives every id: the texts are not read.
BENCHMARK_CAPTURE(BM_ReadViewMessageIds65K, HeadersDat, ModernView)->Unit(benchmark::kMillisecond);
// No HEADERS.DAT: every text is read for its kludge lines.
BENCHMARK_CAPTURE(BM_ReadViewMessageIds65K, Texts, PlainView)->Unit(benchmark::kMillisecond);

// What reading the ids is set beside: Messages.Dat and HEADERS.DAT read
// once, front to back.
void BM_SequentialReadOfBothFiles(benchmark::State& bench) {
  const std::string& directory = ModernView().directory;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(tavro::bench::ReadSequentially(
                                 tavro::ResolveName(tavro::JoinPath(directory, "Messages.Dat"))) +
                             tavro::bench::ReadSequentially(
                                 tavro::ResolveName(tavro::JoinPath(directory, "Headers.Dat"))));
  }
}
BENCHMARK(BM_SequentialReadOfBothFiles)->Unit(benchmark::kMillisecond);

void BM_SortMessages65K(benchmark::State& bench, tavro::ReadingState& (*view)(),
                        tavro::SortOrder sort) {
  tavro::ReadingState& state = view();
  state.sort = sort;
  for (auto _ : bench) {
    tavro::SortMessages(state);
    benchmark::DoNotOptimize(state.order.data());
  }
  if (state.order.size() != kMessages) bench.SkipWithError("wrong order size");
}
BENCHMARK_CAPTURE(BM_SortMessages65K, ThreadWithHeadersDat, ModernView, kByThread)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SortMessages65K, ThreadFromTexts, PlainView, kByThread)
    ->Unit(benchmark::kMillisecond);
// A sort of three levels on the same view, for comparison.
BENCHMARK_CAPTURE(BM_SortMessages65K, SubjectDateTime, ModernView,
                  tavro::SortOrder{{tavro::kSortSubject, tavro::kSortDate, tavro::kSortTime},
                                   {false, false, false}})
    ->Unit(benchmark::kMillisecond);
// Every message says when it was written in UTC: the Date and Time keys
// compare that.
BENCHMARK_CAPTURE(BM_SortMessages65K, DateTimeWritten, ModernView,
                  tavro::SortOrder{{tavro::kSortDate, tavro::kSortTime, tavro::kSortNone},
                                   {false, false, false}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SortMessages65K, DateTimeHeaders, PlainView,
                  tavro::SortOrder{{tavro::kSortDate, tavro::kSortTime, tavro::kSortNone},
                                   {false, false, false}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
