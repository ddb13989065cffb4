// One message a search across every BBS found, as its result list shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavro {

struct SearchHit {
  std::string bbsDirectory;  // the BBS's directory in the home
  std::uint16_t conference = 0;
  std::int32_t block = 0;         // of the message's header in Messages.Dat
  std::uint64_t writtenOrder = 0;  // orders by date and time written (WrittenOrder)
  std::string date;                // "MM-DD-YY", as the header has it
  std::string time;                // "HH:MM"
  // In UTF-8, whatever the message's character set.
  std::string from;
  std::string to;
  std::string subject;
  // The line of the text (or the field) where the search matched, and the
  // match in it: bytes of `line`; a length of 0 marks nothing.
  std::string line;
  std::size_t matchStart = 0;
  std::size_t matchLength = 0;
};

}  // namespace tavro
