// A window inside the workspace follows the frame that holds it: a move of
// the frame keeps the window's place relative to the main client, and
// minimizing hides the window's controls until the frame is shown again.
#pragma once

#include <QObject>
#include <functional>
#include <vector>

#include "reader/shell/placement_rules.h"

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace tavro {

// The workspace that holds `window`'s frame; none for a top-level window.
QMdiArea* WorkspaceOf(const QWidget* window);

class FrameFollower : public QObject {
 public:
  struct Handlers {
    // After a move of the frame, with `placement` up to date.
    std::function<void()> moved;
    // After minimizing hid the controls, or restoring showed them again.
    std::function<void(bool minimized)> minimizedChanged;
    // The frame became the active one.
    std::function<void()> activated;
  };

  // Owned by `window`, which keeps its place relative to the client in
  // `placement`; `hiddenWhenMinimized` in the order they show again.
  FrameFollower(QWidget& window, QMdiSubWindow& frame, RelativePlacement& placement,
                std::vector<QWidget*> hiddenWhenMinimized, Handlers handlers = {});

  bool Minimized() const { return minimized_; }
  // Shows a minimized frame as it was before: maximized or normal.
  void Restore();
  // A window that has closed follows its frame no more.
  void Stop();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void StateChanged(Qt::WindowStates previous, Qt::WindowStates now);

  QWidget& window_;
  QMdiSubWindow* frame_;
  RelativePlacement& placement_;
  std::vector<QWidget*> hiddenWhenMinimized_;
  Handlers handlers_;
  bool minimized_ = false;
  bool wasMaximized_ = false;
};

}  // namespace tavro
