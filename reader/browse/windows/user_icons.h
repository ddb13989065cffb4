// Window icons: the user's icon files from the icons directory, and the
// built-in icons, named for what they show.
#pragma once

#include <QIcon>
#include <QImage>
#include <string>

#include "reader/browse/icon_file.h"
#include "reader/files/index_files.h"

namespace tavro {

// The built-in icons of the windows: rows of a list, a folder, a page of text.
constexpr const char* kBbsListIcon = "list-rows";
constexpr const char* kConferenceListIcon = "folder";
constexpr const char* kReadingWindowIcon = "text-page";

QImage ImageFromIcon(const IconImage& icon);
// The built-in icon `name` (one of the above), drawn from its SVG at the
// size and scale it is shown at.
QIcon BuiltInIcon(const char* name);

// The icon of a user file: the built-in `fallback` when the file cannot be
// opened, no icon (a null QIcon) when it holds none.
QIcon LoadBbsIcon(const std::string& directory, const char* fallback);
QIcon LoadConferenceIcon(const std::string& directory, ConferenceSelector conference,
                         const char* fallback);

}  // namespace tavro
