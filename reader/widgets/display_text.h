// Texts as windows show them: string table entries and menu or button
// texts with their mnemonic marked the Qt way.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

namespace tavro {

// A string table text for display.
QString StringText(std::uint16_t id);
// A menu or button text whose "~" marks the mnemonic.
QString MenuText(const std::string& text);

}  // namespace tavro
