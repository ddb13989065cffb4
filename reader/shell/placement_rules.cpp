#include "reader/shell/placement_rules.h"

#include <algorithm>

namespace tavro {

bool PlacementVisible(const WindowPlacement& placement, int referenceWidth, int referenceHeight,
                      int titleBarHeight) {
  // 64-bit sums: the record comes from the profile and may hold anything.
  const std::int64_t x = placement.x, y = placement.y, cx = placement.cx, cy = placement.cy;
  if (cx <= 0 || cy <= 0) return false;
  if (x > referenceWidth || y > referenceHeight) return false;
  if (x + cx < 0 || y + cy < 0) return false;
  return y + cy - titleBarHeight <= referenceHeight;
}

WindowPlacement FittedPlacement(const WindowPlacement& placement, int referenceWidth,
                                int referenceHeight) {
  WindowPlacement fitted = placement;
  fitted.cx = std::clamp(placement.cx, 1, std::max(1, referenceWidth));
  fitted.cy = std::clamp(placement.cy, 1, std::max(1, referenceHeight));
  fitted.x = std::clamp(placement.x, 0, std::max(0, referenceWidth - fitted.cx));
  fitted.y = std::clamp(placement.y, 0, std::max(0, referenceHeight - fitted.cy));
  return fitted;
}

WindowPlacement DefaultMainPlacement(int screenWidth, int screenHeight) {
  WindowPlacement placement;
  placement.fl = kPlaceSize | kPlaceMove | kPlaceZOrder | kPlaceShow;
  placement.x = 2;
  placement.y = screenHeight / 8;
  placement.cx = screenWidth - 6;
  placement.cy = screenHeight - screenHeight / 8;
  return placement;
}

WindowPlacement DefaultBbsListPlacement(int clientHeight, int listWidth, int listHeight) {
  WindowPlacement placement;
  placement.fl = kPlaceShow | kPlaceMove | kPlaceSize;
  placement.x = 3;
  placement.y = clientHeight - listHeight - 3;
  placement.cx = listWidth;
  placement.cy = listHeight;
  return placement;
}

WindowPlacement FirstReadingPlacement() {
  WindowPlacement placement;
  placement.x = 2;
  placement.y = 2;
  placement.cx = 490;
  placement.cy = 330;
  return placement;
}

void RecordRelativePlacement(RelativePlacement& record, int x, int y, int parentHeight) {
  if (parentHeight == 0) return;
  record.left = static_cast<std::int16_t>(x);
  record.top = static_cast<std::int16_t>(parentHeight - y);
}

void FollowOwner(const WindowPlacement& current, const WindowPlacement& previous, int& x, int& y) {
  y = static_cast<std::int16_t>(y + (current.cy - previous.cy));
  x = static_cast<std::int16_t>(x + (current.x - previous.x));
}

}  // namespace tavro
