// Unpacking a 65 000-message packet with the real programs, each started
// as tavro starts its UnZip program: tavro-unzip, Info-ZIP unzip behind
// kivex, and libdeflate-gunzip on the same deflated bytes of Messages.Dat
// (taken out of the packet and given a gzip header and trailer), the
// yardstick tavro-unzip is set beside.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "reader/unpack/zip_directory.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tools/packet_generator.h"
#include "unarchiver/zip_archive.h"

namespace {

using namespace tavro;

constexpr int kMessages = 65000;
constexpr int kConferences = 5;

// The generated packet, and Messages.Dat's deflated bytes as a gzip file.
struct Packets {
  testsupport::TempDir directory;
  std::string packet = directory.File("P65K.QWK");
  std::string gzip = directory.File("MESSAGES.DAT.gz");
  bool ready = false;

  Packets() {
    packetgen::GeneratorOptions options;
    options.messages = kMessages;
    options.conferences = kConferences;
    if (!packetgen::GeneratePacket(options).WritePacket(packet)) return;
    const auto archive = unarchiver::ZipArchive::Open(packet);
    if (!archive) return;
    for (std::size_t i = 0; i < archive->Entries().size(); ++i) {
      const ZipEntry& entry = archive->Entries()[i];
      const auto data = archive->Locate(i);
      if (entry.name != "MESSAGES.DAT" || !data) continue;
      std::string bytes("\x1f\x8b\x08\0\0\0\0\0\0\xff", 10);
      bytes.append(reinterpret_cast<const char*>(data->bytes), entry.compressedSize);
      for (const std::uint64_t field : {std::uint64_t{entry.crc}, entry.size & 0xFFFFFFFF}) {
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(field >> shift));
      }
      ready = testsupport::WriteFileBytes(gzip, bytes);
    }
  }
};

Packets& ThePackets() {
  static Packets packets;
  return packets;
}

// Runs `argv` once per iteration into an emptied directory `out`.
void RunEach(benchmark::State& state, const std::string& out, const std::vector<std::string>& argv) {
  if (!ThePackets().ready) {
    state.SkipWithError("the packet could not be generated");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(out);
    std::filesystem::create_directory(out);
    state.ResumeTiming();
    if (testsupport::RunProgram(argv) != 0) {
      state.SkipWithError("the program failed");
      return;
    }
  }
}

void BM_TavroUnzip(benchmark::State& state) {
  const std::string out = ThePackets().directory.File("tavro-unzip");
  RunEach(state, out, {TAVRO_UNZIP_PATH, "-oC", ThePackets().packet, out + "/", "*"});
}

void BM_KivexAndInfoZipUnzip(benchmark::State& state) {
  const std::string out = ThePackets().directory.File("kivex");
  RunEach(state, out, {KIVEX_PATH, "-oC", ThePackets().packet, out + "/", "*"});
}

void BM_LibdeflateGunzipOfMessagesDat(benchmark::State& state) {
  const std::string out = ThePackets().directory.File("gunzip");
  RunEach(state, out,
          {"sh", "-c", "exec libdeflate-gunzip -c '" + ThePackets().gzip + "' > '" + out + "/MESSAGES.DAT'"});
}

BENCHMARK(BM_TavroUnzip)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibdeflateGunzipOfMessagesDat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KivexAndInfoZipUnzip)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
