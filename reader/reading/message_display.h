// What a reading window shows of one message besides its text: the header
// fields as texts (CP437 bytes, the window decodes them), which of them are
// marked, the network address a text's first line may carry, and the scale
// of the position slider.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reader/files/control_file.h"
#include "reader/files/index_files.h"
#include "reader/files/messages_dat.h"
#include "reader/files/network_address.h"
#include "reader/reading/message_charset.h"
#include "reader/reading/view_fields.h"

namespace tavro {

struct HeaderDisplay {
  std::string number;     // first 7 characters of the number field
  std::string reference;  // "---" for none
  std::string date;       // 8 characters
  std::string time;       // 5 characters; the writer's offset after them where known
  std::string sender;     // the From field, with " (address)" when the text names one
  std::string receiver;   // the To field, the same way
  std::string subject;
  bool utf8 = false;            // sender, receiver and subject are UTF-8, not CP437
  std::string conference;       // "%d/%s" from the header's conference number; "" when unknown
  bool senderIsUser = false;    // shown in red
  bool receiverIsUser = false;  // shown in red; may beep
  bool isPrivate = false;       // "Private" in red, else "Public"
  bool isNew = false;           // "New" in red, else "Seen"
};

// `text` is the message's text as shown; names are compared with the
// packet's user name (control.userName). `whole`, when given, holds the
// message's sender, receiver and subject where the packet gives them whole
// (MessageShownFields): they are shown instead of the header's, uncut.
HeaderDisplay DescribeHeader(const MessageHeader& header, const std::string& text,
                             const ControlInfo& control, const ShownFields* whole = nullptr);

// The sender, receiver and subject of a message written in `charset`, when
// they are not UTF-8 already, in UTF-8: converted by iconv, or taken as
// UTF-8 where the set is. Fields of CP437 and of a set iconv does not know
// stay as they are.
void DescribeInCharset(HeaderDisplay& shown, const MessageCharset& charset);

// "%d/%s" with a conference's number and name; "" when the list holds no
// conference of that number.
std::string ConferenceLabel(const ControlInfo& control, std::uint16_t number);

// "#%d of %d": the 1-based position and the count ("of" is the caller's).
std::string PositionText(std::uint16_t position, std::uint16_t count, const std::string& of);

// The position slider of a view of `count` messages.
struct SliderScale {
  bool percentage = false;  // 0 .. 100, read-only
  int positions = 0;        // values 0 .. positions - 1
  int step = 1;             // s: ticks every s, long ones every 10 s, labels every 20 s
};
struct SliderMark {
  int value = 0;
  int tickLength = 0;  // 1, 3 or 5 units
  bool detent = false;
  bool label = false;  // the value is written beside it
};
// Percentage mode from 400 messages on and always for the bookmarks and
// replies views.
SliderScale ScaleFor(std::uint16_t count, ConferenceSelector selector);
std::vector<SliderMark> SliderMarks(const SliderScale& scale);
// The arm's value for the shown position.
int ArmValue(const SliderScale& scale, std::uint16_t position, std::uint16_t count);

}  // namespace tavro
