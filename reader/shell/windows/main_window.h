// The main window: the menu, the workspace every other window of the
// reader lives in, the dialogs it owns and the rules for closing the
// program.
//
// A window of another subsystem joins the workspace through AddSubWindow
// (which gives it the reader's system menu and child-window keys), enters the
// window list with AddWindowListEntry, and reaches the main window through
// its messages (main_window_messages.h) sent to MainWindow::Instance().
// Menu commands whose dialogs come later stay disabled until
// SetCommandHandler wires them (in WireReaderWindows,
// reader/app/window_wiring.h).
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "reader/shell/windows/main_window_messages.h"
#include "reader/shell/windows/window_placement.h"
#include "reader/widgets/window_messages.h"

class QAction;
class QMdiArea;
class QMdiSubWindow;

namespace tavro {

class WindowList;

// The commands of the main menu; each is an action named "<command>Action"
// ("unpackAction", "saveOptionsAction").
enum class MainCommand {
  Unpack,
  Pack,
  AddressBook,
  Exit,
  MessageFont,
  ListFont,
  Colors,
  Paths,
  Editor,
  Preferences,
  MorePreferences,
  WindowSizing,
  SaveOptions,
  DefaultSorting,
  WindowList,
  UsingHelp,
  GeneralHelp,
  KeysHelp,
  HelpIndex,
  ProductInformation,
  FindInAllBbses,
  WindowsLayout,    // View > Layout > Windows
  OneWindowLayout,  // View > Layout > One window
};

// The dialogs and windows the main window owns besides the BBS list.
enum class OwnedDialog {
  PacketDialog,
  PackageDialog,
  AddressBook,
  EditSessions,  // "Active Edit Sessions", while any session exists
  WindowSizing,  // the sample of "C~onference Window Sizing..."
  MessageFontDialog,
  ListFontDialog,
  FindWindow,  // "Find in all BBSes"
};

// A dialog done with itself asks the main window to destroy it and forget it.
struct DestroyDialog {
  OwnedDialog dialog;
};

class MainWindow : public QMainWindow,
                   public Receives<ReadingWindowClosed>,
                   public Receives<ConferenceListOpened>,
                   public Receives<ReadingWindowOpened>,
                   public Receives<FontDialogOpened>,
                   public Receives<DestroyDialog>,
                   public Receives<StoredRepliesChanged> {
  Q_OBJECT

 public:
  // Makes the BBS list (a window to put into the workspace with AddSubWindow);
  // null when it cannot be made.
  using BbsListFactory = std::function<QWidget*(MainWindow&)>;
  using CommandHandler = std::function<void(MainWindow&)>;
  // Runs while the main window closes, once its windows have gone.
  using ClosingStep = std::function<void()>;
  // Unpacks packet files from outside the inbound directory.
  using PacketOpener = std::function<void(const std::vector<std::string>& paths)>;
  // Whether an editor session still runs, which holds the close.
  using SessionsRunning = std::function<bool()>;

  MainWindow();
  ~MainWindow() override;

  // The reader's main window, or none.
  static MainWindow* Instance();

  // Once, from start-up: the window list, the main window's place and the
  // BBS list.
  void Initialize();

  QMdiArea* Workspace() const { return workspace_; }
  WindowList* List() const { return windowList_; }
  QWidget* BbsListWindow() const { return bbsList_; }
  QWidget* Dialog(OwnedDialog dialog) const;
  // Kept until it goes or another takes its place; none forgets it.
  void SetDialog(OwnedDialog dialog, QWidget* window);
  bool IsClosing() const { return closing_; }
  // Closing with nobody there to answer: dialogs end without their questions
  // and throw nothing away.
  bool IsClosingUnattended() const { return unattended_; }

  // Puts `window` into the workspace as a sub-window. Without `closeEnabled`
  // its Close is disabled: it closes only with the main window.
  QMdiSubWindow* AddSubWindow(QWidget* window, bool closeEnabled = true);
  // Offers `message` to the window of every sub-window, one after the
  // other: those that take its type get it; PostBroadcast posts each a copy.
  template <typename Message>
  void Broadcast(Message&& message) {
    for (const QPointer<QWidget>& window : SubWindowWidgets()) Offer(window.data(), message);
  }
  template <typename Message>
  void PostBroadcast(const Message& message) {
    for (const QPointer<QWidget>& window : SubWindowWidgets()) PostOffer(window.data(), message);
  }

  // The widget another layout shows in place of the sub-windows: it hears
  // every broadcast as they do, and of every stored reply. None forgets it.
  void SetLayoutView(QWidget* view) { layoutView_ = view; }
  // The one-window layout's view while it is shown, else null.
  QWidget* LayoutView() const { return layoutView_; }

  void SetBbsListFactory(BbsListFactory factory) { bbsListFactory_ = std::move(factory); }
  void SetClosingStep(ClosingStep step) { closingStep_ = std::move(step); }
  void SetPacketOpener(PacketOpener opener) { packetOpener_ = std::move(opener); }
  // None: no session ever holds the close.
  void SetSessionsRunning(SessionsRunning running) { sessionsRunning_ = std::move(running); }
  // Packets named on the command line, dropped on the window or handed
  // over by another start; nothing happens before SetPacketOpener.
  void OpenPackets(const std::vector<std::string>& paths);
  // Wires a menu command to its dialog and enables it.
  void SetCommandHandler(MainCommand command, CommandHandler handler);
  QAction* CommandAction(MainCommand command) const;
  // `fromMenu` false: the window list comes up at the mouse pointer.
  void RunCommand(MainCommand command, bool fromMenu = true);

  // After a window could not be made: closes the program in order (the
  // close rules still hold) without asking about the options again.
  void ShutDownAfterFailure();
  // Ends the program with nobody there to answer (a termination signal, the
  // event loop left from outside): the close rules without their questions.
  // Running edit sessions do not hold it, and changed options are saved, as
  // the question's default answer would. Open modal dialogs are cancelled
  // first: their own event loops would hold the program until answered.
  void CloseUnattended();
  // The desktop session is ending: everything a close saves is saved, but
  // the windows stay. With `interactive` the options question is asked, and
  // running edit sessions are shown and hold the session (returns false).
  bool CommitSessionData(bool interactive);

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Files dropped anywhere on the window (its sub-windows pass on what
  // they do not take) are packets to unpack.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void On(ReadingWindowClosed& message) override;
  void On(ConferenceListOpened& message) override;
  void On(ReadingWindowOpened& message) override;
  void On(FontDialogOpened& message) override;
  void On(DestroyDialog& message) override;
  void On(StoredRepliesChanged& message) override;

  void BuildMenu();
  std::vector<QPointer<QWidget>> SubWindowWidgets() const;
  void ShowWindowList(bool fromMenu);
  void WorkspaceChanged();
  WindowPlacement WorkspacePlacement() const;
  void CloseAndDestroy(QPointer<QWidget>& window);  // at once, with its close handling
  void CloseFrameChildren();
  bool SessionsHoldTheClose() const;  // with nobody to answer, none holds it
  void ShowActiveSessions();
  void SaveChangedOptions(bool ask);
  void SavePlacements();
  void DestroyLater(QPointer<QWidget>& window);  // for a window asking from its own handler

  QMdiArea* workspace_;
  WindowList* windowList_ = nullptr;
  QPointer<QWidget> bbsList_;
  QPointer<QWidget> layoutView_;
  std::map<OwnedDialog, QPointer<QWidget>> dialogs_;
  bool closing_ = false;
  BbsListFactory bbsListFactory_;
  ClosingStep closingStep_;
  PacketOpener packetOpener_;
  SessionsRunning sessionsRunning_;
  std::map<MainCommand, QAction*> actions_;
  std::map<MainCommand, CommandHandler> handlers_;
  WindowPlacement lastWorkspacePlacement_;
  bool optionsOffered_ = false;
  bool unattended_ = false;
};

}  // namespace tavro
