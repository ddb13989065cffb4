#include "tools/packet_extensions.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "reader/files/qwke_fields.h"

namespace tavro::packetgen {
namespace {

const char* const kLongNames[] = {"Marguerite van der Hoeven-Castellano",
                                  "Bartholomew Fitzgerald-Okonkwo", "Anastasia Konstantinopoulou",
                                  "Maximilian von Rothenburg-Ebersberg",
                                  "Guinevere Featherstonehaugh"};

const char* const kLongTails[] = {
    ", and what we decided at the last meeting", " (long thread, please read to the end)",
    ": the second part of the story nobody asked for", " -- now with pictures and a map"};

// What a caller writing in UTF-8 says; high characters of several scripts.
const char* const kUtf8Lines[] = {
    "Gr\xc3\xbc\xc3\x9f"
    "e aus K\xc3\xb6ln, und sch\xc3\xb6nes Wochenende!",
    "Caf\xc3\xa9 cr\xc3\xa8me at the na\xc3\xafve r\xc3\xa9sum\xc3\xa9 workshop \xe2\x80\x94 "
    "bring \xe2\x82\xac"
    "5.",
    "\xce\x9a\xce\xb1\xce\xbb\xce\xb7\xce\xbc\xce\xad\xcf\x81\xce\xb1 and "
    "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 from the net.",
    "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xe3\x82\x82 OK \xe2\x9c\x93"};

// Shaded blocks and half blocks, as ANSI artists draw with them.
const unsigned char kBlocks[] = {0xDB, 0xB0, 0xB1, 0xB2, 0xDC, 0xDF, 0xDD, 0xDE};
const char* const kArtWords[] = {"LAKESIDE", "BBS", "node 1", "est. 1994", "ANSI", "welcome"};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// "MM-DD-YY" and "hh:mm" as the ISO 8601 basic form, in the zone of the
// generated BBS (6 hours west), then the zone as that BBS software codes it.
std::string WhenWritten(const std::string& date, const std::string& time) {
  if (date.size() < 8 || time.size() < 5) return "";
  const int year = std::atoi(date.substr(6, 2).c_str());
  const std::string century = year < 70 ? "20" : "19";
  return century + date.substr(6, 2) + date.substr(0, 2) + date.substr(3, 2) + time.substr(0, 2) +
         time.substr(3, 2) + "00-0600 4168";
}

}  // namespace

std::string HeadersDatText(const std::vector<HeadersDatSection>& sections) {
  std::string text;
  for (const HeadersDatSection& section : sections) {
    char name[32];
    std::snprintf(name, sizeof name, "[%llx]\r\n",
                  static_cast<unsigned long long>(section.headerOffset));
    text += name;
    for (const auto& [key, value] : section.keys) {
      std::string line = key + ":";
      line.resize(std::max<std::size_t>(line.size() + 1, 16), ' ');
      text += line + value + "\r\n";
    }
    text += "\r\n";
  }
  return text;
}

std::string AnsiArtText(std::size_t bytes, unsigned variant) {
  std::string text = "\x1b[0m\x1b[2J\x1b[1;1H";
  for (unsigned row = 0; text.size() < bytes; ++row) {
    unsigned column = 0;
    for (unsigned segment = 0; column < 66; ++segment) {
      const unsigned pick = row * 7 + segment * 3 + variant;
      text += "\x1b[" + std::string(pick % 3 == 0 ? "1;" : "0;") + std::to_string(30 + pick % 8) +
              ";" + std::to_string(pick % 5 == 0 ? 100 + pick % 8 : 40 + (pick / 8) % 8) + "m";
      if (pick % 4 == 0) {
        const std::string word = kArtWords[pick % (sizeof kArtWords / sizeof kArtWords[0])];
        text += word;
        column += static_cast<unsigned>(word.size());
      } else {
        const unsigned run = 2 + pick % 6;
        text.append(run, static_cast<char>(kBlocks[pick % sizeof kBlocks]));
        column += run;
      }
      if (segment % 5 == 4) {
        text += "\x1b[" + std::to_string(1 + pick % 3) + "C";
        column += 1 + pick % 3;
      }
    }
    if (row % 6 == 5) {
      // Back up a line and paint over it, as animated screens do.
      text += "\x1b[s\x1b[1A\x1b[10C\x1b[5;33;44m*\x1b[u";
    }
    text += "\x1b[0m\r\n";
  }
  return text;
}

ModernMessages::ModernMessages(std::string bbsId) : bbsId_(std::move(bbsId)) {}

std::string ModernMessages::MessageId(const std::string& number, std::uint16_t conference) const {
  return "<" + number + "." + std::to_string(conference) + "@" + Lower(bbsId_) + ">";
}

void ModernMessages::Prepare(testsupport::MessageSpec& message, std::uint32_t index) {
  if (index % 4 == 1) {
    message.from = kLongNames[index / 4 % (sizeof kLongNames / sizeof kLongNames[0])];
    message.subject += kLongTails[index % (sizeof kLongTails / sizeof kLongTails[0])];
  }
  const bool utf8 = index % 5 == 2;
  std::string body = message.text;
  if (utf8) {
    body.clear();
    for (unsigned line = 0; line < 1 + index % 4; ++line) {
      body += std::string(kUtf8Lines[(index + line) % (sizeof kUtf8Lines / sizeof kUtf8Lines[0])]) +
              "\n";
    }
  } else if (index % 9 == 4) {
    body = AnsiArtText(600 + index % 5 * 300, index);
  }

  const std::string id = MessageId(message.number, message.conference);
  const std::string answered =
      message.reference.empty() ? "" : MessageId(message.reference, message.conference);
  std::string top;
  if (index % 3 == 0) {
    top += "@MSGID: " + id + "\n";
    if (!answered.empty()) top += "@REPLY: " + answered + "\n";
    top += "@TZ: 4168\n";
  }
  if (index % 7 == 3) {
    top += "\x01MSGID: 1:218/700 " + std::to_string(0x5f3a0000u + index) + "\n";
    top += "\x01PID: Lakeside 1.07\n";
  }
  message.text = top + QwkeKludgeLines(message.to, message.from, message.subject) + body;

  pending_ = HeadersDatSection();
  if (utf8) pending_.keys.emplace_back("Utf8", "true");
  pending_.keys.emplace_back("Message-ID", id);
  if (!answered.empty()) pending_.keys.emplace_back("In-Reply-To", answered);
  pending_.keys.emplace_back("WhenWritten", WhenWritten(message.date, message.time));
  pending_.keys.emplace_back("Sender", message.from);
  pending_.keys.emplace_back("To", message.to);
  pending_.keys.emplace_back("Subject", message.subject);
}

void ModernMessages::Added(std::int32_t block) {
  pending_.headerOffset = static_cast<std::uint64_t>(block) * kBlockSize;
  sections_.push_back(std::move(pending_));
  pending_ = HeadersDatSection();
}

void ModernMessages::AddFiles(testsupport::PacketBuilder& packet,
                              const std::string& userName) const {
  packet.AddFile("Headers.Dat", HeadersDatText(sections_));
  packet.AddFile("ToReader.Ext", "ALIAS " + userName + "\r\n");
}

}  // namespace tavro::packetgen
