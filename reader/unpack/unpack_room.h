// The room an unarchiver unpacks in: for the run, the BBS directory is
// moved into a fresh directory of the reader's own beside it. A name in the
// packet that climbs out of the BBS directory with "../" lands in the room,
// where it is found and removed; the unarchiver may write nowhere else (its
// writes are confined to the room), so that names climbing further,
// absolute names and writes through links fail. A crash during the run
// leaves a room behind, which the next start removes.
#pragma once

#include <string>
#include <vector>

namespace tavro {

class UnpackRoom {
 public:
  // Moves `directory` (a name in the current directory, spelled as it is on
  // disk) into a new room. Entered() is false, with errno set, when it
  // cannot be; the directory then stays where it was.
  explicit UnpackRoom(const std::string& directory);
  ~UnpackRoom();  // leaves the room when that has not been done
  UnpackRoom(const UnpackRoom&) = delete;
  UnpackRoom& operator=(const UnpackRoom&) = delete;

  bool Entered() const { return !room_.empty(); }
  // The room itself: what the unarchiver may write beneath.
  const std::string& Path() const { return room_; }
  // The directory inside the room, where the unarchiver is to write.
  const std::string& Target() const { return target_; }
  // A directory in the room for the unarchiver's temporary files.
  const std::string& Temporary() const { return temporary_; }

  // What was written beside the directory, as names relative to it
  // ("../name"), sorted; all of it is removed.
  std::vector<std::string> RemoveEscapes();
  // Moves the directory back under its name and removes the room. False,
  // with errno set, when the directory cannot be moved back: it is then
  // removed with the room, as a failed unpack removes it.
  bool Leave();

 private:
  std::string directory_, room_, target_, temporary_;
};

// Removes the rooms a crash left in the current directory, with what is in
// them (the packet they were unpacking is still in the inbound directory).
void RemoveUnpackRooms();

}  // namespace tavro
