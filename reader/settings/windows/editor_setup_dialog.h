// "Editor Setup": the editor program and the way its sessions run.
#pragma once

#include <cstdint>
#include <optional>

#include "reader/settings/program_options.h"
#include "reader/settings/windows/options_dialog.h"

class QLineEdit;
class QListWidget;

namespace tavro {

class EditorSetupDialog : public OptionsDialog {
  Q_OBJECT

 public:
  EditorSetupDialog(QWidget* owner, HelpRequest help);

  QLineEdit* PathField() const { return path_; }
  QListWidget* SessionList() const { return sessions_; }

 private:
  // Asks the program's type and fills the list, choosing `current` where
  // the type allows it.
  void Examine(std::optional<EditorSessionType> current);
  void Accept() override;

  QLineEdit* path_;
  QListWidget* sessions_;
};

}  // namespace tavro
