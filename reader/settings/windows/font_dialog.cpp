#include "reader/settings/windows/font_dialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

#include "reader/widgets/colors.h"
#include "reader/widgets/fonts.h"

namespace tavro {
namespace {

// The list font when none is set.
constexpr const char* kDefaultListFont = "8.Helv";

}  // namespace

FontSetupDialog::FontSetupDialog(QWidget* owner, FontSetting setting, FontDialogHooks hooks)
    : QFontDialog(owner),
      setting_(setting),
      hooks_(std::move(hooks)),
      starting_(StartingFont(setting)),
      listBoxFont_(Options().listBoxFont),
      messageFont_(Options().messageFont),
      optionsChanged_(Options().optionsChanged) {
  const bool messages = setting_ == FontSetting::Messages;
  setObjectName(messages ? QStringLiteral("messageFontDialog") : QStringLiteral("listFontDialog"));
  setWindowTitle(messages ? QStringLiteral("Select Message Window Font")
                          : QStringLiteral("Select List Box Font"));
  // Our own widgets, so that the buttons and the sample can be ours too.
  setOption(QFontDialog::DontUseNativeDialog);
  setCurrentFont(starting_);

  if (auto* sample = findChild<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit"))) {
    sample->setText(messages ? QStringLiteral("Message Text") : QStringLiteral("List Box Text"));
    if (messages) {
      ApplyMessageColors(sample);
    } else {
      ApplyListColors(sample);
    }
  }
  if (auto* buttons = findChild<QDialogButtonBox*>()) {
    apply_ = buttons->addButton(QDialogButtonBox::Apply);
    reset_ = buttons->addButton(QDialogButtonBox::Reset);
    help_ = buttons->addButton(QDialogButtonBox::Help);
    apply_->setObjectName(QStringLiteral("applyButton"));
    reset_->setObjectName(QStringLiteral("resetButton"));
    help_->setObjectName(QStringLiteral("helpButton"));
    connect(apply_, &QPushButton::clicked, this, &FontSetupDialog::Apply);
    connect(reset_, &QPushButton::clicked, this, [this] { setCurrentFont(starting_); });
    connect(help_, &QPushButton::clicked, this, [this] {
      if (hooks_.help) hooks_.help(help_);
    });
  }
  if (hooks_.opened) hooks_.opened(this);
}

FontSetupDialog::~FontSetupDialog() {
  if (hooks_.opened) hooks_.opened(nullptr);
}

QFont FontSetupDialog::StartingFont(FontSetting setting) {
  if (setting == FontSetting::Messages) return MessageFont();
  if (auto font = FontFromNameSize(Options().listBoxFont)) return *font;
  return *FontFromNameSize(kDefaultListFont);
}

void FontSetupDialog::Store() {
  ProgramOptions& options = Options();
  if (setting_ == FontSetting::Messages) {
    options.messageFont = AttributesFromFont(currentFont());
  } else {
    options.listBoxFont = NameSizeFromFont(currentFont());
  }
  options.optionsChanged = true;
}

void FontSetupDialog::Apply() {
  Store();
  applied_ = true;
  if (hooks_.fontsChanged) hooks_.fontsChanged();
}

void FontSetupDialog::done(int result) {
  if (result == QDialog::Accepted) {
    Store();
  } else if (applied_) {
    ProgramOptions& options = Options();
    options.listBoxFont = listBoxFont_;
    options.messageFont = messageFont_;
    options.optionsChanged = optionsChanged_;
    if (hooks_.fontsChanged) hooks_.fontsChanged();
  }
  QFontDialog::done(result);
}

bool RunFontDialog(QWidget* owner, FontSetting setting, const FontDialogHooks& hooks) {
  FontSetupDialog dialog(owner, setting, hooks);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace tavro
