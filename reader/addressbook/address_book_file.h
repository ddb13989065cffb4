// The address book file: fixed 1024-byte records beside the program, found,
// created or converted from the older layout at start-up.
#pragma once

#include <cstddef>
#include <string>

namespace tavro {

constexpr const char* kAddressBookFileName = "AddrBook.TVR";
constexpr const char* kAddressBookType = "TAVRO Address Book";
constexpr std::size_t kAddressRecordSize = 1024;
constexpr char kDeletedAddressMark = 26;  // first byte of a deleted record

// One record as it lies in the file. Every field holds its text followed by
// zero bytes.
struct AddressRecord {
  char searchKey[25];
  char name[25];
  char address[25];
  char notes[948];
  char end;
};
static_assert(sizeof(AddressRecord) == kAddressRecordSize, "record layout");

// A record holding the given texts, each cut to leave room for its zero byte.
AddressRecord MakeAddressRecord(const std::string& searchKey, const std::string& name,
                                const std::string& address, const std::string& notes);
// The text of one field: up to its first zero byte, never past the field.
std::string AddressFieldText(const char* field, std::size_t size);
bool IsDeletedAddressRecord(const AddressRecord& record);

// A record of the older layout (kAddressRecordSize bytes: name, address and
// notes in its first 999) in the present one, its name also the search key.
AddressRecord ConvertOlderRecord(const char* older);

// programPath with its file name replaced by "AddrBook.TVR" (the bare name
// when the path has no directory).
std::string AddressBookPath(const std::string& programPath);

enum class AddressBookState {
  Ready,             // an address book file was there
  Created,           // none was there; an empty, tagged one was made
  Converted,         // an older file was kept as ".OLD" and converted
  OtherType,         // the file has another ".TYPE"; left unchanged
  CreateFailed,      // no file, and none could be made
  ConversionFailed,  // an older file stays unchanged (".OLD" exists, rename or write failed)
  TagFailed,         // ".TYPE" could not be set: a new file is removed, an older one put back
};

struct AddressBookCheck {
  AddressBookState state = AddressBookState::Ready;
  std::string path;      // the address book file
  std::string fileType;  // the ".TYPE" found, for OtherType
};

// Locates, creates or converts the address book file, cutting away part of
// a record that ends a Ready one. Only OtherType calls for a message
// (AddressBookTypeMessage); start-up goes on in every case.
AddressBookCheck OpenAddressBook(const std::string& programPath);

// The notice shown for a file of another type.
std::string AddressBookTypeMessage(const AddressBookCheck& check);

}  // namespace tavro
