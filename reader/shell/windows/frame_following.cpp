#include "reader/shell/windows/frame_following.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <utility>

#include "reader/shell/windows/child_window_keys.h"
#include "reader/shell/windows/window_placement.h"
#include "reader/widgets/control_groups.h"

namespace tavro {

QMdiArea* WorkspaceOf(const QWidget* window) {
  const auto* frame = qobject_cast<const QMdiSubWindow*>(FrameOf(const_cast<QWidget*>(window)));
  return frame ? frame->mdiArea() : nullptr;
}

FrameFollower::FrameFollower(QWidget& window, QMdiSubWindow& frame, RelativePlacement& placement,
                             std::vector<QWidget*> hiddenWhenMinimized, Handlers handlers)
    : QObject(&window),
      window_(window),
      frame_(&frame),
      placement_(placement),
      hiddenWhenMinimized_(std::move(hiddenWhenMinimized)),
      handlers_(std::move(handlers)) {
  frame.installEventFilter(this);
  connect(&frame, &QMdiSubWindow::windowStateChanged, this, &FrameFollower::StateChanged);
}

void FrameFollower::Restore() {
  if (!frame_->isMinimized()) return;
  if (wasMaximized_) {
    frame_->showMaximized();
  } else {
    frame_->showNormal();
  }
}

void FrameFollower::Stop() {
  frame_->removeEventFilter(this);
  disconnect(frame_, nullptr, this, nullptr);
}

bool FrameFollower::eventFilter(QObject* watched, QEvent* event) {
  if (watched == frame_ && event->type() == QEvent::Move) {
    KeepRelativePlacement(&window_, nullptr, placement_);
    if (handlers_.moved) handlers_.moved();
  }
  return false;
}

void FrameFollower::StateChanged(Qt::WindowStates previous, Qt::WindowStates now) {
  if ((now & Qt::WindowActive) && !(previous & Qt::WindowActive) && handlers_.activated) {
    handlers_.activated();
  }
  const bool minimized = now & Qt::WindowMinimized;
  if (minimized == minimized_) return;
  minimized_ = minimized;
  if (minimized) wasMaximized_ = previous & Qt::WindowMaximized;
  ShowControls(&window_, !minimized, hiddenWhenMinimized_);
  if (handlers_.minimizedChanged) handlers_.minimizedChanged(minimized);
}

}  // namespace tavro
