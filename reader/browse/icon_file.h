// User icons for BBSes and conferences: files in the bitmap and pointer
// format of the old desktop ("IC", "PT", "CI", "CP", and "BA" arrays of them).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reader/files/index_files.h"

namespace tavro {

constexpr const char* kIconDirectory = "TVRIcons";
constexpr std::size_t kMaxIconFileSize = 64 * 1024;  // files must be smaller

// An icon decoded to 32-bit ARGB pixels, rows from the top.
struct IconImage {
  int width = 0;
  int height = 0;
  int hotSpotX = 0;
  int hotSpotY = 0;
  std::vector<std::uint32_t> pixels;  // width * height
};

// "TVRIcons/<directory>.ico".
std::string BbsIconFileName(const std::string& directory);
// "TVRIcons/<directory>.PER", ".ANS", or the conference number as three or
// more digits (".007", ".65533" for the bookmarks).
std::string ConferenceIconFileName(const std::string& directory, ConferenceSelector conference);

// The icon of a file's bytes, or nullopt when they are not an icon, point
// outside themselves or reach kMaxIconFileSize. A bitmap array gives the
// image made for this screen size, else its last device-independent image.
std::optional<IconImage> DecodeIconFile(const std::string& contents, int screenWidth,
                                        int screenHeight);
// DecodeIconFile of the file; nullopt as well when it cannot be read.
std::optional<IconImage> ReadIconFile(const std::string& fileName, int screenWidth,
                                      int screenHeight);

}  // namespace tavro
