// Replies in UTF-8 to BBSes that speak it: whether a BBS's replies are
// written so, and the HEADERS.DAT section a reply carries there, whose
// whole fields keep the characters the code page lacks while the 25-byte
// header holds their CP437 form for every older door.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "reader/compose/edit_session.h"
#include "reader/files/reply_file.h"
#include "reader/files/reply_sections.h"

namespace tavro {

// A BBS's setting for its replies: as its packet says, or forced.
enum class ReplyCharset : std::uint16_t { kAsPacket = 0, kUtf8 = 1, kCodePage = 2 };

// Whether replies to the BBS in `directory` are UTF-8: forced by
// `setting`; else when the message answered is (`answeredUtf8`) or the
// packet's HEADERS.DAT has a section that says Utf8 (its first megabyte
// is looked at: a BBS that writes UTF-8 marks the messages that need it,
// and a packet's first few hundred messages hold some).
bool RepliesInUtf8(const std::string& directory, ReplyCharset setting, bool answeredUtf8);

// The UTF-8 form of a field the envelope holds as `cp437`, when the reply
// proposed `proposed` (UTF-8) for it: `proposed` while the envelope left
// its CP437 form as it was, also with something put before it (a "Re: ",
// decoded); otherwise `cp437` decoded.
std::string Utf8Field(std::string_view proposed, std::string_view cp437);

// The whole recipient and subject a finished session's envelope gave, in
// CP437: its long fields, else its header's (the recipient at From).
std::string WholeRecipient(const EditSession& session);
std::string WholeSubject(const EditSession& session);

// The section of the UTF-8 reply `text` of `session`, written at `now`
// (local time) `offsetSeconds` east of UTC.
ReplySection SectionOfReply(const EditSession& session, std::string_view text, const std::tm& now,
                            long offsetSeconds);

// `section` for its reply re-addressed to `recipient` about `subject`
// (CP437, whole), the text unchanged.
ReplySection ReaddressedSection(ReplySection section, std::string_view recipient,
                                std::string_view subject);

// The hook by which AppendReply keeps `section` for the reply it stores,
// before the reply is indexed, so that it is never without it.
BeforeIndexing KeepingSection(const std::string& directory, const std::string& bbsId,
                              ReplySection section);

// The stored reply at `position`, whose header block is `stored`,
// re-addressed to `block` with its text as it is: a UTF-8 reply's section
// is kept under the reply's new key first (ReaddressedSection, with the
// whole `recipient` and `subject`, CP437), the header written over the old
// one, and the old section dropped. False when the reply stays as it was.
bool ReaddressStoredReply(const std::string& directory, const Index& index,
                          std::uint16_t position, const MessageHeader& stored,
                          const MessageHeader& block, const std::string& bbsId,
                          std::string_view recipient, std::string_view subject);

}  // namespace tavro
