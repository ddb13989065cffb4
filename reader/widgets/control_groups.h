// Groups of controls that a window shows or hides together (while its frame
// is minimized, for one).
#pragma once

#include <vector>

class QWidget;

namespace tavro {

// Shows or hides `controls` of `dialog`, in one repaint: shown in the given
// order, each lowered below the ones before; hidden in the reverse order.
void ShowControls(QWidget* dialog, bool show, const std::vector<QWidget*>& controls);

}  // namespace tavro
