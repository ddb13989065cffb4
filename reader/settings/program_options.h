// The reader's one settings record, with the data blocks it keeps in the
// profile. Byte layouts are fixed (little-endian, no gaps); see Encode/Decode.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavro {

constexpr const char* kApplicationName = "Vandrel TAVRO";

// A colour slot that takes the desktop palette's colour (for quoted lines,
// one between its text and highlight colours); beyond the 18 indexes.
constexpr std::int32_t kAutomaticColor = 16;

struct Colors {  // 34 bytes; colour indexes -2 .. 15
  std::uint16_t size = 34;
  std::int32_t messageForeground = 7;
  std::int32_t messageBackground = 0;
  std::int32_t messageHiliteForeground = 0;
  std::int32_t messageHiliteBackground = 7;
  std::int32_t listForeground = 7;
  std::int32_t listBackground = 0;
  std::int32_t listHiliteForeground = 0;
  std::int32_t listHiliteBackground = 7;
  // Quoted lines of message text ("JS> "), -2 .. 16. Kept in a profile key
  // of its own, so that the 34-byte record stays as readers store it.
  std::int32_t quoteForeground = kAutomaticColor;
};

// The profile holds each flag as a 32-bit word, 0 or 1 (any other number
// reads as set).
struct Preferences {  // 36 bytes in the profile
  std::uint16_t size = 36;
  bool beepOnPersonal = false;
  bool prependRe = true;
  bool stripRe = false;
  bool attributeQuotes = true;
  bool useTaglines = true;
  bool useCutline = true;
  bool noSliderBar = false;
  std::uint16_t wrapColumn = 78;  // 60 .. 79
  bool showOnlyActive = true;
};

struct Prefs2 {  // 42 bytes in the profile
  std::uint16_t size = 42;
  bool beepOnLastMessage = true;
  bool lastMsgFocusPrevious = false;
  bool lastMsgFocusQuit = true;
  bool lastMsgNextConference = false;
  bool taglineStartFirst = true;
  bool taglineStartLastUsed = false;
  bool taglineSequential = true;
  bool taglineRandom = false;
  bool noReplyFormatting = false;
  bool uppercaseHeaders = false;
};

constexpr std::uint32_t kPlacementMinimized = 0x0400;
constexpr std::uint32_t kPlacementMaximized = 0x0800;

// 36 bytes. y counts from the bottom edge of the parent, as the profile has
// always stored it; windows convert from their top-left geometry.
struct WindowPlacement {
  std::uint32_t fl = 0;
  std::int32_t cy = 0;
  std::int32_t cx = 0;
  std::int32_t y = 0;
  std::int32_t x = 0;
  std::uint32_t insertBehind = 0;
  std::uint32_t window = 0;
  std::uint32_t reserved1 = 0;
  std::uint32_t reserved2 = 0;
};

struct FontAttributes {  // 56 bytes; recordLength 0 means no font chosen
  std::uint16_t recordLength = 0;
  std::uint16_t selection = 0;
  std::int32_t match = 0;
  char faceName[32] = {};
  std::uint16_t registryId = 0;
  std::uint16_t codePage = 0;
  std::int32_t maxBaselineExt = 0;
  std::int32_t aveCharWidth = 0;
  std::uint16_t type = 0;
  std::uint16_t fontUse = 0;
};

// Sort keys, as the sort dialog numbers its buttons and the profile
// stores them. A number of no name is kept as it is and orders nothing.
enum SortKey : std::uint16_t {
  kSortNone = 0,
  kSortNumber = 1,
  kSortDate = 2,  // by year (80-99 are 19xx, 00-79 20xx), month, day; unreadable dates first
  kSortTime = 3,
  kSortSender = 4,
  kSortReceiver = 5,
  kSortSubject = 6,
  // Replies under the messages they answer (thread_order.h); a key of the
  // primary level only, equal at the others. Stored in the profile's sort
  // records like the others: a reader that knows only 1 to 6 takes it at
  // the primary level for no order at all, which shows the view in its
  // index order, and its dialog checks no button for it and keeps it.
  kSortThread = 7,
};

