// A reader home for the robustness tests, made current while it lives: the
// BBS directory of kBbsId with its Control.Dat, an outbound directory in
// the settings, zip for packing and kivex (on PATH) with Info-ZIP unzip for
// merging an existing packet.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "reader/files/messages_dat.h"
#include "tests/support/built_programs.h"
#include "tests/support/temp_dir.h"

namespace tavro {

class ReplyHome {
 public:
  static constexpr const char* kBbsId = "ROBUST";
  static constexpr const char* kOutbound = "outbound";

  ReplyHome();
  ~ReplyHome();
  ReplyHome(const ReplyHome&) = delete;
  ReplyHome& operator=(const ReplyHome&) = delete;

  const std::string& Path() const { return home_; }
  // A directory beside the home for the test's own files.
  std::string Scratch(const std::string& name) const;

  // The header Append stores a reply under.
  static MessageHeader ReplyHeader(const std::string& subject);

  // The reader's operations on the BBS's replies, each true when it reports
  // success to its caller.
  bool Append(const std::string& subject, const std::string& text) const;
  // A UTF-8 reply, which keeps a section beside the reply file.
  bool AppendUtf8(const std::string& subject, const std::string& text) const;
  bool Readdress(std::uint16_t position, const std::string& subject) const;
  bool Delete(std::uint16_t position) const;
  bool Pack(bool append) const;

  // Every entry below the home by its path from there, a directory ending
  // in "/". A file gives its bytes and then its tags, as the reader reads
  // them (so the tags' side file is not listed itself); a zip gives the
  // names and bytes of its members, since an archiver stamps times.
  std::map<std::string, std::string> Files() const;

 private:
  testsupport::TempDir root_;
  testsupport::BuiltProgramsOnPath programs_;
  std::string home_, savedDirectory_;
};

// Copies the entries below `from` into the directory `to` with their user
// extended attributes, for putting a home back into a state saved before.
bool CopyEntries(const std::string& from, const std::string& to);
// Removes every entry below `directory`, leaving the directory itself.
void RemoveEntries(const std::string& directory);

}  // namespace tavro
