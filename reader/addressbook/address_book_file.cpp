#include "reader/addressbook/address_book_file.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstring>

#include "reader/files/tags.h"
#include "reader/platform/file_system.h"

namespace tavro {
namespace {

constexpr std::size_t kTypeBufferSize = 64;
// The older layout: name, address and notes in the first 999 bytes.
constexpr std::size_t kOlderNameOffset = 0;
constexpr std::size_t kOlderAddressOffset = 25;
constexpr std::size_t kOlderNotesOffset = 50;
constexpr std::size_t kOlderTextSize = 999;

// A text that fills its field keeps every character, as a message header's
// 25-character names do; readers bound the field by its size.
void CopyField(char* field, std::size_t size, const std::string& text) {
  std::memset(field, 0, size);
  // NOLINTNEXTLINE(bugprone-not-null-terminated-result): a full field has no terminator
  std::memcpy(field, text.data(), text.size() < size ? text.size() : size);
}

bool EntryExists(const std::string& path) {
  struct stat info;
  return lstat(ResolveName(path).c_str(), &info) == 0;
}

// "AddrBook.TVR" -> "AddrBook.OLD": the extension from the last "." of the
// file name is replaced.
std::string OldFileName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.find_last_of('.');
  const std::size_t stem = dot == std::string::npos || dot < nameStart ? path.size() : dot;
  return path.substr(0, stem) + ".OLD";
}

// The new file is written completely beside the old one before the old one
// is renamed, so a failure at any step leaves the older file where it was.
AddressBookState ConvertOlderAddressBook(const std::string& path) {
  const std::string oldPath = OldFileName(path);
  if (EntryExists(oldPath)) return AddressBookState::ConversionFailed;
  File source = File::Open(path, OpenMode::Read);
  const auto size = source.Size();
  if (!source || !size) return AddressBookState::ConversionFailed;

  const std::string temporary = path + ".new";
  {
    File target = File::Open(temporary, OpenMode::Create);
    bool written = static_cast<bool>(target);
    char old[kAddressRecordSize];
    for (std::uint64_t offset = 0; written && offset + kAddressRecordSize <= *size;
         offset += kAddressRecordSize) {
      written = source.ReadAt(offset, old, sizeof old) == static_cast<long long>(sizeof old);
      if (!written) break;
      const AddressRecord record = ConvertOlderRecord(old);
      written = target.Write(&record, sizeof record);
    }
    if (!written || !target.Sync()) {
      target.Close();
      DeleteFile(temporary);
      return AddressBookState::ConversionFailed;
    }
  }
  source.Close();
  if (!MoveFile(path, oldPath)) {
    DeleteFile(temporary);
    return AddressBookState::ConversionFailed;
  }
  if (!MoveFile(temporary, path)) {
    MoveFile(oldPath, path);
    DeleteFile(temporary);
    return AddressBookState::ConversionFailed;
  }
  // Untagged, the converted file would pass for an older one at the next
  // start: the older file goes back in its place.
  if (SetTag(path, kTagType, 0, kAddressBookType) != 0) {
    MoveFile(oldPath, path);
    return AddressBookState::TagFailed;
  }
  return AddressBookState::Converted;
}

}  // namespace

AddressRecord MakeAddressRecord(const std::string& searchKey, const std::string& name,
                                const std::string& address, const std::string& notes) {
  AddressRecord record;
  CopyField(record.searchKey, sizeof record.searchKey, searchKey);
  CopyField(record.name, sizeof record.name, name);
  CopyField(record.address, sizeof record.address, address);
  // The notes may fill their field: the record's last byte ends them.
  std::memset(record.notes, 0, sizeof record.notes);
  std::memcpy(record.notes, notes.data(),
              notes.size() < sizeof record.notes ? notes.size() : sizeof record.notes);
  record.end = 0;
  return record;
}

std::string AddressFieldText(const char* field, std::size_t size) {
  const void* zero = std::memchr(field, 0, size);
  return std::string(field, zero ? static_cast<const char*>(zero) - field : size);
}

bool IsDeletedAddressRecord(const AddressRecord& record) {
  return record.searchKey[0] == kDeletedAddressMark;
}

AddressRecord ConvertOlderRecord(const char* older) {
  const std::string name = AddressFieldText(older + kOlderNameOffset, 25);
  return MakeAddressRecord(
      name, name, AddressFieldText(older + kOlderAddressOffset, 25),
      AddressFieldText(older + kOlderNotesOffset, kOlderTextSize - kOlderNotesOffset));
}

std::string AddressBookPath(const std::string& programPath) {
  const std::size_t slash = programPath.find_last_of('/');
  if (slash == std::string::npos) return kAddressBookFileName;
  return programPath.substr(0, slash + 1) + kAddressBookFileName;
}

AddressBookCheck OpenAddressBook(const std::string& programPath) {
  AddressBookCheck check;
  check.path = ResolveName(AddressBookPath(programPath));
  if (!EntryExists(check.path)) {
    // Append creates without truncating, and refuses a symbolic link.
    File created = File::Open(check.path, OpenMode::Append);
    if (!created) {
      check.state = AddressBookState::CreateFailed;
      return check;
    }
    created.Close();
    check.state = AddressBookState::Created;
    // An untagged file would be taken for an older one at the next start.
    if (SetTag(check.path, kTagType, 0, kAddressBookType) != 0) {
      DeleteFile(check.path);
      check.state = AddressBookState::TagFailed;
    }
    return check;
  }
  int error = 0;
  const auto type = GetTag(check.path, kTagType, error, kTypeBufferSize);
  if (!type) {
    check.state = ConvertOlderAddressBook(check.path);
  } else if (*type != kAddressBookType) {
    check.state = AddressBookState::OtherType;
    check.fileType = *type;
  } else {
    // Half a record that a write cut short is no entry: it goes.
    CutPartialRecord(check.path, kAddressRecordSize);
  }
  return check;
}

std::string AddressBookTypeMessage(const AddressBookCheck& check) {
  const std::string typeText = check.fileType.empty()
                                   ? "This file is of unknown type."
                                   : "This file appears to have type: \"" + check.fileType + "\".";
  return "A file named \"" + check.path +
         "\" has been located which does not appear to be a TAVRO Address Book file! " + typeText +
         "  TAVRO reserves this file name for use as its Address Book file. Please resolve this "
         "problem before using the Address Book function.";
}

}  // namespace tavro
