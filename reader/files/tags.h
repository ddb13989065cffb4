// Small named text tags on files (user extended attributes, or a side file
// where the file system has none).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "reader/platform/extended_attributes.h"

namespace tavro {

constexpr const char* kTagBbsId = "QWKBBSID";
constexpr const char* kTagDate = "QWKDATE";
constexpr const char* kTagArchiver = "ARCHIVER";
constexpr const char* kTagReplySummary = "QWKREPNDX";
constexpr const char* kTagType = ".TYPE";
constexpr const char* kNotQwkPacket = "Not a QWK Packet";
// Written with "QWKBBSID": the packet file's size and modification time
// ("<bytes> <nanoseconds>"). The other tags describe the file only while it
// is the same; one copied over it (a download replacing an old packet)
// keeps the tags of the file it replaced.
constexpr const char* kTagPacketFile = "QWKFILE";
// Written with "QWKBBSID" = "Not a QWK Packet": why the file is none.
constexpr const char* kTagNotPacketReason = "QWKREASON";

// 0 on success, else a system error code (an errno value). An empty text
// removes the tag; the flag byte has no counterpart here and is ignored.
std::uint16_t SetTag(const std::string& path, const std::string& name, int flag,
                     const std::string& text);
// The value's text (without its zero byte), cut to bufferSize - 1 bytes, or
// nullopt when the tag is absent or cannot be read. `error` gets the
// system's result.
std::optional<std::string> GetTag(const std::string& path, const std::string& name, int& error,
                                  std::size_t bufferSize);
// Stored value length (text bytes + 1), 0 when absent.
std::uint16_t GetTagLength(const std::string& path, const std::string& name, int& error);

// The same on a chosen store; the forms above use TagStore::Automatic.
std::uint16_t SetTag(const std::string& path, const std::string& name, int flag,
                     const std::string& text, TagStore store);
std::optional<std::string> GetTag(const std::string& path, const std::string& name, int& error,
                                  std::size_t bufferSize, TagStore store);
std::uint16_t GetTagLength(const std::string& path, const std::string& name, int& error,
                           TagStore store);

}  // namespace tavro
