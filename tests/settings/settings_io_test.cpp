/*
 * Checks how program options, window placements, sort orders and splitter values travel between
 * the global Options() and a profile file, with missing, short, outdated and damaged entries among
 * the inputs. The fixture gives each test its own directory and freshly reset options. Its helpers
 * write and read raw keys through separate Profile objects, so a test can compare the bytes on
 * disk with what the loaders and savers make of them. The save and load calls mostly take no path:
 * they work on Options().profilePath, so a test first runs LoadProgramOptions or sets that field
 * by hand.
 */
#include "reader/settings/settings_io.h"

#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "reader/settings/profile_store.h"
#include "tests/settings/options_description.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::TempDir;

// Copies the front of an encoded record. A size below N gives the cut-off blocks that the tests
// for older and short profiles store; a size above N would read past the array.
template <std::size_t N>
std::vector<unsigned char> Block(const std::array<unsigned char, N>& bytes, std::size_t size = N) {
  return std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<long>(size));
}

// The helpers open the profile anew on each call, so they see what is on disk and not the text
// that the reader keeps between operations.
class SettingsIo : public ::testing::Test {
 protected:
  // Options() is one object shared by the whole process, so without this reset a test would start
  // with whatever the previous one left there.
  void SetUp() override {
    ASSERT_FALSE(dir_.Path().empty());
    Options() = DefaultProgramOptions();
  }
  // No test puts a file at this path; only its name counts, because the loader derives tavro.ini
  // from it.
  std::string ProgramPath() const { return dir_.File("tavro"); }
  std::string IniPath() const { return dir_.File("tavro.ini"); }
  // The state expected after loading a profile without settings: the built-in values plus the
  // profile path, which the load fills in itself.
  ProgramOptions Defaults() const {
    ProgramOptions options = DefaultProgramOptions();
    options.profilePath = IniPath();
    return options;
  }
  // An ASSERT in a helper leaves only the helper, so after a failure here the calling test still
  // runs on, with the failure recorded.
  void StoreData(const std::string& key, const std::vector<unsigned char>& bytes) {
    ProfileFile file(IniPath());
    Profile profile;
    ASSERT_TRUE(profile.Open(file));
    profile.WriteData(kApplicationName, key, bytes.data(), bytes.size());
    ASSERT_TRUE(profile.Close());
  }
  void StoreText(const std::string& key, const std::string& text) {
    ProfileFile file(IniPath());
    Profile profile;
    ASSERT_TRUE(profile.Open(file));
    profile.WriteString(kApplicationName, key, text, 1000);
    ASSERT_TRUE(profile.Close());
  }
  // Gives nullopt both when the profile cannot be opened and when the query finds nothing, so an
  // absent key proves something only if the profile is known to open.
  std::optional<std::vector<unsigned char>> StoredData(const std::string& key) const {
    ProfileFile file(IniPath());
    Profile profile;
    if (!profile.Open(file)) return std::nullopt;
    return profile.QueryData(kApplicationName, key, 1000);
  }
  std::optional<std::string> StoredText(const std::string& key) const {
    ProfileFile file(IniPath());
    Profile profile;
    if (!profile.Open(file)) return std::nullopt;
    return profile.QueryString(kApplicationName, key, 1000);
  }

  // GoogleTest builds a new fixture object for each test, so files written by one test are not
  // seen by the next.
  TempDir dir_;
};

// Only the text from the last dot of the last component is replaced. The dot in /srv/v1.2/tavro
// belongs to a directory and stays, tavro.tar.gz loses just .gz, and a trailing dot counts as an
// empty extension, so no second dot appears.
TEST(ProfilePath, ReplacesTheExtensionOfTheLastComponent) {
  const std::pair<std::string, std::string> cases[] = {
      {"/home/me/.local/share/tavro/tavro", "/home/me/.local/share/tavro/tavro.ini"},
      {"/srv/v1.2/tavro", "/srv/v1.2/tavro.ini"},
      {"/opt/tavro.exe", "/opt/tavro.ini"},
      {"/opt/tavro.tar.gz", "/opt/tavro.tar.ini"},
      {"tavro", "tavro.ini"},
      {"/opt/tavro.", "/opt/tavro.ini"},
  };
  for (const auto& [program, profile] : cases) EXPECT_EQ(ProfilePath(program), profile);
}

