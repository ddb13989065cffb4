// Draws a search result's found line with its match marked in the
// selection's colours, as a text search marks what it found.
#pragma once

#include <QStyledItemDelegate>

namespace tavro {

class FoundLineDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};

}  // namespace tavro
