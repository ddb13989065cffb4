// Opening a reading window on a 65 000-message conference until its first
// message is shown: the index, the header load, the display order, the read
// flags and the first message, on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QPointer>
#include <cstdlib>
#include <memory>

#include "reader/browse/bbs_entry.h"
#include "reader/reading/reading_window.h"
#include "reader/reading/reading_window_factory.h"
#include "reader/shell/main_window.h"
#include "reader/shell/reader_startup.h"
#include "tests/support/temp_dir.h"
#include "tools/packet_generator.h"

namespace {

constexpr std::uint32_t kMessages = 65000;

struct Reader {
  tavro::testsupport::TempDir home;
  std::unique_ptr<tavro::ReaderSession> session;
  std::unique_ptr<tavro::BbsEntry> bbs;
};

// Made on first use, gone before the application: its windows need it.
std::unique_ptr<Reader> reader;

// A reader whose home holds the BBS "BENCH" with one conference.
Reader& OpenReader() {
  static const bool ready = [] {
    reader = std::make_unique<Reader>();
    qputenv("TAVRO_HOME", QByteArray::fromStdString(reader->home.Path()));
    reader->session = tavro::StartReader({});
    if (!reader->session->mainWindow) return false;
    if (!QDir().mkpath(QStringLiteral("BENCH")) ||
        !tavro::packetgen::WriteBenchmarkConference("BENCH", kMessages)) {
      return false;
    }
    reader->bbs = tavro::LoadBbsEntry("BENCH");
    return reader->bbs != nullptr;
  }();
  if (!ready) std::abort();
  return *reader;
}

void BM_OpenReadingWindow(benchmark::State& bench) {
  Reader& opened = OpenReader();
  opened.bbs->currentConference = 0;
  for (auto _ : bench) {
    QMdiSubWindow* frame =
        tavro::OpenReadingWindow(opened.session->mainWindow.get(), *opened.bbs, 0);
    if (!frame) {
      bench.SkipWithError("no reading window");
      return;
    }
    auto* window = static_cast<tavro::ReadingWindow*>(frame->widget());
    if (window->State().text.empty()) bench.SkipWithError("no message shown");
    bench.PauseTiming();
    const QPointer<QMdiSubWindow> closing = frame;
    frame->close();  // saves its read flags and placement, then goes
    QCoreApplication::processEvents();
    delete closing.data();
    bench.ResumeTiming();
  }
  bench.counters["messages"] = kMessages;
}
BENCHMARK(BM_OpenReadingWindow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  reader.reset();
  return 0;
}
