// The BBS list over 200 BBS directories, and the conference list of a BBS
// with 500 conferences: the scan and model of the one, the rows and the
// whole window (with its progress dialog) of the other; and the rows of a
// BBS as big as a packet gets: 65 535 conferences, 10 000 index files and a
// Messages.Dat of 3 GB that is mostly a hole.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "reader/browse/bbs_entry.h"
#include "reader/browse/bbs_list_rows.h"
#include "reader/browse/conference_rows.h"
#include "reader/browse/windows/bbs_list_model.h"
#include "reader/browse/windows/conference_list.h"
#include "reader/browse/windows/conference_list_model.h"
#include "reader/settings/program_options.h"
#include "tests/support/packet_builder.h"
#include "tests/support/temp_dir.h"
#include "tools/packet_generator.h"

namespace {

constexpr int kBbsCount = 200;
constexpr std::uint16_t kConferenceCount = 500;

// 200 small BBS directories, written once per run.
const tavro::testsupport::TempDir& ManyBbses() {
  static const tavro::testsupport::TempDir dir;
  static const bool written = [] {
    for (int i = 0; i < kBbsCount; ++i) {
      tavro::packetgen::GeneratorOptions options;
      options.bbsId = "BBS" + std::to_string(i);
      options.messages = 20;
      options.seed = static_cast<std::uint32_t>(i + 1);
      const std::string directory = dir.MakeDirectory(options.bbsId);
      if (directory.empty() ||
          !tavro::packetgen::GeneratePacket(options).WriteDirectory(directory)) {
        return false;
      }
    }
    return true;
  }();
  if (!written) std::abort();
  return dir;
}

// One BBS of 500 conferences, each with messages.
const tavro::testsupport::TempDir& WideBbs() {
  static const tavro::testsupport::TempDir dir;
  static const bool written = [] {
    tavro::packetgen::GeneratorOptions options;
    options.bbsId = "WIDE";
    options.conferences = kConferenceCount;
    options.messages = 4 * kConferenceCount;
    const std::string directory = dir.MakeDirectory("WIDE");
    return !directory.empty() &&
           tavro::packetgen::GeneratePacket(options).WriteDirectory(directory);
  }();
  if (!written) std::abort();
  return dir;
}

constexpr unsigned kHugeConferences = 65535;
constexpr unsigned kIndexedConferences = 10000;
constexpr std::uint64_t kHugeMessagesSize = std::uint64_t{3} << 30;

// The first 10 000 conferences hold a message each, listed in its index;
// `sparse`: Messages.Dat then grows to 3 GB with a hole.
const tavro::testsupport::TempDir& HugeBbs(bool sparse) {
  static const tavro::testsupport::TempDir dirs[2];
  static bool written[2] = {false, false};
  const tavro::testsupport::TempDir& dir = dirs[sparse];
  if (!written[sparse]) {
    tavro::testsupport::ControlSpec control;
    control.conferences.clear();
    for (unsigned n = 0; n < kHugeConferences; ++n) {
      control.conferences.push_back({static_cast<std::uint16_t>(n), "C" + std::to_string(n)});
    }
    tavro::testsupport::PacketBuilder builder(control);
    for (unsigned n = 0; n < kIndexedConferences; ++n) {
      tavro::testsupport::MessageSpec message;
      message.conference = static_cast<std::uint16_t>(n);
      builder.Add(message);
    }
    const std::string directory = dir.MakeDirectory("TESTBBS");
    if (directory.empty() || !builder.WriteDirectory(directory)) std::abort();
    if (sparse) std::filesystem::resize_file(directory + "/MESSAGES.DAT", kHugeMessagesSize);
    written[sparse] = true;
  }
  return dir;
}

void BM_ConferenceRowsOfAHugeBbs(benchmark::State& state) {
  const bool sparse = state.range(0) != 0;
  if (chdir(HugeBbs(sparse).Path().c_str()) != 0) std::abort();
  const std::unique_ptr<tavro::BbsEntry> entry = tavro::LoadBbsEntry("TESTBBS");
  if (!entry || entry->control.conferences.size() != kHugeConferences) std::abort();
  for (auto _ : state) {
    const tavro::ConferenceRows rows =
        tavro::BuildConferenceRows(entry->directory, entry->control, false, nullptr);
    if (rows.rows.size() != kHugeConferences + 3u ||
        rows.rows[3 + kIndexedConferences - 1]->total != 1) {
      state.SkipWithError("rows missing");
    }
  }
}

void BM_BbsListOf200(benchmark::State& state) {
  if (chdir(ManyBbses().Path().c_str()) != 0) std::abort();
  for (auto _ : state) {
    tavro::BbsListModel model;
    model.Reset(tavro::ScanBbsDirectories());
    if (model.rowCount() != kBbsCount) state.SkipWithError("rows missing");
    benchmark::DoNotOptimize(model.index(kBbsCount - 1, 3).data());
  }
}

std::unique_ptr<tavro::BbsEntry> WideEntry() {
  if (chdir(WideBbs().Path().c_str()) != 0) std::abort();
  std::unique_ptr<tavro::BbsEntry> entry = tavro::LoadBbsEntry("WIDE");
  if (!entry || entry->control.conferenceCount != kConferenceCount) std::abort();
  return entry;
}

void BM_ConferenceRowsOf500(benchmark::State& state) {
  const std::unique_ptr<tavro::BbsEntry> entry = WideEntry();
  for (auto _ : state) {
    const tavro::ConferenceRows rows =
        tavro::BuildConferenceRows(entry->directory, entry->control, false, nullptr);
    if (rows.rows.size() != kConferenceCount + 3u) state.SkipWithError("rows missing");
  }
}

void BM_ConferenceListWindowOf500(benchmark::State& state) {
  const std::unique_ptr<tavro::BbsEntry> entry = WideEntry();
  tavro::Options().preferences.showOnlyActive = false;  // every conference gets its row
  for (auto _ : state) {
    tavro::ConferenceList list(*entry, nullptr);  // opens no reading window
    if (list.Model()->rowCount() != kConferenceCount + 3) state.SkipWithError("rows missing");
  }
}

BENCHMARK(BM_BbsListOf200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConferenceRowsOf500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConferenceListWindowOf500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConferenceRowsOfAHugeBbs)
    ->ArgName("sparse")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
