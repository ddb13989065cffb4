// The message list of a 65 000-message conference on the offscreen
// platform: from the reading window's "~List" until the list has been
// filled and painted once, first when "~List" makes the list and then when
// it shows the hidden list again (which builds its rows again); and the
// first list in the thread order, whose rows are the replies' tree.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <cstdlib>
#include <memory>

#include "reader/app/reader_startup.h"
#include "reader/reading/sort_order.h"
#include "reader/settings/settings_io.h"
#include "reader/browse/bbs_entry.h"
#include "reader/reading/windows/message_list_model.h"
#include "reader/reading/windows/message_list_window.h"
#include "reader/reading/windows/reading_window.h"
#include "reader/reading/windows/reading_window_factory.h"
#include "reader/shell/windows/main_window.h"
#include "tests/support/temp_dir.h"
#include "tools/packet_generator.h"

namespace {

constexpr std::uint32_t kMessages = 65000;

struct Reader {
  tavro::testsupport::TempDir home;
  std::unique_ptr<tavro::ReaderSession> session;
  std::unique_ptr<tavro::BbsEntry> bbs;
};
std::unique_ptr<Reader> reader;  // gone before the application

Reader& OpenReader() {
  static const bool ready = [] {
    reader = std::make_unique<Reader>();
    qputenv("TAVRO_HOME", QByteArray::fromStdString(reader->home.Path()));
    reader->session = tavro::StartReader({});
    if (!reader->session->mainWindow || !QDir().mkpath(QStringLiteral("BENCH")) ||
        !tavro::packetgen::WriteBenchmarkConference("BENCH", kMessages)) {
      return false;
    }
    reader->bbs = tavro::LoadBbsEntry("BENCH");
    return reader->bbs != nullptr;
  }();
  if (!ready) std::abort();
  return *reader;
}

tavro::ReadingWindow* OpenWindow() {
  Reader& opened = OpenReader();
  tavro::MainWindow& main = *opened.session->mainWindow;
  return static_cast<tavro::ReadingWindow*>(
      tavro::OpenReadingWindow(main, tavro::ReadingWindowRequest{*opened.bbs, 0, main, nullptr}));
}

void CloseWindow(tavro::ReadingWindow* window) {
  const QPointer<QWidget> frame = window->parentWidget();
  frame->close();
  QCoreApplication::processEvents();
  delete frame.data();
}

// "~List", then the whole list painted at once (into an image: the
// offscreen platform may skip painting a window nobody looks at).
bool ShowList(tavro::ReadingWindow* window) {
  window->Button(tavro::ReadingCommand::List)->click();
  tavro::MessageListWindow* list = window->ListWindow();
  if (!list || list->Model()->Totals().total != kMessages) return false;
  list->grab();
  return true;
}

// The conference's own sort: by number, or by thread.
void SortConference(int primaryKey) {
  const std::string& bbsId = OpenReader().bbs->control.bbsId;
  tavro::SortOrder sort = {};
  sort.key[0] = static_cast<tavro::SortKey>(primaryKey);
  if (!tavro::SaveSortInfo(bbsId, 0, sort)) std::abort();
}

// The first list in the conference's sort: the argument is its primary
// key (1 the message number, 7 the thread order).
void BM_FirstList(benchmark::State& bench) {
  const auto key = static_cast<int>(bench.range(0));
  SortConference(key);
  for (auto _ : bench) {
    bench.PauseTiming();
    tavro::ReadingWindow* window = OpenWindow();
    bench.ResumeTiming();
    if (!window || !ShowList(window) ||
        window->ListWindow()->Model()->HasThreads() != (key == tavro::kSortThread)) {
      bench.SkipWithError("no list of every message in its order");
      return;
    }
    bench.PauseTiming();
    CloseWindow(window);
    bench.ResumeTiming();
  }
  bench.counters["rows"] = kMessages;
  SortConference(tavro::kSortNumber);
}
BENCHMARK(BM_FirstList)
    ->ArgName("sort")
    ->Arg(tavro::kSortNumber)
    ->Arg(tavro::kSortThread)
    ->Unit(benchmark::kMillisecond);

void BM_ListShownAgain(benchmark::State& bench) {
  SortConference(tavro::kSortNumber);
  tavro::ReadingWindow* window = OpenWindow();
  if (!window || !ShowList(window)) {
    bench.SkipWithError("no list of every message");
    return;
  }
  for (auto _ : bench) {
    bench.PauseTiming();
    window->ListWindow()->hide();
    bench.ResumeTiming();
    if (!ShowList(window)) bench.SkipWithError("no list of every message");
  }
  bench.counters["rows"] = kMessages;
  CloseWindow(window);
}
BENCHMARK(BM_ListShownAgain)->Unit(benchmark::kMillisecond);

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
