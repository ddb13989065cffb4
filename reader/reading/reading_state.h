// The state one reading window works on, and the header loader that fills
// its headers on a thread of its own while the window goes on.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "reader/compose/message_copy.h"
#include "reader/files/control_file.h"
#include "reader/files/index_files.h"
#include "reader/files/message_views.h"
#include "reader/files/messages_dat.h"
#include "reader/platform/ready_event.h"
#include "reader/reading/sort_keys.h"
#include "reader/reading/view_fields.h"
#include "reader/settings/program_options.h"

namespace tavro {

struct FilterSettings;  // the message filter's settings, created on first use

// One row of the message list, in index order.
struct ListEntry {
  std::uint16_t messageIndex = 0;
  std::uint16_t hidden = 0;       // non-zero: the current filter hides the row
  std::uint16_t savedHidden = 0;  // `hidden` as it was when the list window opened
};

// Why a header load did not happen.
enum class HeaderLoadFailure {
  kTooManyMessages,   // notice; "~List" is disabled
  kCannotStartLoader  // error; "~List" is disabled
};

struct ReadingState {
  ReadingState() = default;
  ~ReadingState();  // waits for a running header load
  ReadingState(const ReadingState&) = delete;
  ReadingState& operator=(const ReadingState&) = delete;

  std::string directory;  // the BBS directory
  ControlInfo control;    // its Control.Dat
  ConferenceSelector selector = 0;
  std::uint16_t position = 0;  // display position of the shown message
  MessageHeader header;        // header of the shown message
  // The view's index, ended by the -1 entry. The header loader replaces it
  // when the view had to be made from Messages.Dat: while a load runs it is
  // read only after waiting for headersReady.
  Index index;
  std::string text;  // the shown message's text
  bool minimized = false;
  std::uint16_t minWidth = 0;
  std::uint16_t minHeight = 0;
  std::array<std::int16_t, 2> placement = {};  // distance from the parent's left and top edges
  std::shared_ptr<FilterSettings> filter;
  CopyOptions copy;  // the choices of the window's last copy

  // Written by the header loader while it runs; read only after waiting for
  // headersReady.
  ReadyEvent headersReady;
  std::uint16_t headerCount = 0;
  std::vector<MessageHeader> headers;  // index order, names trimmed
  std::vector<ListEntry> listEntries;  // headerCount entries
  ViewFields fields;                   // the messages' long fields (view_fields.h)
  // The packet is QWKE (its texts may start with long-field lines); set
  // when a load starts.
  bool qwke = false;

  std::vector<std::uint16_t> readFlags;  // by message index
  SortOrder sort = {};
  std::vector<std::uint16_t> order;  // message index at each display position
  // In the thread order, how deep each display position is in its thread
  // (0 for a thread's first message); empty in every other order.
  std::vector<std::uint16_t> threadDepth;
  // In the thread order, 1 at each display position whose message answers
  // one the view does not hold; empty in every other order.
  std::vector<std::uint8_t> threadParentMissing;

  // Set by the window before a load. Failures are reported on the calling
  // thread from StartHeaderLoad. onHeadersReady runs just before headersReady
  // is posted, on the loader thread when one ran (a window posts itself an
  // event there).
  std::function<void(HeaderLoadFailure)> reportHeaderLoad;
  std::function<void()> onHeadersReady;

  std::thread loader;
};

// Loads the headers of the state's index: refuses a view of more than
// kMaxLoadedMessages (no headers, headersReady posted), otherwise starts
// LoadHeadersThread. False when no loader runs; the window then disables
// "~List". An earlier load is waited for first.
bool StartHeaderLoad(ReadingState& state);

// The loader's thread procedure, on its own copy of the index: reads the
// headers (the reply file's in the replies view; ReadViewHeaders' in a
// conference or the personal view, whose index it may replace), builds
// listEntries and the long fields (reading HEADERS.DAT on a second thread
// meanwhile, outside the replies view) and posts headersReady.
void LoadHeadersThread(ReadingState* state, const Index& index);

}  // namespace tavro
