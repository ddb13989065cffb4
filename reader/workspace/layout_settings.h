// Which layout the main window shows, and the sizes of the one-window
// layout's splitters, kept in the profile as text values:
//
//   "Layout" = "one window"
//   "Layout Splits" = "260 740 300 420"
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "reader/settings/profile_store.h"
#include "reader/settings/settings_io.h"

namespace tavro {

enum class Layout { kWindows, kOneWindow };

struct LayoutSettings {
  Layout layout = Layout::kWindows;  // what a profile without the value shows
  // The folder tree and the right side, then the message list and the
  // message; empty when none were saved.
  std::vector<int> splitSizes;
};

// Four sizes of at least 0, separated by blanks; nullopt for any other text.
std::optional<std::vector<int>> ParseSplitSizes(const std::string& text);
std::string FormatSplitSizes(const std::vector<int>& sizes);

// A value that cannot be read leaves its default.
LayoutSettings LoadLayoutSettings(ProfileStore& store = ReaderProfile());
bool SaveLayoutSettings(const LayoutSettings& settings, ProfileStore& store = ReaderProfile());

}  // namespace tavro
