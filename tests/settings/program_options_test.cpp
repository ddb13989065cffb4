#include "reader/settings/program_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace tavro {
namespace {

struct Field {
  std::size_t offset;
  std::size_t width;
  std::uint32_t value;
};

template <std::size_t N>
void ExpectFields(const std::array<unsigned char, N>& bytes, const std::vector<Field>& fields) {
  for (const Field& field : fields) {
    ASSERT_LE(field.offset + field.width, N);
    const std::uint32_t actual = field.width == 2 ? DecodeUint16(bytes.data() + field.offset)
                                                  : DecodeUint32(bytes.data() + field.offset);
    EXPECT_EQ(actual, field.value) << "offset " << field.offset;
  }
}

TEST(BlockLayout, ColorsFieldsSitAtTheirOffsets) {
  Colors colors;
  colors.messageForeground = -2;
  colors.messageBackground = 1;
  colors.messageHiliteForeground = 2;
  colors.messageHiliteBackground = 3;
  colors.listForeground = 4;
  colors.listBackground = 5;
  colors.listHiliteForeground = 6;
  colors.listHiliteBackground = 15;
  ExpectFields(EncodeColors(colors), {{0, 2, 34},
                                      {2, 4, 0xFFFFFFFEu},
                                      {6, 4, 1},
                                      {10, 4, 2},
                                      {14, 4, 3},
                                      {18, 4, 4},
                                      {22, 4, 5},
                                      {26, 4, 6},
                                      {30, 4, 15}});
}

// Each flag set alone is 1 in its own 32-bit word and leaves every other
// word 0; `fixed` are the record's other fields, as set in `record`.
template <std::size_t N, typename Record, std::size_t FlagCount>
void ExpectFlagWords(std::array<unsigned char, N> (*encode)(const Record&), Record record,
                     bool Record::*const (&flags)[FlagCount],
                     const std::size_t (&offsets)[FlagCount], const std::vector<Field>& fixed) {
  for (bool Record::*flag : flags) record.*flag = false;
  for (std::size_t set = 0; set < FlagCount; ++set) {
    SCOPED_TRACE(set);
    Record one = record;
    one.*flags[set] = true;
    std::vector<Field> fields = fixed;
    for (std::size_t i = 0; i < FlagCount; ++i) fields.push_back({offsets[i], 4, i == set});
    ExpectFields(encode(one), fields);
  }
}

TEST(BlockLayout, PreferencesWrapColumnIsSixteenBits) {
  Preferences preferences;
  preferences.wrapColumn = 0x0102;
  bool Preferences::*const flags[] = {&Preferences::beepOnPersonal, &Preferences::prependRe,
                                      &Preferences::stripRe,        &Preferences::attributeQuotes,
                                      &Preferences::useTaglines,    &Preferences::useCutline,
                                      &Preferences::noSliderBar,    &Preferences::showOnlyActive};
  const std::size_t offsets[] = {2, 6, 10, 14, 18, 22, 26, 32};
  ExpectFlagWords(EncodePreferences, preferences, flags, offsets, {{0, 2, 36}, {30, 2, 0x0102}});
}

TEST(BlockLayout, Prefs2FlagsFollowTheDialogOrder) {
  bool Prefs2::*const flags[] = {&Prefs2::beepOnLastMessage, &Prefs2::lastMsgFocusPrevious,
                                 &Prefs2::lastMsgFocusQuit,  &Prefs2::lastMsgNextConference,
                                 &Prefs2::taglineStartFirst, &Prefs2::taglineStartLastUsed,
                                 &Prefs2::taglineSequential, &Prefs2::taglineRandom,
                                 &Prefs2::noReplyFormatting, &Prefs2::uppercaseHeaders};
  std::size_t offsets[10];
  for (std::size_t i = 0; i < 10; ++i) offsets[i] = 2 + 4 * i;
  ExpectFlagWords(EncodePrefs2, Prefs2{}, flags, offsets, {{0, 2, 42}});

  // A flag word holding any number but 0 reads as set, and is written as 1.
  std::array<unsigned char, kPrefs2Size> bytes{};
  for (std::size_t i = 0; i < 10; ++i) bytes[offsets[i] + 3 - i % 4] = 0x80;
  const Prefs2 decoded = DecodePrefs2(bytes.data());
  for (bool Prefs2::*flag : flags) EXPECT_TRUE(decoded.*flag);
  std::vector<Field> ones;
  for (std::size_t offset : offsets) ones.push_back({offset, 4, 1});
  ExpectFields(EncodePrefs2(decoded), ones);
}

TEST(BlockLayout, PlacementIsNineWordsFlagsFirst) {
  WindowPlacement placement;
  placement.fl = kPlacementMaximized;
  placement.cy = -1;
  placement.cx = 640;
  placement.y = -300;
  placement.x = 7;
  placement.insertBehind = 8;
  placement.window = 9;
  placement.reserved1 = 10;
  placement.reserved2 = 0xDEADBEEF;
  ExpectFields(EncodePlacement(placement), {{0, 4, 0x0800},
                                            {4, 4, 0xFFFFFFFFu},
                                            {8, 4, 640},
                                            {12, 4, 0xFFFFFED4u},
                                            {16, 4, 7},
                                            {20, 4, 8},
                                            {24, 4, 9},
                                            {28, 4, 10},
                                            {32, 4, 0xDEADBEEF}});
}

TEST(BlockLayout, FontAttributesKeepTheFaceNameInline) {
  FontAttributes font;
  font.recordLength = 56;
  font.selection = 0x0102;
  font.match = -5;
  std::strcpy(font.faceName, "Helv");
  font.registryId = 0x0304;
  font.codePage = 437;
  font.maxBaselineExt = 16;
  font.aveCharWidth = -7;
  font.type = 0x0506;
  font.fontUse = 0x0708;
  const auto bytes = EncodeFontAttributes(font);
  ExpectFields(bytes, {{0, 2, 56},
                       {2, 2, 0x0102},
                       {4, 4, 0xFFFFFFFBu},
                       {40, 2, 0x0304},
                       {42, 2, 437},
                       {44, 4, 16},
                       {48, 4, 0xFFFFFFF9u},
                       {52, 2, 0x0506},
                       {54, 2, 0x0708}});
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 8), 5),
            std::string("Helv\0", 5));
  EXPECT_EQ(bytes[39], 0);
}

