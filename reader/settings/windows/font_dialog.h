// The font dialogs of "~Fonts": the message font and the list font, with a
// sample in their colours. Apply makes the chosen font the setting at once;
// Cancel after Apply puts the one from before back.
#pragma once

#include <QFontDialog>
#include <functional>
#include <string>

#include "reader/settings/program_options.h"
#include "reader/settings/windows/options_dialog.h"

class QPushButton;

namespace tavro {

enum class FontSetting { Messages, ListBoxes };

struct FontDialogHooks {
  HelpRequest help;
  // The setting changed while the dialog is open (Apply, Cancel after
  // Apply): every window is to show it.
  std::function<void()> fontsChanged;
  // The dialog has opened (its window) or closed (null).
  std::function<void(QWidget* dialog)> opened;
};

class FontSetupDialog : public QFontDialog {
  Q_OBJECT

 public:
  FontSetupDialog(QWidget* owner, FontSetting setting, FontDialogHooks hooks);
  ~FontSetupDialog() override;

  // The font the dialog starts from: the setting's, or its default.
  static QFont StartingFont(FontSetting setting);

  QPushButton* ApplyButton() const { return apply_; }
  QPushButton* ResetButton() const { return reset_; }
  QPushButton* HelpButton() const { return help_; }

  void done(int result) override;

 private:
  // The dialog's font becomes the setting.
  void Store();
  void Apply();

  FontSetting setting_;
  FontDialogHooks hooks_;
  QFont starting_;
  // The setting as it was when the dialog opened, for Cancel after Apply.
  std::string listBoxFont_;
  FontAttributes messageFont_;
  bool optionsChanged_;
  bool applied_ = false;
  QPushButton* apply_ = nullptr;
  QPushButton* reset_ = nullptr;
  QPushButton* help_ = nullptr;
};

// "~Messages..." and "~List boxes...": true after OK, which changed the setting.
bool RunFontDialog(QWidget* owner, FontSetting setting, const FontDialogHooks& hooks);

}  // namespace tavro
