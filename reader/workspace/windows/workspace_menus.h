// The commands of the one-window layout: its toolbar, the "Message" and
// "BBS" menus it adds to the main window's menu bar while it shows, and the
// keys of its folder tree, message list and message text. One action per
// command serves all three, enabled where the shown view allows it.
#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <map>

class QAction;
class QKeyEvent;
class QMenu;

namespace tavro {

class OneWindowView;

enum class WorkspaceCommand {
  Next,
  Previous,
  NextUnread,
  NextPageOrUnread,
  Reply,
  NewMessage,
  Copy,
  EditAgain,
  DeleteReply,
  Bookmark,
  DeleteBookmark,
  MarkUnread,
  KludgeLines,
  RawText,
  Filter,
  Sort,
  DeleteMessages,
  DeleteBbs,
  Help,
};

class WorkspaceMenus : public QObject {
  Q_OBJECT

 public:
  explicit WorkspaceMenus(OneWindowView& view);
  // Takes the menus out of the menu bar.
  ~WorkspaceMenus() override;

  // Named "<command>Action" ("replyAction", "editAgainAction").
  QAction* Action(WorkspaceCommand command) const;
  QMenu* MessageMenu() const { return messageMenu_.data(); }
  QMenu* BbsMenu() const { return bbsMenu_.data(); }
  // Runs the enabled command whose key `key` is; false when none is.
  bool RunKey(const QKeyEvent& key);
  // Enables the commands that apply to the view and message shown.
  void FollowView();

 private:
  void BuildActions();
  void BuildMenus();
  void BuildToolBar();
  // "Replies written in" for the tree's BBS, made again each time the BBS
  // menu opens.
  void ShowBbsMenu();

  OneWindowView& view_;
  std::map<WorkspaceCommand, QAction*> actions_;
  // The menu bar may go first, with them, when the main window closes.
  QPointer<QMenu> messageMenu_;
  QPointer<QMenu> bbsMenu_;
  QPointer<QMenu> charsetMenu_;
};

}  // namespace tavro
