#include "reader/workspace/column_sort.h"

#include <utility>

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

SortSettings SortByClickedKey(const SortSettings& sort, SortKey key) {
  SortSettings sorted = sort;
  if (sort[kPrimaryKey] == key) {
    sorted[kPrimaryDescending] = sort[kPrimaryDescending] ? 0 : 1;
    return sorted;
  }
  sorted[kPrimaryKey] = key;
  sorted[kPrimaryDescending] = 0;
  const std::pair<std::size_t, std::size_t> lower[] = {{kSecondaryKey, kSecondaryDescending},
                                                       {kTertiaryKey, kTertiaryDescending}};
  for (const auto& [level, descending] : lower) {
    if (sorted[level] == key) {
      sorted[level] = kSortNone;
      sorted[descending] = 0;
    }
  }
  return sorted;
}

}  // namespace tavro
