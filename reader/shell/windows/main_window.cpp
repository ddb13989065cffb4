/*
 * Builds the menu bar from a table, holds the workspace that the reader's sub-windows live in, and
 * runs the closing of the program. A menu action leads to RunCommand, which handles three commands
 * itself and passes the rest to handlers registered from outside. Initialize comes after the
 * constructor, and after SetBbsListFactory if a BBS list is wanted. Messages from other windows
 * arrive in the On overloads, which place, remember or destroy windows. A close request passes
 * through closeEvent, which may refuse while edit sessions run and otherwise saves, closes the
 * children in a set order and quits. The flags closing_, unattended_ and optionsOffered_ carry the
 * state of that process between the methods.
 */
#include "reader/shell/windows/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QSessionManager>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <optional>
#include <string>

#include "reader/settings/settings_io.h"
#include "reader/shell/string_table.h"
#include "reader/shell/windows/child_window_keys.h"
#include "reader/shell/windows/dialog_failure.h"
#include "reader/shell/windows/options_saving.h"
#include "reader/shell/windows/window_list.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/message_box.h"

namespace tavro {
namespace {

// Set by the constructor and cleared by the destructor, so Instance() gives null before and after
// the main window's life.
MainWindow* instance = nullptr;

// A menu of the menu bar, or one of its commands.
struct MenuEntry {
  const char* name;    // the menu's or the action's objectName
  const char* parent;  // the menu it is in; null: the menu bar
  const char* text;
  std::optional<MainCommand> command;  // none for a menu
};

// Order matters: a menu must stand before its entries, because BuildMenu finds the parent among
// the menus made so far. An entry placed ahead of its parent would get a null parent and land on
// the menu bar.
const MenuEntry kMenu[] = {
    {"fileMenu", nullptr, "~File", std::nullopt},
    {"unpackAction", "fileMenu", "~Unpack QWK packet...", MainCommand::Unpack},
    {"packAction", "fileMenu", "~Pack replies...", MainCommand::Pack},
    {"addressBookAction", "fileMenu", "~Address book", MainCommand::AddressBook},
    {"exitAction", "fileMenu", "E~xit", MainCommand::Exit},
    // No mnemonic: Alt+E is the reading window's "~Enter msg" and the
    // conference list's "~Edit".
    {"editMenu", nullptr, "Edit", std::nullopt},
    {"findAction", "editMenu", "~Find in all BBSes...", MainCommand::FindInAllBbses},
    {"optionsMenu", nullptr, "~Options", std::nullopt},
    {"fontsMenu", "optionsMenu", "~Fonts", std::nullopt},
    {"messageFontAction", "fontsMenu", "~Messages...", MainCommand::MessageFont},
    {"listFontAction", "fontsMenu", "~List boxes...", MainCommand::ListFont},
    {"colorsAction", "optionsMenu", "~Colors...", MainCommand::Colors},
    {"pathsAction", "optionsMenu", "~Paths...", MainCommand::Paths},
    {"editorAction", "optionsMenu", "~Editor...", MainCommand::Editor},
    {"preferencesAction", "optionsMenu", "P~references...", MainCommand::Preferences},
    {"morePreferencesAction", "optionsMenu", "~More Preferences...", MainCommand::MorePreferences},
    {"windowSizingAction", "optionsMenu", "C~onference Window Sizing...",
     MainCommand::WindowSizing},
    {"defaultSortingAction", "optionsMenu", "~Default Sorting...", MainCommand::DefaultSorting},
    {"saveOptionsAction", "optionsMenu", "Sa~ve options", MainCommand::SaveOptions},
    // No mnemonic: Alt+V is the conference list's "~View".
    {"viewMenu", nullptr, "View", std::nullopt},
    {"layoutMenu", "viewMenu", "~Layout", std::nullopt},
    {"windowsLayoutAction", "layoutMenu", "~Windows", MainCommand::WindowsLayout},
    {"oneWindowLayoutAction", "layoutMenu", "~One window", MainCommand::OneWindowLayout},
    {"windowListAction", nullptr, "~Window List", MainCommand::WindowList},
    {"helpMenu", nullptr, "~Help", std::nullopt},
    {"usingHelpAction", "helpMenu", "~Using help", MainCommand::UsingHelp},
    {"generalHelpAction", "helpMenu", "~General help", MainCommand::GeneralHelp},
    {"keysHelpAction", "helpMenu", "~Keys help", MainCommand::KeysHelp},
    {"helpIndexAction", "helpMenu", "Help ~index", MainCommand::HelpIndex},
    {"productInformationAction", "helpMenu", "~Product information",
     MainCommand::ProductInformation},
};

// What goes when `window` goes: its sub-window, or the window itself.
QWidget* OwnFrame(QWidget* window) {
  // Only a QMdiSubWindow counts as a frame here; with any other answer from FrameOf the window
  // itself is what gets destroyed.
  QWidget* frame = FrameOf(window);
  return qobject_cast<QMdiSubWindow*>(frame) ? frame : window;
}

// The local files a drag carries.
std::vector<std::string> DroppedFiles(const QMimeData* data) {
  std::vector<std::string> paths;
  if (!data) return paths;
  for (const QUrl& url : data->urls()) {
    // Links that are not local files are skipped. encodeName turns the name into the bytes the
    // file system uses, so the std::string can be opened as a path.
    if (url.isLocalFile()) paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  }
  return paths;
}

}  // namespace

MainWindow::MainWindow() : workspace_(new QMdiArea(this)) {
  instance = this;
  setObjectName(QStringLiteral("mainWindow"));
  setCentralWidget(workspace_);
  setAcceptDrops(true);
  // The workspace's viewport, not this window, receives the mouse presses and size changes of the
  // empty workspace, so eventFilter has to listen there.
  workspace_->viewport()->installEventFilter(this);
  BuildMenu();
  SetUpMainFrame(this);
  connect(qApp, &QGuiApplication::saveStateRequest, this,
          [this](QSessionManager&) { SavePlacements(); });
  // Asking for interaction may make the session manager wait for its turn, and release() ends that
  // turn so that other programs can ask their own questions. cancel() then stops the session's end
  // when the user has to deal with running edit sessions first.
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
    const bool interactive = manager.allowsInteraction();
    const bool proceed = CommitSessionData(interactive);
    if (interactive) manager.release();
    if (!proceed) manager.cancel();
  });
  // The event loop left without the main window's close (the session
  // manager, an exit from elsewhere): the close rules still run.
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
    if (!IsClosing()) CloseUnattended();
  });
}

