// A reply's network address on a BBS that reads QWKE lines (its packet is
// QWKE, IsQwkePacket). Elsewhere the
// address travels as a first text line "To: 1:216/51.7"; there that line
// is the one that gives the whole recipient, and the reply would go to a
// person named by the address. Such BBSes send a message on as netmail
// when its recipient is "name@address" (in the 25-byte To field, or whole
// in a QWKE "To:" line or its HEADERS.DAT section), and take the address
// after the last "@": the address travels there, and no line names it
// alone.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "reader/compose/edit_session.h"

namespace tavro {

struct NetmailRecipient {
  std::string name;
  std::string address;
};
// `recipient` split at its last "@" where a name comes before it and a
// network address (IsNetAddressLine) after it; nullopt otherwise.
std::optional<NetmailRecipient> SplitNetmailRecipient(std::string_view recipient);

// Moves the session's network address into its recipient at `offset`
// (header::kFrom where a reply holds it, header::kTo in a stored reply's
// own header): "name@address", its first 25 characters in the header and
// the whole in the long field of that position when longer, and in the
// UTF-8 form of the recipient. The network address is then empty; without
// one nothing changes.
void MoveAddressIntoRecipient(EditSession& session, std::size_t offset);

// The reverse, for a stored reply taken up again: where its recipient at
// To (and the same one at From) ends in "@address", the name stays there
// and the address becomes the session's network address. Nothing changes
// when the session has one already or the recipient names none.
void TakeAddressFromRecipient(EditSession& session);

}  // namespace tavro
