/*
 * Saves the program options and shows a box when that fails; the question is skipped unless the
 * options are marked as changed, and a Yes runs the same reporting save.
 */
#include "reader/shell/windows/options_saving.h"

#include "reader/settings/program_options.h"
#include "reader/settings/settings_io.h"
#include "reader/shell/string_table.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/message_box.h"

namespace tavro {

bool SaveOptionsOrReport(QWidget* owner) {
  if (SaveProgramOptions()) return true;
  ShowMessageBox(owner, Alarm::Error, QMessageBox::Information, StringText(kErrorCaption),
                 StringText(kOptionsSaveFailedText));
  return false;
}

void OfferToSaveOptions(QWidget* owner) {
  if (!Options().optionsChanged) return;
  // Yes is the default: No drops the changes made in this run.
  if (ShowMessageBox(owner, Alarm::None, QMessageBox::Question, StringText(kSaveOptionsCaption),
                     StringText(kSaveOptionsQuestionText), QMessageBox::Yes | QMessageBox::No,
                     QMessageBox::Yes) == QMessageBox::Yes) {
    // The result can be dropped because a failed save has already been reported to the user.
    SaveOptionsOrReport(owner);
  }
}

}  // namespace tavro
