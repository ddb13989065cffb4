// One run of packet -> first message painted, through the reader's own
// start-up and windows on whatever display Qt is given (tools/
// first-message-time.sh runs it under a virtual X display): a fresh home
// whose inbound directory holds the packet, the packet dialog's Unpack
// pressed, the BBS's conference list opened and conference 0 viewed; the
// clock stops when the reading window's text has painted a message. The
// packet's line is selected THINK milliseconds (default 0) before Unpack
// is pressed, as a user reads it first; the clock starts at the press, or
// at the selection when THINK is 0.
//
//   first_message_driver PACKET UNZIP-SETTING [THINK]   prints the milliseconds
//   first_message_driver PACKET --floor         prints the floor: Messages.Dat
//       inflated with libdeflate and read once, front to back
//   first_message_driver --empty-window         shows an empty main window
//       until it has painted: Qt's own share of the memory a run takes
//   first_message_driver --empty-home           the reader started on a home
//       without BBSes, until its main window has painted
//   first_message_driver --peak-memory ARGUMENTS...   any of the above (not
//       the floor), printing the process's peak resident memory in KiB
//       instead of the milliseconds (tools/peak-memory.sh)
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTreeView>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <unistd.h>

#include "bench/sequential_read.h"
#include "reader/app/window_wiring.h"
#include "reader/browse/windows/bbs_list.h"
#include "reader/browse/windows/bbs_list_model.h"
#include "reader/browse/windows/bbs_windows.h"
#include "reader/browse/windows/conference_list.h"
#include "reader/browse/windows/conference_list_model.h"
#include "reader/reading/windows/reading_window.h"
#include "reader/settings/program_options.h"
#include "reader/shell/windows/main_window.h"
#include "reader/unpack/windows/packet_dialog.h"
#include "tests/support/browse_home.h"
#include "unarchiver/member_inflate.h"
#include "unarchiver/target_directory.h"
#include "unarchiver/zip_archive.h"

namespace {

using namespace tavro;

constexpr int kGiveUpMilliseconds = 120000;

bool reportPeakMemory = false;

// What a run prints once it has ended well: its milliseconds, or with
// --peak-memory the most resident memory the process has had (VmHWM).
int Report(long long milliseconds) {
  if (!reportPeakMemory) {
    std::printf("%lld\n", milliseconds);
    return 0;
  }
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 1;
  char line[256];
  long long peak = -1;
  while (std::fgets(line, sizeof line, status)) {
    if (std::sscanf(line, "VmHWM: %lld kB", &peak) == 1) break;
  }
  std::fclose(status);
  if (peak < 0) return 1;
  std::printf("%lld\n", peak);
  return 0;
}

// Runs the event loop until `done` holds; false when it never did.
bool Await(const std::function<bool()>& done) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > kGiveUpMilliseconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

QAbstractButton* Button(QWidget* window, const char* name) {
  return window->findChild<QAbstractButton*>(QString::fromLatin1(name));
}

// Stops the clock at the first paint of a text area that holds a message.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(QPlainTextEdit* text) : text_(text) { text->viewport()->installEventFilter(this); }
  bool painted = false;
  qint64 at = 0;
  const QElapsedTimer* clock = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!painted && event->type() == QEvent::Paint && !text_->document()->isEmpty()) {
      painted = true;
      at = clock->elapsed();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QPlainTextEdit* text_;
};

// The floor: Messages.Dat inflated in memory with libdeflate, written, and
// read once from the file system.
int Floor(const std::string& packet, const std::string& directory) {
  QElapsedTimer clock;
  clock.start();
  const auto archive = unarchiver::ZipArchive::Open(packet);
  if (!archive) return 1;
  unarchiver::TargetDirectory target(directory);
  unarchiver::MemberInflater inflater;
  for (std::size_t i = 0; i < archive->Entries().size(); ++i) {
    const ZipEntry& entry = archive->Entries()[i];
    if (entry.name != "MESSAGES.DAT") continue;
    unarchiver::Descriptor file;
    const auto data = archive->Locate(i);
    if (!data || target.CreateFile(entry.name, 0600, true, file) != unarchiver::CreateResult::Created ||
        inflater.Write(entry, data->bytes, file.Get()) != unarchiver::MemberResult::Written) {
      return 1;
    }
  }
  if (bench::ReadSequentially(directory + "/MESSAGES.DAT") == 0) return 1;
  std::printf("%lld\n", static_cast<long long>(clock.elapsed()));
  return 0;
}

