// Message headers for the composition tests: blanks, with the fields given.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "reader/files/messages_dat.h"

namespace tavro::testsupport {

inline MessageHeader HeaderWith(
    std::initializer_list<std::pair<std::size_t, std::string_view>> fields) {
  MessageHeader h;
  std::memset(h.bytes, ' ', sizeof h.bytes);
  for (const auto& [offset, text] : fields) std::memcpy(h.bytes + offset, text.data(), text.size());
  return h;
}

}  // namespace tavro::testsupport
