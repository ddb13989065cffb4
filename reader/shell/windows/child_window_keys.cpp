#include "reader/shell/windows/child_window_keys.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeySequence>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionTitleBar>
#include <QWindow>

#include "reader/shell/windows/main_window.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/message_box.h"

namespace tavro {
namespace {

const char* const kSystemMenuName = "systemMenu";
const char* const kChildCloseKeyName = "childCloseKey";
const char* const kCloseGuardProperty = "tavroCloseGuarded";

struct KeyEntry {
  WindowKey command;
  const char* name;  // the objectName of the key's action
  QKeySequence key;
  QKeySequence desktopKey = {};  // the key desktop programs use for it, if any
};

const KeyEntry kMainKeys[] = {
    {WindowKey::MainAppMenu, "mainAppMenuKey", QKeySequence(Qt::Key_F10)},
    {WindowKey::MainClose, "mainCloseKey", QKeySequence(Qt::ALT | Qt::Key_F4)},
    {WindowKey::MainRestore, "mainRestoreKey", QKeySequence(Qt::ALT | Qt::Key_F5)},
    {WindowKey::MainMove, "mainMoveKey", QKeySequence(Qt::ALT | Qt::Key_F7)},
    {WindowKey::MainSize, "mainSizeKey", QKeySequence(Qt::ALT | Qt::Key_F8)},
    {WindowKey::MainMinimize, "mainMinimizeKey", QKeySequence(Qt::ALT | Qt::Key_F9)},
    {WindowKey::MainMaximize, "mainMaximizeKey", QKeySequence(Qt::ALT | Qt::Key_F10)},
    {WindowKey::MainSystemMenu, "mainSystemMenuKey", QKeySequence(Qt::ALT | Qt::Key_Space)},
};

const KeyEntry kChildKeys[] = {
    {WindowKey::ChildClose, kChildCloseKeyName, QKeySequence(Qt::CTRL | Qt::Key_F4),
     QKeySequence(Qt::CTRL | Qt::Key_W)},
    {WindowKey::ChildRestore, "childRestoreKey", QKeySequence(Qt::CTRL | Qt::Key_F5)},
    {WindowKey::ChildNext, "childNextKey", QKeySequence(Qt::CTRL | Qt::Key_F6)},
    {WindowKey::ChildMove, "childMoveKey", QKeySequence(Qt::CTRL | Qt::Key_F7)},
    {WindowKey::ChildSize, "childSizeKey", QKeySequence(Qt::CTRL | Qt::Key_F8)},
    {WindowKey::ChildMinimize, "childMinimizeKey", QKeySequence(Qt::CTRL | Qt::Key_F9)},
    {WindowKey::ChildMaximize, "childMaximizeKey", QKeySequence(Qt::CTRL | Qt::Key_F10)},
    {WindowKey::ChildSystemMenu, "childSystemMenuKey", QKeySequence(Qt::ALT | Qt::Key_Minus)},
};

struct MenuEntry {
  SystemCommand command;
  const char* qtText;  // the sub-window's own item, "&" removed
  const char* text;
};

const MenuEntry kChildMenu[] = {
    {SystemCommand::Restore, "Restore", "~Restore\tCtrl+F5"},
    {SystemCommand::NextWindow, nullptr, "Switch ~Window\tCtrl+F6"},
    {SystemCommand::Move, "Move", "~Move\tCtrl+F7"},
    {SystemCommand::Size, "Size", "~Size\tCtrl+F8"},
    {SystemCommand::Minimize, "Minimize", "Mi~nimize\tCtrl+F9"},
    {SystemCommand::Maximize, "Maximize", "Ma~ximize\tCtrl+F10"},
    {SystemCommand::Close, "Close", "~Close\tCtrl+F4"},
};

const MenuEntry kMainMenu[] = {
    {SystemCommand::Restore, nullptr, "~Restore\tAlt+F5"},
    {SystemCommand::Move, nullptr, "~Move\tAlt+F7"},
    {SystemCommand::Size, nullptr, "~Size\tAlt+F8"},
    {SystemCommand::Minimize, nullptr, "Mi~nimize\tAlt+F9"},
    {SystemCommand::Maximize, nullptr, "Ma~ximize\tAlt+F10"},
    {SystemCommand::Close, nullptr, "~Close\tAlt+F4"},
};

// A frame whose Close is disabled closes only while the main window closes.
class CloseGuard : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close) {
      const MainWindow* main = MainWindow::Instance();
      if (!main || !main->IsClosing()) {
        event->ignore();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

// Qt's styles give a frame's title bar a close button wherever it has a
// system menu, whatever its close-button hint. For the frames that cannot
// close this style leaves the button out, drawn and clicked alike; the
// other buttons keep their places.
class NoCloseButtonStyle : public QProxyStyle {
 public:
  NoCloseButtonStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {
    setParent(qApp);
  }

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget) const override {
    const auto* bar = qstyleoption_cast<const QStyleOptionTitleBar*>(option);
    if (control == CC_TitleBar && bar) {
      QStyleOptionTitleBar without(*bar);
      without.subControls &= ~SC_TitleBarCloseButton;
      QProxyStyle::drawComplexControl(control, &without, painter, widget);
      return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
  }
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                       SubControl part, const QWidget* widget) const override {
    if (control == CC_TitleBar && part == SC_TitleBarCloseButton) return {};
    return QProxyStyle::subControlRect(control, option, part, widget);
  }
};

QStyle* FrameStyleWithoutClose() {
  static NoCloseButtonStyle* style = new NoCloseButtonStyle;
  return style;
}

// The frame shows the icon its window sets for itself; without one it
// shows the main window's.
class IconFollower : public QObject {
 public:
  explicit IconFollower(QMdiSubWindow* frame) : QObject(frame), frame_(frame) {}
  void Follow(QWidget* window) {
    if (!window->testAttribute(Qt::WA_SetWindowIcon)) return;
    const QIcon icon = window->windowIcon();
    if (icon.cacheKey() != frame_->windowIcon().cacheKey()) frame_->setWindowIcon(icon);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowIconChange) Follow(static_cast<QWidget*>(watched));
    return QObject::eventFilter(watched, event);
  }

