#include "reader/settings/windows/preferences_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "reader/platform/cp437.h"
#include "reader/settings/option_checks.h"
#include "reader/settings/program_options.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/message_box.h"

namespace tavro {
namespace {

struct BoxSpec {
  const char* name;
  const char* text;
  bool Preferences::*flag;
};
const BoxSpec kBoxes[PreferencesDialog::kBoxCount] = {
    {"beepOnPersonalBox", "Beep on personal messages", &Preferences::beepOnPersonal},
    {"showOnlyActiveBox", "Show only active conferences", &Preferences::showOnlyActive},
    {"attributeQuotesBox", "Attribute quotes", &Preferences::attributeQuotes},
    {"prependReBox", "Prepend \"Re:\" to response subject lines", &Preferences::prependRe},
    {"stripReBox", "Strip existing \"Re:\" from subject lines", &Preferences::stripRe},
    {"noSliderBarBox", "No slider bar in reading window", &Preferences::noSliderBar},
    {"useTaglinesBox", "Use Taglines", &Preferences::useTaglines},
    {"useCutlineBox", "Use TAVRO Cutline", &Preferences::useCutline},
};

// What the wrap column field takes besides digits.
bool IsEditingKey(int key) {
  return key == Qt::Key_Backspace || key == Qt::Key_Tab || key == Qt::Key_Backtab ||
         key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

PreferencesDialog::PreferencesDialog(QWidget* owner, HelpRequest help)
    : OptionsDialog(owner, "preferencesDialog", "Select Preferences", std::move(help)),
      attribution_(new QLineEdit(this)),
      wrapColumn_(new QLineEdit(this)) {
  const ProgramOptions& options = Options();
  for (int box = 0; box < kBoxCount; ++box) {
    auto* check = new QCheckBox(QString::fromLatin1(kBoxes[box].text), this);
    check->setObjectName(QString::fromLatin1(kBoxes[box].name));
    check->setChecked(options.preferences.*kBoxes[box].flag);
    boxes_[box] = check;
  }
  attribution_->setObjectName(QStringLiteral("attributionField"));
  attribution_->setMaxLength(int(kAttributionLimit));
  attribution_->setText(QString::fromStdString(Cp437ToUtf8(options.attribution)));
  wrapColumn_->setObjectName(QStringLiteral("wrapColumnField"));
  wrapColumn_->setText(QString::number(options.preferences.wrapColumn));
  // Pasted text too holds digits only.
  wrapColumn_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), wrapColumn_));
  wrapColumn_->installEventFilter(this);

  const auto enableAttribution = [this] {
    attribution_->setEnabled(boxes_[kAttributeQuotes]->isChecked());
  };
  const auto enableTaglines = [this] {
    boxes_[kUseTaglines]->setEnabled(boxes_[kUseCutline]->isChecked());
  };
  enableAttribution();
  enableTaglines();
  connect(boxes_[kAttributeQuotes], &QCheckBox::toggled, this, enableAttribution);
  connect(boxes_[kUseCutline], &QCheckBox::toggled, this, enableTaglines);

  auto* grid = new QGridLayout;
  int row = 0;
  grid->addWidget(boxes_[kBeepOnPersonal], row++, 0, 1, 2);
  grid->addWidget(boxes_[kShowOnlyActive], row++, 0, 1, 2);
  grid->addWidget(boxes_[kAttributeQuotes], row, 0);
  grid->addWidget(attribution_, row++, 1);
  grid->addWidget(new QLabel(QStringLiteral("Wrap Column for Quotes:"), this), row, 0);
  grid->addWidget(wrapColumn_, row++, 1, Qt::AlignLeft);
  for (Box box : {kPrependRe, kStripRe, kNoSliderBar, kUseTaglines, kUseCutline}) {
    grid->addWidget(boxes_[box], row++, 0, 1, 2);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(MakeButtons());
  resize(520, 320);
  boxes_[kBeepOnPersonal]->setFocus();
}

bool PreferencesDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == wrapColumn_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    const bool digit =
        text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9');
    // Keys that type nothing (the arrows, Delete) keep their work.
    if (!digit && !text.isEmpty() && text[0].isPrint() && !IsEditingKey(key->key())) {
      SoundAlarm(Alarm::Warning);
      return true;
    }
  }
  return OptionsDialog::eventFilter(watched, event);
}

void PreferencesDialog::Accept() {
  ProgramOptions& options = Options();
  for (int box = 0; box < kBoxCount; ++box) {
    options.preferences.*kBoxes[box].flag = boxes_[box]->isChecked();
  }
  if (boxes_[kAttributeQuotes]->isChecked()) {
    options.attribution = Utf8ToCp437(attribution_->text().toStdString());
  }
  const WrapColumnCheck wrap = CheckWrapColumn(wrapColumn_->text().toStdString());
  switch (wrap.problem) {
    case WrapColumnProblem::None:
      options.preferences.wrapColumn = wrap.column;
      break;
    case WrapColumnProblem::NotANumber:
      ShowMessageBox(this, Alarm::Note, QMessageBox::Information, StringText(kNoticeCaption),
                     QStringLiteral("Invalid value for wrap column.  Setting not changed."));
      break;
    case WrapColumnProblem::OutOfRange:
      ShowMessageBox(this, Alarm::Note, QMessageBox::Information, StringText(kNoticeCaption),
                     QStringLiteral("Wrap column must be between %1 and %2.  Setting not changed.")
                         .arg(kLowestWrapColumn)
                         .arg(kHighestWrapColumn));
      break;
  }
  options.optionsChanged = true;
  accept();
}

}  // namespace tavro
