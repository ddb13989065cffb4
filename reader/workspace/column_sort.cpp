#include "reader/workspace/column_sort.h"

namespace tavro {

std::optional<SortKey> SortKeyOfColumn(ListColumn column) {
  switch (column) {
    case ListColumn::kNumber:
      return kSortNumber;
    case ListColumn::kDate:
      return kSortDate;
    case ListColumn::kTime:
      return kSortTime;
    case ListColumn::kFrom:
      return kSortSender;
    case ListColumn::kTo:
      return kSortReceiver;
    case ListColumn::kSubject:
      return kSortSubject;
    default:
      return std::nullopt;
  }
}

SortOrder SortByClickedKey(const SortOrder& sort, SortKey key) {
  SortOrder sorted = sort;
  if (sort.key[0] == key) {
    sorted.descending[0] = !sort.descending[0];
    return sorted;
  }
  sorted.key[0] = key;
  sorted.descending[0] = false;
  for (std::size_t level = 1; level < kSortLevels; ++level) {
    if (sorted.key[level] == key) {
      sorted.key[level] = kSortNone;
      sorted.descending[level] = false;
    }
  }
  return sorted;
}

}  // namespace tavro
