// The lines the packing dialogs list: BBSes with replies, the replies
// waiting in a BBS's reply file, and those a REP packet's summary names.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavro {

// The id, the count, "reply" or "replies", and the BBS's name.
std::string PackageLine(const std::string& bbsId, unsigned replies, const std::string& bbsName);
// The conference number, To and Subject (25 characters each).
std::string ReplyLine(int conference, const std::string& to, const std::string& subject);

// One line per stored reply of the BBS, in the order of its index.
std::vector<std::string> PendingReplyLines(const std::string& directory, const std::string& bbsId);
// One line per entry of the packet's reply summary; nullopt when it has none.
std::optional<std::vector<std::string>> PacketReplyLines(const std::string& packetPath);

}  // namespace tavro
