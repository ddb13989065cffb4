// Reading one conference of 65 000 messages, beside the limit: one
// sequential read of the same Messages.Dat. The conference's view is read
// from its index, and from a copy of the packet without the index file,
// where one scan of Messages.Dat finds the headers; the conference list's
// count of the view is measured on both.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "reader/files/control_file.h"
#include "reader/files/index_files.h"
#include "reader/files/message_views.h"
#include "reader/files/messages_dat.h"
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

// The same packet without 000.NDX.
const tavro::testsupport::TempDir& UnindexedPacket() {
  static const tavro::testsupport::TempDir dir;
  static const bool written =
      tavro::packetgen::WriteBenchmarkConference(dir.Path(), kMessages) &&
      tavro::DeleteFile(tavro::JoinPath(dir.Path(), tavro::IndexFileName(0)));
  if (!written) std::abort();
  return dir;
}

const tavro::testsupport::TempDir& PacketOf(const benchmark::State& state) {
  return state.range(0) ? Packet() : UnindexedPacket();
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
    const std::uint16_t count =
        tavro::ReadHeaders(Packet().Path(), index ? &*index : nullptr, headers);
    if (count != kMessages) state.SkipWithError("wrong header count");
    benchmark::DoNotOptimize(headers.data());
  }
  state.counters["messages"] = kMessages;
}

// What the header loader does: the view's headers with each entry checked,
// from the index (argument 1) or from the scan (argument 0).
void BM_ReadViewHeaders(benchmark::State& state) {
  const std::string& directory = PacketOf(state).Path();
  for (auto _ : state) {
    const auto index = tavro::ReadViewIndex(directory, 0);
    const tavro::ViewHeaders view = tavro::ReadViewHeaders(directory, 0, "", *index);
    const bool scanned = view.scannedIndex.has_value();
    if (view.headers.size() != kMessages || scanned == (state.range(0) != 0)) {
      state.SkipWithError("wrong view");
    }
    benchmark::DoNotOptimize(view.headers.data());
  }
  state.counters["messages"] = kMessages;
}

// What the conference list does for the conference: one scan for all its
// views, then the view's count.
void BM_CountViewMessages(benchmark::State& state) {
  const std::string& directory = PacketOf(state).Path();
  for (auto _ : state) {
    const tavro::MessageSurvey survey = tavro::SurveyMessages(directory, "");
    if (tavro::CountViewMessages(directory, 0, survey) != kMessages) {
      state.SkipWithError("wrong count");
    }
  }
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
BENCHMARK(BM_ReadViewHeaders)->ArgName("indexed")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountViewMessages)->ArgName("indexed")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMessageOfAll)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
