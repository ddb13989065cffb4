#include "reader/app/options_wiring.h"

#include "reader/settings/program_options.h"
#include "reader/settings/windows/color_setup_dialog.h"
#include "reader/settings/windows/editor_setup_dialog.h"
#include "reader/settings/windows/font_dialog.h"
#include "reader/settings/windows/more_preferences_dialog.h"
#include "reader/settings/windows/paths_dialog.h"
#include "reader/settings/windows/preferences_dialog.h"
#include "reader/settings/windows/product_information_dialog.h"
#include "reader/shell/windows/help_window.h"
#include "reader/shell/windows/main_window.h"
#include "reader/unpack/windows/inbound_watch.h"
#include "reader/widgets/look_changes.h"

namespace tavro {
namespace {

void ShowControlHelp(const QWidget* control) { ShowHelpPanel(HelpPanelForFocus(control)); }

void RunFontCommand(MainWindow& main, FontSetting setting) {
  FontDialogHooks hooks;
  hooks.help = ShowControlHelp;
  hooks.fontsChanged = [] { LookChanges::Instance().PostFontsChanged(); };
  hooks.opened = [&main, setting](QWidget* dialog) {
    Send(&main, FontDialogOpened{setting == FontSetting::Messages ? FontDialogKind::Messages
                                                                  : FontDialogKind::ListBoxes,
                                 dialog});
  };
  if (RunFontDialog(&main, setting, hooks)) LookChanges::Instance().PostFontsChanged();
}

}  // namespace

void WireOptionsDialogs(MainWindow& main) {
  main.SetCommandHandler(MainCommand::MessageFont,
                         [](MainWindow& m) { RunFontCommand(m, FontSetting::Messages); });
  main.SetCommandHandler(MainCommand::ListFont,
                         [](MainWindow& m) { RunFontCommand(m, FontSetting::ListBoxes); });
  main.SetCommandHandler(MainCommand::Colors, [](MainWindow& m) {
    if (RunOptionsDialog<ColorSetupDialog>(&m, ShowControlHelp)) {
      LookChanges::Instance().PostColorsChanged();
    }
  });
  main.SetCommandHandler(MainCommand::Paths, [](MainWindow& m) {
    // The packet dialog scans the inbound path anew each time it fills; the
    // watch for arriving packets moves to the new one.
    if (RunOptionsDialog<PathsDialog>(&m, ShowControlHelp)) InboundWatch::Of(m).Retarget();
  });
  main.SetCommandHandler(MainCommand::Editor, [](MainWindow& m) {
    RunOptionsDialog<EditorSetupDialog>(&m, ShowControlHelp);
  });
  main.SetCommandHandler(MainCommand::Preferences, [](MainWindow& m) {
    RunOptionsDialog<PreferencesDialog>(&m, ShowControlHelp);
  });
  main.SetCommandHandler(MainCommand::MorePreferences, [](MainWindow& m) {
    RunOptionsDialog<MorePreferencesDialog>(&m, ShowControlHelp);
  });
  main.SetCommandHandler(MainCommand::ProductInformation,
                         [](MainWindow& m) { RunProductInformationDialog(&m); });
}

}  // namespace tavro
