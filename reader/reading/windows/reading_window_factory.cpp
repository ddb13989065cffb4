#include "reader/reading/windows/reading_window_factory.h"

#include <QMdiSubWindow>

#include "reader/reading/windows/reading_window.h"
#include "reader/shell/windows/main_window.h"
#include "reader/shell/windows/window_placement.h"

namespace tavro {

QMdiSubWindow* OpenReadingWindow(QWidget* mainWindow, const BbsEntry& bbs,
                                 ConferenceSelector selector) {
  auto* main = qobject_cast<MainWindow*>(mainWindow);
  if (!main) return nullptr;
  auto* window = new ReadingWindow(bbs, selector);
  SetWindowBbsId(window, bbs.control.bbsId);
  QMdiSubWindow* frame = main->AddSubWindow(window);
  if (!frame) {
    delete window;
    return nullptr;
  }
  // Its first size is the smallest one its controls take.
  frame->resize(frame->sizeHint());
  window->AttachToFrame(frame);
  window->Open();
  return frame;
}

}  // namespace tavro
