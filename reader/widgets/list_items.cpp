#include "reader/widgets/list_items.h"

#include <QListWidget>

namespace tavro {

int InsertItemWithHandle(QListWidget* list, int indexOrSort, const QString& text,
                         const QVariant& handle) {
  int row = indexOrSort;
  if (indexOrSort == kInsertSortAscending || indexOrSort == kInsertSortDescending) {
    const bool ascending = indexOrSort == kInsertSortAscending;
    row = 0;
    while (row < list->count()) {
      const int order = QString::compare(text, list->item(row)->text(), Qt::CaseInsensitive);
      if (ascending ? order < 0 : order > 0) break;
      ++row;
    }
  } else if (indexOrSort < 0 || indexOrSort > list->count()) {
    row = list->count();
  }
  auto* item = new QListWidgetItem(text);
  item->setData(Qt::UserRole, handle);
  list->insertItem(row, item);
  return row;
}

QVariant ItemHandle(const QListWidget* list, int row) {
  const QListWidgetItem* item = list->item(row);
  return item ? item->data(Qt::UserRole) : QVariant();
}

}  // namespace tavro