TEST_F(SettingsIo, MissingOrEmptyProfileGivesDefaultsAndWritesGotoVert) {
  // An absent file and an empty one must lead to the same result, so both go through the same
  // checks. The file is removed at the start of each round because the load of the round before
  // has created it.
  for (const bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "empty profile" : "no profile");
    std::filesystem::remove(IniPath());
    if (exists) {
      ASSERT_TRUE(dir_.Write("tavro.ini", ""));
    }
    Options() = DefaultProgramOptions();
    Options().readMsgPos.cx = 123;  // absent placements read as "none saved"
    Options().winListPos.cx = 123;
    ASSERT_TRUE(LoadProgramOptions(ProgramPath()));
    EXPECT_EQ(Describe(Options()), Describe(Defaults()));
    // Loading is not purely a read: when GotoVert is missing, the load writes it as four zero
    // bytes.
    EXPECT_EQ(StoredData("GotoVert"), std::vector<unsigned char>(4, 0));
    // Starts at -1 so that the 0 checked below can only have come from the key just written.
    std::int32_t split = -1;
    EXPECT_TRUE(LoadMessageListSplit(split));
    EXPECT_EQ(split, 0);
  }
}

TEST_F(SettingsIo, UnopenableProfileLeavesDefaults) {
  // A directory in the place of the profile makes opening it fail.
  ASSERT_FALSE(dir_.MakeDirectory("tavro.ini").empty());
  Options().editorSessionType = EditorSessionType::Direct;
  EXPECT_FALSE(LoadProgramOptions(ProgramPath()));
  // The session type set before the failed load is kept, while the other settings end up at their
  // defaults.
  ProgramOptions expected = Defaults();
  expected.editorSessionType = EditorSessionType::Direct;
  EXPECT_EQ(Describe(Options()), Describe(expected));
}

// The stored value is a digit for the session type, a dot and the command, so "3.gvim -f" means
// Direct with "gvim -f". A value that does not fit this form is dropped as a whole, type included.
TEST_F(SettingsIo, EditorSettingGivesTypeAndPath) {
  const std::string builtIn = DefaultProgramOptions().editorPath;
  struct Case {
    std::optional<std::string> stored;
    EditorSessionType type;
    std::string path;
  };
  // The longest path that is kept: the row with "cut" appended to these 260 characters must load
  // as the 260 alone.
  const std::string longPath(260, 'p');
  const Case cases[] = {
      {std::nullopt, EditorSessionType::TerminalWindowed, builtIn},
      {builtIn, EditorSessionType::TerminalWindowed, builtIn},  // an old profile: the path alone
      {"0./usr/bin/vim", EditorSessionType::ByApplicationType, "/usr/bin/vim"},
      {"3.gvim -f", EditorSessionType::Direct, "gvim -f"},
      {"1." + longPath, EditorSessionType::TerminalFullscreen, longPath},
      {"1." + longPath + "cut", EditorSessionType::TerminalFullscreen, longPath},
      {"0.", EditorSessionType::TerminalWindowed, builtIn},
      {"7.vim", EditorSessionType::TerminalWindowed, builtIn},
      {"x", EditorSessionType::TerminalWindowed, builtIn},
      {"", EditorSessionType::TerminalWindowed, builtIn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("(absent)"));
    std::filesystem::remove(IniPath());
    // For the absent case nothing is stored, so the load meets no profile at all.
    if (c.stored) StoreText("Editor", *c.stored);
    Options() = DefaultProgramOptions();
    // Set to something other than the type that digit 0 stands for, so a rejected value can be
    // told from an accepted one. For "0." the type must remain TerminalWindowed; had the digit
    // been taken without its path, it would be ByApplicationType.
    Options().editorSessionType = EditorSessionType::TerminalWindowed;
    ASSERT_TRUE(LoadProgramOptions(ProgramPath()));
    EXPECT_EQ(Options().editorSessionType, c.type);
    EXPECT_EQ(Options().editorPath, c.path);
  }
}

TEST_F(SettingsIo, OlderPreferencesBlockGainsShowOnlyActive) {
  Preferences old;
  // The size word says 32, so the record claims to end before showOnlyActive, whatever value that
  // field holds.
  old.size = 32;
  old.beepOnPersonal = 1;
  old.prependRe = 0;
  old.wrapColumn = 70;
  old.showOnlyActive = 0;
  // The block is stored once cut to 32 bytes and once in full. Both must load alike, which shows
  // that the size word decides and not merely the number of bytes present: the 0 in showOnlyActive
  // is ignored even when it is there.
  for (const std::size_t stored : {std::size_t{32}, kPreferencesSize}) {
    SCOPED_TRACE(stored);
    StoreData("Preferences", Block(EncodePreferences(old), stored));
    Options() = DefaultProgramOptions();
    ASSERT_TRUE(LoadProgramOptions(ProgramPath()));
    const Preferences& loaded = Options().preferences;
    // The loaded record is brought up to the current size, so a later save writes it as a full
    // one. The fields inside the first 32 bytes keep their stored values.
    EXPECT_EQ(loaded.size, 36);
    EXPECT_EQ(loaded.showOnlyActive, 1u);
    EXPECT_EQ(loaded.beepOnPersonal, 1u);
    EXPECT_EQ(loaded.prependRe, 0u);
    EXPECT_EQ(loaded.wrapColumn, 70);
  }
}

