// Texts as windows show them: string table entries and menu or button
// texts with their mnemonic marked the Qt way.
#pragma once

#include <QString>
#include <string>

#include "reader/shell/string_table.h"

namespace tavro {

// A string table text for display.
QString StringText(StringId id);
// A menu or button text whose "~" marks the mnemonic.
QString MenuText(const std::string& text);

}  // namespace tavro
