#include "reader/shell/windows/window_placement.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include "reader/settings/settings_io.h"
#include "reader/shell/windows/child_window_keys.h"
#include "reader/shell/windows/main_window_messages.h"
#include "reader/widgets/window_messages.h"

namespace tavro {
namespace {

const char* const kBbsIdProperty = "tavroBbsId";
const char* const kReadingWindowProperty = "tavroPlacedReadingWindow";

QRect ScreenArea(const QWidget* window) {
  const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
}

// The reference area of a frame in the coordinates its geometry uses.
QRect ReferenceArea(const QWidget* frame) {
  if (qobject_cast<const QMdiSubWindow*>(frame) && frame->parentWidget()) {
    return frame->parentWidget()->rect();
  }
  return ScreenArea(frame);
}

// The frame's rectangle in reference coordinates, top-left origin.
QRect FrameRectangle(const QWidget* frame) {
  if (qobject_cast<const QMdiSubWindow*>(frame)) return frame->geometry();
  const QRect area = ScreenArea(frame);
  return QRect(frame->pos() - area.topLeft(), frame->size());
}

int TitleBarHeight(const QWidget* frame) {
  return frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame);
}

void SetFrameRectangle(QWidget* frame, const QRect& rectangle) {
  if (qobject_cast<QMdiSubWindow*>(frame)) {
    frame->setGeometry(rectangle);
  } else {
    const QRect area = ScreenArea(frame);
    frame->resize(rectangle.size());
    frame->move(rectangle.topLeft() + area.topLeft());
  }
}

QRect TopLeftRectangle(const WindowPlacement& placement, int referenceHeight) {
  return QRect(placement.x, referenceHeight - (placement.y + placement.cy), placement.cx,
               placement.cy);
}

bool FrameIsMaximized(const QWidget* frame) { return frame->windowState() & Qt::WindowMaximized; }
bool FrameIsMinimized(const QWidget* frame) { return frame->windowState() & Qt::WindowMinimized; }

// The frame of the reading window opened last, of those still open in the
// client and neither minimized nor maximized; none when there is none.
const QMdiSubWindow* LastReadingFrame(const QMdiArea* client, const QWidget* except) {
  const QList<QMdiSubWindow*> frames = client->subWindowList(QMdiArea::CreationOrder);
  for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
    const QWidget* window = (*frame)->widget();
    if (!window || window == except || !window->property(kReadingWindowProperty).toBool()) continue;
    if ((*frame)->isHidden() || FrameIsMinimized(*frame) || FrameIsMaximized(*frame)) continue;
    return *frame;
  }
  return nullptr;
}

// One title-bar height down and right from `last`; an edge that would pass
// the client's right or bottom edge starts again at its left or top.
QPoint CascadedFrom(const QMdiSubWindow* last, const QSize& size, const QSize& client) {
  const int step = TitleBarHeight(last);
  QPoint at = last->geometry().topLeft() + QPoint(step, step);
  if (at.x() + size.width() > client.width()) at.setX(0);
  if (at.y() + size.height() > client.height()) at.setY(0);
  return at;
}

}  // namespace

WindowPlacement QueryPlacement(QWidget* window) {
  WindowPlacement placement;
  QWidget* frame = FrameOf(window);
  if (!frame) return placement;
  const QRect rectangle = FrameRectangle(frame);
  const int referenceHeight = ReferenceArea(frame).height();
  placement.x = rectangle.x();
  placement.y = referenceHeight - (rectangle.y() + rectangle.height());
  placement.cx = rectangle.width();
  placement.cy = rectangle.height();
  placement.fl = kPlaceSize | kPlaceMove | (frame->isVisible() ? kPlaceShow : kPlaceHide);
  if (FrameIsMinimized(frame)) placement.fl |= kPlacementMinimized;
  if (FrameIsMaximized(frame)) placement.fl |= kPlacementMaximized;
  return placement;
}

void ApplyPlacement(QWidget* window, const WindowPlacement& placement) {
  QWidget* frame = FrameOf(window);
  if (!frame) return;
  SetFrameRectangle(frame, TopLeftRectangle(placement, ReferenceArea(frame).height()));
  if (placement.fl & kPlacementMinimized) {
    frame->showMinimized();
  } else if (placement.fl & kPlacementMaximized) {
    frame->showMaximized();
  } else if (placement.fl & kPlaceRestore) {
    frame->showNormal();
  } else if (!(placement.fl & kPlaceHide)) {
    frame->show();
  }
  frame->raise();
}

bool RestorePlacement(QWidget* window, const WindowPlacement& placement) {
  QWidget* frame = FrameOf(window);
  if (!frame) return false;
  WindowPlacement applied = placement;
  if (!IsMinimizedOrMaximized(placement)) {
    const QRect reference = ReferenceArea(frame);
    // A top-level placement starts at the frame's top, where the title bar is.
    if (!PlacementVisible(placement, reference.width(), reference.height(),
                          TitleBarHeight(frame))) {
      return false;
    }
    applied = FittedPlacement(placement, reference.width(), reference.height());
    applied.fl &= ~kPlaceHide;
  }
  applied.fl |= kPlaceShow;
  ApplyPlacement(frame, applied);
  return true;
}

