// The button row of a dialog, found again by control id, and the pop-up
// menu over a list whose items click those buttons.
#pragma once

#include <initializer_list>

class QAbstractItemView;
class QHBoxLayout;
class QPoint;
class QPushButton;
class QWidget;

namespace tavro {

struct CommandText {
  int id;            // the control id of the button
  const char* text;  // "~" marks the mnemonic
};

// Buttons of `dialog` in a row, in the given order; none is a default
// button until the caller makes one.
QHBoxLayout* MakeButtonRow(QWidget* dialog, std::initializer_list<CommandText> buttons);
QPushButton* FindButton(const QWidget* dialog, int id);

// Selects the row under `at` (in the view's viewport) and pops up the menu;
// each item clicks the button of its id and is enabled like it. Nothing
// happens away from the rows.
void ShowRowMenu(QAbstractItemView* view, const QPoint& at, const QWidget* dialog,
                 std::initializer_list<CommandText> items);

}  // namespace tavro
