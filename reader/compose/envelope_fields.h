// What the envelope does to an editor session: the fields it proposes when
// it opens, in each of its three uses, and what confirming it writes into
// the session's header. The header keeps looking at the exchange from the
// side of the message answered: the Reply and New Message uses put the
// recipient at the From position, the ReEdit use (which works on a stored
// reply's own header) at To. Texts are CP437 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reader/compose/edit_session.h"
#include "reader/compose/starting_text.h"
#include "reader/files/messages_dat.h"
#include "reader/settings/program_options.h"

namespace tavro {

enum class EnvelopeUse { Reply, NewMessage, ReEdit };

// The longest recipient and subject: the header's 25 characters, or this
// many for a BBS whose packets are QWKE, which reads the whole field from
// the lines at the top of the text.
constexpr std::size_t kQwkeFieldLength = 60;

// What an envelope shows when it opens.
struct EnvelopeFields {
  bool isPrivate = false;
  // The conference chosen: a place in the session's conference table (0
  // also when the table is empty).
  std::size_t conference = 0;
  std::string sender;                   // the user's name
  std::vector<std::string> recipients;  // the recipient box's list
  std::string recipient;                // the recipient box's text
  std::string networkAddress;
  std::string subject;
};

// The fields for `use` from `session`; recipient and subject at most
// `fieldLength` characters (the header's width or kQwkeFieldLength). The
// Reply use proposes ReplySubject for a reply session only.
EnvelopeFields OpenEnvelope(EnvelopeUse use, const EditSession& session, std::size_t fieldLength,
                            const ProgramOptions& options);

// "Re: " put before or an existing "Re:" taken away as the preferences
// say, in capitals with the uppercase preference; at most `fieldLength`.
std::string ReplySubject(std::string_view subject, std::size_t fieldLength,
                         const ProgramOptions& options);

// Whether the tagline box is filled and enabled for `use`.
bool OffersTaglines(EnvelopeUse use, const EditSession& session, const ProgramOptions& options);

// What the user confirmed.
struct EnvelopeAnswer {
  bool isPrivate = false;
  std::optional<std::uint16_t> conferenceNumber;  // none: the BBS has no conference
  std::string sender;                             // the user's name as the envelope shows it
  std::string recipient;
  std::string networkAddress;
  std::string subject;
  std::string tagline;  // the tagline box's text
};

enum class EnvelopeCheck {
  kAccepted,
  kNoRecipient,  // New Message only, looked at first
  kNoSubject,    // New Message only
};

// Writes `answer` into the session as `use` does; nothing when the answer
// is refused. Recipient and subject longer than the header's 25 characters
// are kept whole in the session's long fields, at the same positions.
EnvelopeCheck ApplyEnvelope(EnvelopeUse use, const EnvelopeAnswer& answer, EditSession& session,
                            const ProgramOptions& options);

// A name or subject into the header at `offset`: its first 25 characters,
// blank-padded; the whole of a longer one into `longField`, which is
// emptied otherwise.
void PutName(MessageHeader& h, std::size_t offset, const std::string& value,
             std::string& longField);

// A reply session's recipient, sender and subject from the fields of the
// message answered as its reading window shows them (HEADERS.DAT over a
// QWKE line over the header, field by field; CP437): the first 25
// characters into the header, the whole of a longer one into the long
// field at the same position.
void TakeAnsweredFields(EditSession& session, const AnsweredFields& fields);

// The long fields of a session from the QWKE lines at the top of the text
// it starts from: for a reply those of the message answered, at the same
// positions; for a re-edit those of the stored reply, whose "To:" is the
// recipient at both positions of the rearranged header. Only fields whose
// first 25 characters are the header's own are taken; the others are
// cleared.
void TakeLongFields(EditSession& session, std::string_view text);

// A stored reply's text without the lines that finishing put before it for
// the session's long fields (the text itself when it does not start with
// them).
std::string_view WithoutLongFieldLines(std::string_view text, const EditSession& session);

// The stored reply's header block once the ReEdit use has re-addressed
// `session` (the stored reply's own header as the envelope changed it):
// privacy, the conference in the number field and in bytes 123-124, the
// recipient and the subject; everything else stays as stored.
MessageHeader ReaddressedReplyBlock(const MessageHeader& stored, const MessageHeader& session);

// A re-addressed stored reply's header as an editor session answers it
// again: the recipient also at From, the reference into the number field
// (so that the new reply keeps the reference number).
void PrepareReEditHeader(MessageHeader& h);

}  // namespace tavro