TEST_F(SettingsIo, ShorterPrefs2KeepsDefaultsBeyondItsSize) {
  // A two-byte size word followed by ten four-byte fields, which makes the 42 bytes of a full
  // record.
  Prefs2 zeros{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  struct Case {
    std::uint16_t sizeWord;
    std::size_t storedBytes;
  };
  // Fields wholly inside the stored size come from the profile (all 0 here).
  for (const Case c : {Case{18, 18}, Case{18, 42}, Case{20, 42}, Case{0, 42}, Case{42, 10}}) {
    SCOPED_TRACE(std::to_string(c.sizeWord) + " / " + std::to_string(c.storedBytes));
    zeros.size = c.sizeWord;
    StoreData("Prefs2", Block(EncodePrefs2(zeros), c.storedBytes));
    Options() = DefaultProgramOptions();
    ASSERT_TRUE(LoadProgramOptions(ProgramPath()));
    const Prefs2 defaults;
    // Neither the size word nor the stored length is enough alone; the smaller one bounds what may
    // be read. With a size word of 42 but 10 stored bytes, only the fields that end by byte 10
    // come from the profile.
    const std::size_t inside = std::min<std::size_t>(c.sizeWord, c.storedBytes);
    // A field counts only if all four of its bytes are inside. With a size of 20, the field at 14
    // ends at 18 and is read as 0, while the one at 18 would end at 22 and keeps its default,
    // although two of its bytes are present.
    const auto expect = [&](std::size_t offset, std::uint32_t loaded, std::uint32_t byDefault) {
      EXPECT_EQ(loaded, offset + 4 <= inside ? 0u : byDefault) << "offset " << offset;
    };
    const Prefs2& loaded = Options().prefs2;
    // Whatever size was stored, the record in memory has the full size again.
    EXPECT_EQ(loaded.size, 42);
    expect(2, loaded.beepOnLastMessage, defaults.beepOnLastMessage);
    expect(10, loaded.lastMsgFocusQuit, defaults.lastMsgFocusQuit);
    expect(14, loaded.lastMsgNextConference, defaults.lastMsgNextConference);
    expect(18, loaded.taglineStartFirst, defaults.taglineStartFirst);
    expect(26, loaded.taglineSequential, defaults.taglineSequential);
  }
}

TEST_F(SettingsIo, EveryFieldSurvivesSaveAndLoad) {
  // Run for its side effect: it points Options().profilePath at the test's profile, which the
  // saves below need.
  ASSERT_TRUE(LoadProgramOptions(ProgramPath()));
  ProgramOptions& o = Options();
  // Quotes, blanks and, in the attribution, a final backslash could be mistaken for the profile's
  // own syntax if they were written without care.
  o.editorPath = "/opt/my editor/ed \"quoted\" -x";
  o.editorSessionType = EditorSessionType::TerminalFullscreen;
  o.inboundPath = "/home/me/in";
  o.outboundPath = "/home/me/out";
  o.zipCommand = "zip -9 -j";
  o.unzipCommand = "unzip";
  o.lzhCommand = "lha2";
  o.arcCommand = "arc2";
  o.arjCommand = "arj2";
  o.zooCommand = "zoo2";
  o.listBoxFont = "10.Courier";
  o.attribution = "%s wrote:\\";
  // The leading 34 is the record's size: two bytes for itself and four for each of the eight
  // colors that follow.
  o.colors = {34, -2, -1, 0, 1, 2, 3, 14, 15};
  o.colors.quoteForeground = 12;  // beside the record, in a key of its own
  o.preferences = {36, 1, 0, 1, 0, 0, 0, 1, 60, 0};
  o.prefs2 = {42, 0, 1, 0, 1, 0, 1, 0, 1, 1, 1};
  // The placements hold different numbers, so two windows whose keys were mixed up would not
  // compare equal.
  o.mainWindowPos = {kPlacementMaximized, 480, 640, 10, 20, 0, 0, 0, 0};
  o.bbsWindowPos = {kPlacementMinimized, 100, 200, -30, -40, 0, 0, 0, 0};
  o.readMsgPos = {1, 300, 400, 5, 6, 0, 0, 0, 0};
  o.winListPos = {1, 50, 60, 7, 8, 0, 0, 0, 0};
  o.gotoPos = {1, 70, 80, 9, 10, 0, 0, 0, 0};
  o.defaultSort = {{kSortTime, kSortDate, kSortNumber}, {true, false, true}};
  o.messageFont.recordLength = 56;
  std::strcpy(o.messageFont.faceName, "Courier");
  o.messageFont.codePage = 437;
  // Above the range of a signed 32-bit number, so a signed conversion along the way would show.
  o.lastTagNo = 0xFFFFFFFE;
  o.optionsChanged = true;

  ASSERT_TRUE(SaveProgramOptions());
  // A successful save clears the flag; FailedSaveLeavesOptionsChanged covers the other outcome.
  EXPECT_FALSE(o.optionsChanged);
  // SaveProgramOptions leaves out the main, BBS list and message list placements, so they need
  // these calls for the comparison below to hold.
  ASSERT_TRUE(SaveMainPlacements(o.mainWindowPos, &o.bbsWindowPos));
  ASSERT_TRUE(SaveMessageListPlacement(o.gotoPos));
  // Must be a copy: o refers to the global object, which is reset next. Taken after the save, it
  // has optionsChanged already cleared, as it is after a load.
  const ProgramOptions saved = o;

  Options() = DefaultProgramOptions();
  ASSERT_TRUE(LoadProgramOptions(ProgramPath()));
  EXPECT_EQ(Describe(Options()), Describe(saved));
}

// A profile the reader saved reads as it was written, and saving what was
// read into an empty profile gives its bytes back, key for key: how the
// program holds the settings never changes what a profile means or holds.
TEST_F(SettingsIo, SavedProfileReadsAndSavesAsItWas) {
  // The path comes from a macro that must be defined outside this source. The bytes are copied
  // into the test's directory because a load may write to the profile it reads.
  const std::string saved = testsupport::ReadFileBytes(TAVRO_SAVED_PROFILE);
  ASSERT_FALSE(saved.empty());
  ASSERT_TRUE(testsupport::WriteFileBytes(IniPath(), saved));
  ASSERT_TRUE(LoadProgramOptions(ProgramPath()));
  const ProgramOptions& o = Options();
  EXPECT_EQ(o.editorSessionType, EditorSessionType::TerminalWindowed);
  EXPECT_EQ(o.editorPath, "/usr/bin/vim -u NONE");
  EXPECT_EQ(o.inboundPath, "/home/sysop/qwk in");
  EXPECT_EQ(o.colors.messageForeground, -2);
  EXPECT_EQ(o.colors.quoteForeground, 12);
  EXPECT_TRUE(o.preferences.beepOnPersonal);
  EXPECT_FALSE(o.preferences.prependRe);
  EXPECT_TRUE(o.preferences.noSliderBar);
  EXPECT_EQ(o.preferences.wrapColumn, 64);
  EXPECT_TRUE(o.prefs2.lastMsgFocusPrevious);
  EXPECT_FALSE(o.prefs2.lastMsgFocusQuit);
  EXPECT_TRUE(o.prefs2.uppercaseHeaders);
  EXPECT_EQ(o.defaultSort, (SortOrder{{kSortTime, kSortDate, kSortNumber}, {true, false, true}}));
  EXPECT_EQ(o.mainWindowPos.fl, kPlacementMaximized);
  EXPECT_STREQ(o.messageFont.faceName, "Courier");
  EXPECT_EQ(o.lastTagNo, 17u);
  SortOrder conference{}, replies{};
  ASSERT_TRUE(LoadSortInfo("HOMEBBS", 7, conference));
  ASSERT_TRUE(LoadSortInfo("HOMEBBS", kRepliesSelector, replies));
  EXPECT_EQ(conference, (SortOrder{{kSortSender, kSortNumber, kSortNone}, {true, false, false}}));
  EXPECT_EQ(replies, (SortOrder{{kSortDate, kSortNone, kSortNone}, {true, false, false}}));
  WindowPlacement personal, bookmarks;
  // The same parent height of 600 is used for loading and for saving, so the conversion of y
  // cancels out: a y of 41 is stored as 600 - 41 = 559 and read back as 41. Another height in
  // either place would change the bytes compared at the end.
  ASSERT_TRUE(LoadReadWindowPlacement("HOMEBBS", kPersonalSelector, personal, 600));
  ASSERT_TRUE(LoadReadWindowPlacement("HOMEBBS", kBookmarksSelector, bookmarks, 600));
  EXPECT_EQ(personal.cx, 300);
  EXPECT_EQ(bookmarks.y, 41);

  // Redirects the saves to a new file while o, a reference to the same object, still holds the
  // values just read. No load is run on the new file, since that would add GotoVert to it.
  Options().profilePath = dir_.File("again.ini");
  ASSERT_TRUE(SaveProgramOptions());
  ASSERT_TRUE(SaveMainPlacements(o.mainWindowPos, &o.bbsWindowPos));
  ASSERT_TRUE(SaveMessageListPlacement(o.gotoPos));
  ASSERT_TRUE(SaveSortInfo("HOMEBBS", 7, conference));
  ASSERT_TRUE(SaveSortInfo("HOMEBBS", kRepliesSelector, replies));
  ASSERT_TRUE(SaveReadWindowPlacement("HOMEBBS", kPersonalSelector, personal, 600));
  ASSERT_TRUE(SaveReadWindowPlacement("HOMEBBS", kBookmarksSelector, bookmarks, 600));
  // Whole files are compared, so an extra key or a different order of the saves above makes this
  // fail as surely as a wrong value does.
  EXPECT_EQ(testsupport::ReadFileBytes(dir_.File("again.ini")), saved);
}

TEST_F(SettingsIo, SaveWritesItsKeysOnly) {
  // Set by hand and not through a load, because a load would itself write GotoVert, one of the
  // keys that must be absent below.
  Options().profilePath = IniPath();
  ASSERT_TRUE(SaveProgramOptions());
  // The default session type is written as digit 0 in front of the path.
  EXPECT_EQ(StoredText("Editor"), "0." + Options().editorPath);
  for (const char* key : {"Inbound Path", "Outbound Path", "Zip", "UnZip", "Lzh", "Arc", "Arj",
                          "Zoo", "List Box Font", "Attribution"})
    EXPECT_TRUE(StoredText(key)) << key;
  // The sizes are part of the file format. QuoteColor has an entry of its own because the 34 bytes
  // of Colors have no room for a ninth color.
  const std::pair<const char*, std::size_t> blocks[] = {
      {"Colors", 34},    {"Preferences", 36},    {"Prefs2", 42},     {"FirstSort", 2},
      {"SecondSort", 2}, {"ThirdSort", 2},       {"FirstDesc", 2},   {"SecondDesc", 2},
      {"ThirdDesc", 2},  {"MLE Font Attrs", 56}, {"ReadMsgPos", 36}, {"WinListPos", 36},
      {"LastTagNo", 4},  {"QuoteColor", 4}};
  for (const auto& [key, size] : blocks) {
    const auto stored = StoredData(key);
    ASSERT_TRUE(stored) << key;
    EXPECT_EQ(stored->size(), size) << key;
  }
  // These keys come from other calls, such as SaveMainPlacements for WindowPos. The size checks
  // before have shown that the profile opens, so an empty result means that the key is absent.
  for (const char* key : {"WindowPos", "BBSWndPos", "GotoPos", "GotoVert", "GotoCheck"})
    EXPECT_FALSE(StoredData(key)) << key;
}

TEST_F(SettingsIo, FailedSaveLeavesOptionsChanged) {
  ASSERT_FALSE(dir_.MakeDirectory("a directory").empty());
  // The paths fail for different reasons, among them a parent directory that does not exist and a
  // directory standing where the file should be.
  for (const std::string& path :
       {dir_.File("no such directory/tavro.ini"), dir_.File("a directory"), std::string()}) {
    SCOPED_TRACE(path);
    Options().profilePath = path;
    Options().optionsChanged = true;
    EXPECT_FALSE(SaveProgramOptions());
    // The flag has to survive a failed save, since it is what tells that there are still changes
    // to store.
    EXPECT_TRUE(Options().optionsChanged);
    WindowPlacement placement;
    std::uint16_t split = 7;
    EXPECT_FALSE(SaveMainPlacements(placement, nullptr));
    EXPECT_FALSE(SaveConferenceListSplit("BBS", 5));
    EXPECT_FALSE(LoadConferenceListSplit("BBS", split));
    // A failed load leaves the caller's variable alone, so callers can fill in a default
    // beforehand.
    EXPECT_EQ(split, 7);
  }
}

// Child windows are stored by their distance from the parent's top, parent height minus y, and
// turned back with the height at loading time. Saved at 400 in a parent of 600, the window stores
// 200; in a parent of 500 it loads at 500 - 200 = 300. A height of 65535 counts as -1, which gives
// -1 - 200 = -201.
TEST_F(SettingsIo, ChildPlacementsKeepTheirDistanceFromTheTop) {
  ASSERT_TRUE(LoadProgramOptions(ProgramPath()));
  struct Case {
    int savedParent, y, loadedParent, expected;
  };
  const Case cases[] = {
      {600, 400, 500, 300},
      {600, 400, 600, 400},
      {600 + 65536, 400, 500, 300},  // heights count as signed 16-bit
      {600, 400, 65535, -201},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.savedParent) + " -> " + std::to_string(c.loadedParent));
    const WindowPlacement saved = {kPlacementMaximized, 250, 320, c.y, 15, 0, 0, 0, 0};
    ASSERT_TRUE(SaveConferenceListPlacement("MYBBS", saved, c.savedParent));
    ASSERT_TRUE(SaveReadWindowPlacement("MYBBS", kPersonalSelector, saved, c.savedParent));
    const auto stored = StoredData("SelConf:MYBBS");
    ASSERT_TRUE(stored && stored->size() == kPlacementSize);
    // y is the fourth four-byte field, after fl, cy and cx, hence offset 12. The expected value
    // narrows the parent height to 16 bits first, so 600 + 65536 counts as 600.
    EXPECT_EQ(static_cast<std::int32_t>(DecodeUint32(stored->data() + 12)),
              static_cast<std::int16_t>(c.savedParent) - c.y);
    // The key is the BBS name followed by the selector as an unsigned number. Both savers apply
    // the same conversion, so the two entries hold equal bytes.
    EXPECT_EQ(StoredData("ReadMsg:MYBBS65535"), stored);

    WindowPlacement list, reading;
    ASSERT_TRUE(LoadConferenceListPlacement("MYBBS", list, c.loadedParent));
    ASSERT_TRUE(LoadReadWindowPlacement("MYBBS", kPersonalSelector, reading, c.loadedParent));
    // Only y depends on the parent; the other fields come back as they were saved.
    for (const WindowPlacement& loaded : {list, reading}) {
      EXPECT_EQ(loaded.y, c.expected);
      EXPECT_EQ(loaded.fl, saved.fl);
      EXPECT_EQ(loaded.cy, saved.cy);
      EXPECT_EQ(loaded.cx, saved.cx);
      EXPECT_EQ(loaded.x, saved.x);
    }
  }
  // Neither an unknown BBS nor a selector that was not saved for a known one may touch the
  // caller's placement.
  WindowPlacement untouched;
  untouched.x = 99;
  EXPECT_FALSE(LoadConferenceListPlacement("OTHER", untouched, 500));
  EXPECT_FALSE(LoadReadWindowPlacement("MYBBS", 0, untouched, 500));
  EXPECT_EQ(untouched.x, 99);
}

