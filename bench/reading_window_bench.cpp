// Opening a reading window on a 65 000-message conference until its first
// message is shown (what the conference list does when a conference is
// chosen): the index, the header load, the display order, the read flags
// and the first message, on the offscreen platform; the same conference as
// a BBS of today sends it (HEADERS.DAT, QWKE, kludge lines, ANSI texts),
// whose whole fields the loader reads too. Beside them, one sequential read
// of the conference's Messages.Dat. And Reply pressed in that window until
// the editor runs: the reply's file written and the editor spawned, the
// session listed. And a 64 KB ANSI message drawn into a text area. Beside
// the reading window, the one-window layout: the same conference opened and
// its first message shown, a frame of its 65 000-row list scrolled and
// painted, and a switch between the two BBSes' loaded conferences.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/allocation_counter.h"
#include "bench/sequential_read.h"
#include "reader/app/reader_startup.h"
#include "reader/browse/bbs_entry.h"
#include "reader/compose/windows/edit_sessions.h"
#include "reader/platform/file_system.h"
#include "reader/platform/process.h"
#include "reader/reading/windows/message_list_model.h"
#include "reader/reading/windows/message_text_presenter.h"
#include "reader/reading/windows/reading_window.h"
#include "reader/reading/windows/reading_window_factory.h"
#include "reader/settings/program_options.h"
#include "reader/shell/windows/main_window.h"
#include "reader/workspace/windows/layout_switch.h"
#include "reader/workspace/windows/one_window_view.h"
#include "tests/support/temp_dir.h"
#include "tools/packet_extensions.h"
#include "tools/packet_generator.h"

namespace {

constexpr std::uint32_t kMessages = 65000;

struct Reader {
  tavro::testsupport::TempDir home;
  std::unique_ptr<tavro::ReaderSession> session;
  std::unique_ptr<tavro::BbsEntry> bbs;     // the 1990s layout
  std::unique_ptr<tavro::BbsEntry> modern;  // with what today's BBSes add
};

// Made on first use, gone before the application: its windows need it.
std::unique_ptr<Reader> reader;

// A reader whose home holds the BBSes "BENCH" and "MODERN" with one
// conference each. Its editor is the shell adding a line of the user's to
// the file (a text of nothing but the quote would be asked about before
// the envelope), run directly: what is measured of a reply ends where the
// editor's own start-up begins.
Reader& OpenReader() {
  static const bool ready = [] {
    reader = std::make_unique<Reader>();
    qputenv("TAVRO_HOME", QByteArray::fromStdString(reader->home.Path()));
    qputenv("TEMP", QByteArray::fromStdString(reader->home.Path()));
    const std::string editor = tavro::FindProgram("sh") + " -c 'echo Thanks >> \"$0\"'";
    reader->session = tavro::StartReader({}, [editor](tavro::MainWindow&) {
      tavro::Options().editorPath = editor;
      tavro::Options().editorSessionType = tavro::EditorSessionType::Direct;
    });
    if (!reader->session->mainWindow) return false;
    if (!QDir().mkpath(QStringLiteral("BENCH")) || !QDir().mkpath(QStringLiteral("MODERN")) ||
        !tavro::packetgen::WriteBenchmarkConference("BENCH", kMessages) ||
        !tavro::packetgen::WriteBenchmarkConference("MODERN", kMessages, true)) {
      return false;
    }
    reader->bbs = tavro::LoadBbsEntry("BENCH");
    reader->modern = tavro::LoadBbsEntry("MODERN");
    return reader->bbs != nullptr && reader->modern != nullptr;
  }();
  if (!ready) std::abort();
  return *reader;
}

std::string MessagesPath() { return tavro::JoinPath(OpenReader().bbs->directory, "Messages.Dat"); }

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

constexpr double kMegabyte = 1024.0 * 1024.0;

void BM_SequentialRead(benchmark::State& bench) {
  const std::string path = MessagesPath();
  const std::uint64_t size = tavro::FileSize(path).value_or(0);
  for (auto _ : bench) {
    if (tavro::bench::ReadSequentially(path) != size) bench.SkipWithError("short read");
  }
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * size));
}
BENCHMARK(BM_SequentialRead)->Unit(benchmark::kMillisecond);

