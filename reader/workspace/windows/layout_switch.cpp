#include "reader/workspace/windows/layout_switch.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QTreeView>
#include <optional>
#include <string>

#include "reader/browse/windows/bbs_list.h"
#include "reader/browse/windows/bbs_list_model.h"
#include "reader/browse/windows/conference_list.h"
#include "reader/reading/sort_order.h"
#include "reader/reading/windows/reading_window.h"
#include "reader/shell/windows/child_window_keys.h"
#include "reader/shell/windows/main_window.h"
#include "reader/workspace/windows/one_window_view.h"

namespace tavro {
namespace {

struct ShownView {
  std::string directory;
  ConferenceSelector selector = 0;
};

// The reading windows close, then the conference lists, each as when it
// closes itself, so that their read marks are in the files before the
// layout reads them; the view of the active reading window is returned.
std::optional<ShownView> CloseClassicWindows(MainWindow& main) {
  std::optional<ShownView> active;
  QMdiArea* workspace = main.Workspace();
  if (QMdiSubWindow* frame = workspace->activeSubWindow()) {
    if (auto* reading = qobject_cast<ReadingWindow*>(frame->widget())) {
      active = ShownView{reading->State().directory, reading->State().selector};
    }
  }
  const QList<QMdiSubWindow*> frames = workspace->subWindowList(QMdiArea::CreationOrder);
  for (const bool readingWindows : {true, false}) {
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
      QWidget* window = (*it)->widget();
      const bool closes = readingWindows ? qobject_cast<ReadingWindow*>(window) != nullptr
                                         : qobject_cast<ConferenceList*>(window) != nullptr;
      if (closes && (*it)->isVisible()) (*it)->close();
    }
  }
  return active;
}

// The message the layout shows, for the classic windows to show it again.
struct LayoutSpot {
  std::string directory;
  ConferenceSelector selector = 0;
  std::int32_t block = -1;  // none in an empty view
};

std::optional<LayoutSpot> ShownMessageOf(const OneWindowView& view) {
  const ReadingState* state = view.State();
  if (!state) return std::nullopt;
  LayoutSpot shown{state->directory, state->selector};
  const std::uint16_t messageIndex = OrderToIndex(*state, state->position);
  if (messageIndex < state->index.size()) shown.block = state->index[messageIndex].block;
  return shown;
}

// A conference's message in its reading window, opened from its conference
// list; the other views' BBS in its conference list.
void ShowInClassicWindows(MainWindow& main, const LayoutSpot& shown) {
  auto* list = qobject_cast<BbsList*>(main.BbsListWindow());
  if (!list || !list->SelectDirectory(shown.directory)) return;
  if (shown.selector >= 0 && shown.block >= 0) {
    ShowFoundMessage message{shown.directory, static_cast<std::uint16_t>(shown.selector),
                             shown.block};
    Send(list, message);
    if (message.shown) return;
  }
  list->Open();
}

}  // namespace

OneWindowView* ShownOneWindowView(const MainWindow& main) {
  return main.Workspace()->viewport()->findChild<OneWindowView*>(QString(),
                                                                 Qt::FindDirectChildrenOnly);
}

void ShowLayout(MainWindow& main, Layout layout) {
  OneWindowView* shown = ShownOneWindowView(main);
  // The BBS list gives way to the folder tree, which lists the same BBSes.
  QWidget* bbsFrame = main.BbsListWindow() ? FrameOf(main.BbsListWindow()) : nullptr;
  if (layout == Layout::kOneWindow && !shown) {
    const std::optional<ShownView> reading = CloseClassicWindows(main);
    auto* view = new OneWindowView(main.Workspace()->viewport());
    main.SetLayoutView(view);
    if (const auto* list = qobject_cast<BbsList*>(main.BbsListWindow())) {
      view->FollowBbsList(*list->Model());
    }
    view->lower();  // the workspace's dialogs stay above it
    view->show();
    if (bbsFrame) bbsFrame->hide();
    view->Tree()->setFocus();
    // The active reading window's view where it was; at start-up the view
    // shown when the layout was left.
    if (reading) {
      view->ShowView(reading->directory, reading->selector);
    } else if (const std::optional<LayoutView> last = LoadLayoutSettings().view) {
      view->ShowView(last->directory, last->selector);
    }
  } else if (layout == Layout::kWindows && shown) {
    const std::optional<LayoutSpot> position = ShownMessageOf(*shown);
    delete shown;  // keeps its read marks, splitter sizes and view
    if (bbsFrame) bbsFrame->show();
    if (position) ShowInClassicWindows(main, *position);
  }
  const MainCommand checked =
      layout == Layout::kOneWindow ? MainCommand::OneWindowLayout : MainCommand::WindowsLayout;
  if (QAction* action = main.CommandAction(checked)) action->setChecked(true);
  LayoutSettings settings = LoadLayoutSettings();
  if (settings.layout != layout) {
    settings.layout = layout;
    SaveLayoutSettings(settings);
  }
}

void WireLayouts(MainWindow& main) {
  main.SetCommandHandler(MainCommand::WindowsLayout,
                         [](MainWindow& m) { ShowLayout(m, Layout::kWindows); });
  main.SetCommandHandler(MainCommand::OneWindowLayout,
                         [](MainWindow& m) { ShowLayout(m, Layout::kOneWindow); });
  // After the main window's Initialize has made the BBS list.
  QTimer::singleShot(0, &main, [&main] {
    if (LoadLayoutSettings().layout == Layout::kOneWindow) ShowLayout(main, Layout::kOneWindow);
  });
}

}  // namespace tavro
