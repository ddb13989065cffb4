#include "reader/compose/envelope_fields.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <tuple>
#include <utility>

#include "reader/compose/taglines.h"
#include "reader/files/control_file.h"
#include "reader/files/message_fields.h"
#include "reader/files/qwke_fields.h"

namespace tavro {
namespace {

// Offered after the two names of the message answered; the third stands
// for everyone reading the conference.
const char* const kFixedRecipients[] = {"ALL", "ANY", "Everybody", "Sysop", "Moderator"};

constexpr std::size_t kHeaderWidth = header::kNameWidth;

std::string Trimmed(const MessageHeader& h, std::size_t offset) {
  std::string field = HeaderField(h, offset, kHeaderWidth);
  field.erase(field.find_last_not_of(' ') + 1);
  return field;
}

// The header's field, or the long one that stands for it.
std::string WholeField(const MessageHeader& h, std::size_t offset, const std::string& longField,
                       std::size_t fieldLength) {
  std::string field = Trimmed(h, offset);
  if (fieldLength > kHeaderWidth && LongFieldFits(field, longField)) field = longField;
  return field.substr(0, fieldLength);
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool BeginsWithRe(std::string_view subject) {
  return subject.size() >= 3 && (subject[0] == 'R' || subject[0] == 'r') &&
         (subject[1] == 'E' || subject[1] == 'e') && subject[2] == ':';
}

bool IsPrivateStatus(unsigned char status) { return status != ' ' && status != '-'; }

std::size_t ConferencePlace(const ControlInfo& control, std::uint16_t number) {
  const std::size_t position = FindConference(control, number);
  return position > 0 ? position - 1 : 0;
}

void PutField(MessageHeader& h, std::size_t offset, std::size_t width, std::string_view value) {
  std::memset(h.bytes + offset, ' ', width);
  std::memcpy(h.bytes + offset, value.data(), std::min(width, value.size()));
}

void PutConference(MessageHeader& h, std::uint16_t number) {
  h.bytes[header::kConference] = static_cast<unsigned char>(number & 0xFF);
  h.bytes[header::kConference + 1] = static_cast<unsigned char>(number >> 8);
}

bool UseTaglines(const ProgramOptions& options) {
  return options.preferences.useCutline && options.preferences.useTaglines;
}

}  // namespace

void PutName(MessageHeader& h, std::size_t offset, const std::string& value,
             std::string& longField) {
  PutField(h, offset, kHeaderWidth, value);
  longField = value.size() > kHeaderWidth ? value : std::string();
}

std::string ReplySubject(std::string_view subject, std::size_t fieldLength,
                         const ProgramOptions& options) {
  const Preferences& prefs = options.preferences;
  std::string result(subject);
  if (!BeginsWithRe(subject)) {
    if (prefs.prependRe) {
      result = "Re: " + std::string(subject.substr(0, fieldLength > 4 ? fieldLength - 4 : 0));
    }
  } else if (prefs.stripRe && !prefs.prependRe) {
    const std::size_t rest = subject.find_first_not_of(' ', 3);
    result = rest == std::string_view::npos ? std::string() : std::string(subject.substr(rest));
  }
  if (options.prefs2.uppercaseHeaders) result = Upper(result);
  return result.substr(0, fieldLength);
}

EnvelopeFields OpenEnvelope(EnvelopeUse use, const EditSession& session, std::size_t fieldLength,
                            const ProgramOptions& options) {
  const MessageHeader& h = session.header;
  const bool uppercase = options.prefs2.uppercaseHeaders;
  EnvelopeFields fields;
  fields.sender = session.control.userName;
  switch (use) {
    case EnvelopeUse::Reply: {
      fields.isPrivate = IsPrivateStatus(h.bytes[header::kStatus]);
      fields.conference = ConferencePlace(session.control, HeaderConference(h));
      if (uppercase) fields.sender = Upper(fields.sender);
      for (const auto& [offset, longField] :
           {std::pair{header::kFrom, &session.longFrom}, std::pair{header::kTo, &session.longTo}}) {
        const std::string name = WholeField(h, offset, *longField, fieldLength);
        fields.recipients.push_back(uppercase ? Upper(name) : name);
      }
      fields.recipients.insert(fields.recipients.end(), std::begin(kFixedRecipients),
                               std::end(kFixedRecipients));
      fields.recipient = fields.recipients.front();
      // After the editor every session confirms here; only a reply's
      // subject is the answered message's, to be marked as answered. A new
      // message or a stored reply edited again keeps the subject it has.
      fields.subject = WholeField(h, header::kSubject, session.longSubject, fieldLength);
      if (session.kind == EditKind::Reply) {
        fields.subject = ReplySubject(fields.subject, fieldLength, options);
      }
      break;
    }
    case EnvelopeUse::NewMessage: {
      const std::size_t position = session.conference;
      fields.conference =
          position >= 1 && position <= session.control.conferences.size() ? position - 1 : 0;
      return fields;  // nothing more is proposed
    }
    case EnvelopeUse::ReEdit:
      fields.isPrivate = IsPrivateStatus(h.bytes[header::kStatus]);
      fields.conference = ConferencePlace(session.control, HeaderConference(h));
      fields.recipient = WholeField(h, header::kTo, session.longTo, fieldLength);
      fields.subject = WholeField(h, header::kSubject, session.longSubject, fieldLength);
      break;
  }
  fields.networkAddress = session.networkAddress.substr(0, kNetworkAddressLength);
  return fields;
}

bool OffersTaglines(EnvelopeUse use, const EditSession& session, const ProgramOptions& options) {
  if (use == EnvelopeUse::ReEdit) {
    return options.preferences.useTaglines || session.tagline.has_value();
  }
  return UseTaglines(options);
}

EnvelopeCheck ApplyEnvelope(EnvelopeUse use, const EnvelopeAnswer& answer, EditSession& session,
                            const ProgramOptions& options) {
  MessageHeader& h = session.header;
  if (use == EnvelopeUse::NewMessage) {
    if (answer.recipient.empty()) return EnvelopeCheck::kNoRecipient;
    if (answer.subject.empty()) return EnvelopeCheck::kNoSubject;
    std::memset(h.bytes, ' ', sizeof h.bytes);
  }
  h.bytes[header::kStatus] = answer.isPrivate ? '*' : ' ';
  if (answer.conferenceNumber) {
    PutConference(h, *answer.conferenceNumber);
  } else if (use == EnvelopeUse::NewMessage) {
    PutConference(h, 0);  // a BBS without conferences: not the blanks'
  }
  switch (use) {
    case EnvelopeUse::Reply:
      PutName(h, header::kFrom, answer.recipient, session.longFrom);
      break;
    case EnvelopeUse::NewMessage:
      PutField(h, header::kTo, kHeaderWidth, answer.sender);
      session.longTo.clear();
      PutName(h, header::kFrom, answer.recipient, session.longFrom);
      break;
    case EnvelopeUse::ReEdit:
      PutName(h, header::kTo, answer.recipient, session.longTo);
      break;
  }
  session.networkAddress = answer.networkAddress.substr(0, kNetworkAddressLength);
  PutName(h, header::kSubject, answer.subject, session.longSubject);
  if (use == EnvelopeUse::NewMessage) h.bytes[header::kReference] = '0';
  if (use != EnvelopeUse::ReEdit) {
    if (!UseTaglines(options)) {
      session.tagline.reset();
    } else if (!answer.tagline.empty()) {
      session.tagline = answer.tagline.substr(0, TaglineLimit(options));
    }
  }
  return EnvelopeCheck::kAccepted;
}

void TakeAnsweredFields(EditSession& session, const AnsweredFields& fields) {
  MessageHeader& h = session.header;
  PutName(h, header::kTo, fields.to, session.longTo);
  PutName(h, header::kFrom, fields.from, session.longFrom);
  PutName(h, header::kSubject, fields.subject, session.longSubject);
}

void TakeLongFields(EditSession& session, std::string_view text) {
  const QwkeFields fields = ReadQwkeFields(text);
  const bool storedReply = session.kind == EditKind::ReEdit;
  const MessageHeader& h = session.header;
  for (const auto& [offset, value, longField] :
       {std::tuple{header::kTo, fields.to, &session.longTo},
        std::tuple{header::kFrom, storedReply ? fields.to : fields.from, &session.longFrom},
        std::tuple{header::kSubject, fields.subject, &session.longSubject}}) {
    const bool fits = value.size() > kHeaderWidth && LongFieldFits(Trimmed(h, offset), value);
    *longField = fits ? std::string(value) : std::string();
  }
}

std::string_view WithoutLongFieldLines(std::string_view text, const EditSession& session) {
  // Finishing wrote the recipient's line from the other side of the
  // exchange: a stored reply's recipient is at To.
  const std::string& recipient =
      session.kind == EditKind::ReEdit ? session.longTo : session.longFrom;
  const std::string lines = QwkeKludgeLines(recipient, {}, session.longSubject);
  if (lines.empty() || text.substr(0, lines.size()) != lines) return text;
  return text.substr(lines.size());
}

MessageHeader ReaddressedReplyBlock(const MessageHeader& stored, const MessageHeader& session) {
  MessageHeader block = stored;
  block.bytes[header::kStatus] = IsPrivateStatus(session.bytes[header::kStatus]) ? '*' : ' ';
  const std::string number = std::to_string(HeaderConference(session));
  PutField(block, header::kNumber, header::kNumberWidth, number);
  std::memcpy(block.bytes + header::kTo, session.bytes + header::kTo, kHeaderWidth);
  std::memcpy(block.bytes + header::kSubject, session.bytes + header::kSubject, kHeaderWidth);
  block.bytes[header::kConference] = session.bytes[header::kConference];
  block.bytes[header::kConference + 1] = session.bytes[header::kConference + 1];
  return block;
}

void PrepareReEditHeader(MessageHeader& h) {
  std::memcpy(h.bytes + header::kFrom, h.bytes + header::kTo, kHeaderWidth);
  std::memmove(h.bytes + header::kNumber, h.bytes + header::kReference, header::kReferenceWidth);
}

}  // namespace tavro
