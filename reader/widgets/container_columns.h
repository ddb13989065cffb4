// The details view the BBS, conference and message lists share: column
// titles, the icon size, and the split bar, which here is the boundary
// after one column of the header.
#pragma once

#include <vector>

class QPainter;
class QTreeView;

namespace tavro {

// Sets up `view` for a model whose columns are given by their room in
// characters: details with titles, whole-row selection, read-only, the
// icon size of a title bar minus 4. The columns up to `splitAfter` share
// `splitPosition` pixels (a quarter of the view's width for 0, never less
// than their room) in proportion to their room; later ones get their room,
// the last stretches.
void SetUpColumns(QTreeView* view, const std::vector<int>& roomInCharacters, int splitAfter,
                  int splitPosition);

// The split bar's position: the width of the columns up to `splitAfter`.
int SplitBarPosition(const QTreeView* view, int splitAfter);

// The container's frame in its dialog: a dark gray box around it and a
// raised double frame `distance` pixels outside that box.
void DrawContainerFrame(QPainter& painter, const QTreeView* view, int distance);

}  // namespace tavro
