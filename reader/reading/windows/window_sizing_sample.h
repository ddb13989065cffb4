// The sample window of "C~onference Window Sizing...": a reading window
// without a view, which the user sizes and saves as the default size of
// all reading windows.
#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

#include "reader/reading/windows/reading_command_row.h"
#include "reader/shell/placement_rules.h"
#include "reader/shell/windows/main_window_messages.h"
#include "reader/widgets/window_messages.h"

class QLabel;
class QMdiSubWindow;
class QPlainTextEdit;
class QPushButton;

namespace tavro {

class MainWindow;
class MessageHeaderPanel;

class WindowSizingSample : public QWidget,
                           public MessageGate,
                           public Receives<ReadingWindowPlacing>,
                           public Receives<OwnerMoved> {
  Q_OBJECT

 public:
  WindowSizingSample();

  // Made and placed inside the workspace at the default reading-window size.
  static WindowSizingSample* Open(MainWindow& main);

  QPushButton* Button(ReadingCommand command) const { return row_->Button(command); }
  QPlainTextEdit* TextArea() const { return text_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void BuildControls();
  // Only Save, Cancel and Help, the slider off; again after restoring.
  void SetUp();
  void AttachToFrame(QMdiSubWindow* frame);
  void RunCommand(ReadingCommand command);
  void Quit();

  // Once closed it takes no more messages, as its frame may go only later.
  bool TakesMessages() const override { return !closed_; }
  void On(ReadingWindowPlacing& message) override;
  void On(OwnerMoved& message) override;

  RelativePlacement placement_;
  bool closed_ = false;

  MessageHeaderPanel* header_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  ReadingCommandRow* row_ = nullptr;
  QLabel* status_ = nullptr;
  // What a minimized window hides, until the frame follower takes them.
  std::vector<QWidget*> hiddenWhenMinimized_;
};

// "C~onference Window Sizing...": focuses the open sample, else opens one.
void RunWindowSizing(MainWindow& main);

}  // namespace tavro