TEST_F(SettingsIo, PerBbsAndMessageListKeys) {
  ASSERT_TRUE(LoadProgramOptions(ProgramPath()));
  // The second key is a value with two different bytes, which shows that both of them are stored
  // and in which order.
  const SortOrder sort = {{kSortSender, static_cast<SortKey>(0x0102), kSortNone},
                          {true, false, true}};
  ASSERT_TRUE(SaveSortInfo("MYBBS", kBookmarksSelector, sort));
  ASSERT_TRUE(
      SaveSortInfo("MYBBS", 12, {{kSortDate, kSortNone, kSortNone}, {false, false, false}}));
  // The bookmarks selector appears in the key as 65533. The block is three sort keys followed by
  // three descending flags, two bytes each, so the flags start at offset 6 and {true, false, true}
  // puts 1 at offsets 6 and 10.
  const auto stored = StoredData("SortInfo:MYBBS65533");
  ASSERT_TRUE(stored && stored->size() == 12);
  EXPECT_EQ(DecodeUint16(stored->data() + 0), 4);
  EXPECT_EQ(DecodeUint16(stored->data() + 2), 0x0102);
  EXPECT_EQ(DecodeUint16(stored->data() + 6), 1);
  EXPECT_EQ(DecodeUint16(stored->data() + 10), 1);
  EXPECT_TRUE(StoredData("SortInfo:MYBBS12"));

  // Filled with values that differ from the saved ones in each key, so a field that the load
  // skipped would show.
  SortOrder loaded = {{static_cast<SortKey>(9), static_cast<SortKey>(9), static_cast<SortKey>(9)},
                      {true, true, true}};
  ASSERT_TRUE(LoadSortInfo("MYBBS", kBookmarksSelector, loaded));
  EXPECT_EQ(loaded, sort);
  SortOrder absent = {{static_cast<SortKey>(9), static_cast<SortKey>(9), static_cast<SortKey>(9)},
                      {true, true, true}};
  EXPECT_FALSE(LoadSortInfo("MYBBS", 13, absent));
  EXPECT_EQ(absent,
            (SortOrder{{static_cast<SortKey>(9), static_cast<SortKey>(9), static_cast<SortKey>(9)},
                       {true, true, true}}));

  std::uint16_t split = 100;
  EXPECT_FALSE(LoadConferenceListSplit("MYBBS", split));
  EXPECT_EQ(split, 100);
  ASSERT_TRUE(SaveConferenceListSplit("MYBBS", 0xABCD));
  // Numbers are stored low byte first: 0xABCD becomes CD AB.
  EXPECT_EQ(StoredData("SelConfV:MYBBS"), (std::vector<unsigned char>{0xCD, 0xAB}));
  ASSERT_TRUE(LoadConferenceListSplit("MYBBS", split));
  EXPECT_EQ(split, 0xABCD);

  std::int32_t vert = 0;
  // A negative number checks that the sign survives the four stored bytes.
  ASSERT_TRUE(SaveMessageListSplit(-123456));
  ASSERT_TRUE(LoadMessageListSplit(vert));
  EXPECT_EQ(vert, -123456);
  std::uint16_t keepOpen = 0;
  EXPECT_FALSE(LoadMessageListKeepOpen(keepOpen));
  ASSERT_TRUE(SaveMessageListKeepOpen(1));
  ASSERT_TRUE(LoadMessageListKeepOpen(keepOpen));
  EXPECT_EQ(keepOpen, 1);
  WindowPlacement gotoPos;
  EXPECT_FALSE(LoadMessageListPlacement(gotoPos));
  ASSERT_TRUE(SaveMessageListPlacement({1, 2, 3, 4, 5, 0, 0, 0, 0}));
  ASSERT_TRUE(LoadMessageListPlacement(gotoPos));
  EXPECT_EQ(gotoPos.x, 5);

  // SaveLastTagNo takes no argument and writes the value held in Options(), so the field must be
  // set first.
  Options().lastTagNo = 0x01020304;
  SaveLastTagNo();
  EXPECT_EQ(StoredData("LastTagNo"), (std::vector<unsigned char>{4, 3, 2, 1}));
  const WindowPlacement windowList = {0, 100, 200, 3, 4, 0, 0, 0, 0};
  SaveWindowListPlacement(windowList);
  // Saving the window list's placement also updates Options(), so that a later SaveProgramOptions,
  // which writes the same key, does not bring back the old one.
  EXPECT_EQ(Options().winListPos.cx, 200);
  // Stored exactly as given: no parent height takes part in this placement.
  EXPECT_EQ(StoredData("WinListPos"), Block(EncodePlacement(windowList)));
  // Without a BBS list placement only WindowPos is written, and BBSWndPos stays absent.
  ASSERT_TRUE(SaveMainPlacements(windowList, nullptr));
  EXPECT_TRUE(StoredData("WindowPos"));
  EXPECT_FALSE(StoredData("BBSWndPos"));
}

