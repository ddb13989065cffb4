#include "reader/widgets/list_items.h"

#include <QListWidget>

namespace tavro {
namespace {

int InsertItem(QListWidget* list, int row, const QString& text, const QVariant& handle) {
  auto* item = new QListWidgetItem(text);
  item->setData(Qt::UserRole, handle);
  list->insertItem(row, item);
  return row;
}

}  // namespace

int InsertItemAt(QListWidget* list, int row, const QString& text, const QVariant& handle) {
  if (row < 0 || row > list->count()) row = list->count();
  return InsertItem(list, row, text, handle);
}

int InsertItemSorted(QListWidget* list, const QString& text, const QVariant& handle,
                     Qt::SortOrder order) {
  int row = 0;
  while (row < list->count()) {
    const int compared = QString::compare(text, list->item(row)->text(), Qt::CaseInsensitive);
    if (order == Qt::AscendingOrder ? compared < 0 : compared > 0) break;
    ++row;
  }
  return InsertItem(list, row, text, handle);
}

QVariant ItemHandle(const QListWidget* list, int row) {
  const QListWidgetItem* item = list->item(row);
  return item ? item->data(Qt::UserRole) : QVariant();
}

}  // namespace tavro
