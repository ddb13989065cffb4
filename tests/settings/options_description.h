// Settings records as text, so that a test's mismatch names the field that
// differs.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "reader/settings/program_options.h"

namespace tavro {

template <std::size_t N>
inline std::string Hex(const std::array<unsigned char, N>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char byte : bytes) {
    out += digits[byte >> 4];
    out += digits[byte & 15];
  }
  return out;
}

// Every field, so that a mismatch names the field that differs.
inline std::string Describe(const ProgramOptions& o) {
  std::string out = "editor " + std::to_string(static_cast<unsigned>(o.editorSessionType)) + "." + o.editorPath + "\n";
  for (const std::string* text : {&o.inboundPath, &o.outboundPath, &o.zipCommand, &o.unzipCommand,
                                  &o.lzhCommand, &o.arcCommand, &o.arjCommand, &o.zooCommand,
                                  &o.listBoxFont, &o.attribution, &o.profilePath})
    out += "text " + *text + "\n";
  out += "colors " + Hex(EncodeColors(o.colors)) + " quotes " +
         std::to_string(o.colors.quoteForeground) + "\n";
  out += "preferences " + Hex(EncodePreferences(o.preferences)) + "\n";
  out += "prefs2 " + Hex(EncodePrefs2(o.prefs2)) + "\n";
  out += "main " + Hex(EncodePlacement(o.mainWindowPos)) + "\n";
  out += "bbs " + Hex(EncodePlacement(o.bbsWindowPos)) + "\n";
  out += "readmsg " + Hex(EncodePlacement(o.readMsgPos)) + "\n";
  out += "winlist " + Hex(EncodePlacement(o.winListPos)) + "\n";
  out += "goto " + Hex(EncodePlacement(o.gotoPos)) + "\n";
  out += "sort " + Hex(EncodeSortOrder(o.defaultSort)) + "\n";
  out += "font " + Hex(EncodeFontAttributes(o.messageFont)) + "\n";
  out += "tag " + std::to_string(o.lastTagNo) + " changed " + std::to_string(o.optionsChanged);
  return out;
}

}  // namespace tavro