// The primary, secondary and tertiary sort levels.
constexpr std::size_t kSortLevels = 3;
struct SortOrder {
  SortKey key[kSortLevels] = {kSortNone, kSortNone, kSortNone};
  bool descending[kSortLevels] = {false, false, false};
};
bool operator==(const SortOrder& a, const SortOrder& b);
inline bool operator!=(const SortOrder& a, const SortOrder& b) { return !(a == b); }

// How the editor runs: by its application type, in a terminal emulator
// (full-screen or a window), or directly. The numbers are the profile's,
// the digit before the editor's path.
enum class EditorSessionType : std::uint16_t {
  ByApplicationType = 0,
  TerminalFullscreen = 1,
  TerminalWindowed = 2,
  Direct = 3,
};

struct ProgramOptions {
  std::string editorPath;
  EditorSessionType editorSessionType = EditorSessionType::ByApplicationType;
  std::string inboundPath;
  std::string outboundPath;
  std::string zipCommand = "zip -j";
  // The project's own unarchiver (kOwnUnzipProgram); kivex, in front of
  // Info-ZIP unzip, stays selectable.
  std::string unzipCommand = "tavro-unzip";
  std::string lzhCommand = "lha";
  std::string arcCommand = "arc";
  std::string arjCommand = "arj";
  std::string zooCommand = "zoo";
  std::string listBoxFont = "8.Helv";
  std::string attribution = "In a message to %r <%d %t>, %s writes:";
  Colors colors;
  Preferences preferences;
  Prefs2 prefs2;
  WindowPlacement mainWindowPos;
  WindowPlacement bbsWindowPos;
  WindowPlacement readMsgPos;
  WindowPlacement winListPos;
  WindowPlacement gotoPos;
  SortOrder defaultSort = {{kSortNumber, kSortNone, kSortNone}, {false, false, false}};
  FontAttributes messageFont;
  std::uint32_t lastTagNo = 0;
  bool optionsChanged = false;

  std::string profilePath;  // set by LoadProgramOptions
};

// The record the whole reader shares. Only the user-interface thread writes it.
ProgramOptions& Options();
// Built-in defaults; the editor comes from $VISUAL, else $EDITOR, else "nano".
ProgramOptions DefaultProgramOptions();

constexpr std::size_t kColorsSize = 34;
constexpr std::size_t kPreferencesSize = 36;
constexpr std::size_t kPrefs2Size = 42;
constexpr std::size_t kPlacementSize = 36;
constexpr std::size_t kFontAttributesSize = 56;
constexpr std::size_t kSortOrderSize = 12;

// Numbers of the profile's data blocks: little-endian, as in the records.
std::array<unsigned char, 2> EncodeUint16(std::uint16_t value);
std::uint16_t DecodeUint16(const unsigned char* bytes);
std::array<unsigned char, 4> EncodeUint32(std::uint32_t value);
std::uint32_t DecodeUint32(const unsigned char* bytes);

std::array<unsigned char, kColorsSize> EncodeColors(const Colors& value);
Colors DecodeColors(const unsigned char* bytes);  // kColorsSize bytes
std::array<unsigned char, kPreferencesSize> EncodePreferences(const Preferences& value);
Preferences DecodePreferences(const unsigned char* bytes);
std::array<unsigned char, kPrefs2Size> EncodePrefs2(const Prefs2& value);
Prefs2 DecodePrefs2(const unsigned char* bytes);
std::array<unsigned char, kPlacementSize> EncodePlacement(const WindowPlacement& value);
WindowPlacement DecodePlacement(const unsigned char* bytes);
std::array<unsigned char, kFontAttributesSize> EncodeFontAttributes(const FontAttributes& value);
FontAttributes DecodeFontAttributes(const unsigned char* bytes);
// The three keys, then the three descending flags, a 16-bit word each (a
// flag of any number but 0 reads as set).
std::array<unsigned char, kSortOrderSize> EncodeSortOrder(const SortOrder& value);
SortOrder DecodeSortOrder(const unsigned char* bytes);

}  // namespace tavro
