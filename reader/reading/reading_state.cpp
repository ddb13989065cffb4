#include "reader/reading/reading_state.h"

#include <new>
#include <optional>
#include <system_error>
#include <utility>

#include "reader/files/headers_dat.h"
#include "reader/files/qwke_fields.h"
#include "reader/files/reply_file.h"
#include "reader/platform/file_system.h"
#include "reader/reading/reply_view_fields.h"

namespace tavro {

namespace {

// The callback runs first, so that it has run for whoever has waited.
void PostHeadersReady(ReadingState& state) {
  if (state.onHeadersReady) state.onHeadersReady();
  state.headersReady.Post();
}

// A view that gets no loader has no headers, and its waiters must not hang.
void FinishWithoutHeaders(ReadingState& state, HeaderLoadFailure failure) {
  state.headers.clear();
  state.headerCount = 0;
  state.listEntries.clear();
  state.fields = ViewFields();
  PostHeadersReady(state);
  if (state.reportHeaderLoad) state.reportHeaderLoad(failure);
}

// Entries before the terminator, not capped at 16 bits so that the limit
// sees an index of any length.
std::size_t EntriesBeforeTerminator(const Index& index) {
  std::size_t n = 0;
  while (n < index.size() && index[n].block != -1) ++n;
  return n;
}

}  // namespace

ReadingState::~ReadingState() {
  if (loader.joinable()) loader.join();
}

bool StartHeaderLoad(ReadingState& state) {
  if (state.loader.joinable()) state.loader.join();
  state.qwke = IsQwkePacket(state.directory);
  if (EntriesBeforeTerminator(state.index) > kMaxLoadedMessages) {
    FinishWithoutHeaders(state, HeaderLoadFailure::kTooManyMessages);
    return false;
  }
  state.headersReady.Reset();
  try {
    state.loader = std::thread(LoadHeadersThread, &state, state.index);
  } catch (const std::system_error&) {
    FinishWithoutHeaders(state, HeaderLoadFailure::kCannotStartLoader);
    return false;
  } catch (const std::bad_alloc&) {
    FinishWithoutHeaders(state, HeaderLoadFailure::kCannotStartLoader);
    return false;
  }
  return true;
}

void LoadHeadersThread(ReadingState* state, const Index& index) {
  std::vector<MessageHeader> headers;
  std::vector<ListEntry> entries;
  std::optional<Index> scannedIndex;
  ViewFields fields;
  std::uint16_t count = 0;
  const ConferenceSelector selector = state->selector;
  // HEADERS.DAT is read beside the headers, so that a packet that has one
  // opens about as fast as one without.
  std::optional<HeadersDat> headersDat;
  const auto readHeadersDat = [&headersDat, state] {
    try {
      headersDat = ReadPacketHeadersDat(state->directory);
    } catch (const std::bad_alloc&) {
      headersDat.reset();
    }
  };
  const bool wantsHeadersDat = selector != kRepliesSelector;  // the user's replies have none
  // Most packets have none: no thread is started to find that out.
  const bool hasHeadersDat =
      wantsHeadersDat && FileExists(JoinPath(state->directory, "HEADERS.DAT"));
  std::thread headersDatReader;
  if (hasHeadersDat) {
    try {
      headersDatReader = std::thread(readHeadersDat);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
  }
  try {
    if (selector == kRepliesSelector) {
      count = ReadReplyHeaders(state->directory, &index, headers, state->control.bbsId);
    } else if (selector == kBookmarksSelector) {
      count = ReadHeaders(state->directory, &index, headers);
    } else {
      ViewHeaders view =
          ReadViewHeaders(state->directory, selector, state->control.userName, index);
      headers = std::move(view.headers);
      scannedIndex = std::move(view.scannedIndex);
      count = static_cast<std::uint16_t>(headers.size());
    }
    entries.resize(count);
    for (std::uint16_t i = 0; i < count; ++i) entries[i].messageIndex = i;
  } catch (const std::bad_alloc&) {
    headers.clear();
    entries.clear();
    scannedIndex.reset();
    count = 0;
  }
  if (headersDatReader.joinable()) {
    headersDatReader.join();
  } else if (hasHeadersDat) {
    readHeadersDat();  // no second thread to be had: one after the other
  }
  if (selector == kRepliesSelector) {
    try {
      fields = ReadReplyViewFields(state->directory, state->control.bbsId, headers, count);
    } catch (const std::bad_alloc&) {
      fields = ViewFields();  // the replies show in code page 437
    }
  } else {
    try {
      fields = ReadViewFields(JoinPath(state->directory, "Messages.Dat"),
                              scannedIndex ? *scannedIndex : index, headers, count, headersDat,
                              state->qwke);
    } catch (const std::bad_alloc&) {
      fields = ViewFields();  // the header's fields stand
    }
  }
  headersDat.reset();  // before the window goes on: it is large
  if (scannedIndex) state->index = std::move(*scannedIndex);
  state->headers = std::move(headers);
  state->headerCount = count;
  state->listEntries = std::move(entries);
  state->fields = std::move(fields);
  PostHeadersReady(*state);
}

}  // namespace tavro
