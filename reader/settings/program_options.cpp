#include "reader/settings/program_options.h"

#include <cstdlib>
#include <cstring>

namespace tavro {
namespace {

// Fields go one after the other with no gaps, as the profile has them.
class BlockWriter {
 public:
  explicit BlockWriter(unsigned char* out) : out_(out) {}
  void U16(std::uint16_t value) { Bytes(EncodeUint16(value).data(), 2); }
  void U32(std::uint32_t value) { Bytes(EncodeUint32(value).data(), 4); }
  void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }
  void Bytes(const void* data, std::size_t length) {
    std::memcpy(out_ + at_, data, length);
    at_ += length;
  }

 private:
  unsigned char* out_;
  std::size_t at_ = 0;
};

class BlockReader {
 public:
  explicit BlockReader(const unsigned char* in) : in_(in) {}
  std::uint16_t U16() { return DecodeUint16(Skip(2)); }
  std::uint32_t U32() { return DecodeUint32(Skip(4)); }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  void Bytes(void* data, std::size_t length) { std::memcpy(data, Skip(length), length); }

 private:
  const unsigned char* Skip(std::size_t length) {
    const unsigned char* at = in_ + at_;
    at_ += length;
    return at;
  }
  const unsigned char* in_;
  std::size_t at_ = 0;
};

std::string DefaultEditor() {
  for (const char* name : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "nano";
}

}  // namespace

ProgramOptions& Options() {
  static ProgramOptions options = DefaultProgramOptions();
  return options;
}

ProgramOptions DefaultProgramOptions() {
  ProgramOptions options;
  options.editorPath = DefaultEditor();
  return options;
}

std::array<unsigned char, 2> EncodeUint16(std::uint16_t value) {
  return {static_cast<unsigned char>(value & 0xFF), static_cast<unsigned char>(value >> 8)};
}

std::uint16_t DecodeUint16(const unsigned char* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::array<unsigned char, 4> EncodeUint32(std::uint32_t value) {
  return {static_cast<unsigned char>(value & 0xFF), static_cast<unsigned char>((value >> 8) & 0xFF),
          static_cast<unsigned char>((value >> 16) & 0xFF), static_cast<unsigned char>(value >> 24)};
}

std::uint32_t DecodeUint32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
         (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

std::array<unsigned char, kColorsSize> EncodeColors(const Colors& value) {
  std::array<unsigned char, kColorsSize> out{};
  BlockWriter w(out.data());
  w.U16(value.size);
  w.I32(value.messageForeground);
  w.I32(value.messageBackground);
  w.I32(value.messageHiliteForeground);
  w.I32(value.messageHiliteBackground);
  w.I32(value.listForeground);
  w.I32(value.listBackground);
  w.I32(value.listHiliteForeground);
  w.I32(value.listHiliteBackground);
  return out;
}

Colors DecodeColors(const unsigned char* bytes) {
  Colors value;
  BlockReader r(bytes);
  value.size = r.U16();
  value.messageForeground = r.I32();
  value.messageBackground = r.I32();
  value.messageHiliteForeground = r.I32();
  value.messageHiliteBackground = r.I32();
  value.listForeground = r.I32();
  value.listBackground = r.I32();
  value.listHiliteForeground = r.I32();
  value.listHiliteBackground = r.I32();
  return value;
}

std::array<unsigned char, kPreferencesSize> EncodePreferences(const Preferences& value) {
  std::array<unsigned char, kPreferencesSize> out{};
  BlockWriter w(out.data());
  w.U16(value.size);
  w.U32(value.beepOnPersonal);
  w.U32(value.prependRe);
  w.U32(value.stripRe);
  w.U32(value.attributeQuotes);
  w.U32(value.useTaglines);
  w.U32(value.useCutline);
  w.U32(value.noSliderBar);
  w.U16(value.wrapColumn);
  w.U32(value.showOnlyActive);
  return out;
}

Preferences DecodePreferences(const unsigned char* bytes) {
  Preferences value;
  BlockReader r(bytes);
  value.size = r.U16();
  value.beepOnPersonal = r.U32();
  value.prependRe = r.U32();
  value.stripRe = r.U32();
  value.attributeQuotes = r.U32();
  value.useTaglines = r.U32();
  value.useCutline = r.U32();
  value.noSliderBar = r.U32();
  value.wrapColumn = r.U16();
  value.showOnlyActive = r.U32();
  return value;
}

std::array<unsigned char, kPrefs2Size> EncodePrefs2(const Prefs2& value) {
  std::array<unsigned char, kPrefs2Size> out{};
  BlockWriter w(out.data());
  w.U16(value.size);
  w.U32(value.beepOnLastMessage);
  w.U32(value.lastMsgFocusPrevious);
  w.U32(value.lastMsgFocusQuit);
  w.U32(value.lastMsgNextConference);
  w.U32(value.taglineStartFirst);
  w.U32(value.taglineStartLastUsed);
  w.U32(value.taglineSequential);
  w.U32(value.taglineRandom);
  w.U32(value.noReplyFormatting);
  w.U32(value.uppercaseHeaders);
  return out;
}

Prefs2 DecodePrefs2(const unsigned char* bytes) {
  Prefs2 value;
  BlockReader r(bytes);
  value.size = r.U16();
  value.beepOnLastMessage = r.U32();
  value.lastMsgFocusPrevious = r.U32();
  value.lastMsgFocusQuit = r.U32();
  value.lastMsgNextConference = r.U32();
  value.taglineStartFirst = r.U32();
  value.taglineStartLastUsed = r.U32();
  value.taglineSequential = r.U32();
  value.taglineRandom = r.U32();
  value.noReplyFormatting = r.U32();
  value.uppercaseHeaders = r.U32();
  return value;
}

std::array<unsigned char, kPlacementSize> EncodePlacement(const WindowPlacement& value) {
  std::array<unsigned char, kPlacementSize> out{};
  BlockWriter w(out.data());
  w.U32(value.fl);
  w.I32(value.cy);
  w.I32(value.cx);
  w.I32(value.y);
  w.I32(value.x);
  w.U32(value.insertBehind);
  w.U32(value.window);
  w.U32(value.reserved1);
  w.U32(value.reserved2);
  return out;
}

WindowPlacement DecodePlacement(const unsigned char* bytes) {
  WindowPlacement value;
  BlockReader r(bytes);
  value.fl = r.U32();
  value.cy = r.I32();
  value.cx = r.I32();
  value.y = r.I32();
  value.x = r.I32();
  value.insertBehind = r.U32();
  value.window = r.U32();
  value.reserved1 = r.U32();
  value.reserved2 = r.U32();
  return value;
}

std::array<unsigned char, kFontAttributesSize> EncodeFontAttributes(const FontAttributes& value) {
  std::array<unsigned char, kFontAttributesSize> out{};
  BlockWriter w(out.data());
  w.U16(value.recordLength);
  w.U16(value.selection);
  w.I32(value.match);
  w.Bytes(value.faceName, sizeof value.faceName);
  w.U16(value.registryId);
  w.U16(value.codePage);
  w.I32(value.maxBaselineExt);
  w.I32(value.aveCharWidth);
  w.U16(value.type);
  w.U16(value.fontUse);
  return out;
}

FontAttributes DecodeFontAttributes(const unsigned char* bytes) {
  FontAttributes value;
  BlockReader r(bytes);
  value.recordLength = r.U16();
  value.selection = r.U16();
  value.match = r.I32();
  r.Bytes(value.faceName, sizeof value.faceName);
  value.registryId = r.U16();
  value.codePage = r.U16();
  value.maxBaselineExt = r.I32();
  value.aveCharWidth = r.I32();
  value.type = r.U16();
  value.fontUse = r.U16();
  return value;
}

}  // namespace tavro
