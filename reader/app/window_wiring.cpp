#include "reader/app/window_wiring.h"

#include "reader/app/options_wiring.h"
#include "reader/browse/windows/bbs_list.h"
#include "reader/compose/windows/edit_sessions.h"
#include "reader/compose/windows/envelope_dialog.h"
#include "reader/compose/windows/program_taglines.h"
#include "reader/packing/windows/package_dialog.h"
#include "reader/reading/windows/reading_window_factory.h"
#include "reader/reading/windows/sort_options_dialog.h"
#include "reader/reading/windows/window_sizing_sample.h"
#include "reader/resources/help_table.h"
#include "reader/shell/windows/help_window.h"
#include "reader/shell/windows/main_window.h"
#include "reader/unpack/windows/packet_dialog.h"

namespace tavro {

void WireReaderWindows(MainWindow& main) {
  // The conference lists open their reading windows through this factory.
  main.SetBbsListFactory([](MainWindow& m) { return BbsList::Create(m, &OpenReadingWindow); });
  main.SetCommandHandler(MainCommand::Unpack, &RunPacketDialog);
  main.SetCommandHandler(MainCommand::Pack, &RunPackageDialog);
  main.SetCommandHandler(MainCommand::WindowSizing, &RunWindowSizing);
  main.SetCommandHandler(MainCommand::DefaultSorting,
                         [](MainWindow& m) { RunDefaultSortDialog(&m); });
  // Every editor session is addressed in the envelope; its taglines start
  // loading now.
  SetEnvelopeStep([](QWidget& owner, EnvelopeUse use, EditSession& session) {
    return ShowEnvelope(&owner, use, session) == EnvelopeDialog::kConfirmed;
  });
  ProgramTaglines();
  WireOptionsDialogs(main);
  // Without the help panels the help commands stay disabled.
  if (const HelpInstance* help = CurrentHelpInstance(); help && help->IsAvailable()) {
    main.SetCommandHandler(MainCommand::UsingHelp, [](MainWindow&) { ShowUsingHelp(); });
    main.SetCommandHandler(MainCommand::GeneralHelp,
                           [](MainWindow&) { ShowHelpPanel(kGeneralHelpPanel); });
    main.SetCommandHandler(MainCommand::KeysHelp,
                           [](MainWindow&) { ShowHelpPanel(kKeysHelpPanel); });
    main.SetCommandHandler(MainCommand::HelpIndex, [](MainWindow&) { ShowHelpIndex(); });
  }
}

}  // namespace tavro
