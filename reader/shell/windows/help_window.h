// The help window: HTML panels from the program's resources, one per panel
// name of the help table, shown in one window of their own.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <string_view>

class QPushButton;
class QTextBrowser;
class QUrl;

namespace tavro {

// Where the panels lie: "index.html", "using-help.html" and "<panel>.html".
extern const char* const kHelpPanelDirectory;
constexpr const char* kHelpWindowTitle = "Help for Vandrel's TAVRO";

class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  HelpWindow(const QString& panelDirectory, QWidget* owner);
  // Shows the page `fileName` of the panel directory; false when it is missing.
  bool ShowPage(const QString& fileName);
  QTextBrowser* Browser() const { return browser_; }

 private:
  QUrl PageUrl(const QString& fileName) const;

  QString directory_;
  QTextBrowser* browser_;
  QPushButton* back_;
  QPushButton* forward_;
};

// The program's help instance. Start-up makes one; while it exists the F1
// key anywhere in the program shows the panel the help table gives for the
// focused control, and the functions below reach it.
class HelpInstance : public QObject {
  Q_OBJECT

 public:
  explicit HelpInstance(const QString& panelDirectory = kHelpPanelDirectory);
  ~HelpInstance() override;

  // False when the panels cannot be loaded: help then does nothing.
  bool IsAvailable() const { return available_; }
  // The help window then belongs to `frame` (shown over it, closed with it).
  void Associate(QWidget* frame);
  bool ShowPanel(std::string_view panel);
  bool ShowIndex();
  bool ShowUsingHelp();
  HelpWindow* Window() const { return window_; }  // null until first shown

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Show(const QString& fileName);

  QString directory_;
  bool available_;
  QPointer<QWidget> frame_;
  QPointer<HelpWindow> window_;
};

// The instance start-up made, or null.
HelpInstance* CurrentHelpInstance();
// These do nothing and return false without an available instance.
bool ShowHelpPanel(std::string_view panel);
bool ShowHelpIndex();
bool ShowUsingHelp();

// The panel F1 shows for the focused widget `focus`. The first widget from
// it outwards that has a name of ours (not Qt's own "qt_...") is the
// control; a window around it with a panel of its own gives that panel,
// else the control table's entry for the control in one of the named
// widgets around it (itself included), else the general panel.
std::string_view HelpPanelForFocus(const QWidget* focus);

// "Help file not found or not available.", caption "Tavro", owned by `owner`.
void ReportHelpMissing(QWidget* owner);

}  // namespace tavro
