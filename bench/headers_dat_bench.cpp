// HEADERS.DAT of the 65 000-message benchmark conference: reading the file
// and looking up every message's section, beside one sequential read of the
// same file (what "reading it once" costs), and parsing a hostile file of a
// section name for every byte offset of Messages.Dat.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/sequential_read.h"
#include "reader/files/control_file.h"
#include "reader/files/headers_dat.h"
#include "reader/files/index_files.h"
#include "reader/files/messages_dat.h"
#include "reader/platform/file_system.h"
#include "tests/support/temp_dir.h"
#include "tools/packet_generator.h"

namespace {

constexpr std::uint32_t kMessages = 65000;

const tavro::testsupport::TempDir& Packet() {
  static const tavro::testsupport::TempDir dir;
  static const bool written =
      tavro::packetgen::WriteBenchmarkConference(dir.Path(), kMessages, true);
  if (!written) std::abort();
  return dir;
}

std::uint64_t MessagesSize() {
  return tavro::FileSize(tavro::JoinPath(Packet().Path(), "Messages.Dat")).value_or(0);
}

std::string HeadersPath() {
  return tavro::ResolveName(tavro::JoinPath(Packet().Path(), "Headers.Dat"));
}

void BM_ReadHeadersDat65K(benchmark::State& state) {
  const std::uint64_t size = MessagesSize();
  std::size_t sections = 0;
  for (auto _ : state) {
    const auto dat = tavro::ReadHeadersDat(Packet().Path(), size, kMessages);
    if (!dat) std::abort();
    sections = dat->Count();
  }
  state.counters["sections"] = static_cast<double>(sections);
  state.counters["file_MB"] =
      static_cast<double>(tavro::FileSize(HeadersPath()).value_or(0)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ReadHeadersDat65K)->Unit(benchmark::kMillisecond);

void BM_SequentialReadHeadersDat(benchmark::State& state) {
  const std::string path = HeadersPath();
  for (auto _ : state) benchmark::DoNotOptimize(tavro::bench::ReadSequentially(path));
}
BENCHMARK(BM_SequentialReadHeadersDat)->Unit(benchmark::kMillisecond);

void BM_FindEverySection65K(benchmark::State& state) {
  const auto dat = tavro::ReadHeadersDat(Packet().Path(), MessagesSize(), kMessages);
  if (!dat) std::abort();
  const auto index = tavro::ReadIndex(Packet().Path(), 0);
  if (!index) std::abort();
  for (auto _ : state) {
    std::size_t found = 0;
    const std::uint16_t count = tavro::IndexCount(*index);
    for (std::uint16_t i = 0; i < count; ++i) {
      found +=
          dat->Find(static_cast<std::uint64_t>((*index)[i].block) * tavro::kBlockSize) != nullptr;
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_FindEverySection65K)->Unit(benchmark::kMillisecond);

// "[0]", "[1]", "[2]", ... for every byte of a 65 000-message Messages.Dat's
// first 8 MB: almost all of them name no header.
void BM_ParseSectionForEveryByte(benchmark::State& state) {
  constexpr std::uint64_t kBytes = 8 * 1024 * 1024;
  std::string hostile;
  hostile.reserve(kBytes * 10);
  char line[32];
  for (std::uint64_t offset = 0; offset < kBytes; ++offset) {
    std::snprintf(line, sizeof line, "[%llx]\n", static_cast<unsigned long long>(offset));
    hostile += line;
  }
  std::size_t sections = 0;
  for (auto _ : state) {
    sections = tavro::ParseHeadersDat(hostile, kBytes, kMessages).Count();
  }
  state.counters["sections"] = static_cast<double>(sections);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * hostile.size()));
}
BENCHMARK(BM_ParseSectionForEveryByte)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