// Each opening follows a sequential read of the same file, so that the
// ratio holds whatever else the machine is doing. peak_MB is the most the
// opening held at once above what was held before it; kept_MB what the open
// view goes on holding.
void BM_OpenReadingWindow(benchmark::State& bench, bool modern) {
  Reader& opened = OpenReader();
  tavro::MainWindow& main = *opened.session->mainWindow;
  const tavro::BbsEntry& bbs = modern ? *opened.modern : *opened.bbs;
  const std::string path = tavro::JoinPath(bbs.directory, "Messages.Dat");
  Clock::duration reading{}, opening{};
  std::size_t peak = 0, kept = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    const Clock::time_point readStart = Clock::now();
    tavro::bench::ReadSequentially(path);
    reading += Clock::now() - readStart;
    const std::size_t before = tavro::bench::BytesHeld();
    tavro::bench::MarkPeak();
    bench.ResumeTiming();

    const Clock::time_point openStart = Clock::now();
    // Owned by the main window, as one whose conference list has closed.
    QWidget* made =
        tavro::OpenReadingWindow(main, tavro::ReadingWindowRequest{bbs, 0, main, nullptr});
    opening += Clock::now() - openStart;
    if (!made) {
      bench.SkipWithError("no reading window");
      return;
    }
    auto* window = static_cast<tavro::ReadingWindow*>(made);
    QWidget* frame = made->parentWidget();
    if (window->State().text.empty()) bench.SkipWithError("no message shown");
    bench.PauseTiming();
    peak = std::max(peak, tavro::bench::PeakSinceMark() - before);
    kept = std::max(kept, tavro::bench::BytesHeld() - before);
    const QPointer<QWidget> closing = frame;
    frame->close();  // saves its read flags and placement, then goes
    QCoreApplication::processEvents();
    delete closing.data();
    bench.ResumeTiming();
  }
  bench.counters["messages"] = kMessages;
  const auto iterations = static_cast<double>(bench.iterations());
  bench.counters["sequential_ms"] = Milliseconds(reading) / iterations;
  bench.counters["x_sequential"] = Milliseconds(opening) / Milliseconds(reading);
  bench.counters["peak_MB"] = static_cast<double>(peak) / kMegabyte;
  bench.counters["kept_MB"] = static_cast<double>(kept) / kMegabyte;
}
BENCHMARK_CAPTURE(BM_OpenReadingWindow, Plain, false)->Unit(benchmark::kMillisecond);
// HEADERS.DAT is read on a thread of its own beside the header load.
BENCHMARK_CAPTURE(BM_OpenReadingWindow, WithHeadersDat, true)->Unit(benchmark::kMillisecond);

// A 64 KB ANSI text into a reading window's text area: the screen played
// and drawn in its colours, as showing such a message does.
void BM_ShowAnsiMessage64K(benchmark::State& bench) {
  const std::string art = tavro::packetgen::AnsiArtText(65536);
  QPlainTextEdit area;
  tavro::MessageTextPresenter presenter(&area);
  for (auto _ : bench) {
    presenter.Show(art, tavro::MessageHeader(), false, false);
    if (!presenter.ShowsRendered()) bench.SkipWithError("not drawn");
  }
  bench.counters["rows"] = area.document()->blockCount();
}
BENCHMARK(BM_ShowAnsiMessage64K)->Unit(benchmark::kMillisecond);

