// The reader's string table: the texts its windows and message boxes show,
// each named for what it says.
#pragma once

#include <cstddef>
#include <string>

namespace tavro {

enum StringId : unsigned char {
  kProgramTitleText,
  kPersonalViewText,
  kMessagesText,
  kRepliesViewText,
  kPublicText,
  kPrivateText,
  kNewText,
  kSeenText,
  kOfText,
  kConferenceLabelText,
  kEditButtonText,
  kDeleteButtonText,
  kEditSessionTitleText,
  kReplyTitleText,
  kSampleTaglineText,
  kCutlineText,
  kWorkDirectoryText,
  kNoticeCaption,
  kCautionCaption,
  kWarningCaption,
  kErrorCaption,
  kSaveOptionsCaption,
  kSaveOptionsQuestionText,
  kReplyTakenForEditingText,
  kSessionsStillActiveText,
  kReceiverMissingText,
  kSubjectMissingText,
  kNoUniqueReplyNameText,
  kReplyFileOpenFailedText,
  kEditorStartFailedText,
  kEditorWatchFailedText,
  kReplyDeleteFailedText,
  kSessionSwitchFailedText,
  kTooManyMessagesText,
  kListLoaderFailedText,
  kOptionsSaveFailedText,
  kClipboardFailedText,
  kFileOpenFailedText,
  kDiscardMessageText,
  kUnpackFailedText,
  kCannotUnpackFileText,
  kRepliesExistText,
  kMessagesExistText,
  kMessagesDeleteFailedText,
  kDefaultSessionText,
  kFullScreenSessionText,
  kTerminalWindowSessionText,
  kWindowSystemSessionText,
  kNormalSampleText,
  kHighlightedSampleText,
  kBookmarksViewText,
  kListNumberTitle,
  kListFromTitle,
  kListToTitle,
  kListSubjectTitle,
  kListDateTitle,
  kListTimeTitle,
  kStringCount  // the number of texts; names none
};

constexpr std::size_t kStringLength = 255;  // longest text the table holds

// The text of `id` (an empty one for kStringCount). Never fails; the text
// lives for the whole run.
const std::string& GetString(StringId id);

}  // namespace tavro
