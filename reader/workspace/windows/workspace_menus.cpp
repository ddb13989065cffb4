/*
 * Makes one QAction per command from a table and shares it between the toolbar, two menus in the
 * main window's menu bar and the keys pressed in the layout. A triggered action calls its
 * OneWindowView method, or opens the help panel where the table names no method. FollowView reads
 * the view's state and sets which actions are enabled, visible and checked, so menus, buttons and
 * keys agree. It has to be called again whenever the shown view or message changes, because
 * nothing here watches for that. The actions must exist before the menus and the toolbar are
 * filled.
 */
#include "reader/workspace/windows/workspace_menus.h"

#include <QAction>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "reader/browse/bbs_entry.h"
#include "reader/browse/windows/bbs_list.h"
#include "reader/reading/reading_state.h"
#include "reader/reading/windows/message_text_presenter.h"
#include "reader/resources/help_table.h"
#include "reader/shell/windows/help_window.h"
#include "reader/shell/windows/main_window.h"
#include "reader/widgets/display_text.h"
#include "reader/workspace/windows/one_window_view.h"

namespace tavro {
namespace {

using Command = WorkspaceCommand;

struct CommandSpec {
  Command command;
  const char* name;  // the action's objectName
  const char* text;
  const char* icon;  // the desktop icon theme's name; none: no icon
  // Its keys, none past the first Key_unknown; they act in the layout's
  // tree, list and text (never in a field, where they are typed).
  QKeyCombination keys[2];
  // Null where the view has no method for the command; BuildActions then connects the action to
  // the help panel.
  void (OneWindowView::*run)();
};

// Every WorkspaceCommand needs a row, since the other methods look actions up with at(), which
// throws for a missing one. Two commands may share a key only if FollowView never enables both: B
// adds a bookmark in other views and deletes one in the bookmarks view.
const CommandSpec kCommands[] = {
    {Command::Next,
     "nextAction",
     "~Next message",
     "go-down",
     {Qt::Key_Plus, Qt::Key_Equal},
     &OneWindowView::Next},
    {Command::Previous,
     "previousAction",
     "~Previous message",
     "go-up",
     {Qt::Key_Minus},
     &OneWindowView::Previous},
    {Command::NextUnread,
     "nextUnreadAction",
     "Next ~unread",
     "go-next",
     {},
     &OneWindowView::NextUnread},
    {Command::NextPageOrUnread,
     "nextPageOrUnreadAction",
     "Next page or unrea~d",
     nullptr,
     {Qt::Key_Space},
     &OneWindowView::NextPageOrUnread},
    {Command::Reply,
     "replyAction",
     "~Reply",
     "mail-reply-sender",
     {Qt::CTRL | Qt::Key_R},
     &OneWindowView::Reply},
    {Command::NewMessage,
     "newMessageAction",
     "New ~message",
     "mail-message-new",
     {Qt::CTRL | Qt::Key_N},
     &OneWindowView::EnterMessage},
    {Command::Copy, "copyAction", "~Copy...", "edit-copy", {Qt::Key_C}, &OneWindowView::Copy},
    {Command::EditAgain,
     "editAgainAction",
     "~Edit again...",
     "document-edit",
     {Qt::CTRL | Qt::Key_E},
     &OneWindowView::EditAgain},
    {Command::DeleteReply,
     "deleteReplyAction",
     "Dele~te reply...",
     "edit-delete",
     {Qt::Key_Delete},
     &OneWindowView::DeleteReply},
    {Command::Bookmark,
     "bookmarkAction",
     "Add ~bookmark",
     "bookmark-new",
     {Qt::Key_B},
     &OneWindowView::Bookmark},
    {Command::DeleteBookmark,
     "deleteBookmarkAction",
     "Delete ~bookmark",
     nullptr,
     {Qt::Key_B},
     &OneWindowView::DeleteBookmark},
    {Command::MarkUnread,
     "markUnreadAction",
     "Mark unread",
     nullptr,
     {Qt::CTRL | Qt::Key_U},
     &OneWindowView::MarkUnread},
    {Command::KludgeLines,
     "kludgeLinesAction",
     "~Kludge lines",
     nullptr,
     {Qt::CTRL | Qt::Key_K},
     &OneWindowView::ToggleKludgeLines},
    {Command::RawText,
     "rawTextAction",
     "Ra~w text",
     nullptr,
     {Qt::CTRL | Qt::Key_T},
     &OneWindowView::ToggleRawText},
    {Command::Filter,
     "filterAction",
     "~Filter",
     "edit-find",
     {Qt::CTRL | Qt::Key_F},
     &OneWindowView::FocusFilter},
    {Command::Sort,
     "sortAction",
     "~Sort...",
     "view-sort-ascending",
     {Qt::Key_S},
     &OneWindowView::Sort},
    {Command::DeleteMessages,
     "deleteMessagesAction",
     "~Delete Msgs...",
     nullptr,
     {},
     &OneWindowView::DeleteMessages},
    {Command::DeleteBbs,
     "deleteBbsAction",
     "Delete ~BBS...",
     nullptr,
     {},
     &OneWindowView::DeleteBbs},
    {Command::Help, "layoutHelpAction", "~Help", "help-contents", {Qt::Key_F1}, nullptr},
};

const char* const kMessageMenuText = "~Message";
const char* const kBbsMenuText = "~BBS";
// The object name by which ShowBbsMenu finds the submenu that BbsList adds; it has to match the
// name given there.
const char* const kRepliesWrittenInName = "replyCharsetMenu";

// What the menus list, in order; none stands for a separator.
const std::optional<Command> kMessageMenu[] = {
    Command::Next,
    Command::Previous,
    Command::NextUnread,
    Command::NextPageOrUnread,
    std::nullopt,
    Command::Reply,
    Command::NewMessage,
    Command::Copy,
    Command::EditAgain,
    Command::DeleteReply,
    std::nullopt,
    Command::Bookmark,
    Command::DeleteBookmark,
    Command::MarkUnread,
    std::nullopt,
    Command::KludgeLines,
    Command::RawText,
    Command::Filter,
    Command::Sort,
};
// The closing separator sets off the reply charset submenu, which ShowBbsMenu adds when the menu
// opens.
const std::optional<Command> kBbsMenu[] = {Command::DeleteMessages, Command::DeleteBbs,
                                           std::nullopt};

// A key as the table writes it: the letter keys and "+" without the Shift
// that may have typed them, the keypad's as the others.
QKeySequence KeyOf(const QKeyEvent& key) {
  // Without the keypad flag, the keypad's "+" equals the plain Key_Plus of the table.
  Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  // Shift is dropped only for a printable character typed without Ctrl, Alt or Meta. Shift and "="
  // giving "+" becomes plain Key_Plus and so runs Next, while Shift+F1 has no text and
  // Ctrl+Shift+R has Ctrl, so both keep Shift and match neither F1 nor Ctrl+R.
  if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
      key.text().size() == 1 && key.text().at(0).isPrint()) {
    modifiers &= ~Qt::ShiftModifier;
  }
  return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key.key())));
}

}  // namespace

