// Control.Dat and Door.ID over fuzzed contents: the conference list holds
// the count the file gives, sorted, with terminated names that FindConference
// finds; the packet stamp is read exactly when the file is accepted and is
// the head of its fields; a Door.ID always reads, into lines without line
// ends.
//
// Input: Control.Dat, then Door.ID (parts; a part starting with 'X' stands
// for a missing file).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "reader/files/control_file.h"
#include "reader/files/qwke_fields.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/scratch_directory.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

bool PutFile(const std::string& path, const std::string& part) {
  if (!part.empty() && part[0] == 'X') return false;
  FUZZ_CHECK(testsupport::WriteFileBytes(path, part));
  return true;
}

// A value read from one line of the file.
void CheckLine(const std::string& value) {
  FUZZ_CHECK(value.find('\n') == std::string::npos);
  FUZZ_CHECK(value.find('\0') == std::string::npos);
}

}  // namespace
}  // namespace tavro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavro;
  const std::string directory = fuzz::FreshDirectory("bbs");
  fuzz::FuzzInput input(data, size);
  // Under the names the readers ask for: a name that differs in case costs
  // a directory scan at each open, and is tested elsewhere.
  const bool hasControl = PutFile(JoinPath(directory, "Control.Dat"), input.Part());
  const bool hasDoor = PutFile(JoinPath(directory, "Door.ID"), input.Part());

  const std::unique_ptr<ControlInfo> control = ReadControlFile(directory);
  PacketStamp stamp;
  const int stamped = ReadPacketStamp(directory, stamp);
  FUZZ_CHECK(stamped == (control ? 1 : 0));
  FUZZ_CHECK(hasControl || !control);
  if (control) {
    for (const std::string* value :
         {&control->bbsName, &control->city, &control->phone, &control->sysop, &control->bbsId,
          &control->packetDate, &control->packetTime, &control->userName}) {
      CheckLine(*value);
    }
    FUZZ_CHECK(stamp.bbsId == ShortBbsId(control->bbsId));
    FUZZ_CHECK(stamp.packetDate == control->packetDate.substr(0, sizeof stamp.packetDate - 1));
    FUZZ_CHECK(stamp.packetTime == control->packetTime.substr(0, sizeof stamp.packetTime - 1));
    const auto& conferences = control->conferences;
    FUZZ_CHECK(conferences.size() == control->conferenceCount);
    // A short file may announce 65 535 conferences, most of them one
    // number: each number is looked up once, at the first entry that has it,
    // which is the one FindConference must give.
    for (std::size_t i = 0; i < conferences.size(); ++i) {
      const ConferenceEntry& entry = conferences[i];
      FUZZ_CHECK(std::memchr(entry.name, '\0', sizeof entry.name) != nullptr);
      FUZZ_CHECK(i == 0 || conferences[i - 1].number <= entry.number);
      if (i == 0 || conferences[i - 1].number != entry.number) {
        FUZZ_CHECK(FindConference(*control, entry.number) == i + 1);
      }
    }
  } else {
    FUZZ_CHECK(stamp.bbsId[0] == '\0' && stamp.packetDate[0] == '\0' &&
               stamp.packetTime[0] == '\0');
  }

  const std::unique_ptr<DoorInfo> door = ReadDoorFile(directory);
  FUZZ_CHECK(static_cast<bool>(door) == hasDoor);
  if (door) {
    for (const std::string* value : {&door->door, &door->version, &door->system, &door->controlName,
                                     &door->addCommand, &door->dropCommand}) {
      CheckLine(*value);
    }
  }
  // No TOREADER.EXT here: only Door.ID can make the packet QWKE.
  if (!door) FUZZ_CHECK(!IsQwkePacket(directory, nullptr));
  IsQwkePacket(directory, door.get());
  return 0;
}
