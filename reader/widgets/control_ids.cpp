#include "reader/widgets/control_ids.h"

#include <QList>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace tavro {
namespace {

const char* const kControlIdProperty = "tavroControlId";

}  // namespace

void SetControlId(QWidget* control, int id) { control->setProperty(kControlIdProperty, id); }

int ControlId(const QWidget* control) { return control->property(kControlIdProperty).toInt(); }

void ShowControls(QWidget* dialog, bool show, int firstId, int lastId) {
  if (!dialog) return;
  QList<QWidget*> controls;
  for (QWidget* child : dialog->findChildren<QWidget*>()) {
    const int id = ControlId(child);
    if (id >= firstId && id <= lastId) controls.append(child);
  }
  std::stable_sort(controls.begin(), controls.end(),
                   [](QWidget* a, QWidget* b) { return ControlId(a) < ControlId(b); });
  // One repaint for the whole range, not one per control.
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
