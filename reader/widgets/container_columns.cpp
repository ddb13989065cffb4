#include "reader/widgets/container_columns.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QTreeView>
#include <algorithm>

#include "reader/widgets/raised_frame.h"

namespace tavro {

void SetUpColumns(QTreeView* view, const std::vector<int>& roomInCharacters, int splitAfter,
                  int splitPosition) {
  view->setRootIsDecorated(false);
  view->setItemsExpandable(false);
  view->setUniformRowHeights(true);
  view->setAllColumnsShowFocus(true);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->header()->setSectionsMovable(false);
  view->header()->setStretchLastSection(true);
  const int titleBar = view->style()->pixelMetric(QStyle::PM_TitleBarHeight);
  view->setIconSize(QSize(titleBar - 4, titleBar - 4));

  // A column's room: that many wide characters and the cell's margins.
  const int character = view->fontMetrics().horizontalAdvance(QLatin1Char('X'));
  const auto room = [&](int column) { return roomInCharacters[column] * character + 10; };
  const int count = static_cast<int>(roomInCharacters.size());
  const int split = std::clamp(splitAfter, 0, count - 1);
  int leftRoom = 0;
  for (int column = 0; column <= split; ++column) leftRoom += room(column);
  // The bar never cuts into the columns' room: the user's font may be
  // larger than the one the position was chosen for.
  const int position = std::max(splitPosition > 0 ? splitPosition : view->width() / 4, leftRoom);
  int used = 0;
  for (int column = 0; column < count; ++column) {
    if (column == count - 1 && column > split) break;  // it stretches
    int width = room(column);
    if (column < split) {
      width = position * room(column) / leftRoom;
      used += width;
    } else if (column == split) {
      width = position - used;  // the boundary lands exactly on the position
    }
    view->setColumnWidth(column, width);
  }
}

int SplitBarPosition(const QTreeView* view, int splitAfter) {
  int position = 0;
  for (int column = 0; column <= splitAfter; ++column) position += view->columnWidth(column);
  return position;
}

void DrawContainerFrame(QPainter& painter, const QTreeView* view, int distance) {
  const QRect box = view->geometry().adjusted(-1, -1, 1, 1);
  DrawFrame(painter, box.adjusted(-distance, -distance, distance, distance), Qt::white,
            Qt::darkGray);
  painter.save();
  painter.setPen(Qt::darkGray);
  painter.drawRect(box.adjusted(0, 0, -1, -1));
  painter.restore();
}

}  // namespace tavro
