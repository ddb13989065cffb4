#include "reader/compose/netmail_recipient.h"

#include "reader/compose/envelope_fields.h"
#include "reader/files/message_fields.h"
#include "reader/files/network_address.h"

namespace tavro {
namespace {

std::string& LongFieldAt(EditSession& session, std::size_t offset) {
  return offset == header::kTo ? session.longTo : session.longFrom;
}

// The recipient at `offset`: the long field where there is one.
std::string WholeAt(EditSession& session, std::size_t offset) {
  const std::string& longField = LongFieldAt(session, offset);
  return longField.empty() ? std::string(StoredNameField(session.header, offset)) : longField;
}

void PutWholeAt(EditSession& session, std::size_t offset, const std::string& value) {
  PutName(session.header, offset, value, LongFieldAt(session, offset));
}

}  // namespace

std::optional<NetmailRecipient> SplitNetmailRecipient(std::string_view recipient) {
  const std::size_t at = recipient.rfind('@');
  if (at == std::string_view::npos || at == 0) return std::nullopt;
  const std::string_view address = recipient.substr(at + 1);
  if (address.empty() || address.front() < '0' || address.front() > '9' ||
      !IsNetAddressLine(address)) {
    return std::nullopt;
  }
  return NetmailRecipient{std::string(recipient.substr(0, at)), std::string(address)};
}

void MoveAddressIntoRecipient(EditSession& session, std::size_t offset) {
  if (session.networkAddress.empty()) return;
  const std::string suffix = "@" + session.networkAddress;
  PutWholeAt(session, offset, WholeAt(session, offset) + suffix);
  if (!session.utf8To.empty()) session.utf8To += suffix;
  session.networkAddress.clear();
}

void TakeAddressFromRecipient(EditSession& session) {
  if (!session.networkAddress.empty()) return;
  const std::string recipient = WholeAt(session, header::kTo);
  const std::optional<NetmailRecipient> netmail = SplitNetmailRecipient(recipient);
  if (!netmail) return;
  // A stored reply edited again holds its recipient at From as well.
  if (WholeAt(session, header::kFrom) == recipient) {
    PutWholeAt(session, header::kFrom, netmail->name);
  }
  PutWholeAt(session, header::kTo, netmail->name);
  const std::string suffix = "@" + netmail->address;
  if (session.utf8To.size() > suffix.size() &&
      session.utf8To.compare(session.utf8To.size() - suffix.size(), suffix.size(), suffix) == 0) {
    session.utf8To.resize(session.utf8To.size() - suffix.size());
  }
  session.networkAddress = netmail->address.substr(0, kNetworkAddressLength);
}

}  // namespace tavro
