// The button row of a dialog, and the pop-up menu over a list whose items
// click those buttons.
#pragma once

#include <functional>
#include <initializer_list>

class QAbstractItemView;
class QMenu;
class QHBoxLayout;
class QPoint;
class QPushButton;
class QWidget;

namespace tavro {

struct CommandButton {
  QPushButton** button;  // where the dialog keeps the button
  const char* name;      // its objectName
  const char* text;      // "~" marks the mnemonic
};

// Buttons of `dialog` in a row, in the given order; none is a default
// button until the caller makes one.
QHBoxLayout* MakeButtonRow(QWidget* dialog, std::initializer_list<CommandButton> buttons);

struct RowMenuItem {
  QPushButton* button;  // what the item clicks
  const char* text;     // "~" marks the mnemonic
};

// Selects the row under `at` (in the view's viewport) and pops up the menu;
// each item clicks its button and is enabled like it, and `more`, when
// given, adds the row's own entries after them. Nothing happens away from
// the rows.
void ShowRowMenu(QAbstractItemView* view, const QPoint& at,
                 std::initializer_list<RowMenuItem> items,
                 const std::function<void(QMenu&)>& more = {});

}  // namespace tavro
