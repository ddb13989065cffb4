#include "reader/reading/windows/reading_window_factory.h"

#include <QMdiSubWindow>

#include "reader/reading/windows/reading_window.h"
#include "reader/shell/windows/main_window.h"
#include "reader/shell/windows/window_placement.h"

namespace tavro {

QWidget* OpenReadingWindow(MainWindow& main, const ReadingWindowRequest& request) {
  auto* window = new ReadingWindow(request);
  SetWindowBbsId(window, request.bbs.control.bbsId);
  QMdiSubWindow* frame = main.AddSubWindow(window);
  if (!frame) {
    delete window;
    return nullptr;
  }
  // Its first size is the smallest one its controls take.
  frame->resize(frame->sizeHint());
  window->AttachToFrame(frame);
  window->Open();
  return window;
}

}  // namespace tavro
