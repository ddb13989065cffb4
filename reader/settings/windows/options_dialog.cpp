#include "reader/settings/windows/options_dialog.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

#include "reader/widgets/command_buttons.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/message_box.h"
#include "reader/widgets/raised_frame.h"

namespace tavro {

OptionsDialog::OptionsDialog(QWidget* owner, const char* name, const char* title, HelpRequest help)
    : QDialog(owner), help_(std::move(help)) {
  setObjectName(QString::fromLatin1(name));
  setWindowTitle(QString::fromLatin1(title));
}

QHBoxLayout* OptionsDialog::MakeButtons() {
  QHBoxLayout* row = MakeButtonRow(this, {{&okButton_, "okButton", "OK"},
                                          {&cancelButton_, "cancelButton", "Cancel"},
                                          {&helpButton_, "helpButton", "Help"}});
  row->addStretch(1);
  okButton_->setDefault(true);
  connect(okButton_, &QPushButton::clicked, this, [this] { Accept(); });
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
  connect(helpButton_, &QPushButton::clicked, this, [this] {
    if (help_) help_(helpButton_);
  });
  return row;
}

void OptionsDialog::Frame(QWidget* group) { framed_.push_back(group); }

void OptionsDialog::Refuse(QWidget* field, const QString& text) {
  ShowMessageBox(this, Alarm::None, QMessageBox::Information, StringText(kErrorCaption), text);
  field->setFocus();
}

void OptionsDialog::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter painter(this);
  for (const QWidget* group : framed_) {
    DrawFrame(painter, group->geometry().adjusted(-3, -3, 3, 3), Qt::white, Qt::darkGray);
  }
}

}  // namespace tavro
