#include "reader/shell/string_table.h"

#include <array>
#include <string_view>
#include <utility>

namespace tavro {
namespace {

using namespace std::string_view_literals;

// Ids without an entry have no text.
constexpr std::pair<std::uint16_t, std::string_view> kTexts[] = {
    {0, "Vandrel TAVRO Offline Mail Reader"sv},
    {1, "Personal Msgs"sv},
    {3, "Messages"sv},
    {4, "Replies"sv},
    {5, "Public"sv},
    {6, "Private"sv},
    {7, "New"sv},
    {8, "Seen"sv},
    {9, "of"sv},
    {10, "Conf:"sv},
    {11, "~Edit"sv},
    {12, "dele~Te"sv},
    {13, "TAVRO Edit Session"sv},
    {14, "Reply Msg %4d, Conf %4d, to %-*.*s about "sv},
    {16, "This is not a real tagline."sv},
    {18, " * Tavro 32! 1.00b08b (REG)*"sv},
    {19, "TVRWork.$$$"sv},
    {20, "Notice!"sv},
    {21, "Caution!"sv},
    {22, "Warning!"sv},
    {23, "TAVRO Error!"sv},
    {24, "Save options?"sv},
    {25, "Setup information has changed. Do you want to save your setup?"sv},
    {26, "Current message will now be removed from the list of replies for editing. It will be "
         "replaced when the edit session finishes."sv},
    {27, "There are reply/edit sessions still active!  \nPlease complete these before quitting."sv},
    {28, "You must supply a receiver name!"sv},
    {29, "You must supply a Subject!"sv},
    {30, "Cannot generate unique file name for reply!  \nClean TEMP directory and try again."sv},
    {31, "Cannot open temporary reply file! The reply process is canceled."sv},
    {32, "System error: 0x%04x attempting to start user editor for reply! The reply process is "
         "canceled."sv},
    {33, "Cannot spawn thread to monitor user reply editor! The reply process is canceled."sv},
    {34, "An Error has occured while deleting a message!  \nThe set of replies may be in an "
         "inconsistant state!"sv},
    {35, "DosSelectSession Error %d  \nSession ID: %d"sv},
    {36, "There are more than 65 000 messages in this area!  The Conference \"List\" feature "
         "cannot be used in this area."sv},
    {37, "Cannot spawn thread to build the Conference \"List\"!  This feature will be disabled."sv},
    {38, "An error has occured attempting to save program options!"sv},
    {39, "Cannot access clipboard!"sv},
    {40, "Cannot open file! Please reenter name."sv},
    {41, "You are about to discard this message. Is this OK?"sv},
    {43, "Error unpacking QWK packet into '%s'!"sv},
    {44, "Cannot unpack file '%s'!"sv},
    {45, "Replies exist for %s! If you procede, they will be erased! If you do not wish this, "
         "press 'Cancel'."sv},
    {46, "There already exists unpacked messages for %s dated %s at %s. Do you want to overwrite "
         "these messages?"sv},
    // The editor session types, named after what each does here.
    {47, "Default (by program type)"sv},
    {48, "Terminal, full screen"sv},
    {49, "Terminal window"sv},
    {50, "Window-system program"sv},
    {78, "This is sample of NORMAL message text."sv},
    {79, "This is sample of HIGLIGHTED message text."sv},
    {80, "Bookmarks"sv},
};

constexpr bool TextsFit() {
  for (const auto& [id, text] : kTexts) {
    if (id >= kStringCount || text.size() > kStringLength) return false;
  }
  return true;
}
static_assert(TextsFit(), "every text has an id of the table and at most 255 characters");

const std::array<std::string, kStringCount>& Table() {
  static const std::array<std::string, kStringCount> table = [] {
    std::array<std::string, kStringCount> loaded;
    for (const auto& [id, text] : kTexts) loaded[id] = std::string(text);
    return loaded;
  }();
  return table;
}

}  // namespace

const std::string& GetString(std::uint16_t id) {
  static const std::string empty;
  return id < kStringCount ? Table()[id] : empty;
}

}  // namespace tavro