MainWindow::~MainWindow() {
  // The check keeps a newer main window registered if an older one is destroyed after it.
  if (instance == this) instance = nullptr;
}

MainWindow* MainWindow::Instance() { return instance; }

void MainWindow::BuildMenu() {
  std::map<std::string, QMenu*> menus;
  for (const MenuEntry& entry : kMenu) {
    const QString text = MenuText(entry.text);
    QMenu* parent = entry.parent ? menus[entry.parent] : nullptr;
    // An entry without a command is a menu and is remembered under its name for its children. One
    // with a command becomes an action, which sits directly on the menu bar when it has no parent,
    // as "windowListAction" does.
    if (!entry.command) {
      QMenu* menu = parent ? parent->addMenu(text) : menuBar()->addMenu(text);
      menu->setObjectName(QString::fromLatin1(entry.name));
      menus[entry.name] = menu;
      continue;
    }
    QAction* action = parent ? parent->addAction(text) : menuBar()->addAction(text);
    action->setObjectName(QString::fromLatin1(entry.name));
    const MainCommand command = *entry.command;
    connect(action, &QAction::triggered, this, [this, command] { RunCommand(command, true); });
    actions_[command] = action;
    // The other subsystems' dialogs arrive through SetCommandHandler.
    action->setEnabled(false);
  }
  // Beside the reader's own keys, the ones desktop programs share.
  actions_[MainCommand::Exit]->setShortcuts(
      {QKeySequence(Qt::Key_F3), QKeySequence(Qt::CTRL | Qt::Key_Q)});
  // The lookups from here on rely on kMenu having an entry for each command named: operator[]
  // would give a null action for one that is absent, and the call on it would crash.
  actions_[MainCommand::Pack]->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
  actions_[MainCommand::FindInAllBbses]->setShortcut(
      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
  // The layouts are a choice of one.
  auto* layouts = new QActionGroup(this);
  for (MainCommand command : {MainCommand::WindowsLayout, MainCommand::OneWindowLayout}) {
    actions_[command]->setCheckable(true);
    layouts->addAction(actions_[command]);
  }
  actions_[MainCommand::WindowsLayout]->setChecked(true);
  // RunCommand carries out these three by itself, so they need no handler and are usable from the
  // start.
  for (MainCommand command :
       {MainCommand::Exit, MainCommand::SaveOptions, MainCommand::WindowList}) {
    actions_[command]->setEnabled(true);
  }
}

QAction* MainWindow::CommandAction(MainCommand command) const {
  const auto found = actions_.find(command);
  return found == actions_.end() ? nullptr : found->second;
}

void MainWindow::SetCommandHandler(MainCommand command, CommandHandler handler) {
  // A second call replaces the earlier handler. One set for Exit, SaveOptions or WindowList is not
  // called, since RunCommand returns before it looks at the handlers.
  handlers_[command] = std::move(handler);
  if (QAction* action = CommandAction(command)) action->setEnabled(true);
}

void MainWindow::RunCommand(MainCommand command, bool fromMenu) {
  // Calls from code obey the disabled state as well as clicks do: a command still waiting for its
  // handler does nothing.
  if (QAction* action = CommandAction(command); action && !action->isEnabled()) return;
  switch (command) {
    case MainCommand::Exit:
      // Closing waits for the event loop, so the menu's own handler has returned before the window
      // starts to come down.
      QTimer::singleShot(0, this, &QWidget::close);
      return;
    case MainCommand::SaveOptions:
      SaveOptionsOrReport(this);
      return;
    case MainCommand::WindowList:
      ShowWindowList(fromMenu);
      return;
    default:
      break;
  }
  if (const auto found = handlers_.find(command); found != handlers_.end()) found->second(*this);
}

QMdiSubWindow* MainWindow::AddSubWindow(QWidget* window, bool closeEnabled) {
  QMdiSubWindow* frame = workspace_->addSubWindow(window);
  SetUpChildFrame(frame, closeEnabled);
  return frame;
}

std::vector<QPointer<QWidget>> MainWindow::SubWindowWidgets() const {
  // A snapshot of guarded pointers: when a broadcast makes one window destroy another, the later
  // entry turns null instead of dangling. The layout view comes last, after the sub-windows.
  std::vector<QPointer<QWidget>> windows;
  for (QMdiSubWindow* frame : workspace_->subWindowList()) {
    if (QWidget* window = frame->widget()) windows.emplace_back(window);
  }
  if (layoutView_) windows.emplace_back(layoutView_);
  return windows;
}

QWidget* MainWindow::Dialog(OwnedDialog dialog) const {
  const auto found = dialogs_.find(dialog);
  // Null both for a dialog that was never set and for one that has since been destroyed, as the
  // QPointer clears itself.
  return found == dialogs_.end() ? nullptr : found->second.data();
}

void MainWindow::SetDialog(OwnedDialog dialog, QWidget* window) { dialogs_[dialog] = window; }

void MainWindow::Initialize() {
  // windowList_ doubles as the mark that start-up has run.
  if (windowList_) return;  // once only
  struct RestoreCursor {
    // A destructor does this so that the early returns below also take down every override cursor
    // still set, however many were stacked.
    ~RestoreCursor() {
      while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    }
  } restoreCursor;

  // Must come first: the centring of the window list and the workspace placement recorded below
  // are both measured from the window's size at that time.
  PlaceMainWindow(this);

  windowList_ = new WindowList;
  QMdiSubWindow* listFrame = AddSubWindow(windowList_);
  listFrame->setAttribute(Qt::WA_DeleteOnClose, false);  // closing only hides it
  listFrame->hide();
  const WindowPlacement& saved = Options().winListPos;
  // A width of 0 means no placement was saved; the list is then centred and that position becomes
  // the saved one. Otherwise a copy is applied with its flags replaced, so size and position are
  // restored while the list stays hidden.
  if (saved.cx != 0) {
    WindowPlacement hidden = saved;
    hidden.fl = kPlaceSize | kPlaceMove | kPlaceHide;
    ApplyPlacement(windowList_, hidden);
  } else {
    QRect centred = listFrame->geometry();
    centred.moveCenter(workspace_->viewport()->rect().center());
    listFrame->setGeometry(centred);
    Options().winListPos = QueryPlacement(windowList_);
  }

  // The starting point for WorkspaceChanged, which reports each change as a pair of the new and
  // the previous placement.
  lastWorkspacePlacement_ = WorkspacePlacement();
  if (!bbsListFactory_) return;  // nothing wired a BBS list: the workspace stays empty
  QWidget* bbsList = bbsListFactory_(*this);
  if (!bbsList) {
    ReportDialogFailure(QStringLiteral("Select BBS"), this);
    return;
  }
  bbsList_ = bbsList;
  PlaceBbsList(workspace_, bbsList);
}

void MainWindow::On(ReadingWindowClosed& message) {
  // Later: the window may still be inside its own handler.
  OwnFrame(&message.window)->deleteLater();
}

void MainWindow::On(ConferenceListOpened& message) {
  PlaceConferenceList(workspace_, &message.list, WindowBbsId(&message.list));
}

void MainWindow::On(ReadingWindowOpened& message) {
  PlaceReadingWindow(workspace_, &message.window, WindowBbsId(&message.window), message.conference);
}

// When the dialog closes, the message carries null, which empties the entry again.
void MainWindow::On(FontDialogOpened& message) {
  SetDialog(message.kind == FontDialogKind::Messages ? OwnedDialog::MessageFontDialog
                                                     : OwnedDialog::ListFontDialog,
            message.dialog);
}

// For a dialog that was never set, operator[] makes an empty entry and DestroyLater returns at
// once.
void MainWindow::On(DestroyDialog& message) { DestroyLater(dialogs_[message.dialog]); }

// Both receivers get a fresh, empty message: the directory and the replaced reply of the one
// received are not passed on.
void MainWindow::On(StoredRepliesChanged&) {
  Post(Dialog(OwnedDialog::PackageDialog), StoredRepliesChanged{});
  Post(layoutView_.data(), StoredRepliesChanged{});
}

void MainWindow::ShowWindowList(bool fromMenu) {
  if (!windowList_) return;
  QWidget* frame = FrameOf(windowList_);
  QWidget* viewport = workspace_->viewport();
  QRect placed = frame->geometry();
  if (!fromMenu) {
    placed.moveCenter(viewport->mapFromGlobal(QCursor::pos()));
  }
  // Inside the workspace, with only the list's border outside it.
  const int border = frame->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, frame);
  const QRect area = viewport->rect();
  // The later tests win when the list is larger than the workspace: right over left, and top over
  // bottom, which keeps the title bar in reach. With a border of 4 and a workspace 800 wide (right
  // edge 799), a left edge of -30 becomes -4 and a right edge of 850 becomes 803.
  if (placed.left() < area.left()) placed.moveLeft(area.left() - border);
  if (placed.bottom() > area.bottom()) placed.moveBottom(area.bottom() + border);
  if (placed.right() > area.right()) placed.moveRight(area.right() + border);
  if (placed.top() < area.top()) placed.moveTop(area.top() - border);
  frame->move(placed.topLeft());
  frame->show();
  frame->raise();
  if (auto* subWindow = qobject_cast<QMdiSubWindow*>(frame)) {
    workspace_->setActiveSubWindow(subWindow);
  }
  windowList_->List()->setFocus();
  Options().winListPos = QueryPlacement(windowList_);
}

