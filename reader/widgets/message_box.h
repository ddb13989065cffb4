// Alarms and the modal message boxes that sound them.
#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace tavro {

enum class Alarm { None, Note, Warning, Error };
void SoundAlarm(Alarm alarm);

// A modal message box owned by `owner` (none: the application), sounding
// `alarm` first. Returns the button chosen.
QMessageBox::StandardButton ShowMessageBox(
    QWidget* owner, Alarm alarm, QMessageBox::Icon icon, const QString& caption,
    const QString& text, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

}  // namespace tavro
