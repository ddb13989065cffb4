// The editor sessions: a reply, a new message or a stored reply edited
// again in the user's own editor, from the file the editor gets to the
// reply stored when it has ended.
//
// A session starts with StartReply, StartNewMessage or StartReEdit, with
// the editor the settings name at that moment. The sessions keep its record
// while the editor runs, and the "Active Edit Sessions" window lists it
// (EditSessionStarted). When the editor ends, the session is taken off the
// list (EditSessionEnded), goes through the envelope, and is finished into
// the BBS's reply file. A session that cannot start says why in a message
// box of the main window.
//
// The envelope is plugged in with SetEnvelopeStep (once, where the windows
// are wired). The cycle calls it before the editor of a new message
// (EnvelopeUse::NewMessage; cancelled, nothing starts) and after every
// editor, whatever the session's kind (EnvelopeUse::Reply; confirmed, the
// reply is finished and stored; cancelled, its file is deleted).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "reader/compose/edit_session.h"
#include "reader/compose/envelope_fields.h"
#include "reader/files/control_file.h"
#include "reader/files/messages_dat.h"

class QWidget;

namespace tavro {

class MainWindow;

// The message a reading window shows, as a reply or a re-edit starts from it.
struct ShownMessage {
  std::string directory;  // the BBS directory
  ControlInfo control;    // its Control.Dat
  // The view's conference number (a reply), or the replies view's selector.
  std::uint16_t conference = 0;
  std::uint16_t position = 0;  // display position of the message in its view
  // A reply: the message's header. A re-edit: the stored reply's header
  // rearranged by the envelope, the recipient at the From position.
  MessageHeader header;
  std::string text;  // CP437, line feeds for line ends
  // A re-edit: the stored reply's header as the reply file holds it; that
  // reply is taken out once the new text is stored.
  std::optional<MessageHeader> replaces = std::nullopt;
  // A reply: the text as the reading window shows it, which the reply
  // quotes (CP437, line feeds for line ends; UTF-8 for a UTF-8 reply).
  std::string quoted = std::string();
  // A reply: the names and subject as the reading window shows them.
  AnsweredFields fields = AnsweredFields();
  // A reply written in UTF-8 (RepliesInUtf8): the same names and subject
  // in UTF-8, and the answered message's Message-ID; a re-edit of a stored
  // UTF-8 reply: its section's recipient, subject and In-Reply-To.
  bool utf8 = false;
  AnsweredFields utf8Fields = AnsweredFields();
  std::string messageId = std::string();
};

// Shows the envelope of `session` in `use`, owned by `owner`, and returns
// true when it was confirmed; the envelope may change the session's header,
// conference, network address and tagline. For a new message it also puts
// the chosen conference's number into the header.
using EnvelopeStep = std::function<bool(QWidget& owner, EnvelopeUse use, EditSession& session)>;

// Replaces the envelope (none: a reply is stored with the answered
// message's addressee, subject, conference and privacy, and a new message,
// which has none of those, does not start).
void SetEnvelopeStep(EnvelopeStep step);

// The sessions of `main` whose editors run, newest first.
std::vector<const EditSession*> RunningEditSessions(const MainWindow& main);

// Each returns true when the editor was started, or when an editor already
// open on the same message was brought forward instead; false when the
// session did not start (a message box has said why, or the envelope of a
// new message was cancelled).
bool StartReply(MainWindow& main, const ShownMessage& message);
// `conferencePosition`: the 1-based place of the conference in the BBS's
// conference table that the envelope proposes, 0 for none.
bool StartNewMessage(MainWindow& main, const std::string& directory, const ControlInfo& control,
                     std::uint16_t conferencePosition);
// A stored reply edited again: its text as the reply file holds it (the
// "To: " address line and the signature block are left out of the editor's
// file and added again at the end). What becomes of the stored copy is the
// caller's: it runs the envelope's re-edit use first.
bool StartReEdit(MainWindow& main, const ShownMessage& storedReply);

}  // namespace tavro
