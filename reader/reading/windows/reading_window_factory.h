// The factory the program's assembly hands the conference lists: it makes
// a reading window for one view of a BBS.
#pragma once

#include "reader/browse/windows/reading_window_request.h"

namespace tavro {

class MainWindow;

// A ReadingWindowFactory: the window as a sub-window of the workspace
// (MainWindow::AddSubWindow) with its BBS id set for the placements
// (SetWindowBbsId), loaded and showing the message last read; null when it
// cannot be made.
QWidget* OpenReadingWindow(MainWindow& main, const ReadingWindowRequest& request);

}  // namespace tavro
