// Fonts as the settings name them: the "size.face" texts, the message font
// record, and their application to lists and to message text.
#pragma once

#include <QFont>
#include <optional>
#include <string>

#include "reader/settings/program_options.h"

class QWidget;

namespace tavro {

// "8.Helv": point size, dot, face; "Helv" stands for the system sans-serif
// font. None for a text of another form.
std::optional<QFont> FontFromNameSize(const std::string& nameSize);
std::string NameSizeFromFont(const QFont& font);
// The message font record: face name, pixel height in maxBaselineExt,
// italic, underscore, strikeout and bold in the selection flags.
QFont FontFromAttributes(const FontAttributes& attributes);
FontAttributes AttributesFromFont(const QFont& font);
// The list font (default the setting listBoxFont); a name of another form
// leaves the control's font alone.
void ApplyListFont(QWidget* control, const std::string* nameSize = nullptr);
// For a list whose lines are laid out in columns: the list font's size in
// the system's fixed-width face, so that the columns line up.
void ApplyColumnListFont(QWidget* control);
// The chosen message font; with none chosen (the all-zero record) the
// system's fixed-width font at the size of the application font.
QFont MessageFont();
void ApplyMessageFont(QWidget* control);

}  // namespace tavro