int Run(const std::string& packet, const std::string& unzipSetting, int thinkMilliseconds) {
  BrowseHome home;
  MessageBoxDriver boxes(QMessageBox::Yes);
  const std::string name = std::filesystem::path(packet).filename().string();
  std::error_code error;
  std::filesystem::copy_file(packet, home.Inbound() + "/" + name, error);
  if (error) return 1;
  if (unzipSetting == "--floor") return Floor(packet, home.Inbound());

  const auto session = StartReader({}, WireReaderWindows);
  Options().inboundPath = home.Inbound();
  Options().unzipCommand = unzipSetting;
  MainWindow* main = session->mainWindow.get();
  auto* list = qobject_cast<BbsList*>(main->BbsListWindow());
  if (!list) return 1;

  // The clock starts when the dialog, once filled, selects its first line
  // (what the selection starts is inside it), or with a THINK at Unpack.
  QElapsedTimer clock;
  bool pressed = false;
  QPointer<PacketDialog> watched;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<PacketDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    if (dialog != watched) {
      watched = dialog;
      QObject::connect(dialog->List(), &QListWidget::itemSelectionChanged, dialog, [&clock] {
        if (!clock.isValid()) clock.start();
      });
      if (!dialog->List()->selectedItems().isEmpty()) clock.start();  // selected already
    }
    if (dialog->IsFilling() || !clock.isValid() || dialog->findChild<QMessageBox*>()) return;
    watch.stop();
    if (thinkMilliseconds > 0) {
      QElapsedTimer thinking;
      thinking.start();
      Await([&] { return thinking.elapsed() >= thinkMilliseconds; });
      clock.start();
    }
    pressed = true;
    Button(dialog, "unpackButton")->click();
  });
  watch.start(1);
  main->RunCommand(MainCommand::Unpack);
  if (!pressed || !Await([list] { return list->Model()->rowCount() == 1; })) return 1;

  list->Container()->setCurrentIndex(list->Model()->index(0, 0));
  Button(list, "openButton")->click();
  ConferenceList* conferences = nullptr;
  if (!Await([&] {
        conferences = BbsWindows::Instance().ConferenceListOf(*list->Model()->Entry(0));
        return conferences && conferences->Model()->PositionOfSelector(0) >= 0;
      })) {
    return 1;
  }
  ConferenceListModel* model = conferences->Model();
  const int position = model->PositionOfSelector(0);
  conferences->Container()->setCurrentIndex(model->index(position, 0));
  Button(conferences, "viewButton")->click();
  auto* reader = qobject_cast<ReadingWindow*>(model->Reader(position));
  if (!reader) return 1;
  FirstPaint paint(reader->TextArea());
  paint.clock = &clock;
  if (!Await([&paint] { return paint.painted; })) return 1;
  return Report(paint.at);
}

}  // namespace

// Waits for the first paint of `window`.
bool AwaitPaint(QWidget& window) {
  class PaintSeen : public QObject {
   public:
    bool seen = false;

   protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Paint) seen = true;
      return QObject::eventFilter(watched, event);
    }
  } filter;
  window.installEventFilter(&filter);
  window.update();  // painted already or not, once more
  const bool painted = Await([&filter] { return filter.seen; });
  window.removeEventFilter(&filter);
  return painted;
}

// Qt's base: a main window with nothing in it.
int EmptyWindow() {
  QMainWindow window;
  window.resize(800, 600);
  window.show();
  return AwaitPaint(window) ? Report(0) : 1;
}

// The reader's own base: its start-up and windows on a home without BBSes.
int EmptyHome() {
  BrowseHome home;
  const auto session = StartReader({}, WireReaderWindows);
  MainWindow* main = session->mainWindow.get();
  if (!main) return 1;
  main->show();
  return AwaitPaint(*main) ? Report(0) : 1;
}

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (!arguments.empty() && arguments.front() == "--peak-memory") {
    reportPeakMemory = true;
    arguments.erase(arguments.begin());
  }
  if (arguments.size() == 1 && arguments[0] == "--empty-window") return EmptyWindow();
  if (arguments.size() == 1 && arguments[0] == "--empty-home") return EmptyHome();
  if ((arguments.size() != 2 && arguments.size() != 3) ||
      (reportPeakMemory && arguments[1] == "--floor")) {
    std::fputs("usage: first_message_driver [--peak-memory] (PACKET (UNZIP-SETTING [THINK] | "
               "--floor) | --empty-window | --empty-home)\n",
               stderr);
    return 2;
  }
  return Run(arguments[0], arguments[1], arguments.size() == 3 ? std::atoi(arguments[2].c_str()) : 0);
}
