#include "reader/settings/program_options.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace tavro {
namespace {

// Fields go one after the other with no gaps, as the profile has them. Each
// layout below lists its record's fields once, for both directions.
class BlockWriter {
 public:
  explicit BlockWriter(unsigned char* out) : out_(out) {}
  void operator()(std::uint16_t value) { Put(EncodeUint16(value).data(), 2); }
  void operator()(std::uint32_t value) { Put(EncodeUint32(value).data(), 4); }
  void operator()(std::int32_t value) { (*this)(static_cast<std::uint32_t>(value)); }
  void operator()(bool flag) { (*this)(std::uint32_t{flag ? 1u : 0u}); }
  template <std::size_t N>
  void operator()(const char (&text)[N]) {
    Put(text, N);
  }

 private:
  void Put(const void* data, std::size_t length) {
    std::memcpy(out_ + at_, data, length);
    at_ += length;
  }
  unsigned char* out_;
  std::size_t at_ = 0;
};

class BlockReader {
 public:
  explicit BlockReader(const unsigned char* in) : in_(in) {}
  void operator()(std::uint16_t& value) { value = DecodeUint16(Take(2)); }
  void operator()(std::uint32_t& value) { value = DecodeUint32(Take(4)); }
  void operator()(std::int32_t& value) { value = static_cast<std::int32_t>(DecodeUint32(Take(4))); }
  void operator()(bool& flag) { flag = DecodeUint32(Take(4)) != 0; }
  template <std::size_t N>
  void operator()(char (&text)[N]) {
    std::memcpy(text, Take(N), N);
  }

 private:
  const unsigned char* Take(std::size_t length) {
    const unsigned char* at = in_ + at_;
    at_ += length;
    return at;
  }
  const unsigned char* in_;
  std::size_t at_ = 0;
};

template <std::size_t N, typename Layout, typename Record>
std::array<unsigned char, N> EncodeBlock(const Record& record) {
  std::array<unsigned char, N> out{};
  BlockWriter writer(out.data());
  Layout::Fields(record, writer);
  return out;
}

template <typename Record, typename Layout>
Record DecodeBlock(const unsigned char* bytes) {
  Record record;
  BlockReader reader(bytes);
  Layout::Fields(record, reader);
  return record;
}

struct ColorsLayout {
  template <typename R, typename V>
  static void Fields(R& c, V& field) {
    field(c.size);
    field(c.messageForeground);
    field(c.messageBackground);
    field(c.messageHiliteForeground);
    field(c.messageHiliteBackground);
    field(c.listForeground);
    field(c.listBackground);
    field(c.listHiliteForeground);
    field(c.listHiliteBackground);
  }
};

struct PreferencesLayout {
  template <typename R, typename V>
  static void Fields(R& p, V& field) {
    field(p.size);
    field(p.beepOnPersonal);
    field(p.prependRe);
    field(p.stripRe);
    field(p.attributeQuotes);
    field(p.useTaglines);
    field(p.useCutline);
    field(p.noSliderBar);
    field(p.wrapColumn);
    field(p.showOnlyActive);
  }
};

struct Prefs2Layout {
  template <typename R, typename V>
  static void Fields(R& p, V& field) {
    field(p.size);
    field(p.beepOnLastMessage);
    field(p.lastMsgFocusPrevious);
    field(p.lastMsgFocusQuit);
    field(p.lastMsgNextConference);
    field(p.taglineStartFirst);
    field(p.taglineStartLastUsed);
    field(p.taglineSequential);
    field(p.taglineRandom);
    field(p.noReplyFormatting);
    field(p.uppercaseHeaders);
  }
};

struct PlacementLayout {
  template <typename R, typename V>
  static void Fields(R& p, V& field) {
    field(p.fl);
    field(p.cy);
    field(p.cx);
    field(p.y);
    field(p.x);
    field(p.insertBehind);
    field(p.window);
    field(p.reserved1);
    field(p.reserved2);
  }
};

struct FontAttributesLayout {
  template <typename R, typename V>
  static void Fields(R& f, V& field) {
    field(f.recordLength);
    field(f.selection);
    field(f.match);
    field(f.faceName);
    field(f.registryId);
    field(f.codePage);
    field(f.maxBaselineExt);
    field(f.aveCharWidth);
    field(f.type);
    field(f.fontUse);
  }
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
          static_cast<unsigned char>((value >> 16) & 0xFF),
          static_cast<unsigned char>(value >> 24)};
}

std::uint32_t DecodeUint32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
         (static_cast<std::uint32_t>(bytes[2]) << 16) |
         (static_cast<std::uint32_t>(bytes[3]) << 24);
}

std::array<unsigned char, kColorsSize> EncodeColors(const Colors& value) {
  return EncodeBlock<kColorsSize, ColorsLayout>(value);
}

Colors DecodeColors(const unsigned char* bytes) { return DecodeBlock<Colors, ColorsLayout>(bytes); }

std::array<unsigned char, kPreferencesSize> EncodePreferences(const Preferences& value) {
  return EncodeBlock<kPreferencesSize, PreferencesLayout>(value);
}

Preferences DecodePreferences(const unsigned char* bytes) {
  return DecodeBlock<Preferences, PreferencesLayout>(bytes);
}

std::array<unsigned char, kPrefs2Size> EncodePrefs2(const Prefs2& value) {
  return EncodeBlock<kPrefs2Size, Prefs2Layout>(value);
}

Prefs2 DecodePrefs2(const unsigned char* bytes) { return DecodeBlock<Prefs2, Prefs2Layout>(bytes); }

std::array<unsigned char, kPlacementSize> EncodePlacement(const WindowPlacement& value) {
  return EncodeBlock<kPlacementSize, PlacementLayout>(value);
}

WindowPlacement DecodePlacement(const unsigned char* bytes) {
  return DecodeBlock<WindowPlacement, PlacementLayout>(bytes);
}

std::array<unsigned char, kFontAttributesSize> EncodeFontAttributes(const FontAttributes& value) {
  return EncodeBlock<kFontAttributesSize, FontAttributesLayout>(value);
}

FontAttributes DecodeFontAttributes(const unsigned char* bytes) {
  return DecodeBlock<FontAttributes, FontAttributesLayout>(bytes);
}

bool operator==(const SortOrder& a, const SortOrder& b) {
  return std::equal(std::begin(a.key), std::end(a.key), std::begin(b.key)) &&
         std::equal(std::begin(a.descending), std::end(a.descending), std::begin(b.descending));
}

std::array<unsigned char, kSortOrderSize> EncodeSortOrder(const SortOrder& value) {
  std::array<unsigned char, kSortOrderSize> bytes{};
  const auto put = [&bytes](std::size_t word, std::uint16_t number) {
    const auto encoded = EncodeUint16(number);
    std::copy(encoded.begin(), encoded.end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(2 * word));
  };
  for (std::size_t level = 0; level < kSortLevels; ++level) {
    put(level, value.key[level]);
    put(kSortLevels + level, value.descending[level] ? 1 : 0);
  }
  return bytes;
}

SortOrder DecodeSortOrder(const unsigned char* bytes) {
  SortOrder value;
  for (std::size_t level = 0; level < kSortLevels; ++level) {
    value.key[level] = static_cast<SortKey>(DecodeUint16(bytes + 2 * level));
    value.descending[level] = DecodeUint16(bytes + 2 * (kSortLevels + level)) != 0;
  }
  return value;
}

}  // namespace tavro
