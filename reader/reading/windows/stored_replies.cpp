#include "reader/reading/windows/stored_replies.h"

#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QTimer>
#include <cstring>
#include <string>
#include <string_view>

#include "reader/compose/envelope_fields.h"
#include "reader/compose/finish_reply.h"
#include "reader/compose/netmail_recipient.h"
#include "reader/compose/starting_text.h"
#include "reader/compose/utf8_reply.h"
#include "reader/compose/windows/edit_sessions.h"
#include "reader/compose/windows/envelope_dialog.h"
#include "reader/files/qwke_fields.h"
#include "reader/files/reply_file.h"
#include "reader/files/reply_sections.h"
#include "reader/reading/reading_state.h"
#include "reader/reading/sort_order.h"
#include "reader/reading/windows/reading_messages.h"
#include "reader/shell/string_table.h"
#include "reader/shell/windows/child_window_keys.h"
#include "reader/shell/windows/main_window.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/message_box.h"

namespace tavro {
namespace {

// Everyone who shows stored replies: the BBS list passes it to the
// conference lists and they to their replies views; the main window to
// the package dialog.
void TellStoredRepliesChanged(const std::string& directory) {
  if (MainWindow* main = MainWindow::Instance()) {
    Post(main->BbsListWindow(), StoredRepliesChanged{directory, std::nullopt});
    Post(main, StoredRepliesChanged{});
  }
}

void ReportUnchanged(QWidget& window) {
  ShowMessageBox(&window, Alarm::Error, QMessageBox::Critical, StringText(kErrorCaption),
                 QStringLiteral("The reply could not be changed; it is stored as it was."));
}

// While a question was open the list may have been reloaded (a reply
// stored or deleted elsewhere), and the view then shows the asked-about
// reply where it moved to, or another where it went: the reply at
// `messageIndex` is then left alone unless it is the one `asked` about.
bool ShowsAnother(QWidget& window, const ReadingState& state, std::uint16_t messageIndex,
                  const MessageHeader& asked) {
  MessageHeader block;
  if (ReadReplyBlock(state.directory, state.index, messageIndex, block, state.control.bbsId) !=
          static_cast<int>(kBlockSize) ||
      std::memcmp(block.bytes, asked.bytes, kBlockSize) == 0) {
    return false;
  }
  ShowMessageBox(&window, Alarm::Note, QMessageBox::Information, StringText(kNoticeCaption),
                 QStringLiteral("The stored replies changed meanwhile, so this one was left as "
                                "it is."));
  return true;
}

// OK of the ReEdit use: the stored reply at `messageIndex` takes the
// header `block`, and the lines of the session's long fields when they
// changed from `oldLines`; `restored` says whether the reply was stored
// again, as the last one, for the lines.
bool Readdress(ReadingState& state, std::uint16_t messageIndex, const MessageHeader& stored,
               const MessageHeader& block, const EditSession& session, const std::string& oldLines,
               std::string_view body, bool& restored) {
  const std::string& directory = state.directory;
  const std::string& bbsId = state.control.bbsId;
  const auto whole = [&block](std::size_t offset) {
    std::string field = HeaderField(block, offset, header::kNameWidth);
    field.erase(field.find_last_not_of(' ') + 1);
    return field;
  };
  const std::string recipient = session.longTo.empty() ? whole(header::kTo) : session.longTo;
  const std::string subject =
      session.longSubject.empty() ? whole(header::kSubject) : session.longSubject;
  const std::string lines = QwkeKludgeLines(session.longTo, {}, session.longSubject);
  restored = lines != oldLines;
  if (!restored) {
    return ReaddressStoredReply(directory, state.index, messageIndex, stored, block, bbsId,
                                recipient, subject);
  }
  // The text changes too: the reply is stored again in the old one's place,
  // both in one step, so that a failure or a crash leaves the old reply. A
  // UTF-8 reply's section goes along.
  MessageHeader again = block;
  BeforeIndexing keepSection;
  if (const std::optional<ReplySection> section = SectionOfStoredReply(directory, bbsId, stored)) {
    keepSection =
        KeepingSection(directory, bbsId, ReaddressedSection(*section, recipient, subject));
  }
  return StoreInPlaceOf(directory, stored, again, lines + std::string(body), bbsId, keepSection) ==
         1;
}

}  // namespace

bool ReEditStoredReply(QWidget& window, ReadingState& state) {
  MainWindow* main = MainWindow::Instance();
  if (!main || IndexCount(state.index) == 0) return false;
  const MessageHeader asked = state.header;
  EditSession session;
  session.kind = EditKind::ReEdit;
  session.directory = state.directory;
  session.control = state.control;
  session.conference = kReEditConference;
  session.header = state.header;
  TakeLongFields(session, state.text);
  const std::string oldLines = QwkeKludgeLines(session.longTo, {}, session.longSubject);
  const std::string body(WithoutLongFieldLines(state.text, session));
  session.networkAddress = NetworkAddressOf(body, "To: ");
  // A reply whose recipient holds its network address (netmail_recipient.h)
  // shows the name and the address apart in the envelope; they join again
  // after it.
  const bool addressInRecipient = session.networkAddress.empty() && IsQwkePacket(state.directory);
  if (addressInRecipient) TakeAddressFromRecipient(session);

  const int result = ShowEnvelope(&window, EnvelopeUse::ReEdit, session);
  if (result == EnvelopeDialog::kCancelled) return false;
  if (addressInRecipient) MoveAddressIntoRecipient(session, header::kTo);
  // The header loader reads the reply file that is about to change.
  if (state.loader.joinable()) state.loader.join();
  const std::uint16_t messageIndex = OrderToIndex(state, state.position);
  if (ShowsAnother(window, state, messageIndex, asked)) return false;
  MessageHeader stored;
  if (ReadReplyBlock(state.directory, state.index, messageIndex, stored, state.control.bbsId) !=
      static_cast<int>(kBlockSize)) {
    ReportUnchanged(window);
    return false;
  }
  const MessageHeader block = ReaddressedReplyBlock(stored, session.header);
  if (result == EnvelopeDialog::kConfirmed) {
    bool restored = false;
    if (!Readdress(state, messageIndex, stored, block, session, oldLines, body, restored)) {
      ReportUnchanged(window);
      return false;
    }
    StoredRepliesChanged changed;
    if (restored) changed.replaced = stored;
    // The receiver may open its view again, which replaces the state.
    const std::string directory = state.directory;
    Send(&window, changed);
    TellStoredRepliesChanged(directory);
    return true;
  }
  ShowMessageBox(&window, Alarm::None, QMessageBox::Information, StringText(kNoticeCaption),
                 QStringLiteral("The reply goes back into your editor. It stays among the "
                                "replies until the edited text is stored in its place."));
  ShownMessage again{state.directory,
                     state.control,
                     kReEditConference,
                     state.position,
                     block,
                     QwkeKludgeLines(session.longTo, {}, session.longSubject) + body,
                     stored};
  // A UTF-8 reply is edited again in UTF-8, its section's fields proposed.
  if (const std::optional<ReplySection> section =
          SectionOfStoredReply(state.directory, state.control.bbsId, stored)) {
    again.utf8 = true;
    again.utf8Fields.to = section->to;
    again.utf8Fields.subject = section->subject;
    again.messageId = section->inReplyTo;
  }
  PrepareReEditHeader(again.header);
  return StartReEdit(*main, again);
}

bool DiscardStoredReply(QWidget& window, ReadingState& state, bool ask) {
  const MessageHeader asked = state.header;
  if (ask && ShowMessageBox(&window, Alarm::Note, QMessageBox::Warning, StringText(kCautionCaption),
                            StringText(kDiscardMessageText), QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::No) != QMessageBox::Yes) {
    return false;
  }
  // The header loader reads the reply file that is about to change.
  if (state.loader.joinable()) state.loader.join();
  const std::uint16_t messageIndex = OrderToIndex(state, state.position);
  if (ShowsAnother(window, state, messageIndex, asked)) return false;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const bool deleted = DeleteReply(state.directory, messageIndex, state.control.bbsId) == 1;
  QGuiApplication::restoreOverrideCursor();
  if (!deleted) {
    ShowMessageBox(&window, Alarm::Error, QMessageBox::Critical, StringText(kErrorCaption),
                   StringText(kReplyDeleteFailedText));
    return false;
  }
  // The receiver lists the replies again and shows the one now at this
  // position; it may open its view again, which replaces the state.
  const std::string directory = state.directory;
  const std::uint16_t count = CountIndex(directory, kRepliesSelector);
  auto* frame = qobject_cast<QMdiSubWindow*>(FrameOf(&window));
  if (count == 0 && frame) {
    QTimer::singleShot(0, frame, &QWidget::close);
  } else {
    Send(&window, StoredRepliesChanged{});
  }
  TellStoredRepliesChanged(directory);
  return true;
}

}  // namespace tavro
