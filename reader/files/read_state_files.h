// The read-state files of a BBS directory: the last shown position
// (LastRead.Dat) and the read count (AmtRead.Dat) of each view, one 16-bit
// slot a view, and the read flags of each view (".RED"). Every operation
// opens and closes its file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reader/files/control_file.h"
#include "reader/files/index_files.h"
#include "reader/platform/file_system.h"

namespace tavro {

// The bookmarks view's read flags, by record position in Bookmark.NDX.
constexpr const char* kBookmarkReadFlagsFile = "bookmark.RED";

// Returned by the slot readers when the file can neither be opened nor made.
constexpr std::uint16_t kNoSlotValue = 0xFFFF;

// Slot of a view in LastRead.Dat and AmtRead.Dat: bookmarks 0, replies 1,
// personal 2, a conference 3 + its 0-based place in the conference list.
// nullopt for a conference the list does not hold.
std::optional<std::size_t> SlotOf(const ControlInfo& control, ConferenceSelector selector);

// "personal.RED", "replies.RED", "bookmark.RED", or "%03d.RED" with the
// conference's 1-based place in the list (not its number); "" for a
// conference the list does not hold.
std::string ReadFlagsFileName(const ControlInfo& control, ConferenceSelector selector);

// Creates or truncates `path` with conferenceCount + 3 zero slots; the file
// open for reading and writing, or a closed File (and no file where there
// was none).
File CreateSlotFile(const std::string& path, std::uint16_t conferenceCount);

// LastRead.Dat: 1-based display position of the last shown message.
int WriteLastRead(const std::string& directory, const ControlInfo& control,
                  ConferenceSelector selector, std::uint16_t value);
std::uint16_t ReadLastRead(const std::string& directory, const ControlInfo& control,
                           ConferenceSelector selector);
// conferenceCount + 3 slots; nullopt when the file cannot be made.
std::optional<std::vector<std::uint16_t>> ReadLastReadTable(const std::string& directory,
                                                            const ControlInfo& control);

// AmtRead.Dat: number of read messages of each view.
int WriteReadCount(const std::string& directory, const ControlInfo& control,
                   ConferenceSelector selector, std::uint16_t value);
std::uint16_t ReadReadCount(const std::string& directory, const ControlInfo& control,
                            ConferenceSelector selector);
std::optional<std::vector<std::uint16_t>> ReadReadCountTable(const std::string& directory,
                                                             const ControlInfo& control);

// A view's read flags from its flag file at `path`, as many as `flags`
// holds; flags past the end of a shorter file stay 0. A missing file is made
// with zero flags. False when the file can be neither read nor made (and
// then none is left half made).
bool ReadFlagsFile(const std::string& path, std::vector<std::uint16_t>& flags);
// Replaces the flag file at `path` with `flags`; false on failure.
bool WriteFlagsFile(const std::string& path, const std::vector<std::uint16_t>& flags);

}  // namespace tavro
