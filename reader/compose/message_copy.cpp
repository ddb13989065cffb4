#include "reader/compose/message_copy.h"

#include <algorithm>
#include <cstdio>

#include "reader/platform/file_system.h"

namespace tavro {

std::string CopyHeaderBlock(const ControlInfo& control, const MessageHeader& header) {
  const std::uint16_t conference = HeaderConference(header);
  const int name = static_cast<int>(header::kNameWidth);
  const int number = static_cast<int>(header::kNumberWidth);
  const int date = static_cast<int>(header::kDateWidth);
  const int time = static_cast<int>(header::kTimeWidth);
  char block[kCopyHeaderLimit];
  const int length = std::snprintf(
      block, sizeof block,
      "%-8.8s\nConf: %d/%s\nMsg:  %-*.*s %-*.*s %-*.*s\nFrom: %-*.*s\nTo:   %-*.*s\nSubj: "
      "%-*.*s\n\n",
      control.bbsId.c_str(), conference, FullConferenceName(control, conference).c_str(), number,
      number, HeaderField(header, header::kNumber, header::kNumberWidth).c_str(), date, date,
      HeaderField(header, header::kDate, header::kDateWidth).c_str(), time, time,
      HeaderField(header, header::kTime, header::kTimeWidth).c_str(), name, name,
      HeaderField(header, header::kFrom, header::kNameWidth).c_str(), name, name,
      HeaderField(header, header::kTo, header::kNameWidth).c_str(), name, name,
      HeaderField(header, header::kSubject, header::kNameWidth).c_str());
  if (length < 0) return std::string();
  return std::string(block,
                     std::min<std::size_t>(static_cast<std::size_t>(length), sizeof block - 1));
}

bool WriteCopyFile(const std::string& path, std::string_view text, bool append) {
  if (!append) return ReplaceFileContents(path, std::string(text));
  File file = File::Open(path, OpenMode::Append);
  if (!file) return false;
  const auto size = file.Size();
  if (!size) return false;
  const bool written = file.Write(text.data(), text.size());
  if (written && file.Sync()) return true;
  // Text that cannot be taken back is there for every reader: it counts as
  // written, so that copying it again does not copy it twice.
  const ErrnoKept kept;
  return !file.Truncate(*size) && written;
}

}  // namespace tavro
