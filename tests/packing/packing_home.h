// A reader home for packing tests: the unpacking tests' home with an
// outbound directory set in the settings and the BBS directory DEMO1.
#pragma once

#include <string>

#include "reader/files/messages_dat.h"
#include "reader/packing/pack_replies.h"
#include "tests/unpack/unpack_home.h"

namespace tavro {

class PackingHome : public UnpackHome {
 protected:
  static constexpr const char* kBbs = "DEMO1";

  void SetUp() override;

  // A reply header to conference `conference`, as the envelope leaves it.
  static MessageHeader Reply(int conference, const std::string& to, const std::string& subject);
  // Stores a reply in the BBS directory `bbs` (its id too).
  void Store(const std::string& subject, const std::string& text, const std::string& bbs = kBbs,
             int conference = 3) const;
  // Packs `bbs` into the outbound directory with the settings as they are.
  PackOutcome Pack(bool append, ArchiverKind kind = ArchiverKind::Zip,
                   const std::string& bbs = kBbs) const;
  // The bytes of `name` as unzip extracts it from `packet`; "" when missing.
  std::string Unzipped(const std::string& packet, const std::string& name) const;
  // The lines of the packet's reply summary, or one line "<none>".
  static std::vector<std::string> Summary(const std::string& packet);

  std::string outbound_;
  StopSignal stop_;
};

}  // namespace tavro
