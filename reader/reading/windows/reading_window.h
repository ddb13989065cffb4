// The reading window: one message of one view at a time, its
// header panel, text, position slider and command buttons.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "reader/browse/bbs_entry.h"
#include "reader/browse/windows/browse_messages.h"
#include "reader/browse/windows/reading_window_request.h"
#include "reader/compose/windows/edit_sessions.h"
#include "reader/reading/message_display.h"
#include "reader/reading/reading_state.h"
#include "reader/reading/windows/message_header_panel.h"
#include "reader/reading/windows/message_text_presenter.h"
#include "reader/reading/windows/reading_command_row.h"
#include "reader/reading/windows/reading_messages.h"
#include "reader/shell/placement_rules.h"
#include "reader/shell/windows/main_window_messages.h"
#include "reader/widgets/window_messages.h"

class QLabel;
class QMdiSubWindow;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace tavro {

class FrameFollower;
class MessageListWindow;
class ScaledSlider;

class ReadingWindow : public QWidget,
                      public MessageGate,
                      public Receives<ReadingWindowPlacing>,
                      public Receives<OwnerMoved>,
                      public Receives<DesktopSessionEnding>,
                      public Receives<tavro::ShowMessage>,
                      public Receives<StoredRepliesChanged>,
                      public Receives<RepliesPacked>,
                      public Receives<RelinkReadingWindow>,
                      public Receives<CloseBbsWindows>,
                      public Receives<DefaultSortChanged>,
                      public Receives<BookmarkAdded>,
                      public Receives<BookmarkRemoved>,
                      public Receives<BookmarksWindowChanged>,
                      public Receives<HideMessageList>,
                      public Receives<BookmarkListedMessage>,
                      public Receives<ShowFoundMessage> {
  Q_OBJECT

 public:
  using Command = ReadingCommand;
  // The texts of the header panel.
  using HeaderField = MessageHeaderPanel::HeaderField;

  // Every beep of the reading windows goes through here (the system beep
  // when none is set), so that they can be counted.
  using BeepHook = std::function<void()>;
  static void SetBeepHook(BeepHook hook);

  // A reading window of one view of the BBS (see OpenReadingWindow).
  explicit ReadingWindow(const ReadingWindowRequest& request);
  ~ReadingWindow() override;

  // Follows the frame's moves and minimizing; called once the window is
  // inside its frame.
  void AttachToFrame(QMdiSubWindow* frame);
  // Loads the view and shows the message last read; called once the window
  // is inside its frame.
  void Open();

  ReadingState& State() { return *state_; }
  QPushButton* Button(Command command) const;
  QLabel* Field(HeaderField field) const;
  QPlainTextEdit* TextArea() const { return text_; }
  QLabel* StatusLine() const { return status_; }
  ScaledSlider* PositionSlider() const { return positionSlider_; }
  ScaledSlider* PercentSlider() const { return percentSlider_; }
  QWidget* DefaultButton() const { return defaultButton_; }
  const MessageTextPresenter& TextPresenter() const { return *textPresenter_; }
  // The message list, once "~List" has made it.
  MessageListWindow* ListWindow() const { return list_.get(); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void BuildControls();

  // Once closed it takes no more messages, as its frame may go only later.
  bool TakesMessages() const override { return !closed_; }
  void On(ReadingWindowPlacing& message) override;
  void On(OwnerMoved& message) override;
  void On(DesktopSessionEnding& message) override;
  void On(tavro::ShowMessage& message) override;
  void On(StoredRepliesChanged& message) override;
  void On(RepliesPacked& message) override;
  void On(RelinkReadingWindow& message) override;
  void On(CloseBbsWindows& message) override;
  void On(DefaultSortChanged& message) override;
  void On(BookmarkAdded& message) override;
  void On(BookmarkRemoved& message) override;
  void On(BookmarksWindowChanged& message) override;
  void On(HideMessageList& message) override;
  void On(BookmarkListedMessage& message) override;
  void On(ShowFoundMessage& message) override;
  // The message index of the view's message whose header is `block`.
  std::optional<std::uint16_t> IndexOfBlock(std::int32_t block) const;

  // The buttons and the read mark that the view shows.
  void ShowViewControls();
  bool LoadConference(ConferenceSelector selector);
  void ShowMessage(std::uint16_t messageIndex);
  void FillHeaderFields();
  void ApplyFocusRule();
  // "add ~Bkmrk" enabled unless the shown message is bookmarked.
  void UpdateBookmarkButton();
  void SetUpSlider(std::uint16_t count);
  // The arm at the shown position, in the slider of the current mode.
  void ShowArm();
  void SliderMoved(int value);
  std::uint16_t MessageCount() const;
  bool IsLast() const;

  void RunCommand(Command command);
  void Next();
  void Previous();
  void NextScreen();
  void GoToNextConference();
  void Quit();
  // A reply to the message shown, in the user's editor.
  void Reply();
  // "~Enter msg": a new message of this BBS.
  void EnterMessage();
  void Sort();
  void ShowList();
  void CopyMessage();
  void AddBookmarkHere();
  void DeleteBookmarkHere();
  // Tells the bookmarks view and the owner.
  template <typename Message>
  void NotifyBookmarks();
  void ReloadBookmarks(bool added);
  // The open reading window of this BBS showing `conference`, the one
  // active last; none when there is none.
  ReadingWindow* ConferenceWindow(std::uint16_t conference) const;
  // Activated, with the focus inside and its bookmark button up to date.
  void ComeForward();
  void ReloadReplies(const std::optional<MessageHeader>& replaced);
  void TakeDefaultSort();
  void Resort();
  // Space past the last page: the next unread message.
  void NextUnread();
  // Ctrl+U: the shown message unread again, until it is shown next.
  void MarkShownUnread();
  void Beep();
  bool IsThisDirectory(const std::string& directory) const;
  // What closing keeps of the view: its placement and its read marks.
  void SaveViewState();

  const BbsEntry* bbs_;
  std::unique_ptr<ReadingState> state_;
  // Goes before the state it shows.
  std::unique_ptr<MessageListWindow> list_;
  // The conference list that opened it, or the main window once that list
  // has gone: the main window keeps no counts and goes to no next
  // conference, so those messages are offered, not sent.
  QPointer<QWidget> owner_;
  QPointer<QWidget> bookmarksWindow_;
  std::int32_t startBlock_ = -1;  // ReadingWindowRequest::startBlock
  RelativePlacement placement_;
  SliderScale scale_;
  bool settingArm_ = false;
  bool closed_ = false;

  MessageHeaderPanel* header_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  std::unique_ptr<MessageTextPresenter> textPresenter_;
  ScaledSlider* positionSlider_ = nullptr;
  ScaledSlider* percentSlider_ = nullptr;
  QToolButton* stepBack_ = nullptr;
  QToolButton* stepForward_ = nullptr;
  ReadingCommandRow* row_ = nullptr;
  QLabel* status_ = nullptr;
  // What a minimized window hides, until the frame follower takes them.
  std::vector<QWidget*> hiddenWhenMinimized_;
  FrameFollower* frameFollower_ = nullptr;
  QPointer<QWidget> defaultButton_;
};

}  // namespace tavro
