// Packing 500 stored replies (about 1 MB) into a REP packet, beside the
// limit: running "zip -j -m" on the same reply file directly. Both are
// timed on the wall clock, since the archiver's time is a child's.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "reader/files/control_file.h"
#include "reader/files/index_files.h"
#include "reader/files/messages_dat.h"
#include "reader/files/reply_file.h"
#include "reader/packing/pack_replies.h"
#include "reader/platform/file_system.h"
#include "reader/settings/program_options.h"
#include "reader/unpack/archivers.h"
#include "tests/support/packet_builder.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using tavro::testsupport::ReadFileBytes;
using tavro::testsupport::WriteFileBytes;

constexpr int kReplies = 500;
constexpr const char* kBbsId = "BENCH";

// Text of about 2 KB that compresses like prose: words from a small list.
std::string ReplyText(unsigned seed) {
  static const char* const words[] = {"the",   "reply",      "message", "board",   "packet", "door",
                                      "sysop", "conference", "upload",  "tonight", "about",  "and"};
  std::string text;
  // The loop ends at the first length of 2000 or more. The longest word plus its separator is 11
  // characters, so a text has at most 2010 before the final newline, and 500 of them make about 1
  // MB.
  while (text.size() < 2000) {
    // The unsigned product wraps, and the same seed gives the same text on every run. Seed 0
    // becomes 12345: 12345 >> 16 is 0, which picks "the", and (12345 >> 8) % 11 is 48 % 11 = 4, so
    // a space follows.
    seed = seed * 1103515245u + 12345u;
    text += words[(seed >> 16) % (sizeof words / sizeof words[0])];
    text += (seed >> 8) % 11 == 0 ? "\n" : " ";
  }
  return text + "\n";
}

// Stores the replies once through AppendReply, then keeps the bytes of the reply file and its
// index in memory, so that Reset can put both back without storing 500 replies again.
struct Home {
  tavro::testsupport::TempDir root;
  std::string directory, outbound, replyFile, index, replies, indexBytes;

  Home() {
    directory = root.MakeDirectory(kBbsId);
    outbound = root.MakeDirectory("outbound");
    for (int i = 0; i < kReplies; ++i) {
      tavro::testsupport::MessageSpec spec;
      spec.subject = "Reply " + std::to_string(i);
      tavro::MessageHeader h = tavro::testsupport::PacketBuilder::MakeHeader(spec, 0, "0");
      if (tavro::AppendReply(directory, h, ReplyText(static_cast<unsigned>(i)), kBbsId) != 1) {
        std::abort();
      }
    }
    replyFile = tavro::JoinPath(directory, tavro::ReplyFileName(kBbsId));
    index = tavro::JoinPath(directory, tavro::IndexFileName(tavro::kRepliesSelector));
    // Read only after the last reply is stored, since these bytes are what each run starts from.
    replies = ReadFileBytes(replyFile);
    indexBytes = ReadFileBytes(index);
  }
  // The replies stored again and no packet, as before a run.
  void Reset() const {
    // The packet has to go first: zip would update an archive it found there instead of making a
    // new one.
    tavro::DeleteFile(Packet());
    if (!WriteFileBytes(replyFile, replies) || !WriteFileBytes(index, indexBytes)) std::abort();
  }
  std::string Packet() const { return tavro::JoinPath(outbound, "BENCH.REP"); }
};

// Built on the first call and shared by both benchmarks, so they pack the same bytes.
const Home& TheHome() {
  static const Home home;
  return home;
}

void BM_PackReplies(benchmark::State& state) {
  const Home& home = TheHome();
  const tavro::ProgramOptions options = tavro::DefaultProgramOptions();
  const tavro::StopSignal stop;
  for (auto _ : state) {
    state.PauseTiming();
    home.Reset();
    state.ResumeTiming();
    const auto outcome = tavro::PackReplies(
        {home.directory, kBbsId, home.outbound, tavro::ArchiverKind::Zip, false}, options, stop);
    // The count is checked too, so a packet with only some of the replies is an error.
    if (outcome.result != tavro::PackResult::Packed || outcome.replies != kReplies) {
      state.SkipWithError("packing failed");
    }
  }
  state.counters["reply_bytes"] = static_cast<double>(home.replies.size());
}

void BM_ZipDirectly(benchmark::State& state) {
  const Home& home = TheHome();
  for (auto _ : state) {
    state.PauseTiming();
    home.Reset();
    state.ResumeTiming();
    // "-j" stores the file without its directory, and "-m" deletes it once archived, so each
    // iteration needs the Reset before it.
    if (tavro::testsupport::RunProgram({"zip", "-j", "-m", home.Packet(), home.replyFile}) != 0) {
      state.SkipWithError("zip failed");
    }
  }
  state.counters["reply_bytes"] = static_cast<double>(home.replies.size());
}

BENCHMARK(BM_PackReplies)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZipDirectly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
