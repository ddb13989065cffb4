// Copying a message out of a reading window: the choices the window keeps
// for its next copy, the block of particulars that may go before the text,
// and the writing of a copy file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "reader/files/control_file.h"
#include "reader/files/messages_dat.h"

namespace tavro {

struct CopyOptions {
  bool markedArea = false;      // else the whole message
  bool toFile = false;          // else the clipboard
  bool includeHeader = false;   // the block of particulars before the text
  bool includeKludges = false;  // the kludge lines the window hides, before the whole text
  bool append = false;          // add to what the destination holds
};

// The longest header block.
constexpr std::size_t kCopyHeaderLimit = 240;

// The BBS id, the conference's number and name, the header's number, date
// and time, and its From, To and Subject padded to 25 characters, each on
// a line of its own, and an empty line (CP437 bytes, at most
// kCopyHeaderLimit - 1 of them).
std::string CopyHeaderBlock(const ControlInfo& control, const MessageHeader& header);

// Writes `text` to the file `path`: after what it holds with `append`
// (created when missing), else in its place. A failure leaves the file as
// it was: an appended tail is cut off again, and a replacement is written
// beside the file and takes its name only once it is complete.
bool WriteCopyFile(const std::string& path, std::string_view text, bool append);

}  // namespace tavro
