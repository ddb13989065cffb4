// The "Copy" dialog of a reading window: the message shown, or the part of
// it that is marked, to the clipboard or to a file, with or without its
// particulars before it; and the marked text as a new tagline.
#pragma once

#include <QDialog>
#include <QString>

#include "reader/compose/message_copy.h"
#include "reader/files/control_file.h"
#include "reader/files/messages_dat.h"

class QCheckBox;
class QPushButton;
class QRadioButton;

namespace tavro {

// What the reading window gives the dialog of its message.
struct CopySource {
  QString text;       // as shown, lines ended by a line feed
  int markStart = 0;  // the marked characters of `text`; none when equal
  int markEnd = 0;
  QString hiddenKludges;  // the kludge lines the window hides above `text`; empty: none
  const ControlInfo* control = nullptr;
  const MessageHeader* header = nullptr;
};

class CopyDialog : public QDialog {
  Q_OBJECT

 public:
  // `options` are the window's, remembered when the user copies.
  CopyDialog(QWidget* owner, CopySource source, CopyOptions& options);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void BuildControls();
  void ShowOptions();
  void Copy();
  void Swipe();
  // What goes to the destination: the header block and the text chosen.
  QString CopiedText() const;
  QString MarkedText() const;
  // Asks for the file until it is written (true) or the user gives up.
  bool CopyToFile(const QString& text);

  CopySource source_;
  CopyOptions& options_;
  QRadioButton* message_ = nullptr;
  QRadioButton* markedArea_ = nullptr;
  QRadioButton* clipboard_ = nullptr;
  QRadioButton* file_ = nullptr;
  QCheckBox* header_ = nullptr;
  QCheckBox* kludges_ = nullptr;
  QCheckBox* append_ = nullptr;
  QPushButton* swipe_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* help_ = nullptr;
  QWidget* choices_ = nullptr;  // framed
};

}  // namespace tavro
