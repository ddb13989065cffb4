// The message filter over all texts of a 65 000-message conference (about
// 128 MB of Messages.Dat), each search beside grep counting the same
// pattern in the same file: a plain text against grep -F, a regular
// expression with a class and an alternation against grep -P. All figures
// are wall-clock time, grep's including its start.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "reader/files/control_file.h"
#include "reader/files/index_files.h"
#include "reader/platform/file_system.h"
#include "reader/reading/message_filter.h"
#include "reader/reading/reading_state.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tools/packet_generator.h"

namespace {

namespace flag = tavro::filter_flag;

constexpr std::uint32_t kMessages = 65000;
constexpr std::uint32_t kEverywhere =
    flag::kSender | flag::kReceiver | flag::kSubject | flag::kMessage;

// A word of one of the taglines: in about a sixth of the messages, on
// their last line.
const std::string kPlainText = "coprocessor";
// "modem driver", "Modem cable" and the like: in a few percent of the
// messages, anywhere in them.
const std::string kPattern = "[Mm]odem (driver|cable)";

// Written once per run, removed at exit.
const tavro::testsupport::TempDir& Packet() {
  static const tavro::testsupport::TempDir dir;
  static const bool written = tavro::packetgen::WriteBenchmarkConference(dir.Path(), kMessages);
  if (!written) std::abort();
  return dir;
}

// As the packet spells it, for grep.
std::string MessagesPath() {
  return tavro::ResolveName(tavro::JoinPath(Packet().Path(), "Messages.Dat"));
}

std::int64_t MessagesSize() {
  return static_cast<std::int64_t>(tavro::FileSize(MessagesPath()).value_or(0));
}

// The conference's reading state with its headers loaded, all unread.
const tavro::ReadingState& LoadedView() {
  static tavro::ReadingState state;
  static const bool loaded = [] {
    state.directory = Packet().Path();
    auto index = tavro::ReadIndex(state.directory, 0);
    if (!index) return false;
    state.index = std::move(*index);
    tavro::StartHeaderLoad(state);
    state.headersReady.Wait();
    state.readFlags.assign(state.headerCount, 0);
    return state.headerCount == kMessages;
  }();
  if (!loaded) std::abort();
  return state;
}

void Search(benchmark::State& state, const tavro::FilterSettings& settings) {
  const tavro::ReadingState& view = LoadedView();
  tavro::PreparedFilter prepared = tavro::PrepareFilter(settings);
  const auto input = tavro::FilterInputOf(view, settings);
  if (!prepared.matcher || !input) {
    state.SkipWithError("filter refused");
    return;
  }
  const std::atomic<bool> cancel{false};
  std::uint32_t found = 0;
  for (auto _ : state) {
    const tavro::FilterOutcome outcome =
        tavro::SearchMessages(*input, *prepared.matcher, cancel, {});
    found = outcome.found;
  }
  state.SetBytesProcessed(state.iterations() * MessagesSize());
  state.counters["found"] = found;
  state.counters["compiled"] = prepared.matcher->IsCompiled();
}

// grep's count goes to a file: with its output on /dev/null grep would stop
// at the first match.
void Grep(benchmark::State& state, const std::string& mode, const std::string& pattern) {
  const std::string counted = tavro::JoinPath(Packet().Path(), "grep.count");
  const std::vector<std::string> argv = {
      "sh",           "-c",   "LC_ALL=C exec grep -c \"$1\" -- \"$2\" \"$3\" > \"$4\"",
      "sh",           mode,   pattern,
      MessagesPath(), counted};
  for (auto _ : state) {
    // 1: no line matched, also a result.
    const int code = tavro::testsupport::RunProgram(argv);
    if (code != 0 && code != 1) {
      state.SkipWithError("grep failed");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * MessagesSize());
  // Lines end at zero bytes in a binary file: about one per message.
  state.counters["lines"] = std::atof(tavro::testsupport::ReadFileBytes(counted).c_str());
}

void BM_FilterPlain(benchmark::State& state) {
  Search(state, {kPlainText, kEverywhere | flag::kCaseSensitive});
}
void BM_FilterPlainIgnoringCase(benchmark::State& state) {
  Search(state, {kPlainText, kEverywhere});
}
void BM_GrepFixed(benchmark::State& state) { Grep(state, "-F", kPlainText); }
void BM_GrepFixedIgnoringCase(benchmark::State& state) { Grep(state, "-iF", kPlainText); }

void BM_FilterPattern(benchmark::State& state) {
  Search(state, {kPattern, kEverywhere | flag::kCaseSensitive | flag::kRegularExpression});
}
void BM_GrepPattern(benchmark::State& state) { Grep(state, "-P", kPattern); }

BENCHMARK(BM_FilterPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GrepFixed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilterPlainIgnoringCase)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GrepFixedIgnoringCase)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilterPattern)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GrepPattern)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
