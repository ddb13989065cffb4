#include "reader/browse/container_columns.h"

#include <QHeaderView>
#include <QStyle>
#include <QTreeView>
#include <algorithm>
#include <numeric>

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

  const int character = view->fontMetrics().averageCharWidth();
  const int count = static_cast<int>(roomInCharacters.size());
  const int split = std::clamp(splitAfter, 0, count - 1);
  const int position = splitPosition > 0 ? splitPosition : view->width() / 4;
  const int splitRoom =
      std::max(1, std::accumulate(roomInCharacters.begin(), roomInCharacters.begin() + split + 1, 0));
  int used = 0;
  for (int column = 0; column < count; ++column) {
    if (column == count - 1 && column > split) break;  // it stretches
    int width = roomInCharacters[column] * character;
    if (column < split) {
      width = position * roomInCharacters[column] / splitRoom;
      used += width;
    } else if (column == split) {
      width = position - used;  // the boundary lands exactly on the position
    }
    view->setColumnWidth(column, std::max(width, 1));
  }
}

int SplitBarPosition(const QTreeView* view, int splitAfter) {
  int position = 0;
  for (int column = 0; column <= splitAfter; ++column) position += view->columnWidth(column);
  return position;
}

}  // namespace tavro
