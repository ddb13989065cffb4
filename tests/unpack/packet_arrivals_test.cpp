// Packets arriving in a watched directory: new files count once they keep
// their size and time over a look, what was there from the start never.
#include <gtest/gtest.h>

#include "reader/unpack/packet_arrivals.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

struct LookCase {
  const char* step;
  std::vector<PacketFileState> present;
  std::vector<std::string> arrived;
  bool unsettled;
};

TEST(PacketArrivals, NewFilesArriveOnceSettled) {
  const PacketFileState old{"OLD.QWK", 100, 1};
  PacketArrivals arrivals;
  arrivals.Begin({old});
  const LookCase steps[] = {
      {"nothing new", {old}, {}, false},
      {"a download begins", {old, {"NEW.QWK", 0, 5}}, {}, true},
      {"it grows", {old, {"NEW.QWK", 4096, 6}}, {}, true},
      {"it is rewritten in the same size", {old, {"NEW.QWK", 4096, 7}}, {}, true},
      {"it has settled", {old, {"NEW.QWK", 4096, 7}}, {"NEW.QWK"}, false},
      {"it stays", {old, {"NEW.QWK", 4096, 7}}, {}, false},
      {"the old one changes: not new", {{"OLD.QWK", 200, 9}, {"NEW.QWK", 4096, 7}}, {}, false},
      {"two at once", {old, {"A.QWK", 1, 1}, {"NEW.QWK", 4096, 7}, {"B.Q01", 2, 2}}, {}, true},
      {"both settle", {old, {"A.QWK", 1, 1}, {"NEW.QWK", 4096, 7}, {"B.Q01", 2, 2}},
       {"A.QWK", "B.Q01"}, false},
      {"one goes", {old, {"A.QWK", 1, 1}, {"B.Q01", 2, 2}}, {}, false},
      {"it comes back", {old, {"A.QWK", 1, 1}, {"NEW.QWK", 4096, 7}, {"B.Q01", 2, 2}}, {}, true},
      {"and arrives again", {old, {"A.QWK", 1, 1}, {"NEW.QWK", 4096, 7}, {"B.Q01", 2, 2}},
       {"NEW.QWK"}, false},
  };
  for (const LookCase& step : steps) {
    SCOPED_TRACE(step.step);
    const PacketArrivals::Look look = arrivals.Next(step.present);
    EXPECT_EQ(look.arrived, step.arrived);
    EXPECT_EQ(look.unsettled, step.unsettled);
  }
}

TEST(PacketArrivals, StatesAreThoseOfPacketFilesOnly) {
  testsupport::TempDir scratch;
  ASSERT_TRUE(scratch.Write("LAKESIDE.QWK", "12345"));
  ASSERT_TRUE(scratch.Write("harbor.q01", "12"));
  ASSERT_TRUE(scratch.Write("notes.txt", "not a packet"));
  ASSERT_FALSE(scratch.MakeDirectory("FOLDER.QWK").empty());
  const std::vector<PacketFileState> states = PacketFileStates(scratch.Path());
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].name, "LAKESIDE.QWK");
  EXPECT_EQ(states[0].size, 5u);
  EXPECT_EQ(states[1].name, "harbor.q01");
  EXPECT_GT(states[1].modifiedNanoseconds, 0);
}

}  // namespace
}  // namespace tavro