 private:
  QMdiSubWindow* frame_;
};

QAction* MenuItem(QWidget* frame, SystemCommand command) {
  QMenu* menu = SystemMenu(frame);
  if (!menu) return nullptr;
  for (QAction* action : menu->actions()) {
    if (action->data().isValid() && action->data().toInt() == static_cast<int>(command)) {
      return action;
    }
  }
  return nullptr;
}

QAction* KeyAction(QWidget* frame, const char* name) {
  for (QAction* action : frame->actions()) {
    if (action->objectName() == QLatin1String(name)) return action;
  }
  return nullptr;
}

void AddKeys(QWidget* frame, const KeyEntry* begin, const KeyEntry* end,
             Qt::ShortcutContext context, bool withClose) {
  for (const KeyEntry* entry = begin; entry != end; ++entry) {
    if (entry->command == WindowKey::ChildClose && !withClose) continue;
    auto* action = new QAction(frame);
    action->setObjectName(QString::fromLatin1(entry->name));
    if (entry->desktopKey.isEmpty()) {
      action->setShortcut(entry->key);
    } else {
      action->setShortcuts({entry->key, entry->desktopKey});
    }
    action->setShortcutContext(context);
    const WindowKey command = entry->command;
    QObject::connect(action, &QAction::triggered, frame,
                     [frame, command] { ChildWindowCommand(frame, command); });
    frame->addAction(action);
  }
}

void RunMainCommand(QWidget* main, SystemCommand command) {
  QWindow* window = main->windowHandle();
  switch (command) {
    case SystemCommand::Restore:
      main->showNormal();
      break;
    case SystemCommand::Move:
      if (!window || !window->startSystemMove()) SoundAlarm(Alarm::Warning);
      break;
    case SystemCommand::Size:
      if (!window || !window->startSystemResize(Qt::RightEdge | Qt::BottomEdge)) {
        SoundAlarm(Alarm::Warning);
      }
      break;
    case SystemCommand::Minimize:
      main->showMinimized();
      break;
    case SystemCommand::Maximize:
      main->showMaximized();
      break;
    case SystemCommand::Close:
      main->close();
      break;
    case SystemCommand::NextWindow:
      break;
  }
}

void RunChildCommand(QMdiSubWindow* frame, SystemCommand command) {
  // The sub-window's own items know its state (Restore is off while it is
  // normal, Close while it may not close); a disabled item does nothing.
  QAction* item = MenuItem(frame, command);
  if (item && item->isEnabled()) item->trigger();
}

void RunCommand(QWidget* frame, SystemCommand command) {
  if (auto* child = qobject_cast<QMdiSubWindow*>(frame)) {
    RunChildCommand(child, command);
  } else {
    RunMainCommand(frame, command);
  }
}

void ShowSystemMenu(QWidget* frame) {
  if (auto* child = qobject_cast<QMdiSubWindow*>(frame)) {
    child->showSystemMenu();
  } else if (QMenu* menu = SystemMenu(frame)) {
    menu->popup(frame->mapToGlobal(QPoint(0, 0)));
  }
}

}  // namespace

