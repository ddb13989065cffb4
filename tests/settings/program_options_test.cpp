#include "reader/settings/program_options.h"

#include <gtest/gtest.h>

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

TEST(BlockLayout, PreferencesWrapColumnIsSixteenBits) {
  Preferences preferences;
  preferences.beepOnPersonal = 0x11;
  preferences.prependRe = 0x22;
  preferences.stripRe = 0x33;
  preferences.attributeQuotes = 0x44;
  preferences.useTaglines = 0x55;
  preferences.useCutline = 0x66;
  preferences.noSliderBar = 0x77;
  preferences.wrapColumn = 0x0102;
  preferences.showOnlyActive = 0x0A0B0C0D;
  ExpectFields(EncodePreferences(preferences), {{0, 2, 36},
                                                {2, 4, 0x11},
                                                {6, 4, 0x22},
                                                {10, 4, 0x33},
                                                {14, 4, 0x44},
                                                {18, 4, 0x55},
                                                {22, 4, 0x66},
                                                {26, 4, 0x77},
                                                {30, 2, 0x0102},
                                                {32, 4, 0x0A0B0C0D}});
}

TEST(BlockLayout, Prefs2FlagsFollowTheDialogOrder) {
  Prefs2 prefs2;
  prefs2.beepOnLastMessage = 0x101;
  prefs2.lastMsgFocusPrevious = 0x102;
  prefs2.lastMsgFocusQuit = 0x103;
  prefs2.lastMsgNextConference = 0x104;
  prefs2.taglineStartFirst = 0x105;
  prefs2.taglineStartLastUsed = 0x106;
  prefs2.taglineSequential = 0x107;
  prefs2.taglineRandom = 0x108;
  prefs2.noReplyFormatting = 0x109;
  prefs2.uppercaseHeaders = 0x10A;
  std::vector<Field> fields = {{0, 2, 42}};
  for (std::uint32_t i = 0; i < 10; ++i) fields.push_back({2 + 4 * i, 4, 0x101 + i});
  ExpectFields(EncodePrefs2(prefs2), fields);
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

// Decoding any bytes and encoding the record again gives the same bytes.
template <std::size_t N, typename Record>
void ExpectByteForByte(std::array<unsigned char, N> (*encode)(const Record&),
                       Record (*decode)(const unsigned char*)) {
  std::array<unsigned char, N> bytes{};
  for (std::size_t i = 0; i < N; ++i) bytes[i] = static_cast<unsigned char>(i * 37 + 0x81);
  EXPECT_EQ(encode(decode(bytes.data())), bytes);
}

TEST(BlockLayout, EveryBlockDecodesAndEncodesByteForByte) {
  ExpectByteForByte(EncodeColors, DecodeColors);
  ExpectByteForByte(EncodePreferences, DecodePreferences);
  ExpectByteForByte(EncodePrefs2, DecodePrefs2);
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
