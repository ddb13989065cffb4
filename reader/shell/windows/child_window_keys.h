// The keyboard commands that move, size, minimize, restore and close the
// main window or the active window inside it, and the system menus they
// act through.
#pragma once

class QMdiSubWindow;
class QMenu;
class QWidget;

namespace tavro {

// The key commands: the main window's and those of the active window inside
// it (its sub-window).
enum class WindowKey {
  MainAppMenu,      // F10
  MainClose,        // Alt+F4
  MainRestore,      // Alt+F5
  MainMove,         // Alt+F7
  MainSize,         // Alt+F8
  MainMinimize,     // Alt+F9
  MainMaximize,     // Alt+F10
  MainSystemMenu,   // Alt+Space
  ChildClose,       // Ctrl+F4
  ChildRestore,     // Ctrl+F5
  ChildNext,        // Ctrl+F6
  ChildMove,        // Ctrl+F7
  ChildSize,        // Ctrl+F8
  ChildMinimize,    // Ctrl+F9
  ChildMaximize,    // Ctrl+F10
  ChildSystemMenu,  // Alt+-
};

enum class SystemCommand { Restore, NextWindow, Move, Size, Minimize, Maximize, Close };

// Carries out a key command for `child` (a window inside the workspace, or
// any widget in one) or for the main window. Move and size from the
// keyboard are left to the window system where it offers them; where it
// refuses, the alarm sounds.
void ChildWindowCommand(QWidget* child, WindowKey key);

// The system menu of a frame: the sub-window's own, or the main window's.
QMenu* SystemMenu(QWidget* frame);
// The frame that holds `window`: its sub-window inside the workspace, or
// its top-level window.
QWidget* FrameOf(QWidget* window);

// Gives a new sub-window the reader's system menu (with "~Close\tCtrl+F4"
// unless `closeEnabled` is false) and its key table: all the keys above,
// but Ctrl+F4 only while Close is enabled.
void SetUpChildFrame(QMdiSubWindow* frame, bool closeEnabled);
// The main window's system menu and its keys (the Main ones above).
void SetUpMainFrame(QWidget* mainWindow);

void EnableSystemMenuItem(QWidget* frame, SystemCommand item, bool enable);
// With `enable` false the frame's Close is disabled: its system menu item,
// its key, and its title-bar button goes; it then closes only with the main
// window.
void DisableCloseItem(QWidget* frame, bool enable);

}  // namespace tavro
