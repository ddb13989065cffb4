// The BBS list over 200 BBS directories, and the conference list of a BBS
// with 500 conferences: the scan and model of the one, the rows and the
// whole window (with its progress dialog) of the other.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "reader/browse/bbs_entry.h"
#include "reader/browse/bbs_list_rows.h"
#include "reader/browse/conference_rows.h"
#include "reader/browse/windows/bbs_list_model.h"
#include "reader/browse/windows/conference_list.h"
#include "reader/browse/windows/conference_list_model.h"
#include "reader/settings/program_options.h"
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
  tavro::Options().preferences.showOnlyActive = 0;  // every conference gets its row
  for (auto _ : state) {
    tavro::ConferenceList list(*entry, nullptr);  // opens no reading window
    if (list.Model()->rowCount() != kConferenceCount + 3) state.SkipWithError("rows missing");
  }
}

BENCHMARK(BM_BbsListOf200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConferenceRowsOf500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConferenceListWindowOf500)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
