// Control ids on widgets, by which the help table and the dialogs that
// show or hide groups of controls find them.
#pragma once

class QWidget;

namespace tavro {

// The resource id of a control, as the help table and ShowControls name it.
void SetControlId(QWidget* control, int id);
int ControlId(const QWidget* control);  // 0 when none
// Shows or hides the controls of `dialog` whose ids lie in first .. last.
void ShowControls(QWidget* dialog, bool show, int firstId, int lastId);

}  // namespace tavro
