#include "reader/widgets/command_buttons.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

#include "reader/widgets/control_ids.h"
#include "reader/widgets/display_text.h"

namespace tavro {

QHBoxLayout* MakeButtonRow(QWidget* dialog, std::initializer_list<CommandText> buttons) {
  auto* row = new QHBoxLayout;
  for (const CommandText& entry : buttons) {
    auto* button = new QPushButton(MenuText(entry.text), dialog);
    SetControlId(button, entry.id);
    button->setAutoDefault(false);
    row->addWidget(button);
  }
  return row;
}

QPushButton* FindButton(const QWidget* dialog, int id) {
  for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
    if (ControlId(button) == id) return button;
  }
  return nullptr;
}

void ShowRowMenu(QAbstractItemView* view, const QPoint& at, const QWidget* dialog,
                 std::initializer_list<CommandText> items) {
  const QModelIndex index = view->indexAt(at);
  if (!index.isValid()) return;
  view->setCurrentIndex(index);
  QMenu menu(view);
  for (const CommandText& item : items) {
    QPushButton* button = FindButton(dialog, item.id);
    if (!button) continue;
    menu.addAction(MenuText(item.text), button, &QPushButton::click)
        ->setEnabled(button->isEnabled());
  }
  menu.exec(view->viewport()->mapToGlobal(at));
}

}  // namespace tavro
