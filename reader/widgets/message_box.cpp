#include "reader/widgets/message_box.h"

#include <QApplication>

namespace tavro {

void SoundAlarm(Alarm alarm) {
  if (alarm != Alarm::None) QApplication::beep();
}

QMessageBox::StandardButton ShowMessageBox(QWidget* owner, Alarm alarm, QMessageBox::Icon icon,
                                           const QString& caption, const QString& text,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton) {
  SoundAlarm(alarm);
  QMessageBox box(icon, caption, text, buttons, owner);
  if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace tavro