WindowPlacement MainWindow::WorkspacePlacement() const {
  const QWidget* viewport = workspace_->viewport();
  const QPoint at = viewport->mapTo(this, QPoint(0, 0));
  WindowPlacement placement;
  placement.fl = kPlaceSize | kPlaceMove;
  placement.x = at.x();
  placement.cx = viewport->width();
  placement.cy = viewport->height();
  // y counts upwards from the window's bottom edge to the workspace's. In a window 600 high, a
  // workspace starting at 30 and 550 high gives 600 - (30 + 550) = 20.
  placement.y = height() - (at.y() + viewport->height());
  return placement;
}

void MainWindow::WorkspaceChanged() {
  const OwnerPlacements owner{WorkspacePlacement(), lastWorkspacePlacement_};
  // Updated before the message goes out, so a further change during its handling is compared with
  // this placement. OwnerMoved merely refers to the local `owner`, so it has to be sent, not
  // posted.
  lastWorkspacePlacement_ = owner.current;
  OwnerMoved moved{owner};
  Send(bbsList_.data(), moved);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == workspace_->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      const Qt::MouseButtons chord = Qt::LeftButton | Qt::RightButton;
      // buttons() includes the button just pressed, so the chord is recognised whichever of the
      // two goes down second. The event still goes on to the base class.
      if ((mouse->buttons() & chord) == chord) RunCommand(MainCommand::WindowList, false);
    } else if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
      WorkspaceChanged();
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::CloseAndDestroy(QPointer<QWidget>& window) {
  if (!window) return;
  // Found before close(), which may already delete the window. The guarded pointer is null in that
  // case, and deleting null does nothing.
  QPointer<QWidget> doomed = OwnFrame(window);
  window->close();
  delete doomed.data();
  window = nullptr;
}

