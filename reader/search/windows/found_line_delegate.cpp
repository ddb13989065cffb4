#include "reader/search/windows/found_line_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>

#include "reader/search/windows/search_results_model.h"

namespace tavro {

void FoundLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  const QPoint match = index.data(SearchResultsModel::kMatchRole).toPoint();
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  if (match.y() <= 0) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  // The cell as the style draws it, without its text; then the text with
  // the match marked.
  const QString text = item.text;
  item.text.clear();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
  const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);

  QTextLayout layout(text, item.font);
  QTextCharFormat marked;
  marked.setBackground(item.palette.brush(QPalette::Highlight));
  marked.setForeground(item.palette.brush(QPalette::HighlightedText));
  marked.setFontWeight(QFont::Bold);
  layout.setFormats({QTextLayout::FormatRange{match.x(), match.y(), marked}});
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid()) line.setLineWidth(1e6);
  layout.endLayout();
  painter->save();
  painter->setClipRect(area);
  const bool selected = item.state & QStyle::State_Selected;
  painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  const qreal top = area.top() + (area.height() - layout.boundingRect().height()) / 2;
  // The match is kept in view even at the end of a long line.
  const qreal matchEnd = line.isValid() ? line.cursorToX(match.x() + match.y()) : 0;
  const qreal shift = std::max<qreal>(0, matchEnd - area.width() + 8);
  layout.draw(painter, QPointF(area.left() - shift, top));
  painter->restore();
}

}  // namespace tavro
