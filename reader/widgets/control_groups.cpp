#include "reader/widgets/control_groups.h"

#include <QWidget>

namespace tavro {

void ShowControls(QWidget* dialog, bool show, const std::vector<QWidget*>& controls) {
  if (!dialog) return;
  // One repaint for the whole group, not one per control.
  dialog->setUpdatesEnabled(false);
  if (show) {
    for (QWidget* control : controls) {
      control->show();
      control->lower();
    }
  } else {
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) (*it)->hide();
  }
  dialog->setUpdatesEnabled(true);
}

}  // namespace tavro
