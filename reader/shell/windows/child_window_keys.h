// The keyboard commands that move, size, minimize, restore and close the
// main window or the active window inside it, and the system menus they
// act through.
#pragma once

class QMdiSubWindow;
class QMenu;
class QWidget;

namespace tavro {

enum ChildWindowKeyId : int {
  kMainAppMenuKey = 30000,      // F10
  kMainCloseKey = 30001,        // Alt+F4
  kMainRestoreKey = 30002,      // Alt+F5
  kMainMoveKey = 30003,         // Alt+F7
  kMainSizeKey = 30004,         // Alt+F8
  kMainMinimizeKey = 30005,     // Alt+F9
  kMainMaximizeKey = 30006,     // Alt+F10
  kMainSystemMenuKey = 30007,   // Alt+Space
  kChildCloseKey = 30008,       // Ctrl+F4
  kChildRestoreKey = 30009,     // Ctrl+F5
  kChildNextKey = 30010,        // Ctrl+F6
  kChildMoveKey = 30011,        // Ctrl+F7
  kChildSizeKey = 30012,        // Ctrl+F8
  kChildMinimizeKey = 30013,    // Ctrl+F9
  kChildMaximizeKey = 30014,    // Ctrl+F10
  kChildSystemMenuKey = 30015,  // Alt+-
};

enum class SystemCommand { Restore, NextWindow, Move, Size, Minimize, Maximize, Close };

// Carries out a key command for `child` (a window inside the main client,
// or any widget in one) or for the main window; true when `id` is one of
// the ids above. Move and size from the keyboard are left to the window
// system where it offers them; where it refuses, the alarm sounds.
bool ChildWindowCommand(QWidget* child, int id);

// The system menu of a frame: the sub-window's own, or the main window's.
QMenu* SystemMenu(QWidget* frame);
// The frame that holds `window`: its sub-window inside the main client, or
// its top-level window.
QWidget* FrameOf(QWidget* window);

// Gives a new sub-window the reader's system menu (with "~Close\tCtrl+F4"
// unless `closeEnabled` is false) and its key table: all the keys above,
// but Ctrl+F4 only while Close is enabled.
void SetUpChildFrame(QMdiSubWindow* frame, bool closeEnabled);
// The main window's system menu and its keys 30000 .. 30007.
void SetUpMainFrame(QWidget* mainWindow);

void SetSysMenuItem(QWidget* frame, SystemCommand item, bool enable);
// With `enable` false the frame's Close is disabled: its system menu item,
// its key and its title-bar button; it then closes only with the main window.
void DisableCloseItem(QWidget* frame, bool enable);

}  // namespace tavro
