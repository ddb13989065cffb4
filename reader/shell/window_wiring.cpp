#include "reader/shell/window_wiring.h"

#include "reader/resources/help_table.h"
#include "reader/shell/help_window.h"
#include "reader/shell/main_window.h"

namespace tavro {

void WireReaderWindows(MainWindow& main) {
  // Without the help panels the help commands stay disabled.
  if (const HelpInstance* help = CurrentHelpInstance(); help && help->IsAvailable()) {
    main.SetCommandHandler(kUsingHelpCommand, [](MainWindow&) { ShowUsingHelp(); });
    main.SetCommandHandler(kGeneralHelpCommand,
                           [](MainWindow&) { ShowHelpPanel(kGeneralHelpPanel); });
    main.SetCommandHandler(kKeysHelpCommand, [](MainWindow&) { ShowHelpPanel(kKeysHelpPanel); });
    main.SetCommandHandler(kHelpIndexCommand, [](MainWindow&) { ShowHelpIndex(); });
  }
}

}  // namespace tavro
