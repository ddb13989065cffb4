// The main window: the menu, the workspace every other window of the
// reader lives in, the relay of the reader's own messages, the list of
// running edit sessions and the rules for closing the program.
//
// A window of another subsystem joins the workspace through AddSubWindow
// (which gives it the reader's system menu and child-window keys), enters the
// window list with AddWindowListEntry, and reaches the main window with
// SendReaderMessage(MainWindow::Instance(), ...). Menu commands whose
// dialogs come later stay disabled until SetCommandHandler wires them
// (in WireReaderWindows, reader/shell/window_wiring.h).
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <forward_list>
#include <functional>
#include <map>
#include <string>

#include "reader/shell/windows/window_placement.h"

class QAction;
class QMdiArea;
class QMdiSubWindow;

namespace tavro {

struct EditSession;  // of the editor sessions; owned here while its editor runs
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
};

// The editor setting the main window keeps for the editor sessions: what
// kEditSession code 7 returns.
struct EditorSetting {
  std::string path;
  std::uint16_t sessionType = 0;
};

struct MainWindowData {
  EditorSetting editor;
  QPointer<QWidget> bbsList;
  QPointer<QWidget> packetDialog;
  QPointer<QWidget> packageDialog;
  QPointer<QWidget> messageFontDialog;
  QPointer<QWidget> listFontDialog;
  QPointer<QWidget> colors;
  QPointer<QWidget> paths;
  QPointer<QWidget> editorSetup;
  QPointer<QWidget> preferences;
  QPointer<QWidget> morePreferences;
  QPointer<QWidget> editList;  // "Active Edit Sessions" while any session exists
  QPointer<QWidget> addressBook;
  QPointer<QWidget> windowSizing;
  std::forward_list<EditSession*> sessions;  // newest first
  bool closing = false;
};

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Makes the BBS list (a window to put into the workspace with AddSubWindow);
  // null when it cannot be made.
  using BbsListFactory = std::function<QWidget*(MainWindow&)>;
  using CommandHandler = std::function<void(MainWindow&)>;

  MainWindow();
  ~MainWindow() override;

  // The reader's main window, or none.
  static MainWindow* Instance();

  QMdiArea* Workspace() const { return workspace_; }
  MainWindowData& Data() { return data_; }
  WindowList* List() const { return windowList_; }
  bool IsClosing() const { return data_.closing; }

  // Puts `window` into the workspace as a sub-window. Without `closeEnabled`
  // its Close is disabled: it closes only with the main window.
  QMdiSubWindow* AddSubWindow(QWidget* window, bool closeEnabled = true);
  // Sends (or posts) a message to the window of every sub-window.
  void BroadcastToFrameChildren(int message, std::uintptr_t first = 0, std::uintptr_t second = 0,
                                bool post = false);

  void SetBbsListFactory(BbsListFactory factory) { bbsListFactory_ = std::move(factory); }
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
  // the question's default answer would.
  void CloseUnattended();
  // The desktop session is ending: everything a close saves is saved, but
  // the windows stay. With `interactive` the options question is asked, and
  // running edit sessions are shown and hold the session (returns false).
  bool CommitSessionData(bool interactive);

 protected:
  void customEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenu();
  void Initialize();
  std::intptr_t HandleMessage(int message, std::uintptr_t first, std::uintptr_t second);
  std::intptr_t HandleEditSession(int code, std::uintptr_t second);
  void ShowUnpackFailure(std::uintptr_t bbsId);
  void ShowWindowList(bool fromMenu);
  void WorkspaceChanged();
  WindowPlacement WorkspacePlacement() const;
  void CloseAndDestroy(QPointer<QWidget>& window);  // at once, with its close handling
  void CloseFrameChildren();
  void ShowActiveSessions();
  void SaveChangedOptions(bool ask);
  void SavePlacements();
  void DestroyLater(QPointer<QWidget>& window);     // for a window asking from its own handler

  MainWindowData data_;
  QMdiArea* workspace_;
  WindowList* windowList_ = nullptr;
  BbsListFactory bbsListFactory_;
  std::map<MainCommand, QAction*> actions_;
  std::map<MainCommand, CommandHandler> handlers_;
  WindowPlacement lastWorkspacePlacement_;
  bool optionsOffered_ = false;
  bool unattended_ = false;
};

}  // namespace tavro
