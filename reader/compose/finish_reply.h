// Turns what the user wrote in the editor into a stored reply: the network
// address line, the signature block, the re-wrap, and the 128-byte header.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "reader/compose/edit_session.h"
#include "reader/files/messages_dat.h"
#include "reader/files/reply_file.h"
#include "reader/settings/program_options.h"

namespace tavro {

enum class FinishResult {
  kStored,      // in the reply file; the edited file is gone
  kUnreadable,  // the edited file cannot be read
  kEmpty,       // there is no text to store
  kTooLong,     // more than kMaxReplyText bytes without carriage returns
  kNotStored,   // the reply file could not take it
};

// The header of the reply to `sessionHeader` written at `now` by `userName`.
MessageHeader MakeReplyHeader(const MessageHeader& sessionHeader, std::string_view userName,
                              const std::tm& now, const ProgramOptions& options);

// Stores the reply in place of the first stored reply of the BBS in
// `directory` whose header is `replaced`, byte for byte (ReplaceReply):
// both changes happen or neither does. A reply that is gone or was changed
// meanwhile stays as it is, and the new one is appended. 1 when stored, 0
// when nothing changed (errno telling why, when the system failed).
int StoreInPlaceOf(const std::string& directory, const MessageHeader& replaced,
                   MessageHeader& header, const std::string& text, const std::string& bbsId,
                   const BeforeIndexing& beforeIndexing = {});

// Reads the session's edited file, builds the reply and appends it to the
// reply file of the session's BBS. The edited file is deleted only when the
// reply was stored, so a text that cannot be stored is still there. A
// re-edit's new text takes the place of its stored reply
// (EditSession::replaces, StoreInPlaceOf): when that fails, the reply file
// holds the old version alone and the edited file stays. After
// kNotStored, errno holds the system's reason, or 0 when the reply file
// holds as many replies as it can. On a QWKE BBS the network address goes
// into the recipient instead of a first line (netmail_recipient.h).
FinishResult FinishReply(const EditSession& session, std::string_view cutline,
                         const ProgramOptions& options);

}  // namespace tavro
