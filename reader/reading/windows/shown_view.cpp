/*
 * Turns a view's ReadingState into what its window displays and what a reply starts from.
 * PresentShownMessage hands the text to the presenter, then reads back its kludge lines and
 * character set to describe the header. AnsweredMessage reads those same results from the
 * presenter, so a message has to be presented before it is answered.
 */
#include "reader/reading/windows/shown_view.h"

#include <optional>
#include <string>

#include "reader/compose/utf8_reply.h"
#include "reader/files/reply_file.h"
#include "reader/platform/cp437.h"
#include "reader/reading/answered_text.h"
#include "reader/reading/sort_order.h"
#include "reader/reading/view_fields.h"
#include "reader/settings/settings_io.h"
#include "reader/shell/string_table.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/message_box.h"

namespace tavro {

QString ViewTitle(const ReadingState& state) {
  QString name;
  switch (state.selector) {
    case kPersonalSelector:
      name = StringText(kPersonalViewText);
      break;
    case kRepliesSelector:
      name = StringText(kRepliesViewText);
      break;
    case kBookmarksSelector:
      name = StringText(kBookmarksViewText);
      break;
    default:
      // FindConference counts from 1 and gives 0 for a selector it doesn't find, hence the - 1
      // below: position 3 reads conferences[2]. On 0 the name stays empty and the title ends after
      // ": ".
      if (const std::size_t position =
              FindConference(state.control, static_cast<std::uint16_t>(state.selector))) {
        name = Cp437Display(FullConferenceName(state.control.conferences[position - 1]));
      }
      break;
  }
  return Cp437Display(state.control.bbsId) + QStringLiteral(": ") + name;
}

ShownMessage AnsweredMessage(const ReadingState& state, const MessageTextPresenter& presenter) {
  // state.position counts in sorted order, while the fields and ids are looked up by message
  // index.
  const std::uint16_t messageIndex = OrderToIndex(state, state.position);
  // What the window shows, in the code page of the reply, or in UTF-8 for a
  // BBS that speaks it.
  const ShownFields shown =
      DisplayedMessageFields(state.header, state.fields, messageIndex, presenter.Kludges());
  const MessageCharset& charset = presenter.Charset();
  // The choice depends on the directory, the reply character set stored for this BBS and whether
  // the shown fields are UTF-8. It picks the quoting function below and whether the UTF-8 fields
  // are filled in.
  const bool replyUtf8 =
      RepliesInUtf8(state.directory,
                    static_cast<ReplyCharset>(LoadReplyCharset(state.control.bbsId)), shown.utf8);
  ShownMessage message{
      state.directory,
      state.control,
      static_cast<std::uint16_t>(state.selector),
      state.position,
      state.header,
      state.text,
      std::nullopt,
      replyUtf8 ? AnsweredUtf8Text(state.text, state.header, state.qwke, shown.utf8)
                : AnsweredText(state.text, state.header, state.qwke, shown.utf8),
      AnsweredFields{AnsweredField(shown.to, charset), AnsweredField(shown.from, charset),
                     AnsweredField(shown.subject, charset)}};
  if (replyUtf8) {
    message.utf8 = true;
    message.utf8Fields = {AnsweredUtf8Field(shown.to, charset),
                          AnsweredUtf8Field(shown.from, charset),
                          AnsweredUtf8Field(shown.subject, charset)};
    // The id from the fields' own lookup wins; when it is absent or empty, the id in the message's
    // kludge lines is taken instead.
    const std::optional<SectionIds> ids = state.fields.FindIds(messageIndex);
    message.messageId = ids && !ids->messageId.empty()
                            ? std::string(ids->messageId)
                            : std::string(KludgeValue(presenter.Kludges(), KludgeKind::MessageId));
  }
  return message;
}

HeaderDisplay PresentShownMessage(const ReadingState& state, std::uint16_t messageIndex,
                                  MessageTextPresenter& presenter) {
  // Show has to come first, because the kludges and the character set used below are the ones the
  // presenter holds for this text.
  presenter.Show(state.text, state.header, state.qwke,
                 MessageShownFields(state.headers, state.fields, messageIndex).utf8);
  const ShownFields whole =
      DisplayedMessageFields(state.header, state.fields, messageIndex, presenter.Kludges());
  HeaderDisplay shown = DescribeHeader(state.header, state.text, state.control, &whole);
  DescribeInCharset(shown, presenter.Charset());
  return shown;
}

void ReportHeaderLoadFailure(QWidget* owner, HeaderLoadFailure failure) {
  // Too many messages is a mere notice; every other failure is reported as an error.
  const bool tooMany = failure == HeaderLoadFailure::kTooManyMessages;
  ShowMessageBox(owner, Alarm::Error, tooMany ? QMessageBox::Information : QMessageBox::Critical,
                 StringText(tooMany ? kNoticeCaption : kErrorCaption),
                 StringText(tooMany ? kTooManyMessagesText : kListLoaderFailedText));
}

}  // namespace tavro