// The view must already have its toolbar and presenter, as the steps below use them. BuildActions
// goes first because the others take their actions from actions_, and FollowView last to give them
// their first state.
WorkspaceMenus::WorkspaceMenus(OneWindowView& view) : QObject(&view), view_(view) {
  BuildActions();
  BuildMenus();
  BuildToolBar();
  FollowView();
}

// If the menu bar went first, the guarded pointers are null and the deletes do nothing. The
// charset submenu is a child of bbsMenu_ and goes with it; the actions belong to the toolbar and
// stay.
WorkspaceMenus::~WorkspaceMenus() {
  delete messageMenu_;
  delete bbsMenu_;
}

QAction* WorkspaceMenus::Action(Command command) const {
  const auto found = actions_.find(command);
  return found == actions_.end() ? nullptr : found->second;
}

void WorkspaceMenus::BuildActions() {
  for (const CommandSpec& spec : kCommands) {
    // The toolbar owns them, whether it shows them or not.
    auto* action = new QAction(MenuText(spec.text), view_.ToolBar());
    action->setObjectName(QString::fromLatin1(spec.name));
    if (spec.icon) action->setIcon(QIcon::fromTheme(QString::fromLatin1(spec.icon)));
    QList<QKeySequence> keys;
    // Unused places in the array hold Key_unknown, so Next gets two shortcuts, Reply one and
    // NextUnread none.
    for (const QKeyCombination key : spec.keys) {
      if (key.key() == Qt::Key_unknown) break;
      keys.append(QKeySequence(key));
    }
    action->setShortcuts(keys);
    // Shown in the menus; RunKey takes them where the layout has the focus.
    action->setShortcutContext(Qt::WidgetShortcut);
    if (spec.run) {
      connect(action, &QAction::triggered, &view_, spec.run);
    } else {
      connect(action, &QAction::triggered, this, [] { ShowHelpPanel(kOneWindowHelpPanel); });
    }
    actions_[spec.command] = action;
  }
  // A checkable action flips its own mark when triggered; FollowView sets it again from what the
  // presenter really shows.
  for (Command toggle : {Command::KludgeLines, Command::RawText}) {
    actions_[toggle]->setCheckable(true);
  }
}

void WorkspaceMenus::BuildMenus() {
  MainWindow* main = MainWindow::Instance();
  // Without a main window there are no menus and both pointers stay null, but the toolbar and the
  // keys still work.
  if (!main) return;
  QMenuBar* bar = main->menuBar();
  // Beside the View menu, before the window list.
  QAction* before = main->CommandAction(MainCommand::WindowList);
  const auto fill = [this](QMenu* menu, auto&& entries) {
    for (const std::optional<Command>& entry : entries) {
      if (entry) {
        menu->addAction(actions_.at(*entry));
      } else {
        menu->addSeparator();
      }
    }
  };
  messageMenu_ = new QMenu(MenuText(kMessageMenuText), bar);
  messageMenu_->setObjectName(QStringLiteral("workspaceMessageMenu"));
  fill(messageMenu_, kMessageMenu);
  bbsMenu_ = new QMenu(MenuText(kBbsMenuText), bar);
  bbsMenu_->setObjectName(QStringLiteral("workspaceBbsMenu"));
  fill(bbsMenu_, kBbsMenu);
  connect(bbsMenu_, &QMenu::aboutToShow, this, &WorkspaceMenus::ShowBbsMenu);
  // Both go in before the same action, so the order of this list is their order in the bar:
  // Message, then BBS.
  for (QMenu* menu : {messageMenu_, bbsMenu_}) bar->insertMenu(before, menu);
}

