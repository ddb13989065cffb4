#include "reader/reading/message_display.h"

#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <strings.h>

namespace tavro {
namespace {

constexpr std::size_t kShownSubject = 25;
constexpr std::uint16_t kPercentageFrom = 400;

std::string_view FirstLine(const std::string& text) {
  const std::size_t end = text.find('\n');
  return std::string_view(text).substr(0, end);
}

// The rest of the first line after `prefix` when the text begins with it.
bool FirstLineRest(const std::string& text, std::string_view prefix, std::string_view& rest) {
  const std::string_view line = FirstLine(text);
  if (line.substr(0, prefix.size()) != prefix) return false;
  rest = line.substr(prefix.size());
  return true;
}

std::string TrimmedName(const MessageHeader& header, std::size_t offset) {
  std::string name = HeaderField(header, offset, header::kNameWidth);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

// The name as shown, with the text's address in parentheses; true in
// `isUser` when it begins with the user's name. An empty user name names
// nobody: it would otherwise mark every message.
std::string ShownName(std::string shown, const std::string& text, std::string_view prefix,
                      bool withAddress, const std::string& userName, bool& isUser) {
  std::string_view rest;
  if (withAddress && FirstLineRest(text, prefix, rest)) {
    shown += " (";
    shown.append(rest.data(), rest.size());
    shown += ")";
  }
  isUser = !userName.empty() && shown.size() >= userName.size() &&
           strncasecmp(shown.c_str(), userName.c_str(), userName.size()) == 0;
  return shown;
}

// The writer's own date and time, with the offset that makes them UTC.
void ShowWrittenTime(const WrittenTime& written, HeaderDisplay& shown) {
  const std::time_t local =
      (static_cast<std::time_t>(written.utcMinutes) + written.zoneMinutes) * 60;
  std::tm t{};
  if (!gmtime_r(&local, &t)) return;
  const int offset = written.zoneMinutes < 0 ? -written.zoneMinutes : written.zoneMinutes;
  char date[32], time[32];
  std::snprintf(date, sizeof date, "%02d-%02d-%02d", t.tm_mon + 1, t.tm_mday, t.tm_year % 100);
  std::snprintf(time, sizeof time, "%02d:%02d %c%02d%02d", t.tm_hour, t.tm_min,
                written.zoneMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
  shown.date = date;
  shown.time = time;
}

}  // namespace

std::string ConferenceLabel(const ControlInfo& control, std::uint16_t number) {
  const std::size_t position = FindConference(control, number);
  if (position == 0) return std::string();
  return std::to_string(number) + "/" + FullConferenceName(control.conferences[position - 1]);
}

HeaderDisplay DescribeHeader(const MessageHeader& header, const std::string& text,
                             const ControlInfo& control, const ShownFields* whole) {
  HeaderDisplay shown;
  const unsigned char* bytes = header.bytes;
  // A zero byte ends a field, as it ends the text a window is given.
  shown.number = HeaderField(header, header::kNumber, header::kNumberWidth);
  shown.date = HeaderField(header, header::kDate, header::kDateWidth);
  shown.time = HeaderField(header, header::kTime, header::kTimeWidth);
  if (whole && whole->written) ShowWrittenTime(*whole->written, shown);

  // One address per text: the From line wins over a To line.
  std::string_view rest;
  const bool fromAddress = FirstLineRest(text, "From: ", rest) && IsNetAddressLine(rest);
  const bool toAddress =
      !fromAddress && FirstLineRest(text, "To: ", rest) && IsNetAddressLine(rest);
  shown.receiver = ShownName(whole ? std::string(whole->to) : TrimmedName(header, header::kTo),
                             text, "To: ", toAddress, control.userName, shown.receiverIsUser);
  shown.sender = ShownName(whole ? std::string(whole->from) : TrimmedName(header, header::kFrom),
                           text, "From: ", fromAddress, control.userName, shown.senderIsUser);
  // Padding blanks show as nothing; a reply's fields still carry them.
  shown.subject = whole ? std::string(whole->subject)
                        : TrimmedName(header, header::kSubject).substr(0, kShownSubject);
  shown.utf8 = whole && whole->utf8;
  shown.conference = ConferenceLabel(control, HeaderConference(header));

  if (bytes[header::kReference] == '0' && bytes[header::kReference + 1] == ' ') {
    shown.reference = "---";
  } else {
    shown.reference = HeaderField(header, header::kReference, header::kReferenceWidth);
  }
  const unsigned char status = bytes[header::kStatus];
  shown.isPrivate = status != ' ' && status != '-';
  shown.isNew = status == ' ' || status == '*';
  return shown;
}

void DescribeInCharset(HeaderDisplay& shown, const MessageCharset& charset) {
  if (shown.utf8 || charset.kind == MessageCharset::Kind::kCodePage437) return;
  if (charset.kind == MessageCharset::Kind::kUtf8) {
    shown.utf8 = true;
    return;
  }
  // iconv knows the set for every field or for none.
  for (std::string* field : {&shown.sender, &shown.receiver, &shown.subject}) {
    std::optional<std::string> converted = MessageTextInUtf8(*field, charset);
    if (!converted) return;
    *field = std::move(*converted);
  }
  shown.utf8 = true;
}

std::string PositionText(std::uint16_t position, std::uint16_t count, const std::string& of) {
  return "#" + std::to_string(position + 1) + " " + of + " " + std::to_string(count);
}

SliderScale ScaleFor(std::uint16_t count, ConferenceSelector selector) {
  SliderScale scale;
  if (count >= kPercentageFrom || selector == kBookmarksSelector || selector == kRepliesSelector) {
    scale.percentage = true;
    scale.positions = 101;
    scale.step = 5;
    return scale;
  }
  scale.positions = count + 1;
  scale.step = 2 * ((count + 100) / 100) - 1;
  return scale;
}

std::vector<SliderMark> SliderMarks(const SliderScale& scale) {
  std::vector<SliderMark> marks;
  const int last = scale.positions - 1;
  if (scale.percentage) {
    for (int value = 0; value <= last; value += scale.step) {
      marks.push_back({value, value % 25 == 0 ? 5 : 3, false, false});
    }
    return marks;
  }
  const int s = scale.step;
  for (int value = 0; value <= last; value += s) {
    const bool labelled = value % (20 * s) == 0 || value == last;
    marks.push_back({value, value % (10 * s) == 0 || labelled ? 5 : 1, labelled, labelled});
  }
  if (marks.back().value != last) marks.push_back({last, 5, true, true});
  return marks;
}

int ArmValue(const SliderScale& scale, std::uint16_t position, std::uint16_t count) {
  if (scale.percentage) return count == 0 ? 0 : (position + 1) * 100 / count;
  return position + 1;
}

}  // namespace tavro
