// What a stored reply to a BBS that speaks UTF-8 carries beside its 128-byte
// header: the fields of its HEADERS.DAT section in the REP packet (whole
// and in UTF-8, where the header holds their CP437 form). They are kept in
// "Replies.HDR" beside the reply file, in HEADERS.DAT's own form, one
// section per reply named by the reply itself (ReplyKey: a hash of its
// header and text blocks) rather than by its place, which a deletion or a
// packing changes. A section no stored reply matches is dropped whenever
// the file is written, and by every operation that takes replies away, so
// that a crash at any point leaves the sections of exactly the replies
// stored once the start has repaired the reply file (RepairReplyFiles).
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "reader/files/headers_dat.h"
#include "reader/files/messages_dat.h"

namespace tavro {

constexpr const char* kReplySectionsName = "Replies.HDR";
// The name of the file in a packet, QWK or REP.
constexpr const char* kHeadersDatName = "HEADERS.DAT";

struct ReplySection {
  bool utf8 = false;        // "Utf8": the reply holds UTF-8 beyond ASCII
  std::string to;           // whole, UTF-8
  std::string subject;      // whole, UTF-8
  std::string inReplyTo;    // the answered message's Message-ID; empty for a new message
  std::string whenWritten;  // "yyyymmddhhmmss+hhmm", local time and its offset
  bool operator==(const ReplySection& other) const;
};

// Names a stored reply: its header block and the text blocks its header
// counts (`reply`), as the reply file holds them. A multiple of 128 from
// 128 to below 2^56, so that it reads as a section name of HEADERS.DAT.
std::uint64_t ReplyKey(std::string_view reply);

// The sections of the reply file's replies, by key; empty without any.
std::map<std::uint64_t, ReplySection> ReadReplySections(const std::string& directory);

// The section of the first stored reply whose header block is `header`,
// or nullopt.
std::optional<ReplySection> SectionOfStoredReply(const std::string& directory,
                                                 const std::string& bbsId,
                                                 const MessageHeader& header);

// The sections of the stored replies that have one, by the reply's
// position in the index; empty without any.
std::map<std::uint16_t, ReplySection> SectionsOfStoredReplies(const std::string& directory,
                                                              const std::string& bbsId);

// The key of the stored reply at `position` with its header block
// replaced by `header`, as it is once re-addressed; nullopt when there is
// no whole reply there.
std::optional<std::uint64_t> ReaddressedReplyKey(const std::string& directory,
                                                 const std::string& bbsId, std::uint16_t position,
                                                 const MessageHeader& header);

// Rewrites "Replies.HDR" (replaced whole, never half written) with the
// sections of the replies the index names and `added` (a reply about to
// be indexed or re-addressed); removes it when none is left; writes
// nothing when nothing changes. False when it could not be written.
bool KeepReplySections(const std::string& directory, const std::string& bbsId,
                       const std::map<std::uint64_t, ReplySection>& added = {});

// One section of HEADERS.DAT for the header `offset` bytes into a reply or
// message file.
std::string HeadersDatSection(std::uint64_t offset, const ReplySection& section);

// The section's form in a HEADERS.DAT read back (ParseHeadersDat).
ReplySection SectionOfEntry(const HeadersDatEntry& entry);

// The time with its offset from UTC, as WhenWritten gives it.
std::string WhenWrittenText(const std::tm& local, long offsetSeconds);

}  // namespace tavro
