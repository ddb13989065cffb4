#include "reader/reading/windows/window_sizing_sample.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "reader/browse/windows/user_icons.h"
#include "reader/reading/windows/message_header_panel.h"
#include "reader/reading/windows/reading_keys.h"
#include "reader/reading/windows/reading_window_controls.h"
#include "reader/reading/windows/scaled_slider.h"
#include "reader/resources/help_table.h"
#include "reader/settings/settings_io.h"
#include "reader/shell/windows/child_window_keys.h"
#include "reader/shell/windows/frame_following.h"
#include "reader/shell/windows/help_window.h"
#include "reader/shell/windows/main_window.h"
#include "reader/shell/windows/window_placement.h"
#include "reader/widgets/fonts.h"

namespace tavro {

using Command = ReadingCommand;

WindowSizingSample::WindowSizingSample() {
  // A reading window for help as well.
  setObjectName(QStringLiteral("readingWindow"));
  setMouseTracking(true);
  BuildControls();
  SetUp();
}

void WindowSizingSample::BuildControls() {
  ReadingWindowControls controls =
      BuildReadingWindowControls(this, true, [this](Command command) { RunCommand(command); });
  header_ = controls.header;
  text_ = controls.text;
  row_ = controls.row;
  status_ = controls.status;
  new ReadingKeys(this, controls,
                  {[this](Command command) { RunCommand(command); }, [this] { Quit(); }, nullptr,
                   std::nullopt});
  hiddenWhenMinimized_ = std::move(controls.hiddenWhenMinimized);
}

void WindowSizingSample::SetUp() {
  setWindowTitle(QStringLiteral("Default Message Reading Window Size"));
  setWindowIcon(BuiltInIcon(kReadingWindowIcon));
  text_->setPlainText(
      QStringLiteral("\n\n\tMaximize or size the window to your liking, then press Save."));
  const QFont font = FontFromNameSize("10.Helv").value_or(QFont());
  for (std::size_t i = 0; i < ReadingCommandRow::kCommandCount; ++i) {
    const auto command = static_cast<Command>(i);
    QPushButton* button = Button(command);
    button->setFont(font);
    button->setVisible(command == Command::Previous || command == Command::Next ||
                       command == Command::Help);
    button->setEnabled(true);
  }
  ReadingCommandRow::SetLabel(Button(Command::Previous), QStringLiteral("~Save"), true);
  ReadingCommandRow::SetLabel(Button(Command::Next), QStringLiteral("~Cancel"), true);
  for (ScaledSlider* slider : {header_->PositionSlider(), header_->PercentSlider()}) {
    if (slider) slider->setEnabled(false);
  }
  if (QToolButton* stepBack = header_->StepBack()) {
    stepBack->setEnabled(false);
    header_->StepForward()->setEnabled(false);
  }
}

WindowSizingSample* WindowSizingSample::Open(MainWindow& main) {
  auto* sample = new WindowSizingSample;
  QMdiSubWindow* frame = main.AddSubWindow(sample);
  sample->AttachToFrame(frame);
  frame->resize(frame->sizeHint());
  frame->setMinimumWidth(frame->width());
  // The sample starts where new reading windows open.
  WindowPlacement placement = Options().readMsgPos;
  if (placement.cx == 0) placement = FirstReadingPlacement();
  placement.fl = (placement.fl & kPlacementMaximized) ? kPlacementMaximized | kPlaceShow
                                                      : kPlaceRestore | kPlaceShow;
  ApplyPlacement(sample, placement);
  sample->Button(Command::Previous)->setFocus();
  return sample;
}

void RunWindowSizing(MainWindow& main) {
  QWidget* open = main.Dialog(OwnedDialog::WindowSizing);
  if (!open) {
    open = WindowSizingSample::Open(main);
    main.SetDialog(OwnedDialog::WindowSizing, open);
  }
  if (auto* frame = qobject_cast<QMdiSubWindow*>(FrameOf(open))) {
    main.Workspace()->setActiveSubWindow(frame);
  }
}

void WindowSizingSample::AttachToFrame(QMdiSubWindow* frame) {
  FrameFollower::Handlers handlers;
  // Showing the group again brings back what the sample keeps hidden.
  handlers.minimizedChanged = [this](bool minimized) {
    if (!minimized) SetUp();
  };
  new FrameFollower(*this, *frame, placement_, std::move(hiddenWhenMinimized_),
                    std::move(handlers));
}

// Save keeps the sample's placement as the default; every other command
// but Help closes it.
void WindowSizingSample::RunCommand(Command command) {
  if (command == Command::Previous) {
    Options().readMsgPos = QueryPlacement(this);
    Options().optionsChanged = true;
  }
  if (command == Command::Help) {
    ShowHelpPanel(kReadingHelpPanel);
    return;
  }
  Quit();
}

void WindowSizingSample::Quit() { QTimer::singleShot(0, FrameOf(this), &QWidget::close); }

void WindowSizingSample::mouseMoveEvent(QMouseEvent* event) {
  status_->clear();
  QWidget::mouseMoveEvent(event);
}

void WindowSizingSample::On(ReadingWindowPlacing& message) {
  // The first size applied is the smallest the user may drag it to.
  QWidget* frame = FrameOf(this);
  const int decoration = frame->height() - height();
  frame->setMinimumSize(static_cast<std::uint16_t>(message.placement.cx),
                        static_cast<std::uint16_t>(header_->height() + decoration));
}

void WindowSizingSample::On(OwnerMoved& message) {
  KeepRelativePlacement(this, &message.owner, placement_);
}

void WindowSizingSample::closeEvent(QCloseEvent* event) {
  event->accept();
  closed_ = true;
}

}  // namespace tavro
