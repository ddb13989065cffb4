// The one-window layout: inside the main window's workspace, the folder
// tree on the left, the selected view's message list top right and its
// message below. It works on the same core as a reading window: one
// ReadingState for the view shown, its read marks kept in the same files.
// Its commands are the reading window's and the conference list's, run
// from its toolbar, its menus and its keys (workspace_menus.h).
#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "reader/browse/bbs_entry.h"
#include "reader/browse/windows/browse_messages.h"
#include "reader/packing/windows/packing_messages.h"
#include "reader/reading/reading_state.h"
#include "reader/shell/windows/main_window_messages.h"
#include "reader/widgets/window_messages.h"

class QAbstractItemModel;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class QToolBar;
class QTreeView;

namespace tavro {

class FilterField;
class FolderTreeModel;
class MessageHeaderPanel;
class WorkspaceMenus;
class MessageListModel;
class MessageListPane;
class SearchField;
class MessageTextPresenter;

// The main window's broadcasts reach it as they reach the classic windows.
class OneWindowView : public QWidget,
                      public Receives<CloseBbsWindows>,
                      public Receives<StoredRepliesChanged>,
                      public Receives<ShowFoundMessage>,
                      public Receives<RepliesPacked>,
                      public Receives<DesktopSessionEnding> {
  Q_OBJECT

 public:
  // Covers `area` (the workspace's viewport) and follows its size.
  explicit OneWindowView(QWidget* area);
  // Keeps the read marks of the view shown and the splitter sizes.
  ~OneWindowView() override;

  QTreeView* Tree() const { return tree_; }
  QTreeView* List() const { return list_; }
  QPlainTextEdit* TextArea() const { return text_; }
  MessageHeaderPanel* Header() const { return header_; }
  QLabel* Status() const { return status_; }
  QToolBar* ToolBar() const { return toolbar_; }
  WorkspaceMenus& Menus() const { return *menus_; }
  const MessageTextPresenter& Presenter() const { return *presenter_; }
  FolderTreeModel* TreeModel() const { return treeModel_; }
  FilterField* Filter() const;
  // "Find in all BBSes" over the tree.
  SearchField* Search() const { return search_; }
  MessageListModel* ListModel() const { return listModel_.get(); }
  // The view shown; null before one is selected.
  const ReadingState* State() const { return state_.get(); }
  // The BBS of the folder tree's current row; null when none is.
  const BbsEntry* CurrentBbs() const;
  std::vector<int> SplitSizes() const;
  // Selects the view in the tree, which shows it where it was last read.
  void ShowView(const std::string& directory, ConferenceSelector selector);
  // The list's row holds a message not read yet (drawn bold); never in the
  // replies view.
  bool IsUnreadRow(const QModelIndex& row) const;
  // The folder tree lists the BBSes again whenever the BBS list's rows
  // change (an unpack, a deletion).
  void FollowBbsList(const QAbstractItemModel& bbsList);

  // The commands the layout's toolbar, menus and keys give
  // (one_window_commands.cpp); each does nothing where it does not apply.
  void Next();
  void Previous();
  // Space: the next page, at the text's end the next unread message.
  void NextPageOrUnread();
  void NextUnread();
  // "B": the shown message among the bookmarks; not in the bookmarks and
  // replies views.
  void Bookmark();
  // A reply to the shown message, in the user's editor; none in the
  // replies view.
  void Reply();
  void EnterMessage();
  // The copy dialog on the shown message, its marked text proposed.
  void Copy();
  // The shown message unread again, until it is shown next.
  void MarkUnread();
  // In the bookmarks view: the shown message is no longer bookmarked.
  void DeleteBookmark();
  // In the replies view: the envelope on the shown reply, or its text in
  // the editor again; and its deletion, after asking.
  void EditAgain();
  void DeleteReply();
  void ToggleKludgeLines();
  void ToggleRawText();
  void Sort();
  // The toolbar's Filter: the search field above the list.
  void FocusFilter();
  // A click on a column title: sorts by its key, or turns the direction.
  void SortByColumn(int column);
  // The BBS list's commands on the folder tree's BBS, with its questions.
  void DeleteMessages();
  void DeleteBbs();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void On(CloseBbsWindows& message) override;
  void On(StoredRepliesChanged& message) override;
  // A search result: its view selected in the tree, its message shown.
  void On(ShowFoundMessage& message) override;
  // The replies view of the BBS lets go of its reply file before it is
  // packed; the stored replies' change afterwards shows it again.
  void On(RepliesPacked& message) override;
  // What closing keeps is kept now: the program may end without closing.
  void On(DesktopSessionEnding& message) override;
  void SaveViewState() const;
  // A BBS's messages change: its view, if shown, keeps its marks and goes.
  void LeaveDirectory(const std::string& directory);
  void ReloadFolders();

  void FolderChosen(const QModelIndex& current);
  void OpenView(const BbsEntry& bbs, ConferenceSelector selector);
  void CloseView();
  void ShowMessage(std::uint16_t messageIndex);
  void ShowStatus();
  // The view in its sort's order again, the shown message still shown.
  void Resort();
  // The view `selector` of the shown BBS read again, the message at the
  // shown position (the last one when it got shorter) shown.
  void ReopenAtPosition(ConferenceSelector selector);
  // After the stored replies changed: the replies view read again, once
  // no command works on its state.
  void ShowRepliesAgain();
  // Runs `command` on the stored reply shown, keeping the view's state
  // until it returns.
  template <typename Command>
  void OnShownReply(Command command);

  QSplitter* outer_ = nullptr;
  QSplitter* right_ = nullptr;
  QTreeView* tree_ = nullptr;
  SearchField* search_ = nullptr;
  MessageListPane* listPane_ = nullptr;
  QTreeView* list_ = nullptr;  // the pane's
  MessageHeaderPanel* header_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  QLabel* status_ = nullptr;
  QToolBar* toolbar_ = nullptr;
  FolderTreeModel* treeModel_ = nullptr;
  std::unique_ptr<WorkspaceMenus> menus_;
  std::unique_ptr<MessageTextPresenter> presenter_;
  std::unique_ptr<ReadingState> state_;
  // Goes before the state it shows.
  std::unique_ptr<MessageListModel> listModel_;
  bool reloadingFolders_ = false;
  bool reloadPosted_ = false;
  bool stateInUse_ = false;
  bool repliesChanged_ = false;
  // While a search result opens its view: the block of its message, which
  // the view shows first, so that no other message is read first.
  std::optional<std::int32_t> foundBlock_;
};

}  // namespace tavro
