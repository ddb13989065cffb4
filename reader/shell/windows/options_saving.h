// Saving the options from a window: the report of a failed save and the
// question asked when the options have changed.
#pragma once

class QWidget;

namespace tavro {

// Saves the options; on failure the error sound and kOptionsSaveFailedText.
// True when saved.
bool SaveOptionsOrReport(QWidget* owner);
// The question asked when the options have changed; Yes saves them.
void OfferToSaveOptions(QWidget* owner);

}  // namespace tavro