QMenu* SystemMenu(QWidget* frame) {
  if (!frame) return nullptr;
  if (auto* child = qobject_cast<QMdiSubWindow*>(frame)) return child->systemMenu();
  return frame->findChild<QMenu*>(kSystemMenuName, Qt::FindDirectChildrenOnly);
}

QWidget* FrameOf(QWidget* window) {
  for (QWidget* widget = window; widget; widget = widget->parentWidget()) {
    if (auto* child = qobject_cast<QMdiSubWindow*>(widget)) return child;
  }
  return window ? window->window() : nullptr;
}

void ChildWindowCommand(QWidget* child, WindowKey key) {
  QWidget* frame = FrameOf(child);
  auto* subWindow = qobject_cast<QMdiSubWindow*>(frame);
  QWidget* main = subWindow ? subWindow->window() : frame;
  if (!main) return;
  switch (key) {
    case WindowKey::MainAppMenu:
      if (auto* window = qobject_cast<QMainWindow*>(main); window && window->menuBar()) {
        QMenuBar* bar = window->menuBar();
        if (!bar->actions().isEmpty()) bar->setActiveAction(bar->actions().first());
      }
      return;
    case WindowKey::MainClose:
      RunCommand(main, SystemCommand::Close);
      return;
    case WindowKey::MainRestore:
      RunCommand(main, SystemCommand::Restore);
      return;
    case WindowKey::MainMove:
      RunCommand(main, SystemCommand::Move);
      return;
    case WindowKey::MainSize:
      RunCommand(main, SystemCommand::Size);
      return;
    case WindowKey::MainMinimize:
      RunCommand(main, SystemCommand::Minimize);
      return;
    case WindowKey::MainMaximize:
      RunCommand(main, SystemCommand::Maximize);
      return;
    case WindowKey::MainSystemMenu:
      ShowSystemMenu(main);
      return;
    default:
      break;
  }
  if (!subWindow) return;  // no child window is active
  switch (key) {
    case WindowKey::ChildClose:
      RunCommand(subWindow, SystemCommand::Close);
      break;
    case WindowKey::ChildRestore:
      RunCommand(subWindow, SystemCommand::Restore);
      break;
    case WindowKey::ChildNext:
      RunCommand(subWindow, SystemCommand::NextWindow);
      break;
    case WindowKey::ChildMove:
      RunCommand(subWindow, SystemCommand::Move);
      break;
    case WindowKey::ChildSize:
      RunCommand(subWindow, SystemCommand::Size);
      break;
    case WindowKey::ChildMinimize:
      RunCommand(subWindow, SystemCommand::Minimize);
      break;
    case WindowKey::ChildMaximize:
      RunCommand(subWindow, SystemCommand::Maximize);
      break;
    case WindowKey::ChildSystemMenu:
      ShowSystemMenu(subWindow);
      break;
    default:
      break;
  }
}

