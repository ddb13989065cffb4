// What the window tests share: a fresh home per test, a driver that
// answers the message boxes the windows show, and the reader started in
// both.
#pragma once

#include <QFont>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <optional>

#include "reader/app/reader_startup.h"
#include "reader/workspace/layout_settings.h"

class QAbstractItemModel;
class QTreeView;

namespace tavro {

class MainWindow;

// True when every character of `font` takes the same width, as the
// message text's columns need (some monospaced fonts do not say so).
bool KeepsColumns(const QFont& font);

// Checks every change `model` signals and every answer it gives, for the
// rest of its life; the first inconsistency fails the running test.
void CheckModel(QAbstractItemModel* model);

// The column's text of each row `view` shows, top to bottom, after a dot
// per level the row is indented: rows inside a folded thread are left out.
QStringList ShownRows(const QTreeView* view, int column);

// Whether the frame's title bar, as its style lays it out, has a close
// button to click.
bool TitleBarHasCloseButton(QWidget* frame);

// A temporary TAVRO_HOME; the reader's settings start from the defaults.
// Its profile chooses `layout`, so that a test of the classic windows gets
// them although a new home starts in one window; none: a new home, with no
// profile yet.
class TestHome {
 public:
  explicit TestHome(std::optional<Layout> layout = Layout::kWindows);
  ~TestHome();
  QString Path() const { return directory_.path() + "/home"; }
  std::string ProgramPath() const;

 private:
  QTemporaryDir directory_;
};

// Answers every modal message box with `answer` and keeps what they said.
class MessageBoxDriver : public QObject {
 public:
  explicit MessageBoxDriver(QMessageBox::StandardButton answer = QMessageBox::Ok);
  void SetAnswer(QMessageBox::StandardButton answer) { answer_ = answer; }
  // The next boxes take these answers in turn, before the standing one.
  void AnswerInTurn(std::initializer_list<QMessageBox::StandardButton> answers) {
    queued_ = answers;
  }

  QStringList captions;
  QStringList texts;
  QList<QMessageBox::StandardButton> defaults;

 private:
  void Answer();

  QMessageBox::StandardButton answer_;
  QList<QMessageBox::StandardButton> queued_;
  QTimer timer_;
};

// The reader started in a fresh home, its message boxes answered with
// `answer`; `wire` sets up the windows of the other subsystems, as
// StartReader's does.
struct StartedReader {
  explicit StartedReader(QMessageBox::StandardButton answer = QMessageBox::Ok,
                         const WindowWiring& wire = nullptr);
  MainWindow* Main() const { return session->mainWindow.get(); }

  TestHome home;
  MessageBoxDriver boxes;
  std::unique_ptr<ReaderSession> session;
};

}  // namespace tavro
