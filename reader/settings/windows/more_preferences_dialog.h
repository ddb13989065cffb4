// "Select Additional Preferences": the ten flags of the second preferences
// record, in three groups.
#pragma once

#include <array>

#include "reader/settings/windows/options_dialog.h"

class QAbstractButton;

namespace tavro {

class MorePreferencesDialog : public OptionsDialog {
  Q_OBJECT

 public:
  static constexpr int kFlagCount = 10;

  MorePreferencesDialog(QWidget* owner, HelpRequest help);

  // The control of the i-th flag of the record (0 .. 9).
  QAbstractButton* Control(int flag) const { return controls_[flag]; }

 private:
  void Accept() override;

  std::array<QAbstractButton*, kFlagCount> controls_ = {};
};

}  // namespace tavro
