// What the envelope's tests share: the Control.Dat of a BBS with a few
// conferences, and the conference number of a header.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "reader/files/control_file.h"
#include "reader/files/messages_dat.h"

namespace tavro::testsupport {

// The user "Test User" of "My BBS" (MYBBS), with conferences named
// "Conf<number>" in the order given.
inline ControlInfo ConferenceTable(std::initializer_list<std::uint16_t> numbers) {
  ControlInfo control;
  control.bbsName = "My BBS";
  control.bbsId = "MYBBS";
  control.userName = "Test User";
  for (const std::uint16_t number : numbers) {
    ConferenceEntry entry;
    entry.number = number;
    std::snprintf(entry.name, sizeof entry.name, "Conf%u", number);
    control.conferences.push_back(entry);
  }
  control.conferenceCount = static_cast<std::uint16_t>(control.conferences.size());
  return control;
}

inline void SetHeaderConference(MessageHeader& h, std::uint16_t number) {
  h.bytes[header::kConference] = static_cast<unsigned char>(number & 0xFF);
  h.bytes[header::kConference + 1] = static_cast<unsigned char>(number >> 8);
}

}  // namespace tavro::testsupport
