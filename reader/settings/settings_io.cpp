#include "reader/settings/settings_io.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "reader/platform/file_system.h"
#include "reader/settings/profile_store.h"

namespace tavro {
namespace {

// "Editor" holds the session type digit and a dot before a path of full length.
constexpr std::size_t kEditorTextLength = kProfileStringLength + 2;

constexpr std::uint16_t kLowestWrapColumn = 60;
constexpr std::uint16_t kHighestWrapColumn = 79;
constexpr std::int32_t kLowestColorIndex = -2;
constexpr std::int32_t kHighestColorIndex = 15;

const std::pair<const char*, std::string ProgramOptions::*> kStringSettings[] = {
    {"Inbound Path", &ProgramOptions::inboundPath},
    {"Outbound Path", &ProgramOptions::outboundPath},
    {"Zip", &ProgramOptions::zipCommand},
    {"UnZip", &ProgramOptions::unzipCommand},
    {"Lzh", &ProgramOptions::lzhCommand},
    {"Arc", &ProgramOptions::arcCommand},
    {"Arj", &ProgramOptions::arjCommand},
    {"Zoo", &ProgramOptions::zooCommand},
    {"List Box Font", &ProgramOptions::listBoxFont},
    {"Attribution", &ProgramOptions::attribution},
};

const char* const kSortKeys[] = {"FirstSort", "SecondSort", "ThirdSort",
                                 "FirstDesc", "SecondDesc", "ThirdDesc"};

std::int32_t Colors::*const kColorFields[] = {
    &Colors::messageForeground,       &Colors::messageBackground,
    &Colors::messageHiliteForeground, &Colors::messageHiliteBackground,
    &Colors::listForeground,          &Colors::listBackground,
    &Colors::listHiliteForeground,    &Colors::listHiliteBackground,
};

std::string ConferenceKey(const char* prefix, const std::string& bbsId,
                          ConferenceSelector conference) {
  return prefix + bbsId + std::to_string(SelectorNumber(conference));
}

// Copies the stored block over the first bytes of `bytes`, so that a shorter
// block leaves the rest as it was; false when absent.
template <std::size_t N>
bool ReadBlock(const Profile& profile, const std::string& key,
               std::array<unsigned char, N>& bytes) {
  const auto stored = profile.QueryData(kApplicationName, key, N);
  if (!stored) return false;
  std::copy(stored->begin(), stored->end(), bytes.begin());
  return true;
}

template <std::size_t N>
void WriteBlock(Profile& profile, const std::string& key,
                const std::array<unsigned char, N>& bytes) {
  profile.WriteData(kApplicationName, key, bytes.data(), N);
}

bool ReadUint16(const Profile& profile, const std::string& key, std::uint16_t& value) {
  auto bytes = EncodeUint16(value);
  if (!ReadBlock(profile, key, bytes)) return false;
  value = DecodeUint16(bytes.data());
  return true;
}

bool ReadUint32(const Profile& profile, const std::string& key, std::uint32_t& value) {
  auto bytes = EncodeUint32(value);
  if (!ReadBlock(profile, key, bytes)) return false;
  value = DecodeUint32(bytes.data());
  return true;
}

bool ReadPlacement(const Profile& profile, const std::string& key, WindowPlacement& placement) {
  auto bytes = EncodePlacement(placement);
  if (!ReadBlock(profile, key, bytes)) return false;
  placement = DecodePlacement(bytes.data());
  return true;
}

// y measured from the other edge of a parent of that height (taken as
// signed 16-bit); the same step turns it back.
std::int32_t FlipY(std::int32_t y, int parentHeight) {
  const std::int64_t flipped =
      static_cast<std::int64_t>(static_cast<std::int16_t>(parentHeight)) - y;
  return static_cast<std::int32_t>(flipped);
}

// One operation: open the profile, write, close. False when the profile
// cannot be opened or written back.
template <typename Work>
bool WriteProfile(ProfileStore& store, Work work) {
  Profile profile;
  if (!profile.Open(store)) return false;
  work(profile);
  return profile.Close();
}

// Placements of windows that keep their distance from the parent's top edge.
bool SaveFlippedPlacement(const std::string& key, const WindowPlacement& placement,
                          int parentHeight, ProfileStore& store) {
  WindowPlacement stored = placement;
  stored.y = FlipY(placement.y, parentHeight);
  return WriteProfile(store,
                      [&](Profile& profile) { WriteBlock(profile, key, EncodePlacement(stored)); });
}

bool LoadFlippedPlacement(const std::string& key, WindowPlacement& placement, int parentHeight,
                          ProfileStore& store) {
  Profile profile;
  if (!profile.Open(store) || !ReadPlacement(profile, key, placement)) return false;
  placement.y = FlipY(placement.y, parentHeight);
  return true;
}

// "%d.%s": one digit of a known session type, a dot, a path.
bool ParseEditorSetting(const std::string& text, ProgramOptions& options) {
  constexpr char kLastType = '0' + static_cast<char>(EditorSessionType::Direct);
  if (text.size() < 3 || text[0] < '0' || text[0] > kLastType || text[1] != '.') return false;
  options.editorSessionType = static_cast<EditorSessionType>(text[0] - '0');
  options.editorPath = text.substr(2);
  return true;
}

void LoadColors(const Profile& profile, Colors& colors) {
  auto bytes = EncodeColors(colors);
  if (!ReadBlock(profile, "Colors", bytes)) return;
  colors = DecodeColors(bytes.data());
  // Windows look colours up in a table of these indexes only.
  const Colors defaults;
  for (const auto field : kColorFields) {
    if (colors.*field < kLowestColorIndex || colors.*field > kHighestColorIndex)
      colors.*field = defaults.*field;
  }
}

void LoadPreferences(const Profile& profile, Preferences& preferences) {
  auto bytes = EncodePreferences(preferences);
  if (!ReadBlock(profile, "Preferences", bytes)) return;
  preferences = DecodePreferences(bytes.data());
  if (preferences.size < kPreferencesSize) {  // written before showOnlyActive existed
    preferences.showOnlyActive = true;
    preferences.size = kPreferencesSize;
  }
  // Quoting sizes its lines by the wrap column.
  if (preferences.wrapColumn < kLowestWrapColumn || preferences.wrapColumn > kHighestWrapColumn)
    preferences.wrapColumn = Preferences().wrapColumn;
}

void LoadPrefs2(const Profile& profile, Prefs2& prefs2) {
  const auto stored = profile.QueryData(kApplicationName, "Prefs2", kPrefs2Size);
  if (!stored) return;
  std::size_t used = stored->size();
  const bool older = used < 2 || DecodeUint16(stored->data()) < kPrefs2Size;
  if (older) {
    // Whole fields inside the stored size; the later ones keep their defaults.
    if (used >= 2) used = std::min<std::size_t>(used, DecodeUint16(stored->data()));
    used = used < 2 ? 0 : 2 + (used - 2) / 4 * 4;
  }
  auto bytes = EncodePrefs2(prefs2);
  std::copy(stored->begin(), stored->begin() + static_cast<std::ptrdiff_t>(used), bytes.begin());
  prefs2 = DecodePrefs2(bytes.data());
  if (older) prefs2.size = kPrefs2Size;
}

void LoadFont(const Profile& profile, FontAttributes& font) {
  auto bytes = EncodeFontAttributes(font);
  if (!ReadBlock(profile, "MLE Font Attrs", bytes)) return;
  font = DecodeFontAttributes(bytes.data());
  font.faceName[sizeof font.faceName - 1] = '\0';  // the face name is used as a text
}

}  // namespace

std::string ProfilePath(const std::string& programPath) {
  const std::size_t slash = programPath.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = programPath.rfind('.');
  if (dot == std::string::npos || dot < nameStart) return programPath + ".ini";
  return programPath.substr(0, dot) + ".ini";
}

ProfileStore& ReaderProfile() {
  // A file store made afresh at each Load, so that it follows profilePath.
  // Windows read their settings one after the other as they open: the
  // text is read again only when the file changed since this reader last
  // read or wrote it.
  class OptionsProfileFile : public ProfileStore {
   public:
    std::optional<std::string> Load() override {
      const std::string& path = Options().profilePath;
      const std::optional<FileVersion> version = FileVersionOf(path);
      if (text_ && file_ && path == path_ && version && version == version_) return text_;
      path_ = path;
      file_.emplace(path);
      text_ = file_->Load();
      version_ = FileVersionOf(path);
      return text_;
    }
    bool Save(const std::string& contents) override {
      const bool saved = file_ && file_->Save(contents);
      text_ = saved ? std::optional<std::string>(contents) : std::nullopt;
      version_ = FileVersionOf(path_);
      return saved;
    }

   private:
    std::optional<ProfileFile> file_;
    std::string path_;
    std::optional<std::string> text_;
    std::optional<FileVersion> version_;
  };
  static OptionsProfileFile store;
  return store;
}

bool LoadProgramOptions(const std::string& programPath, ProfileStore& store) {
  ProgramOptions& options = Options();
  options.profilePath = ProfilePath(programPath);
  Profile profile;
  const bool open = profile.Open(store);

  // An old profile holds the default editor alone, without a session type.
  const std::string defaultEditor = DefaultProgramOptions().editorPath;
  const auto editor = profile.QueryString(kApplicationName, "Editor", kEditorTextLength);
  if (!editor || *editor == defaultEditor || !ParseEditorSetting(*editor, options))
    options.editorPath = defaultEditor;

  for (const auto& [key, field] : kStringSettings) {
    if (const auto value = profile.QueryString(kApplicationName, key)) options.*field = *value;
  }
  if (!open) return false;

  LoadColors(profile, options.colors);
  std::uint32_t quote = static_cast<std::uint32_t>(options.colors.quoteForeground);
  if (ReadUint32(profile, "QuoteColor", quote)) {
    const auto index = static_cast<std::int32_t>(quote);
    options.colors.quoteForeground =
        index >= kLowestColorIndex && index <= kAutomaticColor ? index : Colors{}.quoteForeground;
  }
  LoadPreferences(profile, options.preferences);
  LoadPrefs2(profile, options.prefs2);
  ReadPlacement(profile, "WindowPos", options.mainWindowPos);
  ReadPlacement(profile, "BBSWndPos", options.bbsWindowPos);
  if (!ReadPlacement(profile, "ReadMsgPos", options.readMsgPos)) options.readMsgPos.cx = 0;
  if (!ReadPlacement(profile, "WinListPos", options.winListPos)) options.winListPos.cx = 0;
  ReadPlacement(profile, "GotoPos", options.gotoPos);
  // A key of its own for each word of the sort order.
  auto sort = EncodeSortOrder(options.defaultSort);
  for (std::size_t word = 0; word < std::size(kSortKeys); ++word) {
    std::uint16_t value = DecodeUint16(sort.data() + 2 * word);
    ReadUint16(profile, kSortKeys[word], value);
    const auto bytes = EncodeUint16(value);
    std::copy(bytes.begin(), bytes.end(), sort.begin() + static_cast<std::ptrdiff_t>(2 * word));
  }
  options.defaultSort = DecodeSortOrder(sort.data());

  // The message list expects to find its split position.
  std::uint32_t split = 0;
  if (!ReadUint32(profile, "GotoVert", split)) WriteBlock(profile, "GotoVert", EncodeUint32(0));

  LoadFont(profile, options.messageFont);
  ReadUint32(profile, "LastTagNo", options.lastTagNo);
  profile.Close();
  return true;
}

bool SaveProgramOptions(ProfileStore& store) {
  ProgramOptions& options = Options();
  const bool written = WriteProfile(store, [&options](Profile& profile) {
    profile.WriteString(kApplicationName, "Editor",
                        std::to_string(static_cast<unsigned>(options.editorSessionType)) + "." +
                            options.editorPath,
                        kEditorTextLength);
    for (const auto& [key, field] : kStringSettings)
      profile.WriteString(kApplicationName, key, options.*field);
    WriteBlock(profile, "Colors", EncodeColors(options.colors));
    WriteBlock(profile, "QuoteColor",
               EncodeUint32(static_cast<std::uint32_t>(options.colors.quoteForeground)));
    WriteBlock(profile, "Preferences", EncodePreferences(options.preferences));
    WriteBlock(profile, "Prefs2", EncodePrefs2(options.prefs2));
    const auto sort = EncodeSortOrder(options.defaultSort);
    for (std::size_t word = 0; word < std::size(kSortKeys); ++word)
      WriteBlock(profile, kSortKeys[word], EncodeUint16(DecodeUint16(sort.data() + 2 * word)));
    WriteBlock(profile, "MLE Font Attrs", EncodeFontAttributes(options.messageFont));
    WriteBlock(profile, "ReadMsgPos", EncodePlacement(options.readMsgPos));
    WriteBlock(profile, "WinListPos", EncodePlacement(options.winListPos));
    WriteBlock(profile, "LastTagNo", EncodeUint32(options.lastTagNo));
  });
  // Left set on failure, so that leaving asks again.
  if (written) options.optionsChanged = false;
  return written;
}

void SaveLastTagNo(ProfileStore& store) {
  WriteProfile(store, [](Profile& profile) {
    WriteBlock(profile, "LastTagNo", EncodeUint32(Options().lastTagNo));
  });
}

void SaveWindowListPlacement(const WindowPlacement& placement, ProfileStore& store) {
  Options().winListPos = placement;
  WriteProfile(store, [&placement](Profile& profile) {
    WriteBlock(profile, "WinListPos", EncodePlacement(placement));
  });
}

bool SaveMainPlacements(const WindowPlacement& main, const WindowPlacement* bbsList,
                        ProfileStore& store) {
  return WriteProfile(store, [&main, bbsList](Profile& profile) {
    WriteBlock(profile, "WindowPos", EncodePlacement(main));
    if (bbsList) WriteBlock(profile, "BBSWndPos", EncodePlacement(*bbsList));
  });
}

bool SaveConferenceListPlacement(const std::string& bbsId, const WindowPlacement& placement,
                                 int parentHeight, ProfileStore& store) {
  return SaveFlippedPlacement("SelConf:" + bbsId, placement, parentHeight, store);
}

bool LoadConferenceListPlacement(const std::string& bbsId, WindowPlacement& placement,
                                 int parentHeight, ProfileStore& store) {
  return LoadFlippedPlacement("SelConf:" + bbsId, placement, parentHeight, store);
}

bool SaveConferenceListSplit(const std::string& bbsId, std::uint16_t split, ProfileStore& store) {
  return WriteProfile(store, [&](Profile& profile) {
    WriteBlock(profile, "SelConfV:" + bbsId, EncodeUint16(split));
  });
}

bool LoadConferenceListSplit(const std::string& bbsId, std::uint16_t& split, ProfileStore& store) {
  Profile profile;
  return profile.Open(store) && ReadUint16(profile, "SelConfV:" + bbsId, split);
}

bool SaveReplyCharset(const std::string& bbsId, std::uint16_t charset, ProfileStore& store) {
  return WriteProfile(store, [&](Profile& profile) {
    WriteBlock(profile, "ReplyCharset:" + bbsId, EncodeUint16(charset));
  });
}

std::uint16_t LoadReplyCharset(const std::string& bbsId, ProfileStore& store) {
  Profile profile;
  std::uint16_t charset = 0;
  if (!profile.Open(store) || !ReadUint16(profile, "ReplyCharset:" + bbsId, charset)) return 0;
  return charset;
}

bool SaveReadWindowPlacement(const std::string& bbsId, ConferenceSelector conference,
                             const WindowPlacement& placement, int parentHeight,
                             ProfileStore& store) {
  return SaveFlippedPlacement(ConferenceKey("ReadMsg:", bbsId, conference), placement, parentHeight,
                              store);
}

bool LoadReadWindowPlacement(const std::string& bbsId, ConferenceSelector conference,
                             WindowPlacement& placement, int parentHeight, ProfileStore& store) {
  return LoadFlippedPlacement(ConferenceKey("ReadMsg:", bbsId, conference), placement, parentHeight,
                              store);
}

bool SaveSortInfo(const std::string& bbsId, ConferenceSelector conference, const SortOrder& sort,
                  ProfileStore& store) {
  auto bytes = EncodeSortOrder(sort);
  return WriteProfile(store, [&](Profile& profile) {
    WriteBlock(profile, ConferenceKey("SortInfo:", bbsId, conference), bytes);
  });
}

bool LoadSortInfo(const std::string& bbsId, ConferenceSelector conference, SortOrder& sort,
                  ProfileStore& store) {
  auto bytes = EncodeSortOrder(sort);
  Profile profile;
  if (!profile.Open(store) ||
      !ReadBlock(profile, ConferenceKey("SortInfo:", bbsId, conference), bytes))
    return false;
  sort = DecodeSortOrder(bytes.data());
  return true;
}

bool SaveMessageListPlacement(const WindowPlacement& placement, ProfileStore& store) {
  return WriteProfile(store, [&placement](Profile& profile) {
    WriteBlock(profile, "GotoPos", EncodePlacement(placement));
  });
}

bool LoadMessageListPlacement(WindowPlacement& placement, ProfileStore& store) {
  Profile profile;
  return profile.Open(store) && ReadPlacement(profile, "GotoPos", placement);
}

bool SaveMessageListSplit(std::int32_t split, ProfileStore& store) {
  return WriteProfile(store, [split](Profile& profile) {
    WriteBlock(profile, "GotoVert", EncodeUint32(static_cast<std::uint32_t>(split)));
  });
}

bool LoadMessageListSplit(std::int32_t& split, ProfileStore& store) {
  Profile profile;
  std::uint32_t value = static_cast<std::uint32_t>(split);
  if (!profile.Open(store) || !ReadUint32(profile, "GotoVert", value)) return false;
  split = static_cast<std::int32_t>(value);
  return true;
}

bool SaveMessageListKeepOpen(std::uint16_t keepOpen, ProfileStore& store) {
  return WriteProfile(store, [keepOpen](Profile& profile) {
    WriteBlock(profile, "GotoCheck", EncodeUint16(keepOpen));
  });
}

bool LoadMessageListKeepOpen(std::uint16_t& keepOpen, ProfileStore& store) {
  Profile profile;
  return profile.Open(store) && ReadUint16(profile, "GotoCheck", keepOpen);
}

}  // namespace tavro
