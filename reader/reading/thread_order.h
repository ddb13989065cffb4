// The thread order of a view: every reply shown under the message it
// answers, depth first, so that a conversation reads from its first message
// down and each answer follows what it answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "reader/files/messages_dat.h"
#include "reader/reading/sort_keys.h"

namespace tavro {

// The ids a message carries beside its header (HEADERS.DAT's, or its kludge
// lines'); empty where it has none.
struct MessageIds {
  std::string messageId;
  std::string inReplyTo;  // the id of the message answered
};

struct ThreadOrder {
  std::vector<std::uint16_t> order;  // message index at each display position
  std::vector<std::uint16_t> depth;  // at each display position: 0 starts a thread
  // At each display position: 1 where the message answers one that the
  // view does not hold (its In-Reply-To, its reference or its "Re:" finds
  // none), so it starts a thread of its own; 0 otherwise.
  std::vector<std::uint8_t> parentMissing;
};

// The thread order of the first `count` headers (at most 65535; index
// order). A message answers, in this order of trust:
// - the message whose id its In-Reply-To names (ids of several messages
//   belong to the first of them in index order);
// - else, when `byReference`, the message of its conference whose number
//   its header's reference field names (the first of them in index order);
//   the replies view passes false, its number fields hold conferences;
// - else, when its subject starts with "Re:", a message of the same subject
//   as the Subject key matches them (StemOfSubject): the latest one without
//   "Re:" written at or before it, else the earliest one without "Re:",
//   else the earliest message of that subject at all.
// A message never answers itself; where the answers run in a circle, the
// weakest link of the circle is dropped (a subject before a reference
// before an id; among equals that of the earliest message written), and
// that message starts a thread (its parent is there, so it is not marked
// as missing one). Every message is shown once.
//
// Replies follow their message in the order written (WrittenOrder, then
// index order). Threads are ordered by their first message on the levels
// after the primary one, each in its own direction, then in the order
// written; the primary level's descending flag turns the threads' order
// (the newest thread first) but never the order within a thread.
// `ids` holds one entry per message or fewer: a message past its end has no
// ids.
ThreadOrder OrderThreads(const std::vector<MessageHeader>& headers, std::size_t count,
                         const std::vector<MessageIds>& ids, const SortOrder& sort,
                         bool byReference);

}  // namespace tavro
