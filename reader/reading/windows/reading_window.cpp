#include "reader/reading/windows/reading_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstring>
#include <optional>
#include <strings.h>
#include <utility>

#include "reader/browse/windows/user_icons.h"
#include "reader/compose/windows/edit_sessions.h"
#include "reader/files/reply_file.h"
#include "reader/platform/cp437.h"
#include "reader/reading/read_marks.h"
#include "reader/reading/shown_message.h"
#include "reader/reading/sort_order.h"
#include "reader/reading/view_fields.h"
#include "reader/reading/windows/message_header_panel.h"
#include "reader/reading/windows/message_list_window.h"
#include "reader/reading/windows/reading_keys.h"
#include "reader/reading/windows/reading_window_controls.h"
#include "reader/reading/windows/scaled_slider.h"
#include "reader/reading/windows/shown_view.h"
#include "reader/settings/settings_io.h"
#include "reader/shell/startup_options.h"
#include "reader/shell/string_table.h"
#include "reader/shell/windows/child_window_keys.h"
#include "reader/shell/windows/frame_following.h"
#include "reader/shell/windows/window_list.h"
#include "reader/shell/windows/window_placement.h"
#include "reader/widgets/colors.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/fonts.h"
#include "reader/widgets/look_changes.h"
#include "reader/widgets/message_box.h"