void MainWindow::DestroyLater(QPointer<QWidget>& window) {
  if (!window) return;
  QWidget* frame = OwnFrame(window);
  // Hidden and forgotten at once but deleted from the event loop, so the window's running handler
  // can finish while Dialog() already gives null.
  frame->hide();
  frame->deleteLater();
  window = nullptr;
}

void MainWindow::ShutDownAfterFailure() {
  // Makes closeEvent skip the options step, including the saving of changed options. If edit
  // sessions hold that close, closeEvent resets the flag and a later close offers the options
  // again.
  optionsOffered_ = true;
  QTimer::singleShot(0, this, &QWidget::close);
}

void MainWindow::CloseUnattended() {
  // Set before any dialog is cancelled, so that a dialog asking IsClosingUnattended() while it
  // ends gets the right answer. It also keeps edit sessions from holding the close and turns the
  // options question into a plain save.
  unattended_ = true;
  // Each cancelled dialog leaves the modal stack, so the count of dialogs
  // open bounds the loop; one that stays (it refused) is left to the close.
  for (QWidget* modal = QApplication::activeModalWidget(); modal;) {
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->close();
    }
    QWidget* next = QApplication::activeModalWidget();
    if (next == modal) break;
    modal = next;
  }
  close();
}

bool MainWindow::CommitSessionData(bool interactive) {
  // Without interaction, running sessions cannot be shown to anybody and do not stop the saving.
  // closing_ stays false throughout, so the program works on normally if the session does not end
  // after all.
  if (interactive && SessionsHoldTheClose()) {
    ShowActiveSessions();
    return false;
  }
  if (windowList_) SaveWindowListPlacement(QueryPlacement(windowList_));
  SaveChangedOptions(interactive);
  SavePlacements();
  if (Options().prefs2.taglineStartLastUsed) SaveLastTagNo();
  Broadcast(DesktopSessionEnding{});
  return true;
}

