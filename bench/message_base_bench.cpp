// Reading one conference of 65 000 messages, beside the limit: one
// sequential read of the same Messages.Dat.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "reader/files/control_file.h"
#include "reader/files/message_base.h"
#include "reader/platform/file_system.h"
#include "tests/support/temp_dir.h"
#include "tools/packet_generator.h"

namespace {

constexpr std::uint32_t kMessages = 65000;

// Written once per run, removed at exit.
const tavro::testsupport::TempDir& Packet() {
  static const tavro::testsupport::TempDir dir;
  static const bool written = tavro::packetgen::WriteBenchmarkConference(dir.Path(), kMessages);
  if (!written) std::abort();
  return dir;
}

std::uint64_t MessagesSize() {
  return tavro::FileSize(tavro::JoinPath(Packet().Path(), "Messages.Dat")).value_or(0);
}

void BM_SequentialRead(benchmark::State& state) {
  const std::string path = tavro::JoinPath(Packet().Path(), "Messages.Dat");
  std::vector<char> buffer(1 << 20);
  for (auto _ : state) {
    const tavro::File file = tavro::File::Open(path, tavro::OpenMode::Read);
    std::uint64_t offset = 0;
    long long n;
    while ((n = file.ReadAt(offset, buffer.data(), buffer.size())) > 0) {
      offset += static_cast<std::uint64_t>(n);
    }
    benchmark::DoNotOptimize(buffer.data());
    if (offset != MessagesSize()) state.SkipWithError("short read");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * MessagesSize()));
}

void BM_ReadIndexAndHeaders(benchmark::State& state) {
  std::vector<tavro::MessageHeader> headers;
  for (auto _ : state) {
    const auto index = tavro::ReadIndex(Packet().Path(), 0);
    const std::uint16_t count = tavro::ReadHeaders(Packet().Path(), index ? &*index : nullptr,
                                                   headers);
    if (count != kMessages) state.SkipWithError("wrong header count");
    benchmark::DoNotOptimize(headers.data());
  }
  state.counters["messages"] = kMessages;
}

void BM_ReadMessageOfAll(benchmark::State& state) {
  const auto index = tavro::ReadIndex(Packet().Path(), 0);
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    tavro::MessageHeader header;
    for (std::uint16_t i = 0; i < kMessages; ++i) {
      const auto text = tavro::ReadMessage(Packet().Path(), index ? &*index : nullptr, i, header);
      if (!text) {
        state.SkipWithError("message missing");
        break;
      }
      bytes += text->size();
    }
  }
  state.counters["text_bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_SequentialRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadIndexAndHeaders)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMessageOfAll)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