void WorkspaceMenus::ShowBbsMenu() {
  // The submenu of the last opening goes first, or each opening would add another. If a check
  // below fails, the menu simply opens without one.
  delete charsetMenu_;
  charsetMenu_ = nullptr;
  MainWindow* main = MainWindow::Instance();
  auto* list = main ? qobject_cast<BbsList*>(main->BbsListWindow()) : nullptr;
  const BbsEntry* bbs = view_.CurrentBbs();
  // AddReplyCharsetMenu is given only the menu, so the list must first have the tree's BBS
  // selected.
  if (!list || !bbs || !list->SelectDirectory(bbs->directory)) return;
  list->AddReplyCharsetMenu(*bbsMenu_);
  charsetMenu_ = bbsMenu_->findChild<QMenu*>(QString::fromLatin1(kRepliesWrittenInName),
                                             Qt::FindDirectChildrenOnly);
}

void WorkspaceMenus::BuildToolBar() {
  QToolBar* toolbar = view_.ToolBar();
  for (Command command : {Command::Reply, Command::NewMessage, Command::NextUnread,
                          Command::Bookmark, Command::Filter, Command::Sort}) {
    toolbar->addAction(actions_.at(command));
  }
  // The main menu's own commands, as they are there.
  if (MainWindow* main = MainWindow::Instance()) {
    toolbar->addSeparator();
    for (MainCommand command : {MainCommand::Unpack, MainCommand::Pack, MainCommand::AddressBook}) {
      // A command without an action is left out. The others remain the main window's actions, and
      // FollowView does not touch their state.
      if (QAction* action = main->CommandAction(command)) toolbar->addAction(action);
    }
  }
  toolbar->addSeparator();
  toolbar->addAction(actions_.at(Command::Help));
}

bool WorkspaceMenus::RunKey(const QKeyEvent& key) {
  const QKeySequence typed = KeyOf(key);
  for (const auto& [command, action] : actions_) {
    // Disabled actions are passed over rather than ending the search, which is how B reaches
    // DeleteBookmark when Bookmark is disabled. The first enabled match runs, and false tells the
    // caller that the key was not used.
    if (!action->isEnabled() || !action->shortcuts().contains(typed)) continue;
    action->trigger();
    return true;
  }
  return false;
}

void WorkspaceMenus::FollowView() {
  const ReadingState* state = view_.State();
  // True only with at least one message in the index; a view can be open and still list none.
  const bool shown = state && IndexCount(state->index) > 0;
  const bool replies = state && state->selector == kRepliesSelector;
  const bool bookmarks = state && state->selector == kBookmarksSelector;
  const bool bbs = view_.CurrentBbs() != nullptr;
  const auto enable = [this](Command command, bool on) { actions_.at(command)->setEnabled(on); };
  for (Command command :
       {Command::Next, Command::Previous, Command::NextUnread, Command::NextPageOrUnread,
        Command::Copy, Command::KludgeLines, Command::RawText}) {
    enable(command, shown);
  }
  // Sort and Filter need just an open view, so they stay usable when the list is empty.
  enable(Command::Sort, state != nullptr);
  enable(Command::Filter, state != nullptr);
  // In a bookmarks view with three messages, Reply, DeleteBookmark and MarkUnread are enabled,
  // while Bookmark, EditAgain and DeleteReply are not.
  enable(Command::Reply, shown && !replies);
  enable(Command::NewMessage, bbs);
  enable(Command::EditAgain, shown && replies);
  enable(Command::DeleteReply, shown && replies);
  enable(Command::Bookmark, shown && !replies && !bookmarks);
  enable(Command::DeleteBookmark, shown && bookmarks);
  enable(Command::MarkUnread, shown && !replies);
  enable(Command::DeleteMessages, bbs);
  enable(Command::DeleteBbs, bbs);
  // The menu entries only one view has.
  actions_.at(Command::DeleteBookmark)->setVisible(bookmarks);
  actions_.at(Command::EditAgain)->setVisible(replies);
  actions_.at(Command::DeleteReply)->setVisible(replies);
  // setChecked does not emit triggered, so matching the mark to the presenter does not run the
  // toggle again.
  actions_.at(Command::KludgeLines)->setChecked(view_.Presenter().ShowsKludgeLines());
  actions_.at(Command::RawText)->setChecked(view_.Presenter().ShowsRawText());
}

}  // namespace tavro
