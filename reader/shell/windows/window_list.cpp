/*
 * Keeps a sorted list of windows and moves the focus to the one the user picks. An entry holds a
 * QPointer to its window for choosing and matching, and the window's bare address for cleaning up
 * once the window is being destroyed. The free functions at the end reach the list through
 * `instance`, so they do nothing while no list exists. Application-wide focus changes preselect
 * the entry of the window just left and hide the list when the focus moves on.
 */
#include "reader/shell/windows/window_list.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QVBoxLayout>

#include "reader/shell/windows/child_window_keys.h"
#include "reader/widgets/list_items.h"
#include "reader/widgets/raised_frame.h"

namespace tavro {
namespace {

WindowList* instance = nullptr;

// The entry's window while it exists.
QWidget* EntryWindow(const QListWidget* list, int row) {
  return ItemHandle(list, row).value<QPointer<QWidget>>().data();
}

constexpr int kWindowAddressRole = Qt::UserRole + 1;

}  // namespace

WindowList::WindowList(QWidget* parent) : QWidget(parent), list_(new QListWidget(this)) {
  setWindowTitle(QStringLiteral("Tavro Window List"));
  setObjectName(QStringLiteral("windowListWindow"));
  list_->setObjectName(QStringLiteral("entryList"));
  // The raised frame lies 6 pixels inside the edges (8 below the title)
  // and the list 8 inside the frame.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 16, 14, 14);
  layout->addWidget(list_);
  resize(260, 220);
  connect(list_, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { Choose(list_->row(item)); });
  connect(qApp, &QApplication::focusChanged, this, &WindowList::FocusChanged);
  // Escape closes it, which for this window means hiding.
  auto* escape = new QAction(this);
  escape->setShortcut(Qt::Key_Escape);
  escape->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(escape, &QAction::triggered, this, &WindowList::Hide);
  addAction(escape);
  instance = this;
}

WindowList::~WindowList() {
  // An older list that goes after a newer one was made must not clear the newer one's pointer.
  if (instance == this) instance = nullptr;
}

WindowList* WindowList::Instance() { return instance; }

void WindowList::Add(const QString& text, QWidget* window) {
  if (!window) return;
  const int row = InsertItemSorted(list_, text, QVariant::fromValue(QPointer<QWidget>(window)));
  // The address identifies the entries of a window that is being destroyed.
  list_->item(row)->setData(kWindowAddressRole, QVariant::fromValue(quintptr(window)));
  // By the time destroyed() arrives the QPointer already reads null, so only the stored address
  // can match. Rows are walked from the end because taking one shifts those after it. A window
  // added twice loses both entries here, while Remove() takes just the first.
  connect(window, &QObject::destroyed, this, [this](QObject* gone) {
    for (int row = list_->count() - 1; row >= 0; --row) {
      if (list_->item(row)->data(kWindowAddressRole).value<quintptr>() == quintptr(gone)) {
        delete list_->takeItem(row);
      }
    }
  });
}

void WindowList::Remove(QWidget* window) {
  for (int row = 0; row < list_->count(); ++row) {
    if (EntryWindow(list_, row) == window) {
      delete list_->takeItem(row);
      return;
    }
  }
}

void WindowList::Choose(int row) {
  QWidget* window = EntryWindow(list_, row);
  Hide();
  if (!window) return;
  QWidget* frame = FrameOf(window);
  if (auto* subWindow = qobject_cast<QMdiSubWindow*>(frame)) {
    if (subWindow->isMinimized()) subWindow->showNormal();
    if (QMdiArea* area = subWindow->mdiArea()) area->setActiveSubWindow(subWindow);
  }
  // Comes last, since activating a sub-window can itself move the focus to another of its
  // children.
  window->setFocus();
}

void WindowList::Hide() { FrameOf(this)->hide(); }

// When the focus leaves for no widget at all, as on a switch to another program, `now` is null and
// the list stays open.
void WindowList::FocusChanged(QWidget* previous, QWidget* now) {
  // Its own frame (the title bar) counts as part of it.
  QWidget* frame = FrameOf(this);
  const auto inside = [frame](QWidget* widget) {
    return widget && (widget == frame || frame->isAncestorOf(widget));
  };
  const bool wasInside = inside(previous);
  const bool isInside = inside(now);
  if (isInside && !wasInside && previous) {
    QWidget* previousFrame = FrameOf(previous);
    for (int row = 0; row < list_->count(); ++row) {
      QWidget* window = EntryWindow(list_, row);
      // The focus usually sat in a control inside the listed window, so sharing a frame counts as
      // a match too.
      if (window && (window == previous || FrameOf(window) == previousFrame)) {
        list_->setCurrentRow(row);
        break;
      }
    }
  } else if (wasInside && !isInside && now) {
    Hide();
  }
}

void WindowList::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // A widget of 260 by 220 gets a frame of 248 by 206 starting at (6, 8).
  DrawFrame(painter, rect().adjusted(6, 8, -6, -6), Qt::white, Qt::darkGray);
}

void AddWindowListEntry(const QString& text, QWidget* window) {
  if (WindowList* list = WindowList::Instance()) list->Add(text, window);
}

void RemoveWindowListEntry(QWidget* window) {
  if (WindowList* list = WindowList::Instance()) list->Remove(window);
}

}  // namespace tavro
