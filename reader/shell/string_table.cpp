#include "reader/shell/string_table.h"

#include <array>
#include <string_view>
#include <utility>

namespace tavro {
namespace {

using namespace std::string_view_literals;

// In the order of StringId.
constexpr std::pair<StringId, std::string_view> kTexts[] = {
    {kProgramTitleText, "Vandrel TAVRO Offline Mail Reader"sv},
    {kPersonalViewText, "Personal Msgs"sv},
    {kMessagesText, "Messages"sv},
    {kRepliesViewText, "Replies"sv},
    {kPublicText, "Public"sv},
    {kPrivateText, "Private"sv},
    {kNewText, "New"sv},
    {kSeenText, "Seen"sv},
    {kOfText, "of"sv},
    {kConferenceLabelText, "Conf:"sv},
    {kEditButtonText, "~Edit"sv},
    {kDeleteButtonText, "dele~Te"sv},
    {kEditSessionTitleText, "TAVRO Edit Session"sv},
    {kReplyTitleText, "Reply Msg %4d, Conf %4d, to %-*.*s about \"%-*.*s\""sv},
    {kSampleTaglineText, "This is not a real tagline."sv},
    {kCutlineText, " * Tavro 32! 1.00b08b (REG)*"sv},
    {kWorkDirectoryText, "TVRWork.$$$"sv},
    {kNoticeCaption, "Notice!"sv},
    {kCautionCaption, "Caution!"sv},
    {kWarningCaption, "Warning!"sv},
    {kErrorCaption, "TAVRO Error!"sv},
    {kSaveOptionsCaption, "Save options?"sv},
    {kSaveOptionsQuestionText, "Setup information has changed. Do you want to save your setup?"sv},
    {kReplyTakenForEditingText,
     "Current message will now be removed from the list of replies for editing. It will be "
     "replaced when the edit session finishes."sv},
    {kSessionsStillActiveText,
     "There are reply/edit sessions still active!  \nPlease complete these before quitting."sv},
    {kReceiverMissingText, "You must supply a receiver name!"sv},
    {kSubjectMissingText, "You must supply a Subject!"sv},
    {kNoUniqueReplyNameText,
     "Cannot generate unique file name for reply!  \nClean TEMP directory and try again."sv},
    {kReplyFileOpenFailedText,
     "Cannot open temporary reply file! The reply process is canceled."sv},
    // The system's reason and the program, where a system error number was.
    {kEditorStartFailedText,
     "System error: %s attempting to start user editor \"%s\" for reply! The reply process is "
     "canceled."sv},
    {kEditorWatchFailedText,
     "Cannot spawn thread to monitor user reply editor! The reply process is canceled."sv},
    {kReplyDeleteFailedText,
     "An error has occurred while deleting a message!  \nThe set of replies may be in an "
     "inconsistent state!"sv},
    // Said when the desktop cannot bring the editor's window to the front.
    {kSessionSwitchFailedText,
     "The editor is still open, but cannot be brought to the front: %s  \nSession ID: %u"sv},
    {kTooManyMessagesText,
     "There are more than 65 000 messages in this area!  The Conference \"List\" feature "
     "cannot be used in this area."sv},
    {kListLoaderFailedText,
     "Cannot spawn thread to build the Conference \"List\"!  This feature will be disabled."sv},
    {kOptionsSaveFailedText, "An error has occurred attempting to save program options!"sv},
    {kClipboardFailedText, "Cannot access clipboard!"sv},
    {kFileOpenFailedText, "Cannot open file! Please re-enter the name."sv},
    {kDiscardMessageText, "You are about to discard this message. Is this OK?"sv},
    {kUnpackFailedText, "Error unpacking QWK packet into '%s'!"sv},
    {kCannotUnpackFileText, "Cannot unpack file '%s'!"sv},
    {kRepliesExistText,
     "Replies exist for %s! If you proceed, they will be erased! If you do not wish this, "
     "press 'Cancel'."sv},
    {kMessagesExistText,
     "There already exist unpacked messages for %s dated %s at %s. Do you want to overwrite "
     "these messages?"sv},
    // Followed by the file and the system's reason.
    {kMessagesDeleteFailedText, "The messages and replies of %s could not all be deleted:\n"sv},
    // The editor session types, named after what each does here.
    {kDefaultSessionText, "Default (by program type)"sv},
    {kFullScreenSessionText, "Terminal, full screen"sv},
    {kTerminalWindowSessionText, "Terminal window"sv},
    {kWindowSystemSessionText, "Window-system program"sv},
    {kNormalSampleText, "This is a sample of NORMAL message text."sv},
    {kHighlightedSampleText, "This is a sample of HIGHLIGHTED message text."sv},
    {kBookmarksViewText, "Bookmarks"sv},
    // The message list's column titles.
    {kListNumberTitle, "#"sv},
    {kListFromTitle, "From"sv},
    {kListToTitle, "To"sv},
    {kListSubjectTitle, "Subject"sv},
    {kListDateTitle, "Date"sv},
    {kListTimeTitle, "Time"sv},
};

constexpr bool TextsFit() {
  std::size_t expected = 0;
  for (const auto& [id, text] : kTexts) {
    if (id != expected++ || text.size() > kStringLength) return false;
  }
  return expected == kStringCount;
}
static_assert(TextsFit(), "one text for each id, in their order, of at most 255 characters");

const std::array<std::string, kStringCount>& Table() {
  static const std::array<std::string, kStringCount> table = [] {
    std::array<std::string, kStringCount> loaded;
    for (const auto& [id, text] : kTexts) loaded[id] = std::string(text);
    return loaded;
  }();
  return table;
}

}  // namespace

const std::string& GetString(StringId id) {
  static const std::string none;
  return id < kStringCount ? Table()[id] : none;
}

}  // namespace tavro
