// A packet from elsewhere copied into the inbound directory: under its own
// name, not again when it is there already, never over another file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "reader/unpack/inbound_copy.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::ReadFileBytes;
using testsupport::TempDir;

struct CopyCase {
  const char* name;
  const char* inboundFile;   // already in the inbound directory, or null
  const char* inboundBytes;  // its bytes
  const char* source;        // below the outside directory
  const char* expectedName;
  bool copied;
};

TEST(InboundCopy, TakesTheNameOrReusesWhatIsThere) {
  const CopyCase cases[] = {
      {"a free name", nullptr, nullptr, "LAKESIDE.QWK", "LAKESIDE.QWK", true},
      {"the same bytes under the name", "LAKESIDE.QWK", "packet bytes", "LAKESIDE.QWK",
       "LAKESIDE.QWK", false},
      {"the same bytes, the name in other case", "LAKESIDE.QWK", "packet bytes", "lakeside.qwk",
       "LAKESIDE.QWK", false},
      {"another file holds the name", "LAKESIDE.QWK", "older bytes", "LAKESIDE.QWK",
       "LAKESIDE-2.QWK", true},
      {"no extension", "LAKESIDE", "older bytes", "LAKESIDE", "LAKESIDE-2", true},
  };
  for (const CopyCase& test : cases) {
    SCOPED_TRACE(test.name);
    TempDir scratch;
    const std::string inbound = scratch.MakeDirectory("inbound");
    const std::string outside = scratch.MakeDirectory("outside");
    if (test.inboundFile) {
      ASSERT_TRUE(scratch.Write(std::string("inbound/") + test.inboundFile, test.inboundBytes));
    }
    ASSERT_TRUE(scratch.Write(std::string("outside/") + test.source, "packet bytes"));

    const InboundCopy copy = CopyIntoInbound(outside + "/" + test.source, inbound);
    EXPECT_EQ(copy.fileName, test.expectedName);
    EXPECT_EQ(copy.copied, test.copied);
    EXPECT_EQ(ReadFileBytes(inbound + "/" + copy.fileName), "packet bytes");
    if (test.inboundFile) {
      EXPECT_EQ(ReadFileBytes(inbound + "/" + test.inboundFile), test.inboundBytes);
    }
    // Nothing half-written is left beside.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(inbound)) ++entries;
    EXPECT_EQ(entries, test.inboundFile && test.copied ? 2u : 1u);
  }
}

TEST(InboundCopy, AFileOfTheInboundDirectoryStaysAsItIs) {
  TempDir scratch;
  const std::string inbound = scratch.MakeDirectory("inbound");
  ASSERT_TRUE(scratch.Write("inbound/HARBOR.QWK", "packet bytes"));
  const InboundCopy copy = CopyIntoInbound(inbound + "/HARBOR.QWK", inbound);
  EXPECT_EQ(copy.fileName, "HARBOR.QWK");
  EXPECT_FALSE(copy.copied);
}

TEST(InboundCopy, FailuresSayWhy) {
  TempDir scratch;
  const std::string inbound = scratch.MakeDirectory("inbound");
  const std::string folder = scratch.MakeDirectory("folder.qwk");
  ASSERT_TRUE(scratch.Write("PACKET.QWK", "packet bytes"));
  const struct {
    const char* name;
    std::string source;
    std::string target;
    int error;
  } cases[] = {
      {"missing", scratch.File("GONE.QWK"), inbound, ENOENT},
      {"a directory", folder, inbound, EISDIR},
      {"no inbound directory", scratch.File("PACKET.QWK"), scratch.File("nowhere"), ENOENT},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const InboundCopy copy = CopyIntoInbound(test.source, test.target);
    EXPECT_EQ(copy.fileName, "");
    EXPECT_EQ(copy.error, test.error);
  }
}

}  // namespace
}  // namespace tavro
