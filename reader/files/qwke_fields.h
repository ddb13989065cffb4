// QWKE, the extension of QWK whose texts carry the whole recipient, sender
// and subject where the header's 25 characters cut them short.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "reader/files/control_file.h"

namespace tavro {

// A packet is QWKE when it holds TOREADER.EXT (the file a QWKE door writes
// for the reader), or when its Door.ID names QWKE in its door, version or
// system line.
bool IsQwkePacket(const std::string& directory, const DoorInfo* door);
// The same for the packet unpacked in `directory`, its Door.ID read.
bool IsQwkePacket(const std::string& directory);

// The long fields of a QWKE text (empty where its kludge lines give none)
// and where its shown text starts; views into the text.
struct QwkeFields {
  std::string_view to;
  std::string_view from;
  std::string_view subject;
  std::size_t textStart = 0;
};
QwkeFields ReadQwkeFields(std::string_view text);

// What a text written for a QWKE door starts with: a "To: ", "From: " or
// "Subject: " line for each field longer than the header's 25 characters,
// in that order, then a blank line; empty when every field fits. Lines end
// in line feeds, as the texts handed to AppendReply do; a line end inside a
// field becomes a blank.
std::string QwkeKludgeLines(std::string_view to, std::string_view from, std::string_view subject);

}  // namespace tavro
