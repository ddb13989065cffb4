// Reading and writing the reader's settings and remembered placements in
// the profile. Each operation opens the profile, does its work and closes it.
// Placements are the window's own, queried by the caller (windows convert
// their geometry into a WindowPlacement).
#pragma once

#include <cstdint>
#include <string>

#include "reader/files/message_base.h"
#include "reader/settings/program_options.h"

namespace tavro {

// programPath with its extension replaced by ".ini" (appended when none).
std::string ProfilePath(const std::string& programPath);

bool LoadProgramOptions(const std::string& programPath);
bool SaveProgramOptions();
void SaveLastTagNo();
void SaveWindowListPlacement(const WindowPlacement& placement);
// Writes "WindowPos", and "BBSWndPos" when bbsList is given.
bool SaveMainPlacements(const WindowPlacement& main, const WindowPlacement* bbsList);

// parentHeight is the height of the parent window, taken as signed 16-bit.
bool SaveConferenceListPlacement(const std::string& bbsId, const WindowPlacement& placement,
                                 int parentHeight);
bool LoadConferenceListPlacement(const std::string& bbsId, WindowPlacement& placement,
                                 int parentHeight);
bool SaveConferenceListSplit(const std::string& bbsId, std::uint16_t split);
bool LoadConferenceListSplit(const std::string& bbsId, std::uint16_t& split);
bool SaveReadWindowPlacement(const std::string& bbsId, ConferenceSelector conference,
                             const WindowPlacement& placement, int parentHeight);
bool LoadReadWindowPlacement(const std::string& bbsId, ConferenceSelector conference,
                             WindowPlacement& placement, int parentHeight);
bool SaveSortInfo(const std::string& bbsId, ConferenceSelector conference, const SortInfo& sort);
bool LoadSortInfo(const std::string& bbsId, ConferenceSelector conference, SortInfo& sort);
bool SaveMessageListPlacement(const WindowPlacement& placement);
bool LoadMessageListPlacement(WindowPlacement& placement);
bool SaveMessageListSplit(std::int32_t split);
bool LoadMessageListSplit(std::int32_t& split);
bool SaveMessageListKeepOpen(std::uint16_t keepOpen);
bool LoadMessageListKeepOpen(std::uint16_t& keepOpen);

}  // namespace tavro
