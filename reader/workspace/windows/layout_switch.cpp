#include "reader/workspace/windows/layout_switch.h"

#include <QAction>
#include <QMdiArea>
#include <QTimer>
#include <QTreeView>

#include "reader/browse/windows/bbs_list.h"
#include "reader/browse/windows/bbs_list_model.h"
#include "reader/shell/windows/child_window_keys.h"
#include "reader/shell/windows/main_window.h"
#include "reader/workspace/windows/one_window_view.h"

namespace tavro {

OneWindowView* ShownOneWindowView(const MainWindow& main) {
  return main.Workspace()->viewport()->findChild<OneWindowView*>(QString(),
                                                                 Qt::FindDirectChildrenOnly);
}

void ShowLayout(MainWindow& main, Layout layout) {
  OneWindowView* shown = ShownOneWindowView(main);
  // The BBS list gives way to the folder tree, which lists the same BBSes.
  QWidget* bbsFrame = main.BbsListWindow() ? FrameOf(main.BbsListWindow()) : nullptr;
  if (layout == Layout::kOneWindow && !shown) {
    auto* view = new OneWindowView(main.Workspace()->viewport());
    main.SetLayoutView(view);
    if (const auto* list = qobject_cast<BbsList*>(main.BbsListWindow())) {
      view->FollowBbsList(*list->Model());
    }
    view->lower();  // the workspace's dialogs stay above it
    view->show();
    if (bbsFrame) bbsFrame->hide();
    view->Tree()->setFocus();
  } else if (layout == Layout::kWindows && shown) {
    delete shown;  // keeps its read marks and splitter sizes
    if (bbsFrame) bbsFrame->show();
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