bool MainWindow::SessionsHoldTheClose() const {
  // Tested in this order so that an unattended close does not even ask, and a missing callback
  // counts as no session running.
  return !unattended_ && sessionsRunning_ && sessionsRunning_();
}

void MainWindow::ShowActiveSessions() {
  ShowMessageBox(this, Alarm::Note, QMessageBox::Information, StringText(kWarningCaption),
                 StringText(kSessionsStillActiveText));
  // Looked up after the message box has returned, because the list may have gone while the box was
  // open.
  if (QWidget* list = Dialog(OwnedDialog::EditSessions)) {
    QWidget* frame = FrameOf(list);
    if (frame->isMinimized()) frame->showNormal();
    if (auto* subWindow = qobject_cast<QMdiSubWindow*>(frame)) {
      workspace_->setActiveSubWindow(subWindow);
    }
    list->setFocus();
  }
}

void MainWindow::SaveChangedOptions(bool ask) {
  if (ask) {
    OfferToSaveOptions(this);
  } else if (Options().optionsChanged) {
    SaveProgramOptions();  // nobody to tell when it fails
  }
}

void MainWindow::SavePlacements() {
  const WindowPlacement list = QueryPlacement(bbsList_);
  // Null instead of a placement when there is no BBS list, so that no meaningless one is handed
  // over for saving.
  SaveMainPlacements(QueryPlacement(this), bbsList_ ? &list : nullptr);
}

