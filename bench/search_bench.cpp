// The search across every BBS on a generated home of 100 BBSes of 10 000
// messages each (about 2 GB of Messages.Dat), kept between runs below
// $TMPDIR so that it is written once: indexing one BBS on one core, a word
// search answered by the index (time to the first results and to all of
// them), the same search and a regular expression scanned, and grep
// counting the same texts in the same files beside them. Each BBS holds a
// few messages with a word no other message has, as a real search for a
// topic finds a few; the database's size is set beside the messages'.
// All figures are wall-clock time, grep's including its start, with the
// page cache warm after the first round.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "reader/files/control_file.h"
#include "reader/platform/file_system.h"
#include "reader/search/index_worker.h"
#include "reader/search/search_index.h"
#include "reader/search/search_run.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tools/packet_generator.h"

namespace {

constexpr int kBbses = 100;
constexpr std::uint32_t kMessagesPerBbs = 10000;
// Planted in kPlantedPerBbs messages of every BBS, in no generated text.
const std::string kRareWord = "zeppelin";
constexpr int kPlantedPerBbs = 5;
// The planted messages' line, with a class and an alternation.
const std::string kPattern = "[Zz]eppelin (over|above) the";

std::string HomePath() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/tavro-search-bench-home";
}

std::string BbsId(int i) { return "BENCH" + std::to_string(i); }

// The home, written when it is missing, and its index made; the current
// directory is the home, as in the reader.
const std::vector<std::string>& Home() {
  static const std::vector<std::string> bbses = [] {
    const std::string home = HomePath();
    ::mkdir(home.c_str(), 0700);
    if (::chdir(home.c_str()) != 0) std::abort();
    std::vector<std::string> ids;
    for (int i = 0; i < kBbses; ++i) {
      const std::string id = BbsId(i);
      ids.push_back(id);
      if (tavro::FileSize(tavro::ResolveName(tavro::JoinPath(id, "Messages.Dat")))) continue;
      tavro::packetgen::GeneratorOptions options;
      options.messages = kMessagesPerBbs - kPlantedPerBbs;
      options.bbsId = id;
      options.seed = static_cast<std::uint32_t>(i + 1);
      tavro::testsupport::PacketBuilder packet = tavro::packetgen::GeneratePacket(options);
      for (int p = 0; p < kPlantedPerBbs; ++p) {
        tavro::testsupport::MessageSpec planted;
        planted.subject = "Airships";
        planted.text = "Has anyone seen the " + kRareWord + " over the lake?\nIt was huge.\n";
        packet.Add(planted);
      }
      ::mkdir(id.c_str(), 0700);
      if (!packet.WriteDirectory(id)) std::abort();
    }
    tavro::IndexWorker worker(tavro::kSearchDatabaseName);
    worker.Refresh(ids);
    worker.WaitIdle();
    return ids;
  }();
  return bbses;
}

std::int64_t MessagesBytes() {
  std::int64_t total = 0;
  for (const std::string& id : Home()) {
    total += static_cast<std::int64_t>(
        tavro::FileSize(tavro::ResolveName(tavro::JoinPath(id, "Messages.Dat"))).value_or(0));
  }
  return total;
}

struct Timed {
  double firstMs = 0;
  double allMs = 0;
  std::size_t hits = 0;
  std::size_t fromIndex = 0;
};

Timed RunSearch(const tavro::SearchQuery& query, const std::string& database) {
  Timed timed;
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  const auto start = std::chrono::steady_clock::now();
  const auto since = [&] {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
  };
  tavro::SearchEvents events;
  events.found = [&](std::vector<tavro::SearchHit>&& hits) {
    const std::lock_guard<std::mutex> lock(mutex);
    if (timed.hits == 0) timed.firstMs = since();
    timed.hits += hits.size();
  };
  events.finished = [&](tavro::SearchEnd) {
    const std::lock_guard<std::mutex> lock(mutex);
    done = true;
    ended.notify_all();
  };
  tavro::PatternError error;
  auto run = tavro::SearchRun::Start(query, Home(), database, events, error);
  if (!run) std::abort();
  std::unique_lock<std::mutex> lock(mutex);
  ended.wait(lock, [&] { return done; });
  lock.unlock();
  timed.allMs = since();
  timed.fromIndex = run->Counts().fromIndex;
  return timed;
}

