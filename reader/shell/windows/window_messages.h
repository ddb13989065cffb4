// The reader's own window messages. Every window of the reader talks to the
// others only through these; the numbers are fixed and the parameters are
// those each line names. A window handles them in customEvent():
//
//   void BbsList::customEvent(QEvent* event) {
//     if (event->type() != ReaderMessage::Type()) return QWidget::customEvent(event);
//     auto* message = static_cast<ReaderMessage*>(event);
//     switch (message->message()) { case kUnpackProgress: ...; message->setResult(1); }
//   }
//
// Texts handed over in a posted message are heap copies (HeapText) that the
// receiver takes over (TakeText).
#pragma once

#include <QEvent>
#include <QObject>
#include <cstdint>
#include <memory>
#include <string>

#include "reader/unpack/unpack_request.h"

namespace tavro {

enum ReaderMessageId : int {
  kInitialize = 0,              // main client, once from start-up
  kConferenceListClosed = 1,    // 1: the BbsEntry; main client, then BBS list
  kReadingWindowClosed = 2,     // 1: the view's record, 2: the reading window
  kLoadView = 3,                // 1: conference number, 0xFFFE for the replies view
  kShowMessage = 4,             // reading window: 1: message index; conference list:
                                // 1: messages read, 2: the view's record
  kEditSession = 5,             // 1: EditSessionCode, 2: as the code says
  kRefillMessageList = 6,
  kColorsChanged = 7,           // broadcast, posted
  kFontsChanged = 8,            // broadcast, posted
  kOwnerMoved = 9,              // 1: OwnerPlacements of the main client
  kRelinkReadingWindow = 10,    // 1: the window that now owns the reading window
  kBbsSnapshot = 11,            // result: a snapshot of the BBS list
  kUnpackProgress = 12,         // 1: BBS id or 0; 2: 0, a failure code or a heap BBS id
  kPacketDeleted = 13,          // 1: BBS id or directory; 2: date text or 0
  kCloseBbsWindows = 14,        // 1: BBS directory
  kQueryWindow = 15,            // 1: WindowCode; result: the window
  kDestroyDialog = 16,          // 1: DialogCode
  kPlaceConferenceList = 17,    // 1: the new conference list
  kPlaceReadingWindow = 18,     // main client: 1: the window, 2: conference number;
                                // reading window: 1: its WindowPlacement
  kFontsChangedByDialog = 19,
  kFontDialogOpened = 20,       // 1: FontDialogKind, 2: the dialog or 0
  kDrawFrames = 21,             // posted by a window to itself from its paint event
  kHideMessageList = 22,
  kDefaultSortChanged = 23,     // broadcast to the reading windows
  kBookmarkAdded = 24,
  kBookmarkRemoved = 25,
  kBookmarkWindow = 26,         // 2: the bookmark view's reading window or 0
  kCommitData = 27,             // broadcast: the session ends; save what closing saves
  kFillPacketList = 101,
  kAddPacketLine = 103,         // 1: packet path, 2: BBS id
  kOutputPathChosen = 110,      // 1: the chosen directory (the receiver copies it)
  kSetSampleColors = 111,       // 1: colour record
  kSearchProgress = 120,        // 1: low word searched, high word found; 0 done; 0xFFFF failed
  kResorted = 121,
  kConferenceProgress = 200,    // 1: conference number, 2: its name
  kNextConference = 202,        // 1: current view's record, 2: the reading window
  kCreateSliders = 500,
};

// Sub-codes of kEditSession.
enum EditSessionCode : int {
  kSessionStarted = 1,        // 2: the new EditSession, owned by the main client from now on
  kSessionEnded = 2,          // 2: the session id
  kSessionsChanged = 3,
  kSessionNotice = 4,         // sent on to every frame child
  kSessionFindSame = 5,       // 2: a session-shaped record; result 1 when found
  kSessionBbsBusy = 6,        // 2: a BBS record; result 1 when a session belongs to it
  kSessionEditorSetting = 7,  // result: the EditorSetting of the main client
  kSessionNoUniqueName = 8,
  kSessionTempFileFailed = 9,
  kSessionEditorFailed = 10,  // 2: error code
  kSessionMonitorFailed = 11,
};

// Codes of kQueryWindow.
enum WindowCode : int {
  kMainFrameWindow = 1,
  kMainClientWindow = 2,
  kBbsListWindow = 3,
  kAddressBookWindow = 4,
  kPacketDialogWindow = 5,
  kPackageDialogWindow = 6,
};

// Codes of kDestroyDialog.
enum DialogCode : int { kAddressBookDialog = 1, kPacketDialog = 2, kPackageDialog = 3 };

// First parameter of kFontDialogOpened.
enum FontDialogKind : int { kMessageFontDialog = 1, kListFontDialog = 2 };

// Second parameter of kUnpackProgress as the main client passes a failed
// unpack on to the BBS list (first parameter 0): the unpack has ended and
// added nothing.
constexpr std::uintptr_t kUnpackEndedWithoutBbs = 0;
// The second parameter of the unpack thread's failure notice is the
// unpack code kUnpackFailed.
// Second parameter of the BBS list's broadcast that an unpack begins.
constexpr std::uintptr_t kUnpackBeginsBroadcast = 0xFFFF;

class ReaderMessage : public QEvent {
 public:
  static QEvent::Type Type();

  ReaderMessage(int message, std::uintptr_t first, std::uintptr_t second)
      : QEvent(Type()), message_(message), first_(first), second_(second) {}

  int message() const { return message_; }
  std::uintptr_t first() const { return first_; }
  std::uintptr_t second() const { return second_; }
  std::intptr_t result() const { return result_; }
  void setResult(std::intptr_t result) { result_ = result; }

 private:
  int message_;
  std::uintptr_t first_;
  std::uintptr_t second_;
  std::intptr_t result_ = 0;
};

// Delivers at once and returns the receiver's result; 0 for no receiver.
std::intptr_t SendReaderMessage(QObject* receiver, int message, std::uintptr_t first = 0,
                                std::uintptr_t second = 0);
// Queues for the receiver's thread loop; nothing for no receiver.
void PostReaderMessage(QObject* receiver, int message, std::uintptr_t first = 0,
                       std::uintptr_t second = 0);

template <typename T>
std::uintptr_t MessageParameter(T* pointer) {
  return reinterpret_cast<std::uintptr_t>(pointer);
}
template <typename T>
T* MessagePointer(std::uintptr_t parameter) {
  return reinterpret_cast<T*>(parameter);
}

// A heap copy of `text` for a posted message; the receiver takes it over.
std::uintptr_t HeapText(const std::string& text);
std::unique_ptr<std::string> TakeText(std::uintptr_t parameter);

}  // namespace tavro