// The reader keeps the profile's text between operations: whatever changed
// the file since, a file renamed over it or bytes written in place, is read.
TEST_F(SettingsIo, TheReadersProfileFollowsChangesMadeOutsideIt) {
  ASSERT_TRUE(LoadProgramOptions(ProgramPath()));
  std::uint16_t split = 0;
  ASSERT_TRUE(SaveConferenceListSplit("MYBBS", 1));
  ASSERT_TRUE(LoadConferenceListSplit("MYBBS", split));
  EXPECT_EQ(split, 1);

  StoreData("SelConfV:MYBBS", {2, 0});  // a new file renamed over the old
  ASSERT_TRUE(LoadConferenceListSplit("MYBBS", split));
  EXPECT_EQ(split, 2);

  // The same size in place, at another time.
  std::string text = testsupport::ReadFileBytes(IniPath());
  // The value 2 as the profile spells it, low byte first. The replacement has the same length, so
  // neither the size of the file nor the place of any other text changes.
  const auto at = text.find("hex:0200");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 8, "hex:0300");
  {
    // Opening for both input and output keeps the existing file and does not empty it, so this is
    // a change in place and not a new file. The scope closes the stream, which flushes it before
    // the time is set.
    std::fstream file(IniPath(), std::ios::in | std::ios::out | std::ios::binary);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  // Leaves the access time alone and moves the modification time an hour ahead. Without that, a
  // write soon after the previous one might carry the same time stamp and, with the size also
  // equal, look like no change.
  const timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, IniPath().c_str(), later, 0), 0);
  ASSERT_TRUE(LoadConferenceListSplit("MYBBS", split));
  EXPECT_EQ(split, 3);

  std::filesystem::remove(IniPath());
  // Once the file is gone, the text kept from earlier reads must not answer for it.
  EXPECT_FALSE(LoadConferenceListSplit("MYBBS", split));
}

