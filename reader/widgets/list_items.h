// List items that carry a handle beside their text, inserted at a row or in
// sorted order.
#pragma once

#include <QString>
#include <QVariant>

class QListWidget;

namespace tavro {

// Inserts `text` with `handle` on the item at `row` (the end for a row
// beyond it or below 0); returns the row it took.
int InsertItemAt(QListWidget* list, int row, const QString& text, const QVariant& handle);
// Inserts `text` with `handle` before the first item that follows it in
// `order`, ignoring case; returns its row.
int InsertItemSorted(QListWidget* list, const QString& text, const QVariant& handle,
                     Qt::SortOrder order = Qt::AscendingOrder);
QVariant ItemHandle(const QListWidget* list, int row);

}  // namespace tavro
