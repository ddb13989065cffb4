// A reader home for the browsing windows' tests: a fresh TAVRO_HOME with an
// inbound directory beside it, kivex first on PATH, and helpers that put
// fixture packets and BBS directories in place before the reader starts.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "reader/app/reader_startup.h"
#include "tests/support/built_programs.h"
#include "tests/support/packet_builder.h"
#include "tests/support/window_test_support.h"

class QAbstractButton;

namespace tavro {

class BbsList;
class ConferenceList;
class MainWindow;

// How long a test waits for kivex and unzip to identify or unpack a packet:
// generous, since a sanitizer build on a loaded machine is slow.
constexpr int kUnarchiverWait = 30000;

class BrowseHome {
 public:
  // `layout` as TestHome takes it: none for a new home.
  explicit BrowseHome(std::optional<Layout> layout = Layout::kWindows);
  ~BrowseHome();

  std::string Home() const { return home_.Path().toStdString(); }
  std::string Inbound() const;
  // The fixture packet `fixture` as `name` in the inbound directory; false,
  // with a warning naming the file, when the fixture is missing or the copy
  // failed: the test checks the result, so a missing fixture fails it.
  [[nodiscard]] bool CopyFixture(const std::string& fixture, const std::string& name) const;
  // The BBS directory `directory` in the home, written from `packet`; false
  // with a warning when it could not be written.
  [[nodiscard]] bool WriteBbs(const std::string& directory,
                              const testsupport::PacketBuilder& packet) const;

 private:
  TestHome home_;
  testsupport::BuiltProgramsOnPath programs_;
};

// What a browsing window test begins with: a BrowseHome, its message boxes
// answered with `answer`, and the reader, started once the test has put its
// packets and BBS directories in place.
struct BrowseReader : BrowseHome {
  explicit BrowseReader(QMessageBox::StandardButton answer = QMessageBox::Ok,
                        std::optional<Layout> layout = Layout::kWindows)
      : BrowseHome(layout), boxes(answer) {}
  // The reader with its windows; the inbound path is the home's. The BBS
  // list's model, and that of each conference list opened here, is
  // checked for as long as it lives (CheckModel).
  void Start();
  MainWindow* Main() const { return session->mainWindow.get(); }
  BbsList* List() const;
  // Selects row `row` of the BBS list and opens its conference list.
  ConferenceList* OpenConferenceList(int row = 0) const;

  MessageBoxDriver boxes;
  std::unique_ptr<ReaderSession> session;
};

class PacketDialog;
// Runs `action` once on the packet dialog when it is the active modal
// window and has filled its list; then opens the dialog, by the Unpack
// command or by clicking `opener` (a window's Unpack button), which returns
// when the dialog is dismissed.
void RunPacketDialogWith(MainWindow* main, const std::function<void(PacketDialog&)>& action,
                         QAbstractButton* opener = nullptr);
// Through the packet dialog the Unpack command opens: selects the line of
// the BBS `bbsId` and presses Unpack; false when the dialog had no such
// line to unpack.
[[nodiscard]] bool UnpackFromPacketDialog(MainWindow* main, const QString& bbsId);

}  // namespace tavro
