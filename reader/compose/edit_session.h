// The record of one editor session: which message a reply or new message
// answers, where its text goes, and the editor working on it. Which window
// shows a session is kept by the windows.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "reader/files/control_file.h"
#include "reader/files/messages_dat.h"

namespace tavro {

enum class EditKind { Reply, NewMessage, ReEdit };

// Names a session from its start to its end; never 0.
using EditSessionId = std::uint32_t;
EditSessionId NewEditSessionId();

// The conference value of a re-edit: the selector of a BBS's stored replies.
constexpr std::uint16_t kReEditConference = 65534;
constexpr std::size_t kNetworkAddressLength = 31;

struct EditSession {
  EditKind kind = EditKind::Reply;
  std::string directory;  // the BBS directory whose reply file receives the text
  ControlInfo control;    // its Control.Dat: the conference table and the user's name
  // A reply: the conference answered in; a re-edit: kReEditConference; a new
  // message: the 1-based place of the conference in the table, 0 for none.
  std::uint16_t conference = 0;
  std::uint16_t message = 0;  // a reply: the display position of the answered message
  // A reply: the answered message's header; the recipient stays at the From
  // position, the sender at To, whatever the envelope changes.
  MessageHeader header;
  // The whole recipient and subject where the header's 25 characters cut
  // them short, at the header's positions; empty where they fit. The
  // finished reply starts with lines a QWKE BBS reads them from.
  std::string longTo;
  std::string longFrom;
  std::string longSubject;
  std::optional<std::string> tagline;  // chosen in the envelope at the end
  // A re-edit: the stored reply's header as the reply file held it when the
  // editor started. That reply is taken out once the new text is stored.
  std::optional<MessageHeader> replaces;
  // The reply is written in UTF-8 (a BBS that speaks it): the editor's
  // file, the stored text and the reply's HEADERS.DAT section. Then the
  // UTF-8 forms of the recipient and subject proposed, which the section
  // takes while the envelope leaves their CP437 form (Utf8Field), and the
  // Message-ID of the message answered.
  bool utf8 = false;
  std::string utf8To;
  std::string utf8Subject;
  std::string inReplyTo;
  std::string temporaryFile;   // the file the editor works on
  // What the reader wrote into that file that is not the writer's own: a
  // reply's attribution and quote (empty otherwise).
  std::string givenText;
  std::string networkAddress;  // at most kNetworkAddressLength; becomes "To: "
  EditSessionId id = 0;
  pid_t processId = -1;  // the editor, or the terminal emulator running it
};

}  // namespace tavro
