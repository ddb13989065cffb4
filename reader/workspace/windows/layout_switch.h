// View > Layout: the classic windows, or the one-window layout over the
// main window's workspace. The choice is kept in the profile and comes
// back at the next start.
#pragma once

#include "reader/workspace/layout_settings.h"

namespace tavro {

class MainWindow;
class OneWindowView;

// Wires the layout commands and, once the main window has made its
// windows, shows the layout the profile keeps.
void WireLayouts(MainWindow& main);
// Shows `layout` and keeps the choice.
void ShowLayout(MainWindow& main, Layout layout);
// The one-window layout's view while it is shown.
OneWindowView* ShownOneWindowView(const MainWindow& main);

}  // namespace tavro
