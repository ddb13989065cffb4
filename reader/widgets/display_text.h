// Texts as windows show them: string table entries, menu or button texts
// with their mnemonic marked the Qt way, and the CP437 bytes of QWK files.
#pragma once

#include <QString>
#include <string>

#include "reader/shell/string_table.h"

namespace tavro {

// A string table text for display.
QString StringText(StringId id);
// A menu or button text whose "~" marks the mnemonic.
QString MenuText(const std::string& text);

// The text that shows CP437 bytes, and the CP437 bytes of a shown text
// ("?" for a character without a CP437 form).
QString Cp437Display(const std::string& bytes);
std::string Cp437Bytes(const QString& text);

}  // namespace tavro
