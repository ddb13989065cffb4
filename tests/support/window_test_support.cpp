#include "tests/support/window_test_support.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTreeView>

#include "reader/search/windows/program_search_index.h"
#include "reader/settings/program_options.h"
#include "reader/settings/settings_io.h"
#include "reader/shell/startup_options.h"

namespace tavro {

bool TitleBarHasCloseButton(QWidget* frame) {
  QStyleOptionTitleBar bar;
  bar.initFrom(frame);
  bar.titleBarFlags = frame->windowFlags();
  bar.subControls = QStyle::SC_All;
  bar.rect = QRect(0, 0, frame->width(), frame->style()->pixelMetric(QStyle::PM_TitleBarHeight));
  return !frame->style()
              ->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarCloseButton, frame)
              .isEmpty();
}

bool KeepsColumns(const QFont& font) {
  const QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance(QLatin1Char('i'));
  for (const QChar c : QStringLiteral("W.m|#-")) {
    if (metrics.horizontalAdvance(c) != width) return false;
  }
  return width > 0;
}

void CheckModel(QAbstractItemModel* model) {
  new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest,
                               model);
}

QStringList ShownRows(const QTreeView* view, int column) {
  QStringList rows;
  const QAbstractItemModel* model = view->model();
  if (!model) return rows;
  for (QModelIndex row = model->index(0, 0); row.isValid(); row = view->indexBelow(row)) {
    int depth = 0;
    for (QModelIndex up = row.parent(); up.isValid(); up = up.parent()) ++depth;
    rows << QString(depth, QLatin1Char('.')) + row.siblingAtColumn(column).data().toString();
  }
  return rows;
}

TestHome::TestHome(std::optional<Layout> layout) {
  qputenv("TAVRO_HOME", Path().toUtf8());
  Options() = DefaultProgramOptions();
  sliderEnabled = true;
  if (!layout) return;
  QDir().mkpath(Path());
  ProfileFile profile(ProfilePath(ProgramPath()));
  LayoutSettings settings;
  settings.layout = *layout;
  if (!SaveLayoutSettings(settings, profile)) qWarning("The test home's profile was not written");
}

TestHome::~TestHome() {
  // The search index worker reads the BBSes by their names in the current
  // directory: it stops before the directory changes, so that no late job
  // reads or writes another home.
  StopProgramSearchIndex();
  // Leave the directory before it goes away.
  QDir::setCurrent(QDir::tempPath());
}

std::string TestHome::ProgramPath() const { return (Path() + "/tavro").toStdString(); }

MessageBoxDriver::MessageBoxDriver(QMessageBox::StandardButton answer) : answer_(answer) {
  connect(&timer_, &QTimer::timeout, this, &MessageBoxDriver::Answer);
  timer_.start(10);
}

void MessageBoxDriver::Answer() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box || !box->isVisible()) return;
  captions << box->windowTitle();
  texts << box->text();
  defaults << box->standardButton(box->defaultButton());
  QAbstractButton* button = box->button(queued_.isEmpty() ? answer_ : queued_.takeFirst());
  if (!button) button = box->escapeButton();
  if (!button && !box->buttons().isEmpty()) button = box->buttons().first();
  if (button) button->click();
}

StartedReader::StartedReader(QMessageBox::StandardButton answer, const WindowWiring& wire)
    : boxes(answer), session(StartReader({}, wire)) {}

}  // namespace tavro
