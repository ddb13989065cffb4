#include "reader/widgets/command_buttons.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

#include "reader/widgets/display_text.h"

namespace tavro {

QHBoxLayout* MakeButtonRow(QWidget* dialog, std::initializer_list<CommandButton> buttons) {
  auto* row = new QHBoxLayout;
  for (const CommandButton& entry : buttons) {
    auto* button = new QPushButton(MenuText(entry.text), dialog);
    button->setObjectName(QString::fromLatin1(entry.name));
    button->setAutoDefault(false);
    row->addWidget(button);
    *entry.button = button;
  }
  return row;
}

void ShowRowMenu(QAbstractItemView* view, const QPoint& at,
                 std::initializer_list<RowMenuItem> items,
                 const std::function<void(QMenu&)>& more) {
  const QModelIndex index = view->indexAt(at);
  if (!index.isValid()) return;
  view->setCurrentIndex(index);
  QMenu menu(view);
  for (const RowMenuItem& item : items) {
    menu.addAction(MenuText(item.text), item.button, &QPushButton::click)
        ->setEnabled(item.button->isEnabled());
  }
  if (more) more(menu);
  menu.exec(view->viewport()->mapToGlobal(at));
}

}  // namespace tavro