// Decoding any bytes and encoding the record again gives the same bytes;
// in a block of flags, any bytes whose flag words (at `flagWords`) hold 0
// or 1, as the reader writes them.
template <std::size_t N, typename Record>
void ExpectByteForByte(std::array<unsigned char, N> (*encode)(const Record&),
                       Record (*decode)(const unsigned char*),
                       const std::vector<std::size_t>& flagWords = {}) {
  std::array<unsigned char, N> bytes{};
  for (std::size_t i = 0; i < N; ++i) bytes[i] = static_cast<unsigned char>(i * 37 + 0x81);
  for (std::size_t n = 0; n < flagWords.size(); ++n) {
    const auto word = EncodeUint32(n % 2 == 0 ? 1 : 0);
    std::copy(word.begin(), word.end(), bytes.begin() + static_cast<long>(flagWords[n]));
  }
  EXPECT_EQ(encode(decode(bytes.data())), bytes);
}

TEST(BlockLayout, EveryBlockDecodesAndEncodesByteForByte) {
  ExpectByteForByte(EncodeColors, DecodeColors);
  ExpectByteForByte(EncodePreferences, DecodePreferences, {2, 6, 10, 14, 18, 22, 26, 32});
  ExpectByteForByte(EncodePrefs2, DecodePrefs2, {2, 6, 10, 14, 18, 22, 26, 30, 34, 38});
  ExpectByteForByte(EncodePlacement, DecodePlacement);
  ExpectByteForByte(EncodeFontAttributes, DecodeFontAttributes);
}

class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DefaultProgramOptions, EditorComesFromVisualThenEditorThenNano) {
  struct Case {
    std::optional<std::string> visual, editor;
    std::string expected;
  };
  const Case cases[] = {
      {"vim", "emacs", "vim"},
      {std::nullopt, "emacs -nw", "emacs -nw"},
      {"", "emacs", "emacs"},  // an empty variable counts as unset
      {std::nullopt, std::nullopt, "nano"},
  };
  for (const Case& c : cases) {
    ScopedEnv visual("VISUAL", c.visual);
    ScopedEnv editor("EDITOR", c.editor);
    EXPECT_EQ(DefaultProgramOptions().editorPath, c.expected);
  }
}

}  // namespace
}  // namespace tavro