void MainWindow::CloseFrameChildren() {
  // Newest first: reading windows close before the conference lists that
  // own them, each as when it closes itself, so that it saves its marks.
  const QList<QMdiSubWindow*> frames = workspace_->subWindowList(QMdiArea::CreationOrder);
  // Guarded, because closing one window can destroy others still in the list; those are skipped
  // below.
  std::vector<QPointer<QMdiSubWindow>> open(frames.rbegin(), frames.rend());
  for (const QPointer<QMdiSubWindow>& frame : open) {
    if (!frame) continue;
    const QWidget* window = frame->widget();
    // The BBS list, the address book and the edit sessions are left to closeEvent, which destroys
    // them afterwards in its own order. The window list is not closed at all and goes with the
    // main window.
    const bool closedHere = window == windowList_ || window == bbsList_ ||
                            window == Dialog(OwnedDialog::AddressBook) ||
                            window == Dialog(OwnedDialog::EditSessions);
    if (!closedHere) frame->close();
  }
}

void MainWindow::OpenPackets(const std::vector<std::string>& paths) {
  // The test of closing_ matters for drops, whose opening is delayed and may come due after the
  // close has begun.
  if (packetOpener_ && !paths.empty() && !closing_) packetOpener_(paths);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  // Qt delivers a drop only after its drag was accepted, so refusing here while no opener is set
  // also keeps dropEvent from running.
  if (packetOpener_ && !DroppedFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  // Copied out now, since the drag's data may be gone by the time the delayed call runs.
  const std::vector<std::string> paths = DroppedFiles(event->mimeData());
  if (paths.empty()) return;
  event->acceptProposedAction();
  // After the drop has ended: the unpack asks its questions in dialogs of
  // their own.
  QTimer::singleShot(0, this, [this, paths] { OpenPackets(paths); });
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // quit() below, or the desktop, can ask again; the saving and destroying must not run a second
  // time.
  if (closing_) {  // a late request while the program ends
    event->accept();
    return;
  }
  if (windowList_) SaveWindowListPlacement(QueryPlacement(windowList_));
  // Comes before the options question and the wait cursor, so a refused close has only saved the
  // window list's placement and leaves every window as it was.
  if (SessionsHoldTheClose()) {
    event->ignore();
    ShowActiveSessions();
    optionsOffered_ = false;
    return;
  }
  if (!optionsOffered_) SaveChangedOptions(!unattended_);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // While the BBS list still exists: its placement could not be read after CloseAndDestroy below.
  SavePlacements();
  if (Options().prefs2.taglineStartLastUsed) SaveLastTagNo();

  // From here there is no way back. It is set before the children close, so that their handlers
  // see IsClosing() and OpenPackets refuses new work.
  closing_ = true;
  CloseFrameChildren();
  // After the reading windows and conference lists, which CloseFrameChildren has closed by now.
  // The closing step runs last, when these windows no longer exist.
  CloseAndDestroy(bbsList_);
  CloseAndDestroy(dialogs_[OwnedDialog::AddressBook]);
  CloseAndDestroy(dialogs_[OwnedDialog::EditSessions]);
  if (closingStep_) closingStep_();
  QApplication::restoreOverrideCursor();
  event->accept();
  // Leads to aboutToQuit, whose handler finds closing_ set and does not start an unattended close.
  QCoreApplication::quit();
}

}  // namespace tavro