void SetUpChildFrame(QMdiSubWindow* frame, bool closeEnabled) {
  QMenu* menu = frame->systemMenu();
  if (!menu) {
    menu = new QMenu(frame);
    frame->setSystemMenu(menu);
  }
  // The sub-window's own items keep their work (showNormal, the keyboard
  // move and size modes, close); they take the reader's texts and keys.
  QList<QAction*> own = menu->actions();
  for (QAction* action : own) menu->removeAction(action);
  for (const MenuEntry& entry : kChildMenu) {
    QAction* item = nullptr;
    for (QAction* action : own) {
      if (entry.qtText &&
          QString(action->text()).remove(QLatin1Char('&')) == QLatin1String(entry.qtText)) {
        item = action;
      }
    }
    if (!entry.qtText) {
      item = new QAction(menu);
      QObject::connect(item, &QAction::triggered, frame, [frame] {
        if (QMdiArea* area = frame->mdiArea()) area->activateNextSubWindow();
      });
    }
    if (!item) continue;
    item->setText(MenuText(entry.text));
    item->setShortcuts({});
    item->setData(static_cast<int>(entry.command));
    if (entry.command == SystemCommand::Close && !closeEnabled) continue;
    menu->addAction(item);
  }
  AddKeys(frame, std::begin(kChildKeys), std::end(kChildKeys), Qt::WidgetWithChildrenShortcut,
          closeEnabled);
  if (!closeEnabled) DisableCloseItem(frame, false);
  if (QWidget* window = frame->widget()) {
    auto* icons = new IconFollower(frame);
    icons->Follow(window);
    window->installEventFilter(icons);
  }
}

void SetUpMainFrame(QWidget* mainWindow) {
  auto* menu = new QMenu(mainWindow);
  menu->setObjectName(kSystemMenuName);
  for (const MenuEntry& entry : kMainMenu) {
    QAction* item = menu->addAction(MenuText(entry.text));
    item->setData(static_cast<int>(entry.command));
    const SystemCommand command = entry.command;
    QObject::connect(item, &QAction::triggered, mainWindow,
                     [mainWindow, command] { RunMainCommand(mainWindow, command); });
  }
  AddKeys(mainWindow, std::begin(kMainKeys), std::end(kMainKeys), Qt::WindowShortcut, true);
}

void EnableSystemMenuItem(QWidget* frame, SystemCommand item, bool enable) {
  if (QAction* action = MenuItem(frame, item)) action->setEnabled(enable);
}

void DisableCloseItem(QWidget* frame, bool enable) {
  if (enable || !frame) return;
  EnableSystemMenuItem(frame, SystemCommand::Close, false);
  if (QAction* key = KeyAction(frame, kChildCloseKeyName)) key->setEnabled(false);
  // A close button that could only refuse is no button: the title bar
  // keeps the others.
  if (auto* subWindow = qobject_cast<QMdiSubWindow*>(frame)) {
    subWindow->setWindowFlags((subWindow->windowFlags() | Qt::CustomizeWindowHint |
                               Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinMaxButtonsHint) &
                              ~Qt::WindowCloseButtonHint);
    subWindow->setStyle(FrameStyleWithoutClose());
  }
  if (!frame->property(kCloseGuardProperty).toBool()) {
    frame->setProperty(kCloseGuardProperty, true);
    frame->installEventFilter(new CloseGuard(frame));
  }
}

}  // namespace tavro
