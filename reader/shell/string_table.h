// The reader's string table: the texts its windows and message boxes show,
// by the resource ids the rest of the reader uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavro {

constexpr std::uint16_t kStringCount = 82;  // ids 0 .. 81
constexpr std::size_t kStringLength = 255;  // longest text the table holds

// The text of `id`; an empty string for an id beyond the table or one
// without a text. Never fails; the text lives for the whole run.
const std::string& GetString(std::uint16_t id);

// Caption ids of the message boxes.
constexpr std::uint16_t kNoticeCaption = 20;   // "Notice!"
constexpr std::uint16_t kCautionCaption = 21;  // "Caution!"
constexpr std::uint16_t kWarningCaption = 22;  // "Warning!"
constexpr std::uint16_t kErrorCaption = 23;    // "TAVRO Error!"

}  // namespace tavro
