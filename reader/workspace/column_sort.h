// Sorting the message list by a click on a column's title: the column's
// sort key becomes the primary one of the view's saved sort, so that the
// sort dialog and a click change one and the same order.
#pragma once

#include <optional>

#include "reader/reading/message_list.h"
#include "reader/reading/reading_state.h"
#include "reader/reading/sort_order.h"

namespace tavro {

// The key a column sorts by; none for the mark and bookmark columns.
std::optional<SortKey> SortKeyOfColumn(ListColumn column);

// `sort` after a click on a column of `key`: a second click on the primary
// key turns its direction; another key becomes the primary one, ascending,
// and leaves the lower levels where they do not repeat it.
SortOrder SortByClickedKey(const SortOrder& sort, SortKey key);

}  // namespace tavro
