// What the reading window and the one-window layout make alike of the view
// they show: its title, the message a reply answers, and the notice when
// its headers could not be loaded.
#pragma once

#include <QString>

#include "reader/compose/windows/edit_sessions.h"
#include "reader/reading/message_display.h"
#include "reader/reading/reading_state.h"
#include "reader/reading/windows/message_text_presenter.h"

class QWidget;

namespace tavro {

// The BBS id, ": " and the view's name ("Personal Msgs", "Replies",
// "Bookmarks" or the conference's name).
QString ViewTitle(const ReadingState& state);

// What a reply to the view's shown message starts from: the message as the
// presenter shows it, quoted in the code page of the reply or in UTF-8 for
// a BBS that speaks it.
ShownMessage AnsweredMessage(const ReadingState& state, const MessageTextPresenter& presenter);

// Shows the view's message `messageIndex` (the one loaded into `state`) in
// `presenter`, and describes its header as the header panel shows it: the
// whole fields the view knows, in the character set the presenter chose.
HeaderDisplay PresentShownMessage(const ReadingState& state, std::uint16_t messageIndex,
                                  MessageTextPresenter& presenter);

// Tells the user, in a message box of `owner`, why the view's headers were
// not loaded.
void ReportHeaderLoadFailure(QWidget* owner, HeaderLoadFailure failure);

}  // namespace tavro
