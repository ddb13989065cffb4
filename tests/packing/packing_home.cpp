#include "tests/packing/packing_home.h"

#include <filesystem>

#include "reader/files/reply_file.h"
#include "reader/packing/reply_lists.h"
#include "reader/platform/file_system.h"
#include "reader/settings/program_options.h"
#include "tests/support/packet_builder.h"
#include "tests/support/run_program.h"

namespace tavro {

void PackingHome::SetUp() {
  UnpackHome::SetUp();
  outbound_ = root_.MakeDirectory("outbound");
  Options().outboundPath = outbound_;
  ASSERT_TRUE(CreateDirectory(kBbs));
}

MessageHeader PackingHome::Reply(int conference, const std::string& to,
                                 const std::string& subject) {
  testsupport::MessageSpec spec;
  spec.conference = static_cast<std::uint16_t>(conference);
  spec.to = to;
  spec.from = "TEST USER";
  spec.subject = subject;
  return testsupport::PacketBuilder::MakeHeader(spec, 0, std::to_string(conference));
}

void PackingHome::Store(const std::string& subject, const std::string& text, const std::string& bbs,
                        int conference) const {
  MessageHeader h = Reply(conference, "SYSOP", subject);
  ASSERT_EQ(AppendReply(bbs.substr(0, 8), h, text, bbs), 1);
}

PackOutcome PackingHome::Pack(bool append, ArchiverKind kind, const std::string& bbs) const {
  return PackReplies({bbs.substr(0, 8), bbs, Options().outboundPath, kind, append}, Options(),
                     stop_);
}

std::string PackingHome::Unzipped(const std::string& packet, const std::string& name) const {
  const std::string into = root_.File("unzipped");
  std::filesystem::remove_all(into);
  if (testsupport::RunProgram({"unzip", "-o", packet, "-d", into}) != 0) return std::string();
  return testsupport::ReadFileBytes(into + "/" + name);
}

std::vector<std::string> PackingHome::Summary(const std::string& packet) {
  return PacketReplyLines(packet).value_or(std::vector<std::string>{"<none>"});
}

}  // namespace tavro