namespace tavro {

namespace {

ReadingWindow::BeepHook beepHook;

constexpr int kTitleListLength = 19;

using Command = ReadingWindow::Command;

// The image of the replies view's "dele~Te".
const char* const kDeleteImage = "\u2717";

}  // namespace

void ReadingWindow::SetBeepHook(BeepHook hook) { beepHook = std::move(hook); }

ReadingWindow::ReadingWindow(const ReadingWindowRequest& request)
    : bbs_(&request.bbs), state_(std::make_unique<ReadingState>()) {
  setObjectName(QStringLiteral("readingWindow"));
  setMouseTracking(true);
  BuildControls();
  state_->selector = request.selector;
  owner_ = &request.owner;
  // The bookmarks window hears of its own removals: it reloads then.
  bookmarksWindow_ = request.selector == kBookmarksSelector ? this : request.bookmarksWindow;
  startBlock_ = request.startBlock;
  FollowLook(
      this,
      [this] {
        ApplyMessageColors(text_);
        textPresenter_->Redraw();
      },
      [this] { ApplyMessageFont(text_); });
}

ReadingWindow::~ReadingWindow() = default;

void ReadingWindow::Beep() {
  if (beepHook) {
    beepHook();
  } else {
    SoundAlarm(Alarm::Note);
  }
}

QPushButton* ReadingWindow::Button(Command command) const { return row_->Button(command); }

QLabel* ReadingWindow::Field(HeaderField field) const { return header_->Field(field); }

void ReadingWindow::BuildControls() {
  ReadingWindowControls controls =
      BuildReadingWindowControls(this, false, [this](Command command) { RunCommand(command); });
  header_ = controls.header;
  text_ = controls.text;
  textPresenter_ = std::make_unique<MessageTextPresenter>(text_);
  row_ = controls.row;
  status_ = controls.status;
  ViewKeyActions view{[this] { Next(); },
                      [this] { Previous(); },
                      [this] { EnterMessage(); },
                      [this] {
                        ShowList();
                        list_->Filter();
                      },
                      [this] { MarkShownUnread(); },
                      [this] { NextUnread(); },
                      [this] { Beep(); },
                      textPresenter_.get()};
  new ReadingKeys(this, controls,
                  {[this](Command command) { RunCommand(command); }, [this] { Quit(); },
                   [this] { return defaultButton_.data(); }, std::move(view)});
  hiddenWhenMinimized_ = std::move(controls.hiddenWhenMinimized);
  positionSlider_ = header_->PositionSlider();
  percentSlider_ = header_->PercentSlider();
  stepBack_ = header_->StepBack();
  stepForward_ = header_->StepForward();
  if (positionSlider_) {
    connect(positionSlider_, &QSlider::valueChanged, this, &ReadingWindow::SliderMoved);
  }
}

// ---------------------------------------------------------------------------
// Opening and loading

void ReadingWindow::AttachToFrame(QMdiSubWindow* frame) {
  FrameFollower::Handlers handlers;
  handlers.moved = [this] { state_->placement = {placement_.left, placement_.top}; };
  handlers.minimizedChanged = [this](bool minimized) {
    state_->minimized = minimized;
    if (minimized) return;
    // Showing the group again brings back what the view keeps hidden.
    ShowViewControls();
    SetUpSlider(MessageCount());
  };
  // Bookmarks may have changed in other windows meanwhile.
  handlers.activated = [this] {
    if (!closed_) UpdateBookmarkButton();
  };
  frameFollower_ = new FrameFollower(*this, *frame, placement_, std::move(hiddenWhenMinimized_),
                                     std::move(handlers));
}

void ReadingWindow::Open() {
  ReadingState& state = *state_;
  state.directory = bbs_->directory;
  state.control = bbs_->control;
  state.reportHeaderLoad = [this](HeaderLoadFailure failure) {
    ReportHeaderLoadFailure(FrameOf(this)->parentWidget(), failure);
    Button(Command::List)->setEnabled(false);
  };
  ApplyMessageColors(text_);
  ApplyMessageFont(text_);

  // A view whose index cannot be read opens empty, under its name, with
  // nothing to list.
  if (!LoadConference(state.selector)) Button(Command::List)->setEnabled(false);
  if (windowTitle().isEmpty()) setWindowTitle(ViewTitle(state));
  SetUpSlider(MessageCount());
  const std::uint16_t start = StartPosition(state);
  ShowViewControls();
  const std::optional<std::uint16_t> found = IndexOfBlock(startBlock_);
  ShowMessage(found ? *found : OrderToIndex(state, start));
  setWindowIcon(LoadConferenceIcon(state.directory, state.selector, kReadingWindowIcon));
  ApplyFocusRule();
  KeepRelativePlacement(this, nullptr, placement_);
  state.placement = {placement_.left, placement_.top};
  ApplyMessageColors(text_);
  AddWindowListEntry(windowTitle().left(kTitleListLength), this);
}

void ReadingWindow::ShowViewControls() {
  const bool replies = state_->selector == kRepliesSelector;
  const bool bookmarks = state_->selector == kBookmarksSelector;
  Button(Command::AddBookmark)->setVisible(!replies && !bookmarks);
  Button(Command::DeleteBookmark)->setVisible(bookmarks);
  Field(HeaderField::ReadMark)->setVisible(!replies && !bookmarks);
}

bool ReadingWindow::LoadConference(ConferenceSelector selector) {
  ReadingState& state = *state_;
  std::optional<Index> index = ReadViewIndex(state.directory, selector);
  if (!index) return false;
  state.selector = selector;
  state.index = std::move(*index);
  StartHeaderLoad(state);
  LoadSortSettings(state);
  SortMessages(state);

  setWindowTitle(ViewTitle(state));
  if (selector >= 0) {
    Field(HeaderField::Conference)
        ->setText(
            Cp437Display(ConferenceLabel(state.control, static_cast<std::uint16_t>(selector))));
  }
  if (selector == kRepliesSelector) {
    Button(Command::Enter)->setText(QString::fromUtf8(kDeleteImage));
    ReadingCommandRow::SetLabel(Button(Command::Reply), StringText(kEditButtonText), false);
    ReadingCommandRow::SetLabel(Button(Command::Enter), StringText(kDeleteButtonText), false);
  }
  LoadReadFlags(state);
  return true;
}

std::uint16_t ReadingWindow::MessageCount() const { return IndexCount(state_->index); }

bool ReadingWindow::IsLast() const { return state_->position + 1 >= MessageCount(); }

// ---------------------------------------------------------------------------
// Showing a message

void ReadingWindow::ShowMessage(std::uint16_t messageIndex) {
  ReadingState& state = *state_;
  Button(Command::NextScreen)->setEnabled(true);
  if (frameFollower_) frameFollower_->Restore();
  if (!LoadShownMessage(state, messageIndex)) return;
  FillHeaderFields();
  if (const std::optional<std::uint16_t> count = RecordDisplayedMessage(state, messageIndex)) {
    PostOffer(owner_, ReadCountChanged{this, *count});
  }
  // The message being read is read: its mark says so from the start.
  header_->ShowReadMark(IsRead(state.readFlags, messageIndex) != 0);
  Send(list_.get(), ShownMessageChanged{});
}

void ReadingWindow::FillHeaderFields() {
  ReadingState& state = *state_;
  const Prefs2& prefs = Options().prefs2;
  const std::uint16_t shownIndex = OrderToIndex(state, state.position);
  const HeaderDisplay shown = PresentShownMessage(state, shownIndex, *textPresenter_);
  if (state.selector == kRepliesSelector) {
    Field(HeaderField::NumberLabel)->setText(StringText(kConferenceLabelText));
  }
  header_->ShowHeader(shown, state.selector < 0);
  if (shown.receiverIsUser && Options().preferences.beepOnPersonal) Beep();
  const std::uint16_t count = MessageCount();
  header_->ShowPosition(state.position, count);

  ShowArm();

  Button(Command::Previous)->setEnabled(state.position > 0);
  if (IsLast()) {
    Button(Command::Next)->setEnabled(prefs.lastMsgNextConference != 0);
    if (prefs.beepOnLastMessage) {
      for (int tone = 0; tone < 3; ++tone) Beep();
    }
  } else {
    Button(Command::Next)->setEnabled(true);
  }
  ApplyFocusRule();
  UpdateBookmarkButton();
}

void ReadingWindow::ApplyFocusRule() {
  const Prefs2& prefs = Options().prefs2;
  const bool last = IsLast();
  std::optional<Command> focus;
  if (state_->position == 0 && !last) {
    focus = Command::Next;
  } else if (state_->position == 0) {
    if (prefs.lastMsgNextConference) {
      focus = Command::Next;
    } else {
      focus = Command::Quit;
      Button(Command::Next)->setEnabled(false);
      Button(Command::Previous)->setEnabled(false);
    }
  } else if (last) {
    if (prefs.lastMsgFocusPrevious) {
      focus = Command::Previous;
      Button(Command::Next)->setEnabled(false);
    } else if (prefs.lastMsgFocusQuit) {
      focus = Command::Quit;
      Button(Command::Next)->setEnabled(false);
    } else if (prefs.lastMsgNextConference) {
      focus = Command::NextScreen;
    }
  }
  if (!focus) return;
  QPushButton* focused = Button(*focus);
  for (QPushButton* button : row_->AllButtons()) button->setDefault(button == focused);
  defaultButton_ = focused;
  focused->setFocus();
}

// ---------------------------------------------------------------------------
// The slider

void ReadingWindow::SetUpSlider(std::uint16_t count) {
  if (!positionSlider_) return;
  scale_ = ScaleFor(count, state_->selector);
  ScaledSlider* shown = scale_.percentage ? percentSlider_ : positionSlider_;
  ScaledSlider* hidden = scale_.percentage ? positionSlider_ : percentSlider_;
  settingArm_ = true;
  shown->SetScale(scale_);
  settingArm_ = false;
  shown->setVisible(true);
  shown->setEnabled(true);
  hidden->setVisible(false);
  hidden->setEnabled(false);
  stepBack_->setVisible(!scale_.percentage);
  stepForward_->setVisible(!scale_.percentage);
  // A new count moves the arm of an unchanged position (a reply added).
  ShowArm();
}

void ReadingWindow::ShowArm() {
  if (!positionSlider_) return;
  settingArm_ = true;
  ScaledSlider* slider = scale_.percentage ? percentSlider_ : positionSlider_;
  slider->setValue(ArmValue(scale_, state_->position, MessageCount()));
  settingArm_ = false;
}

void ReadingWindow::SliderMoved(int value) {
  // The arm rests at 0 only in an empty view (the slider starts at 1).
  if (settingArm_ || scale_.percentage || value == 0) return;
  ShowMessage(OrderToIndex(*state_, static_cast<std::uint16_t>(value - 1)));
}

// ---------------------------------------------------------------------------
// The replies view after the reply file changed

void ReadingWindow::ReloadReplies(const std::optional<MessageHeader>& replaced) {
  ReadingState& state = *state_;
  const MessageHeader shown = state.header;
  LoadConference(kRepliesSelector);
  SetUpSlider(MessageCount());
  header_->ShowPosition(state.position, MessageCount());
  Button(Command::Next)->setEnabled(!IsLast() || Options().prefs2.lastMsgNextConference);
  Send(list_.get(), RebuildMessageList{});
  // The reply shown is shown again as the file now holds it: where it moved
  // to, or its new form when one took its place; else whatever holds its
  // position now.
  const std::uint16_t count = MessageCount();
  if (count == 0) return;
  std::optional<std::uint16_t> at;
  if (replaced && std::memcmp(replaced->bytes, shown.bytes, kBlockSize) == 0) {
    at = static_cast<std::uint16_t>(count - 1);
  } else {
    at = FindReply(state.directory, state.index, shown, state.control.bbsId);
  }
  if (!at) at = OrderToIndex(state, std::min<std::uint16_t>(state.position, count - 1));
  ShowMessage(*at);
}

// ---------------------------------------------------------------------------
// Status line

void ReadingWindow::mouseMoveEvent(QMouseEvent* event) {
  status_->clear();
  QWidget::mouseMoveEvent(event);
}

// ---------------------------------------------------------------------------
// Messages and closing

bool ReadingWindow::IsThisDirectory(const std::string& directory) const {
  return strcasecmp(directory.c_str(), state_->directory.c_str()) == 0;
}

void ReadingWindow::On(ReadingWindowPlacing& message) {
  // The first size applied is the smallest the user may drag it to.
  state_->minWidth = static_cast<std::uint16_t>(message.placement.cx);
  QWidget* frame = FrameOf(this);
  // The title bar and the borders, from the hints: the window may not be
  // laid out inside its frame yet, so the two heights can disagree. The
  // command row stays visible at the smallest height.
  const int decoration = std::max(0, frame->sizeHint().height() - sizeHint().height());
  const int smallest = header_->height() + row_->sizeHint().height() + decoration;
  state_->minHeight = static_cast<std::uint16_t>(std::min(smallest, 0xFFFF));
  frame->setMinimumSize(state_->minWidth, state_->minHeight);
}

void ReadingWindow::On(OwnerMoved& message) {
  KeepRelativePlacement(this, &message.owner, placement_);
  state_->placement = {placement_.left, placement_.top};
}

void ReadingWindow::On(DesktopSessionEnding&) { SaveViewState(); }

void ReadingWindow::On(tavro::ShowMessage& message) { ShowMessage(message.messageIndex); }

void ReadingWindow::On(StoredRepliesChanged& message) {
  if (state_->selector == kRepliesSelector) ReloadReplies(message.replaced);
}

void ReadingWindow::On(RepliesPacked& message) {
  if (state_->selector != kRepliesSelector || &message.directory != &bbs_->directory) {
    return;
  }
  ShowMessageBox(this, Alarm::None, QMessageBox::Information, StringText(kNoticeCaption),
                 QStringLiteral("Replies conference will be closed for packing."));
  Quit();
}

void ReadingWindow::On(RelinkReadingWindow& message) { owner_ = message.owner; }

void ReadingWindow::On(CloseBbsWindows& message) {
  if (!IsThisDirectory(message.directory)) return;
  if (message.reason == BbsClosing::kUnpacking) {
    ShowMessageBox(this, Alarm::None, QMessageBox::Information, StringText(kNoticeCaption),
                   QStringLiteral("Conference view will be closed before unpacking."));
  }
  Quit();
}

void ReadingWindow::On(DefaultSortChanged&) { TakeDefaultSort(); }

void ReadingWindow::On(HideMessageList&) {
  if (list_) list_->hide();
}

std::optional<std::uint16_t> ReadingWindow::IndexOfBlock(std::int32_t block) const {
  if (block < 0) return std::nullopt;
  // The view may be made from Messages.Dat by the loader, which replaces
  // the index.
  state_->headersReady.Wait();
  const Index& index = state_->index;
  for (std::uint16_t i = 0; i < IndexCount(index); ++i) {
    if (index[i].block == block) return i;
  }
  return std::nullopt;
}

void ReadingWindow::On(ShowFoundMessage& message) {
  const std::optional<std::uint16_t> found = IndexOfBlock(message.block);
  if (!found) return;
  ShowMessage(*found);
  message.shown = true;
}

void ReadingWindow::SaveViewState() {
  const QMdiArea* workspace = WorkspaceOf(this);
  SaveReadWindowPlacement(state_->control.bbsId, state_->selector, QueryPlacement(this),
                          workspace ? workspace->viewport()->height() : 0);
  SaveReadFlags(*state_);
}

void ReadingWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  if (closed_) return;
  closed_ = true;
  SaveViewState();
  if (list_) list_->hide();
  RemoveWindowListEntry(this);
  // The owner destroys this window; one left without owner goes itself.
  if (owner_) {
    Send(owner_, ReadingWindowClosed{*this});
  } else {
    FrameOf(this)->deleteLater();
  }
}

}  // namespace tavro
