#include "tests/robustness/reply_home.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "reader/compose/utf8_reply.h"
#include "reader/files/index_files.h"
#include "reader/files/messages_dat.h"
#include "reader/files/reply_file.h"
#include "reader/files/tags.h"
#include "reader/packing/pack_replies.h"
#include "reader/platform/process.h"
#include "reader/settings/program_options.h"
#include "reader/unpack/archivers.h"
#include "tests/support/packet_builder.h"

namespace tavro {
namespace {

namespace fs = std::filesystem;

// Standard output of a shell command line; "" when it fails.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[65536];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  return pclose(pipe) == 0 ? out : std::string();
}

std::string Contents(const std::string& path) {
  if (DetectArchiver(path) == ArchiverKind::Zip) {
    const std::string names = Output("unzip -Z1 '" + path + "' 2>/dev/null");
    if (!names.empty()) return "zip of " + names + Output("unzip -p '" + path + "' 2>/dev/null");
  }
  return testsupport::ReadFileBytes(path);
}

void List(const std::string& root, const std::string& relative,
          std::map<std::string, std::string>& files) {
  for (const auto& entry : fs::directory_iterator(root + "/" + relative)) {
    const std::string name = entry.path().filename().string();
    const std::string key = relative.empty() ? name : relative + "/" + name;
    if (name == kTagSideFile) continue;
    if (entry.is_directory()) {
      files[key + "/"];
      List(root, key, files);
      continue;
    }
    std::string value = Contents(entry.path().string());
    for (const char* tag : {kTagReplySummary, kTagType, kTagBbsId}) {
      int error = 0;
      if (const auto text = GetTag(entry.path().string(), tag, error, 1 << 16)) {
        value += std::string("\n[") + tag + "] " + *text;
      }
    }
    files[key] = value;
  }
}

}  // namespace

ReplyHome::ReplyHome() {
  home_ = root_.MakeDirectory("home");
  savedDirectory_ = fs::current_path().string();
  if (home_.empty() || chdir(home_.c_str()) != 0) home_.clear();
  testsupport::ControlSpec control;
  control.bbsId = kBbsId;
  fs::create_directory(kBbsId);
  fs::create_directory(kOutbound);
  testsupport::WriteFileBytes(std::string(kBbsId) + "/CONTROL.DAT",
                              testsupport::PacketBuilder::ControlText(control));
  Options() = DefaultProgramOptions();
  Options().outboundPath = kOutbound;
}

ReplyHome::~ReplyHome() {
  Options() = DefaultProgramOptions();
  if (chdir(savedDirectory_.c_str()) != 0) std::perror("chdir");
}

std::string ReplyHome::Scratch(const std::string& name) const { return root_.MakeDirectory(name); }

MessageHeader ReplyHome::ReplyHeader(const std::string& subject) {
  testsupport::MessageSpec spec;
  spec.conference = 3;
  spec.to = "SYSOP";
  spec.from = "TEST USER";
  spec.subject = subject;
  return testsupport::PacketBuilder::MakeHeader(spec, 0, "3");
}

bool ReplyHome::Append(const std::string& subject, const std::string& text) const {
  MessageHeader h = ReplyHeader(subject);
  return AppendReply(kBbsId, h, text, kBbsId) == 1;
}

bool ReplyHome::AppendUtf8(const std::string& subject, const std::string& text) const {
  testsupport::MessageSpec spec;
  spec.conference = 3;
  spec.to = "Zo\x89 ?ukasiewicz";  // the CP437 form of the section's recipient
  spec.from = "TEST USER";
  spec.subject = subject;
  MessageHeader h = testsupport::PacketBuilder::MakeHeader(spec, 0, "3");
  ReplySection section;
  section.utf8 = true;
  section.to = "Zo\xC3\xAB \xC5\x81ukasiewicz";
  section.subject = subject;
  section.inReplyTo = "<1.general@robust>";
  section.whenWritten = "20270104101530+0100";
  return AppendReply(kBbsId, h, text, kBbsId, KeepingSection(kBbsId, kBbsId, section)) == 1;
}

bool ReplyHome::Readdress(std::uint16_t position, const std::string& subject) const {
  const auto index = ReadIndex(kBbsId, kRepliesSelector);
  MessageHeader stored;
  if (!index || ReadReplyBlock(kBbsId, *index, position, stored, kBbsId) != 128) return false;
  MessageHeader h = stored;
  std::string field = subject;
  field.resize(header::kNameWidth, ' ');
  field.copy(reinterpret_cast<char*>(h.bytes) + header::kSubject, header::kNameWidth);
  // As the envelope re-addresses: a UTF-8 reply's section goes along.
  std::string to = HeaderField(h, header::kTo, header::kNameWidth);
  to.erase(to.find_last_not_of(' ') + 1);
  return ReaddressStoredReply(kBbsId, *index, position, stored, h, kBbsId, to, subject);
}

bool ReplyHome::Delete(std::uint16_t position) const {
  return DeleteReply(kBbsId, position, kBbsId) == 1;
}

bool ReplyHome::Pack(bool append) const {
  const StopSignal stop;
  return PackReplies({kBbsId, kBbsId, kOutbound, ArchiverKind::Zip, append}, Options(), stop)
             .result == PackResult::Packed;
}

std::map<std::string, std::string> ReplyHome::Files() const {
  std::map<std::string, std::string> files;
  List(home_, "", files);
  return files;
}

bool CopyEntries(const std::string& from, const std::string& to) {
  std::error_code error;
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
  if (error) return false;
  // The tags go as they are, attribute by attribute.
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    const std::string source = entry.path().string();
    const std::string target = to + source.substr(from.size());
    std::vector<char> names(
        static_cast<std::size_t>(std::max<ssize_t>(llistxattr(source.c_str(), nullptr, 0), 0)));
    const ssize_t length = llistxattr(source.c_str(), names.data(), names.size());
    for (ssize_t at = 0; at < length; at += static_cast<ssize_t>(std::strlen(&names[at])) + 1) {
      std::vector<char> value(1 << 16);
      const ssize_t n = lgetxattr(source.c_str(), &names[at], value.data(), value.size());
      if (n < 0 || lsetxattr(target.c_str(), &names[at], value.data(), static_cast<std::size_t>(n),
                             0) != 0) {
        return false;
      }
    }
  }
  return true;
}

void RemoveEntries(const std::string& directory) {
  for (const auto& entry : fs::directory_iterator(directory)) fs::remove_all(entry.path());
}

}  // namespace tavro
