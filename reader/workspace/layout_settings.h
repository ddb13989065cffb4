// Which layout the main window shows, and the sizes of the one-window
// layout's splitters, kept in the profile as text values:
//
//   "Layout" = "one window"
//   "Layout Splits" = "260 740 300 420"
//   "Layout View" = "7 DEMO1"      (the view shown: its selector, its BBS)
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "reader/files/index_files.h"
#include "reader/settings/profile_store.h"
#include "reader/settings/settings_io.h"

namespace tavro {

enum class Layout { kWindows, kOneWindow };

// A view of a BBS: a conference, or the personal, replies or bookmarks view.
struct LayoutView {
  std::string directory;
  ConferenceSelector selector = 0;
  bool operator==(const LayoutView& other) const {
    return directory == other.directory && selector == other.selector;
  }
};

struct LayoutSettings {
  // What a profile without the value shows: it was made before the layout
  // existed (a new home gets the value, ChooseNewHomeLayout).
  Layout layout = Layout::kWindows;
  // The folder tree and the right side, then the message list and the
  // message; empty when none were saved.
  std::vector<int> splitSizes;
  // The view the layout showed last; none when none was saved.
  std::optional<LayoutView> view;
};

// Four sizes of at least 0, separated by blanks; nullopt for any other text.
std::optional<std::vector<int>> ParseSplitSizes(const std::string& text);
std::string FormatSplitSizes(const std::vector<int>& sizes);
// A selector from the bookmarks' to the last conference's, a blank and a
// BBS directory's name; nullopt for any other text.
std::optional<LayoutView> ParseLayoutView(const std::string& text);
std::string FormatLayoutView(const LayoutView& view);

// A value that cannot be read leaves its default.
LayoutSettings LoadLayoutSettings(ProfileStore& store = ReaderProfile());
bool SaveLayoutSettings(const LayoutSettings& settings, ProfileStore& store = ReaderProfile());
// A new home, whose profile did not exist before this start, starts in the
// one-window layout: its profile gets the choice.
bool ChooseNewHomeLayout(ProfileStore& store = ReaderProfile());

}  // namespace tavro