void Report(benchmark::State& state, const std::vector<Timed>& runs, bool bytes) {
  double first = 0, all = 0;
  for (const Timed& t : runs) {
    first += t.firstMs;
    all += t.allMs;
  }
  state.counters["first_ms"] = first / static_cast<double>(runs.size());
  state.counters["all_ms"] = all / static_cast<double>(runs.size());
  state.counters["hits"] = static_cast<double>(runs.back().hits);
  state.counters["from_index"] = static_cast<double>(runs.back().fromIndex);
  if (bytes) state.SetBytesProcessed(state.iterations() * MessagesBytes());
}

void BM_IndexedWordSearch(benchmark::State& state) {
  tavro::SearchQuery query;
  query.text = kRareWord;
  std::vector<Timed> runs;
  for (auto _ : state) runs.push_back(RunSearch(query, tavro::kSearchDatabaseName));
  Report(state, runs, false);
  struct stat db {};
  ::stat(tavro::kSearchDatabaseName, &db);
  state.counters["db_to_messages"] =
      static_cast<double>(db.st_size) / static_cast<double>(MessagesBytes());
}

void BM_ScannedWordSearch(benchmark::State& state) {
  tavro::SearchQuery query;
  query.text = kRareWord;
  std::vector<Timed> runs;
  for (auto _ : state) runs.push_back(RunSearch(query, "no-index.db"));
  Report(state, runs, true);
}

void BM_ScannedPattern(benchmark::State& state) {
  tavro::SearchQuery query;
  query.text = kPattern;
  query.regularExpression = true;
  std::vector<Timed> runs;
  for (auto _ : state) runs.push_back(RunSearch(query, tavro::kSearchDatabaseName));
  Report(state, runs, true);
}

// grep counting over the same files; its count goes to a file, as with its
// output on /dev/null grep would stop at the first match.
void Grep(benchmark::State& state, const std::string& mode, const std::string& pattern) {
  std::vector<std::string> argv = {"sh", "-c",
                                   "LC_ALL=C grep -c \"$@\" > grep.count; test $? -le 1", "sh",
                                   mode, pattern, "--"};
  for (const std::string& id : Home()) {
    argv.push_back(tavro::ResolveName(tavro::JoinPath(id, "Messages.Dat")));
  }
  for (auto _ : state) {
    if (tavro::testsupport::RunProgram(argv) != 0) {
      state.SkipWithError("grep failed");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * MessagesBytes());
}
void BM_GrepFixed(benchmark::State& state) { Grep(state, "-F", kRareWord); }
void BM_GrepPattern(benchmark::State& state) { Grep(state, "-P", kPattern); }

// One BBS indexed into a database of its own, on this thread alone.
void BM_IndexOneBbs(benchmark::State& state) {
  const std::string id = Home().front();
  const std::string database = "one-bbs.db";
  const std::atomic<bool> cancel{false};
  for (auto _ : state) {
    state.PauseTiming();
    for (const char* suffix : {"", "-wal", "-shm"}) ::unlink((database + suffix).c_str());
    std::string error;
    auto index = tavro::SearchIndex::Open(database, error);
    if (!index) std::abort();
    state.ResumeTiming();
    if (!index->IndexBbs(id, cancel)) state.SkipWithError("indexing failed");
  }
  state.SetBytesProcessed(
      state.iterations() *
      static_cast<std::int64_t>(
          tavro::FileSize(tavro::ResolveName(tavro::JoinPath(id, "Messages.Dat"))).value_or(0)));
}

BENCHMARK(BM_IndexOneBbs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_IndexedWordSearch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_ScannedWordSearch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GrepFixed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ScannedPattern)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GrepPattern)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
