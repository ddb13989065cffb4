// The placement rules of the reader's windows, in the coordinates the
// profile stores: y counts upward from the bottom edge of the reference
// (the screen or the parent window). Windows convert their geometry.
#pragma once

#include <cstdint>

#include "reader/settings/program_options.h"

namespace tavro {

// Flags of a WindowPlacement beside minimized and maximized.
constexpr std::uint32_t kPlaceSize = 0x0001;
constexpr std::uint32_t kPlaceMove = 0x0002;
constexpr std::uint32_t kPlaceZOrder = 0x0004;
constexpr std::uint32_t kPlaceShow = 0x0008;
constexpr std::uint32_t kPlaceHide = 0x0010;
constexpr std::uint32_t kPlaceRestore = 0x1000;

inline bool IsMinimizedOrMaximized(const WindowPlacement& placement) {
  return (placement.fl & (kPlacementMinimized | kPlacementMaximized)) != 0;
}

// A saved placement is used only when it has a size and part of the window
// and all of its title bar can be seen inside the reference area. `titleBarHeight` is the
// part of the placed rectangle the title bar takes at its top (0 when the
// title bar lies outside the rectangle).
bool PlacementVisible(const WindowPlacement& placement, int referenceWidth, int referenceHeight,
                      int titleBarHeight);
// A visible placement brought wholly inside the reference area, so that no
// control of the window lies beyond it: a size larger than the area shrinks
// to it, then the rectangle moves in from the edges it passes.
WindowPlacement FittedPlacement(const WindowPlacement& placement, int referenceWidth,
                                int referenceHeight);

// The main window's place when none was saved: nearly the whole screen,
// leaving its lower eighth free.
WindowPlacement DefaultMainPlacement(int screenWidth, int screenHeight);
// The BBS list's place when none was saved: its own size, in the client's
// top-left corner.
WindowPlacement DefaultBbsListPlacement(int clientHeight, int listWidth, int listHeight);
// The first reading window's place when neither a saved placement nor a
// default exists; it becomes the default.
WindowPlacement FirstReadingPlacement();

// Where a window inside the main client stays when the client changes:
// its left edge and the distance of its bottom edge from the parent's top.
struct RelativePlacement {
  std::int16_t left = 0;
  std::int16_t top = 0;
};

// The window (x, y) was moved inside a parent of `parentHeight`.
void RecordRelativePlacement(RelativePlacement& record, int x, int y, int parentHeight);
// The owner changed from `previous` to `current`: the window's new (x, y),
// which keeps its distance from the owner's top-left corner (16-bit, as
// the owner's sizes are). Only for a previous height that is not 0.
void FollowOwner(const WindowPlacement& current, const WindowPlacement& previous, int& x, int& y);

}  // namespace tavro
