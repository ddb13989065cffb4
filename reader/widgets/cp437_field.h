// Entry fields whose text goes into QWK files: what the user types is held
// to the code page the files use, and their limits count its bytes.
#pragma once

#include <QString>

class QComboBox;
class QLineEdit;

namespace tavro {

// At most `limit` CP437 bytes in `edit`; a character without a CP437 form
// shows as "?" as soon as it is typed or dropped in, before anything is
// confirmed.
void LimitToCp437(QLineEdit* edit, int limit);
// The same for the entry field of an editable combination box.
void LimitToCp437(QComboBox* box, int limit);

// Puts `text` into the field as typing it would: held to the field's
// limit, "?" for what has no CP437 form.
void SetCp437Text(QLineEdit* edit, const QString& text);

}  // namespace tavro
