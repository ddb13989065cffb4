// "Select Paths": the inbound and outbound directories and the programs
// that pack and unpack packets.
#pragma once

#include <array>

#include "reader/settings/option_checks.h"
#include "reader/settings/windows/options_dialog.h"

class QLineEdit;

namespace tavro {

class PathsDialog : public OptionsDialog {
  Q_OBJECT

 public:
  PathsDialog(QWidget* owner, HelpRequest help);

  QLineEdit* Field(PathField field) const { return fields_[field]; }

 private:
  void Accept() override;

  std::array<QLineEdit*, kPathFieldCount> fields_ = {};
};

}  // namespace tavro
