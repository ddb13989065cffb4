// What the options dialogs share: the modal frame with OK, Cancel and Help,
// the raised frames around their groups of controls, and the way to the
// help panels, which the program hands them.
#pragma once

#include <QDialog>
#include <functional>
#include <vector>

class QHBoxLayout;
class QPushButton;

namespace tavro {

// Shows the help panel of `control` (the help table knows the dialogs'
// controls by their names).
using HelpRequest = std::function<void(const QWidget* control)>;

class OptionsDialog : public QDialog {
  Q_OBJECT

 public:
  QPushButton* OkButton() const { return okButton_; }

 protected:
  // `name` is the dialog's objectName, `title` its window title.
  OptionsDialog(QWidget* owner, const char* name, const char* title, HelpRequest help);

  // OK (the default button, calling Accept), Cancel and Help in a row.
  QHBoxLayout* MakeButtons();
  // Draws a raised frame around `group` from now on.
  void Frame(QWidget* group);
  // A checked entry that failed: `text` in an error box, the focus on `field`.
  void Refuse(QWidget* field, const QString& text);
  // OK: checks what was entered, stores it and closes, or stays open.
  virtual void Accept() = 0;

  void paintEvent(QPaintEvent* event) override;

 private:
  HelpRequest help_;
  std::vector<QWidget*> framed_;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QPushButton* helpButton_ = nullptr;
};

// Runs the options dialog `Dialog` modally; true after OK, which has
// changed the settings and raised optionsChanged.
template <typename Dialog>
bool RunOptionsDialog(QWidget* owner, const HelpRequest& help) {
  Dialog dialog(owner, help);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace tavro