TEST_F(SettingsIo, OperationsUseTheStoreTheyAreGiven) {
  // Names a profile that is not created, so anything found below must have come from the store.
  Options().profilePath = IniPath();
  ProfileText store("[Vandrel TAVRO]\r\n");
  ASSERT_TRUE(
      SaveSortInfo("MYBBS", 12, {{kSortDate, kSortNone, kSortNone}, {false, false, true}}, store));
  SortOrder loaded = {};
  ASSERT_TRUE(LoadSortInfo("MYBBS", 12, loaded, store));
  EXPECT_EQ(loaded, (SortOrder{{kSortDate, kSortNone, kSortNone}, {false, false, true}}));
  EXPECT_FALSE(LoadSortInfo("MYBBS", 12, loaded));  // the reader's file holds no such key

  // The GotoVert entry that a load adds goes to the given store as well, after the sort entry
  // written earlier.
  ASSERT_TRUE(LoadProgramOptions(ProgramPath(), store));
  EXPECT_EQ(Options().profilePath, IniPath());
  // The sort entry reads in two-byte groups: 0200 for the date key, two empty keys, two flags of 0
  // and 0100 for the third flag.
  EXPECT_EQ(store.Text(),
            "[Vandrel TAVRO]\r\n"
            "\"SortInfo:MYBBS12\" = hex:020000000000000000000100\r\n"
            "\"GotoVert\" = hex:00000000\r\n");
}

