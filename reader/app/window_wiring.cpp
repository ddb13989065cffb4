#include "reader/app/window_wiring.h"

#include "reader/browse/windows/bbs_list.h"
#include "reader/reading/windows/reading_window.h"
#include "reader/reading/windows/sort_options_dialog.h"
#include "reader/resources/help_table.h"
#include "reader/shell/windows/help_window.h"
#include "reader/shell/windows/main_window.h"
#include "reader/unpack/windows/packet_dialog.h"

namespace tavro {

void WireReaderWindows(MainWindow& main) {
  main.SetBbsListFactory(&BbsList::Create);
  main.SetCommandHandler(kUnpackCommand, &RunPacketDialog);
  main.SetCommandHandler(kWindowSizingCommand, &RunWindowSizing);
  main.SetCommandHandler(kDefaultSortingCommand, [](MainWindow& m) { RunDefaultSortDialog(&m); });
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