// Reply on a message in the middle of the conference; the envelope at the
// end is cancelled, so nothing is stored and the file goes. With HEADERS.DAT
// the BBS speaks UTF-8, and the reply is written in it.
void BM_ReplyToEditorStarted(benchmark::State& bench, bool modern) {
  Reader& opened = OpenReader();
  tavro::MainWindow& main = *opened.session->mainWindow;
  tavro::SetEnvelopeStep([](QWidget&, tavro::EnvelopeUse, tavro::EditSession&) { return false; });
  const tavro::BbsEntry& bbs = modern ? *opened.modern : *opened.bbs;
  QWidget* made =
      tavro::OpenReadingWindow(main, tavro::ReadingWindowRequest{bbs, 0, main, nullptr});
  auto* window = static_cast<tavro::ReadingWindow*>(made);
  if (!window) {
    bench.SkipWithError("no reading window");
    return;
  }
  tavro::Send(window, tavro::ShowMessage{kMessages / 2});
  QPushButton* reply = window->Button(tavro::ReadingWindow::Command::Reply);
  for (auto _ : bench) {
    reply->click();
    bench.PauseTiming();
    if (RunningEditSessions(main).empty()) bench.SkipWithError("no editor started");
    const Clock::time_point limit = Clock::now() + std::chrono::seconds(10);
    while (!RunningEditSessions(main).empty() && Clock::now() < limit) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    bench.ResumeTiming();
  }
  tavro::SetEnvelopeStep(nullptr);
  bench.counters["messages"] = kMessages;
  delete made->parentWidget();
}
BENCHMARK_CAPTURE(BM_ReplyToEditorStarted, Plain, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ReplyToEditorStarted, WithHeadersDat, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The one-window layout over the reader's workspace, made once; back to
// the classic windows when `windows` asks for them.
tavro::OneWindowView& LayoutView() {
  tavro::MainWindow& main = *OpenReader().session->mainWindow;
  if (tavro::OneWindowView* shown = tavro::ShownOneWindowView(main)) return *shown;
  main.resize(1200, 800);
  tavro::ShowLayout(main, tavro::Layout::kOneWindow);
  tavro::OneWindowView* view = tavro::ShownOneWindowView(main);
  if (!view) std::abort();
  return *view;
}

bool Shows(const tavro::OneWindowView& view, const tavro::BbsEntry& bbs,
           tavro::ConferenceSelector selector) {
  const tavro::ReadingState* state = view.State();
  return state && state->directory == bbs.directory && state->selector == selector &&
         !state->text.empty();
}

// What choosing the conference in the folder tree does: the view loaded as
// the reading window loads it, listed, and its first message shown. Before
// each, the BBS's empty bookmarks view is shown, so that the conference is
// opened anew.
void BM_OpenInOneWindow(benchmark::State& bench, bool modern) {
  Reader& opened = OpenReader();
  tavro::OneWindowView& view = LayoutView();
  const tavro::BbsEntry& bbs = modern ? *opened.modern : *opened.bbs;
  for (auto _ : bench) {
    bench.PauseTiming();
    view.ShowView(bbs.directory, tavro::kBookmarksSelector);
    bench.ResumeTiming();
    view.ShowView(bbs.directory, 0);
    if (!Shows(view, bbs, 0)) bench.SkipWithError("no message shown");
  }
  bench.counters["messages"] = kMessages;
}
BENCHMARK_CAPTURE(BM_OpenInOneWindow, Plain, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenInOneWindow, WithHeadersDat, true)->Unit(benchmark::kMillisecond);

// From one BBS's conference to the other's and back: each switch keeps the
// marks of the view left and shows the other one's message.
void BM_SwitchInOneWindow(benchmark::State& bench) {
  Reader& opened = OpenReader();
  tavro::OneWindowView& view = LayoutView();
  const tavro::BbsEntry* pair[] = {opened.bbs.get(), opened.modern.get()};
  view.ShowView(pair[1]->directory, 0);
  int next = 0;
  for (auto _ : bench) {
    view.ShowView(pair[next]->directory, 0);
    if (!Shows(view, *pair[next], 0)) bench.SkipWithError("not switched");
    next = 1 - next;
  }
  bench.counters["messages"] = kMessages;
}
BENCHMARK(BM_SwitchInOneWindow)->Unit(benchmark::kMillisecond);

// One frame of scrolling the 65 000-row list: the list moved by a page and
// painted at once, as a drag of its scroll bar repaints it.
void BM_ScrollOneWindowList(benchmark::State& bench) {
  Reader& opened = OpenReader();
  tavro::OneWindowView& view = LayoutView();
  view.ShowView(opened.bbs->directory, 0);
  QTreeView* list = view.List();
  QScrollBar* bar = list->verticalScrollBar();
  const int page = std::max(1, bar->pageStep());
  int value = 0;
  for (auto _ : bench) {
    value = value + page > bar->maximum() ? 0 : value + page;
    bar->setValue(value);
    list->viewport()->repaint();
  }
  bench.counters["rows"] = view.ListModel() ? view.ListModel()->rowCount() : 0;
  bench.counters["rows_per_frame"] = page;
}
BENCHMARK(BM_ScrollOneWindowList)->Unit(benchmark::kMillisecond);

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