TEST_F(SettingsIo, DamagedBlocksLoadSafely) {
  // Fields are judged one by one: 16 and -3 lie outside the accepted colors and fall back to their
  // defaults, while the 12 in the same record is kept.
  Colors colors;
  colors.messageForeground = 16;
  colors.messageBackground = -3;
  colors.listForeground = 12;
  StoreData("Colors", Block(EncodeColors(colors)));
  // The quote color has its own key and its own fallback, kAutomaticColor.
  StoreData("QuoteColor", Block(EncodeUint32(17)));
  Preferences preferences;
  // A wrap column of 0 is replaced by 78, and the rest of the record still counts.
  preferences.wrapColumn = 0;
  preferences.beepOnPersonal = true;
  StoreData("Preferences", Block(EncodePreferences(preferences)));
  FontAttributes font;
  font.recordLength = 56;
  // Fills the name to its last byte with no terminator. The load has to end it itself, which
  // leaves the 31 characters checked below.
  std::memset(font.faceName, 'A', sizeof font.faceName);
  StoreData("MLE Font Attrs", Block(EncodeFontAttributes(font)));
  // An entry of the wrong kind is treated like a missing one, so all of Prefs2 stays at its
  // defaults.
  StoreText("Prefs2", "not a block");
  // The first four bytes give fl = 1. The fifth is the low byte of cy, whose other three bytes
  // keep their zeros, so cy becomes 0x11.
  StoreData("ReadMsgPos", {1, 0, 0, 0, 0x11});  // short: the rest keeps its value
  // Written directly, so INT_MIN is the stored distance itself and not a y that a saver has
  // converted.
  StoreData("SelConf:MYBBS", Block(EncodePlacement({0, 0, 0, INT_MIN, 0, 0, 0, 0, 0})));

  ASSERT_TRUE(LoadProgramOptions(ProgramPath()));
  const Colors defaults;
  EXPECT_EQ(Options().colors.messageForeground, defaults.messageForeground);
  EXPECT_EQ(Options().colors.messageBackground, defaults.messageBackground);
  EXPECT_EQ(Options().colors.listForeground, 12);
  EXPECT_EQ(Options().colors.quoteForeground, kAutomaticColor);
  EXPECT_EQ(Options().preferences.wrapColumn, 78);
  EXPECT_EQ(Options().preferences.beepOnPersonal, 1u);
  EXPECT_EQ(std::strlen(Options().messageFont.faceName), 31u);
  EXPECT_EQ(Hex(EncodePrefs2(Options().prefs2)), Hex(EncodePrefs2(Prefs2())));
  EXPECT_EQ(Options().readMsgPos.fl, 1u);
  EXPECT_EQ(Options().readMsgPos.cy, 0x11);
  EXPECT_EQ(Options().readMsgPos.cx, 0);

  WindowPlacement placement;
  ASSERT_TRUE(LoadConferenceListPlacement("MYBBS", placement, 500));
  // 500 minus INT_MIN is 2147484148, too large for 32 bits, and the load is expected to wrap it to
  // -2147483148. The test subtracts in 64 bits because overflow of a signed int is undefined.
  EXPECT_EQ(placement.y, static_cast<std::int32_t>(500 - static_cast<std::int64_t>(INT_MIN)));
}

}  // namespace
}  // namespace tavro
