#include "reader/workspace/layout_settings.h"

#include <cerrno>
#include <cstdlib>

#include "reader/settings/program_options.h"

namespace tavro {
namespace {

const char* const kLayoutKey = "Layout";
const char* const kSplitsKey = "Layout Splits";
const char* const kViewKey = "Layout View";
const char* const kOneWindowText = "one window";
const char* const kWindowsText = "windows";
constexpr std::size_t kSplitCount = 4;
// Larger than any screen; a bigger number is damage, not a size.
constexpr long kLargestSize = 100000;

}  // namespace

std::optional<std::vector<int>> ParseSplitSizes(const std::string& text) {
  std::vector<int> sizes;
  const char* at = text.c_str();
  const char* const end = at + text.size();
  while (at < end) {
    while (at < end && *at == ' ') ++at;
    if (at == end) break;
    if (*at < '0' || *at > '9' || sizes.size() == kSplitCount) return std::nullopt;
    char* after = nullptr;
    errno = 0;
    const long size = std::strtol(at, &after, 10);
    if (errno != 0 || size > kLargestSize || (after < end && *after != ' ')) return std::nullopt;
    sizes.push_back(static_cast<int>(size));
    at = after;
  }
  if (sizes.size() != kSplitCount) return std::nullopt;
  return sizes;
}

std::string FormatSplitSizes(const std::vector<int>& sizes) {
  std::string text;
  for (const int size : sizes) {
    if (!text.empty()) text += ' ';
    text += std::to_string(size < 0 ? 0 : size);
  }
  return text;
}

std::optional<LayoutView> ParseLayoutView(const std::string& text) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string::npos || blank == 0 || blank + 1 == text.size()) return std::nullopt;
  const std::string number = text.substr(0, blank);
  char* after = nullptr;
  errno = 0;
  const long selector = std::strtol(number.c_str(), &after, 10);
  if (errno != 0 || *after != '\0' || selector < kBookmarksSelector || selector > 0xFFFF) {
    return std::nullopt;
  }
  const std::string directory = text.substr(blank + 1);
  // A BBS directory is a plain name.
  if (directory.find_first_of(" /\\") != std::string::npos || directory[0] == '.') {
    return std::nullopt;
  }
  return LayoutView{directory, static_cast<ConferenceSelector>(selector)};
}

std::string FormatLayoutView(const LayoutView& view) {
  return std::to_string(view.selector) + ' ' + view.directory;
}

LayoutSettings LoadLayoutSettings(ProfileStore& store) {
  LayoutSettings settings;
  Profile profile;
  if (!profile.Open(store)) return settings;
  if (const std::optional<std::string> layout = profile.QueryString(kApplicationName, kLayoutKey)) {
    settings.layout = *layout == kOneWindowText ? Layout::kOneWindow : Layout::kWindows;
  }
  if (const std::optional<std::string> splits = profile.QueryString(kApplicationName, kSplitsKey)) {
    if (std::optional<std::vector<int>> sizes = ParseSplitSizes(*splits)) {
      settings.splitSizes = std::move(*sizes);
    }
  }
  if (const std::optional<std::string> view = profile.QueryString(kApplicationName, kViewKey)) {
    settings.view = ParseLayoutView(*view);
  }
  return settings;
}

bool ChooseNewHomeLayout(ProfileStore& store) {
  LayoutSettings settings = LoadLayoutSettings(store);
  settings.layout = Layout::kOneWindow;
  return SaveLayoutSettings(settings, store);
}

bool SaveLayoutSettings(const LayoutSettings& settings, ProfileStore& store) {
  Profile profile;
  if (!profile.Open(store)) return false;
  profile.WriteString(kApplicationName, kLayoutKey,
                      settings.layout == Layout::kOneWindow ? kOneWindowText : kWindowsText);
  if (settings.splitSizes.size() == kSplitCount) {
    profile.WriteString(kApplicationName, kSplitsKey, FormatSplitSizes(settings.splitSizes));
  }
  if (settings.view)
    profile.WriteString(kApplicationName, kViewKey, FormatLayoutView(*settings.view));
  return profile.Close();
}

}  // namespace tavro
