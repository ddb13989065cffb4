// Window icons: the user's icon files from the icons directory, and the
// built-in icons named by their resource ids.
#pragma once

#include <QIcon>
#include <QImage>
#include <string>

#include "reader/browse/icon_file.h"
#include "reader/files/message_base.h"

namespace tavro {

constexpr int kBbsListIcon = 100;
constexpr int kConferenceListIcon = 200;
constexpr int kReadingWindowIcon = 300;

QImage ImageFromIcon(const IconImage& icon);
// The built-in icon of resource `id` (100, 200, 300).
QIcon BuiltInIcon(int id);

// The icon of a user file: the built-in `fallbackId` when the file cannot
// be opened, no icon (a null QIcon) when it holds none.
QIcon LoadBbsIcon(const std::string& directory, int fallbackId);
QIcon LoadConferenceIcon(const std::string& directory, ConferenceSelector conference,
                         int fallbackId);

}  // namespace tavro