void PlaceMainWindow(QWidget* mainWindow) {
  const WindowPlacement saved = Options().mainWindowPos;
  const bool present = saved.fl != 0;
  if (present && !IsMinimizedOrMaximized(saved) && RestorePlacement(mainWindow, saved)) return;
  const QRect screen = ScreenArea(mainWindow);
  WindowPlacement placement = DefaultMainPlacement(screen.width(), screen.height());
  if (IsMinimizedOrMaximized(saved)) {
    placement.fl &= ~kPlaceShow;
    placement.fl |= kPlaceHide;
  }
  ApplyPlacement(mainWindow, placement);
  if (IsMinimizedOrMaximized(saved)) RestorePlacement(mainWindow, saved);
}

void PlaceBbsList(QMdiArea* client, QWidget* bbsList) {
  const WindowPlacement saved = Options().bbsWindowPos;
  const bool present = saved.fl != 0;
  if (present && !IsMinimizedOrMaximized(saved) && RestorePlacement(bbsList, saved)) return;
  const QRect own = FrameRectangle(FrameOf(bbsList));
  WindowPlacement placement =
      DefaultBbsListPlacement(client->viewport()->height(), own.width(), own.height());
  if (IsMinimizedOrMaximized(saved)) {
    placement.fl &= ~kPlaceShow;
    placement.fl |= kPlaceHide;
  }
  ApplyPlacement(bbsList, placement);
  if (IsMinimizedOrMaximized(saved)) RestorePlacement(bbsList, saved);
}

void PlaceConferenceList(QMdiArea* client, QWidget* conferenceList, const std::string& bbsId) {
  WindowPlacement saved;
  if (LoadConferenceListPlacement(bbsId, saved, client->viewport()->height()) &&
      RestorePlacement(conferenceList, saved)) {
    return;
  }
  QWidget* frame = FrameOf(conferenceList);
  frame->show();
  frame->raise();
}

void PlaceReadingWindow(QMdiArea* client, QWidget* readingWindow, const std::string& bbsId,
                        ConferenceSelector conference) {
  readingWindow->setProperty(kReadingWindowProperty, true);
  WindowPlacement current = QueryPlacement(readingWindow);
  Send(readingWindow, ReadingWindowPlacing{current});
  WindowPlacement saved;
  if (LoadReadWindowPlacement(bbsId, conference, saved, client->viewport()->height())) {
    if (RestorePlacement(readingWindow, saved)) return;
    current = QueryPlacement(readingWindow);
    current.fl = kPlaceShow | kPlaceMove | kPlaceSize;
    ApplyPlacement(readingWindow, current);
    return;
  }
  WindowPlacement& defaults = Options().readMsgPos;
  if (defaults.cx == 0) defaults = FirstReadingPlacement();
  WindowPlacement placement = defaults;
  const bool maximized = defaults.fl & kPlacementMaximized;
  placement.fl = maximized ? kPlacementMaximized | kPlaceShow | kPlaceMove | kPlaceSize
                           : kPlaceRestore | kPlaceShow | kPlaceMove | kPlaceSize;
  // New windows do not hide the one opened before them.
  const QSize clientSize = client->viewport()->size();
  const QMdiSubWindow* last = maximized ? nullptr : LastReadingFrame(client, readingWindow);
  if (last) {
    const QPoint at = CascadedFrom(last, QSize(placement.cx, placement.cy), clientSize);
    placement.x = at.x();
    placement.y = clientSize.height() - (at.y() + placement.cy);
  }
  ApplyPlacement(readingWindow, placement);
}

void KeepRelativePlacement(QWidget* window, const OwnerPlacements* owner,
                           RelativePlacement& record) {
  QWidget* frame = FrameOf(window);
  QWidget* parent = frame ? frame->parentWidget() : nullptr;
  if (!parent) return;
  const QRect rectangle = frame->geometry();
  if (!owner) {
    const WindowPlacement placement = QueryPlacement(frame);
    RecordRelativePlacement(record, placement.x, placement.y, parent->height());
    return;
  }
  const WindowPlacement& current = owner->current;
  const WindowPlacement& previous = owner->previous;
  const bool ownerHasSize = current.cx != 0 && current.cy != 0;
  if (FrameIsMaximized(frame)) {
    // The client keeps a maximized sub-window covering it.
    if (ownerHasSize) {
      const WindowPlacement placement = QueryPlacement(frame);
      RecordRelativePlacement(record, placement.x, placement.y, parent->height());
    }
    return;
  }
  if (FrameIsMinimized(frame) || !ownerHasSize) return;
  if (previous.cy != 0) {
    // Bottom-up coordinates in the client as it was, moved with the owner.
    int x = rectangle.x();
    int y = previous.cy - (rectangle.y() + rectangle.height());
    FollowOwner(current, previous, x, y);
    frame->move(x, current.cy - (y + rectangle.height()));
    RecordRelativePlacement(record, x, y, current.cy);
    return;
  }
  frame->move(record.left, record.top - rectangle.height());
}

void SetWindowBbsId(QWidget* window, const std::string& bbsId) {
  window->setProperty(kBbsIdProperty, QString::fromStdString(bbsId));
}

std::string WindowBbsId(const QWidget* window) {
  return window->property(kBbsIdProperty).toString().toStdString();
}

}  // namespace tavro
