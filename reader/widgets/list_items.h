// List items that carry a handle beside their text, inserted at an index
// or in sorted order.
#pragma once

#include <QString>
#include <QVariant>

class QListWidget;

namespace tavro {

constexpr int kInsertEnd = -1;
constexpr int kInsertSortAscending = -2;
constexpr int kInsertSortDescending = -3;
// Inserts `text` at `indexOrSort` (an index or one of the codes above;
// sorted insertion ignores case) with `handle` on the item; returns its row.
int InsertItemWithHandle(QListWidget* list, int indexOrSort, const QString& text,
                         const QVariant& handle);
QVariant ItemHandle(const QListWidget* list, int row);

}  // namespace tavro
