// "Select Preferences": the flags of the preferences record, the
// attribution template and the wrap column of quotes.
#pragma once

#include <array>

#include "reader/settings/windows/options_dialog.h"

class QCheckBox;
class QLineEdit;

namespace tavro {

class PreferencesDialog : public OptionsDialog {
  Q_OBJECT

 public:
  // The check boxes, in the order the dialog shows them.
  enum Box {
    kBeepOnPersonal,
    kShowOnlyActive,
    kAttributeQuotes,
    kPrependRe,
    kStripRe,
    kNoSliderBar,
    kUseTaglines,
    kUseCutline,
    kBoxCount
  };

  PreferencesDialog(QWidget* owner, HelpRequest help);

  QCheckBox* CheckBox(Box box) const { return boxes_[box]; }
  QLineEdit* AttributionField() const { return attribution_; }
  QLineEdit* WrapColumnField() const { return wrapColumn_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Accept() override;

  std::array<QCheckBox*, kBoxCount> boxes_ = {};
  QLineEdit* attribution_;
  QLineEdit* wrapColumn_;
};

}  // namespace tavro
