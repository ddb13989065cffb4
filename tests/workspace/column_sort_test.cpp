// A click on a column title sets the primary key of the view's sort: a
// second click turns its direction, and a lower level that repeated the
// key gives it up.
#include "reader/workspace/column_sort.h"

#include <gtest/gtest.h>

namespace tavro {
namespace {

TEST(ColumnSortTest, AClickMakesTheColumnsKeyPrimaryAndASecondTurnsIt) {
  struct Case {
    SortOrder before;
    SortKey clicked;
    SortOrder after;
  };
  const Case cases[] = {
      // A new primary key, ascending; the lower levels stay.
      {{{kSortNumber, kSortDate, kSortNone}, {1, 1, 0}},
       kSortSubject,
       {{kSortSubject, kSortDate, kSortNone}, {0, 1, 0}}},
      // The primary key again: its direction turns, both ways.
      {{{kSortSubject, kSortDate, kSortNone}, {0, 1, 0}},
       kSortSubject,
       {{kSortSubject, kSortDate, kSortNone}, {1, 1, 0}}},
      {{{kSortSubject, kSortDate, kSortNone}, {1, 1, 0}},
       kSortSubject,
       {{kSortSubject, kSortDate, kSortNone}, {0, 1, 0}}},
      // A key a lower level held moves up and leaves that level empty.
      {{{kSortNumber, kSortDate, kSortSender}, {0, 1, 1}},
       kSortSender,
       {{kSortSender, kSortDate, kSortNone}, {0, 1, 0}}},
      // From the thread order, which only the primary level holds.
      {{{kSortThread, kSortNone, kSortNone}, {0, 0, 0}},
       kSortDate,
       {{kSortDate, kSortNone, kSortNone}, {0, 0, 0}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SortByClickedKey(c.before, c.clicked), c.after) << "clicked " << c.clicked;
  }
}

TEST(ColumnSortTest, TheMarkColumnsSortByNothing) {
  EXPECT_EQ(SortKeyOfColumn(ListColumn::kMark), std::nullopt);
  EXPECT_EQ(SortKeyOfColumn(ListColumn::kBookmark), std::nullopt);
  EXPECT_EQ(SortKeyOfColumn(ListColumn::kNumber), kSortNumber);
  EXPECT_EQ(SortKeyOfColumn(ListColumn::kFrom), kSortSender);
  EXPECT_EQ(SortKeyOfColumn(ListColumn::kTo), kSortReceiver);
  EXPECT_EQ(SortKeyOfColumn(ListColumn::kSubject), kSortSubject);
}

}  // namespace
}  // namespace tavro
