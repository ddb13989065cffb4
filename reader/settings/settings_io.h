// Reading and writing the reader's settings and remembered placements in
// the profile. Each operation opens the profile store, does its work and
// closes it; the store is the reader's profile file unless one is given.
// Placements are the window's own, queried by the caller (windows convert
// their geometry into a WindowPlacement).
#pragma once

#include <cstdint>
#include <string>

#include "reader/files/index_files.h"
#include "reader/settings/profile_store.h"
#include "reader/settings/program_options.h"

namespace tavro {

// programPath with its extension replaced by ".ini" (appended when none).
std::string ProfilePath(const std::string& programPath);

// The file at Options().profilePath, as it is when each operation opens it.
ProfileStore& ReaderProfile();

// Sets Options().profilePath from programPath, then fills Options() from the store.
bool LoadProgramOptions(const std::string& programPath, ProfileStore& store = ReaderProfile());
bool SaveProgramOptions(ProfileStore& store = ReaderProfile());
void SaveLastTagNo(ProfileStore& store = ReaderProfile());
void SaveWindowListPlacement(const WindowPlacement& placement,
                             ProfileStore& store = ReaderProfile());
// Writes "WindowPos", and "BBSWndPos" when bbsList is given.
bool SaveMainPlacements(const WindowPlacement& main, const WindowPlacement* bbsList,
                        ProfileStore& store = ReaderProfile());

// parentHeight is the height of the parent window, taken as signed 16-bit.
bool SaveConferenceListPlacement(const std::string& bbsId, const WindowPlacement& placement,
                                 int parentHeight, ProfileStore& store = ReaderProfile());
bool LoadConferenceListPlacement(const std::string& bbsId, WindowPlacement& placement,
                                 int parentHeight, ProfileStore& store = ReaderProfile());
bool SaveConferenceListSplit(const std::string& bbsId, std::uint16_t split,
                             ProfileStore& store = ReaderProfile());
bool LoadConferenceListSplit(const std::string& bbsId, std::uint16_t& split,
                             ProfileStore& store = ReaderProfile());
bool SaveReadWindowPlacement(const std::string& bbsId, ConferenceSelector conference,
                             const WindowPlacement& placement, int parentHeight,
                             ProfileStore& store = ReaderProfile());
bool LoadReadWindowPlacement(const std::string& bbsId, ConferenceSelector conference,
                             WindowPlacement& placement, int parentHeight,
                             ProfileStore& store = ReaderProfile());
bool SaveSortInfo(const std::string& bbsId, ConferenceSelector conference, const SortOrder& sort,
                  ProfileStore& store = ReaderProfile());
bool LoadSortInfo(const std::string& bbsId, ConferenceSelector conference, SortOrder& sort,
                  ProfileStore& store = ReaderProfile());
// How the BBS's replies are written: 0 as its packet says, 1 always in
// UTF-8, 2 always in CP437 (ReplyCharset's values); 0 when never saved.
bool SaveReplyCharset(const std::string& bbsId, std::uint16_t charset,
                      ProfileStore& store = ReaderProfile());
std::uint16_t LoadReplyCharset(const std::string& bbsId, ProfileStore& store = ReaderProfile());
bool SaveMessageListPlacement(const WindowPlacement& placement,
                              ProfileStore& store = ReaderProfile());
bool LoadMessageListPlacement(WindowPlacement& placement, ProfileStore& store = ReaderProfile());
bool SaveMessageListSplit(std::int32_t split, ProfileStore& store = ReaderProfile());
bool LoadMessageListSplit(std::int32_t& split, ProfileStore& store = ReaderProfile());
bool SaveMessageListKeepOpen(std::uint16_t keepOpen, ProfileStore& store = ReaderProfile());
bool LoadMessageListKeepOpen(std::uint16_t& keepOpen, ProfileStore& store = ReaderProfile());

}  // namespace tavro
