/*
 * Finds the help panel for a request or for the focused control and shows it in a single, reused
 * window. F1 arrives through an application-wide event filter, HelpPanelForFocus turns the focus
 * into a panel name, and Show turns that into a file for HelpWindow::ShowPage, which loads it only
 * if it exists. The free functions reach the same path through `currentInstance`, so a
 * HelpInstance must be alive for them to do anything. A false result means that no page was shown.
 */
#include "reader/shell/windows/help_window.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <string>

#include "reader/resources/help_table.h"
#include "reader/widgets/message_box.h"

namespace tavro {

const char* const kHelpPanelDirectory = ":/help";

namespace {

constexpr const char* kIndexPage = "index.html";
constexpr const char* kUsingHelpPage = "using-help.html";

// Set by the first HelpInstance and cleared by its destructor; a second one made meanwhile does
// not replace it.
HelpInstance* currentInstance = nullptr;

QString PanelPage(std::string_view panel) {
  return QString::fromUtf8(panel.data(), static_cast<int>(panel.size())) + ".html";
}

// Qt names some widgets of its own; those are no controls of the table.
bool HasOwnName(const QWidget* widget) {
  // Qt gives inner widgets names such as "qt_scrollarea_viewport"; counting them would stop the
  // walk outwards before it reached the real control.
  const QString& name = widget->objectName();
  return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

std::string NameOf(const QWidget* widget) { return widget->objectName().toStdString(); }

}  // namespace

HelpWindow::HelpWindow(const QString& panelDirectory, QWidget* owner)
    : QWidget(owner, Qt::Window),
      directory_(panelDirectory),
      browser_(new QTextBrowser(this)),
      back_(new QPushButton(QStringLiteral("&Back"), this)),
      forward_(new QPushButton(QStringLiteral("&Forward"), this)) {
  setWindowTitle(QString::fromUtf8(kHelpWindowTitle));
  auto* index = new QPushButton(QStringLiteral("&Index"), this);
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  back_->setEnabled(false);
  forward_->setEnabled(false);
  browser_->setOpenExternalLinks(false);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(index);
  buttons->addWidget(back_);
  buttons->addWidget(forward_);
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(browser_, 1);

  connect(index, &QPushButton::clicked, this, [this] { ShowPage(kIndexPage); });
  connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
  connect(forward_, &QPushButton::clicked, browser_, &QTextBrowser::forward);
  connect(browser_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QPushButton::setEnabled);
  connect(close, &QPushButton::clicked, this, &QWidget::hide);
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
          &QWidget::hide);
  resize(640, 540);
}

QUrl HelpWindow::PageUrl(const QString& fileName) const {
  const QString path = directory_ + '/' + fileName;
  // QUrl needs the qrc scheme for resources: ":/help/index.html" becomes "qrc:/help/index.html",
  // while a plain directory gives a file URL.
  return path.startsWith(':') ? QUrl(QStringLiteral("qrc") + path) : QUrl::fromLocalFile(path);
}

bool HelpWindow::ShowPage(const QString& fileName) {
  // Tested first so that a missing page leaves the shown page and the window as they were.
  if (!QFile::exists(directory_ + '/' + fileName)) return false;
  browser_->setSource(PageUrl(fileName));
  show();
  raise();
  activateWindow();
  return true;
}

HelpInstance::HelpInstance(const QString& panelDirectory)
    : directory_(panelDirectory), available_(QFile::exists(panelDirectory + '/' + kIndexPage)) {
  if (!currentInstance) currentInstance = this;
  // Without the index page no filter is installed, so F1 then reaches the widgets as an ordinary
  // key.
  if (available_ && qApp) qApp->installEventFilter(this);
}

HelpInstance::~HelpInstance() {
  if (currentInstance == this) currentInstance = nullptr;
  delete window_.data();
}

void HelpInstance::Associate(QWidget* frame) {
  frame_ = frame;
  // Qt::Window must be given again, since setParent would otherwise turn the help window into a
  // child drawn inside the frame.
  if (window_) window_->setParent(frame, Qt::Window);
}

bool HelpInstance::Show(const QString& fileName) {
  if (!available_) return false;
  // Help asked for in a modal dialog (its F1 or Help button) belongs to
  // that dialog: a window outside it would be blocked, unable to close and
  // in front of the dialog's buttons.
  QWidget* owner = QApplication::activeModalWidget();
  if (!owner) owner = frame_;
  // A modal dialog that owned the window deletes it with itself; the QPointer is then null and a
  // new window is made.
  if (!window_) {
    window_ = new HelpWindow(directory_, owner);
  } else if (window_->parentWidget() != owner) {
    // Reparenting hides the window; ShowPage below shows it again.
    window_->setParent(owner, Qt::Window);
  }
  return window_->ShowPage(fileName);
}

bool HelpInstance::ShowPanel(std::string_view panel) { return Show(PanelPage(panel)); }
bool HelpInstance::ShowIndex() { return Show(kIndexPage); }
bool HelpInstance::ShowUsingHelp() { return Show(kUsingHelpPage); }
bool HelpInstance::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
    return QObject::eventFilter(watched, event);
  }
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) {
    return QObject::eventFilter(watched, event);
  }
  // Key events reach the focused control first.
  auto* focus = static_cast<QWidget*>(watched);
  for (QWidget* widget = focus; widget; widget = widget->parentWidget()) {
    if (qobject_cast<HelpWindow*>(widget)) {
      ShowUsingHelp();
      return true;
    }
  }
  // The key is consumed even when no page could be shown; passed on, an unhandled F1 would go to
  // the parent widget and come through this filter again.
  ShowPanel(HelpPanelForFocus(focus));
  return true;
}

HelpInstance* CurrentHelpInstance() { return currentInstance; }

bool ShowHelpPanel(std::string_view panel) {
  return currentInstance && currentInstance->ShowPanel(panel);
}
bool ShowHelpIndex() { return currentInstance && currentInstance->ShowIndex(); }
bool ShowUsingHelp() { return currentInstance && currentInstance->ShowUsingHelp(); }

std::string_view HelpPanelForFocus(const QWidget* focus) {
  const QWidget* control = focus;
  while (control && !HasOwnName(control)) control = control->parentWidget();
  // Starts at the focus itself, not at `control`, and goes innermost first, so a dialog's own
  // panel wins over that of a window around it.
  for (const QWidget* widget = focus; widget; widget = widget->parentWidget()) {
    if (const auto panel = WindowHelpPanel(NameOf(widget))) return *panel;
  }
  if (!control) return kGeneralHelpPanel;
  const std::string controlName = NameOf(control);
  for (const QWidget* widget = control; widget; widget = widget->parentWidget()) {
    if (!HasOwnName(widget)) continue;
    // The control's name stays fixed while the surrounding name changes: the control itself is
    // tried first, then each named widget further out.
    if (const auto panel = ControlHelpPanel(NameOf(widget), controlName)) return *panel;
  }
  return kGeneralHelpPanel;
}

void ReportHelpMissing(QWidget* owner) {
  ShowMessageBox(owner, Alarm::None, QMessageBox::Warning, QStringLiteral("Tavro"),
                 QStringLiteral("Help file not found or not available."));
}

}  // namespace tavro
