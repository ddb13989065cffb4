#include "reader/app/window_wiring.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <map>

#include "reader/addressbook/windows/address_book_dialog.h"
#include "reader/app/options_wiring.h"
#include "reader/browse/windows/bbs_list.h"
#include "reader/browse/windows/bbs_list_model.h"
#include "reader/compose/windows/edit_sessions.h"
#include "reader/compose/windows/envelope_dialog.h"
#include "reader/compose/windows/program_taglines.h"
#include "reader/packing/windows/package_dialog.h"
#include "reader/reading/windows/reading_window_factory.h"
#include "reader/reading/windows/sort_options_dialog.h"
#include "reader/reading/windows/window_sizing_sample.h"
#include "reader/resources/help_table.h"
#include "reader/search/windows/find_window.h"
#include "reader/search/windows/program_search_index.h"
#include "reader/shell/startup_options.h"
#include "reader/shell/windows/child_window_keys.h"
#include "reader/shell/windows/help_window.h"
#include "reader/shell/windows/main_window.h"
#include "reader/shell/windows/window_list.h"
#include "reader/unpack/packet_scan.h"
#include "reader/unpack/windows/inbound_watch.h"
#include "reader/unpack/windows/packet_dialog.h"
#include "reader/unpack/windows/packet_unpacking.h"
#include "reader/workspace/windows/layout_switch.h"
#include "reader/workspace/windows/one_window_view.h"
#include "reader/workspace/windows/search_field.h"

namespace tavro {
namespace {

// One address book at a time: a second "~Address book" brings it forward.
void RunAddressBook(MainWindow& main) {
  QWidget* open = main.Dialog(OwnedDialog::AddressBook);
  if (!open) {
    auto* dialog = new AddressBookDialog(ReaderAddressBookPath(),
                                         {[] { ShowHelpPanel(kAddressBookHelpPanel); },
                                          [](QWidget& closed) {
                                            RemoveWindowListEntry(&closed);
                                            Post(MainWindow::Instance(),
                                                 DestroyDialog{OwnedDialog::AddressBook});
                                          }});
    main.AddSubWindow(dialog);
    AddWindowListEntry(dialog->windowTitle(), dialog);
    main.SetDialog(OwnedDialog::AddressBook, dialog);
    open = dialog;
  }
  if (auto* frame = qobject_cast<QMdiSubWindow*>(FrameOf(open))) {
    if (frame->isMinimized()) frame->showNormal();  // brought forward means shown
    frame->show();
    main.Workspace()->setActiveSubWindow(frame);
  }
}

// One search window at a time: a second "Find in all BBSes..." brings it
// forward, its results kept. The one-window layout searches from its field
// over the folder tree instead, as it shows no sub-windows.
void RunFindWindow(MainWindow& main) {
  if (OneWindowView* layout = ShownOneWindowView(main)) {
    layout->Search()->Focus();
    return;
  }
  QWidget* open = main.Dialog(OwnedDialog::FindWindow);
  if (!open) {
    auto* window = new FindWindow([](QWidget& closed) {
      RemoveWindowListEntry(&closed);
      Post(MainWindow::Instance(), DestroyDialog{OwnedDialog::FindWindow});
    });
    main.AddSubWindow(window);
    AddWindowListEntry(window->windowTitle(), window);
    main.SetDialog(OwnedDialog::FindWindow, window);
    open = window;
  }
  if (auto* frame = qobject_cast<QMdiSubWindow*>(FrameOf(open))) {
    frame->show();
    main.Workspace()->setActiveSubWindow(frame);
  }
  static_cast<FindWindow*>(open)->SearchText()->setFocus();
}

}  // namespace

void OfferWaitingPackets(MainWindow& main) {
  const auto* list = qobject_cast<BbsList*>(main.BbsListWindow());
  if (!list || list->Model()->rowCount() > 0 || list->UnpacksInProgress() > 0 ||
      !PacketUnpacking::Of(main).IsIdle()) {
    return;
  }
  // Sorted by id and date: the last of each BBS is its newest.
  std::map<std::string, std::string> newest;
  for (const PacketEntry& entry : ListTaggedPackets(Options().inboundPath)) {
    if (entry.notPacket == NotPacketReason::None) newest[ShortBbsId(entry.bbsId)] = entry.path;
  }
  std::vector<std::string> paths;
  for (const auto& [id, path] : newest) paths.push_back(path);
  InboundWatch::Of(main).OfferWaiting(paths);
}

void WireReaderWindows(MainWindow& main) {
  // The conference lists open their reading windows through this factory.
  main.SetBbsListFactory([](MainWindow& m) { return BbsList::Create(m, &OpenReadingWindow); });
  main.SetCommandHandler(MainCommand::Unpack, &RunPacketDialog);
  main.SetPacketOpener([&main](const std::vector<std::string>& paths) {
    PacketUnpacking::Of(main).UnpackFiles(paths);
  });
  // Packets arriving while the reader runs are noticed from now on.
  InboundWatch::Of(main);
  main.SetCommandHandler(MainCommand::Pack, &RunPackageDialog);
  main.SetCommandHandler(MainCommand::AddressBook, &RunAddressBook);
  main.SetCommandHandler(MainCommand::FindInAllBbses, &RunFindWindow);
  // The search index follows every unpack and deletion from now on.
  StartProgramSearchIndex();
  main.SetCommandHandler(MainCommand::WindowSizing, &RunWindowSizing);
  main.SetCommandHandler(MainCommand::DefaultSorting,
                         [](MainWindow& m) { RunDefaultSortDialog(&m); });
  // Every editor session is addressed in the envelope; its taglines start
  // loading now.
  SetEnvelopeStep([](QWidget& owner, EnvelopeUse use, EditSession& session) {
    return ShowEnvelope(&owner, use, session) == EnvelopeDialog::kConfirmed;
  });
  // A running editor holds the close: its reply is not stored yet.
  main.SetSessionsRunning([&main] { return !RunningEditSessions(main).empty(); });
  ProgramTaglines();
  WireOptionsDialogs(main);
  WireLayouts(main);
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
