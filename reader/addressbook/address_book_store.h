// The address book file while a dialog has it open: its live entries by
// search key, and the additions, changes and deletions the dialog makes.
// Another running reader may change the same file: every write takes an
// advisory lock, reads the file again under it and never writes a record
// over one that changed meanwhile.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reader/addressbook/address_book_file.h"
#include "reader/platform/file_system.h"

namespace tavro {

struct AddressEntry {
  std::string searchKey;  // CP437 bytes
  std::uint64_t offset = 0;
};

enum class AddressWrite {
  Written,
  Stale,   // the record is no longer the one shown: nothing written
  Failed,  // the file could not be read or written
};

struct AddressAddition {
  AddressWrite result = AddressWrite::Failed;
  std::uint64_t offset = 0;  // where the record went, when Written
};

class AddressBookStore {
 public:
  // Opens `path` for reading and writing and reads its entries; closed
  // (and empty) when the file cannot be opened or read.
  explicit AddressBookStore(const std::string& path);

  bool IsOpen() const { return file_.IsOpen(); }
  // The live records, in file order, as the file held them at the last
  // read; every write reads them again.
  const std::vector<AddressEntry>& Entries() const { return entries_; }
  // Reads the entries again; false (and no entries) when it cannot.
  bool Reload();

  std::optional<AddressRecord> ReadRecord(std::uint64_t offset) const;

  // Writes `record` into the first deleted record among the first N of the
  // file (N the live count), else after the last whole record; at offset 0
  // when no record is live. Each write reports Written once it is synced;
  // when it fails, what it changed is put back first (Failed, errno telling
  // why), so a retry stores the change once; a whole write that cannot be
  // put back counts as Written.
  AddressAddition Add(const AddressRecord& record);
  // Writes `record` at `offset` when the record there is still `shown`.
  AddressWrite Change(std::uint64_t offset, const AddressRecord& shown,
                      const AddressRecord& record);
  // Marks the record at `offset` deleted when it is still `shown`.
  AddressWrite Delete(std::uint64_t offset, const AddressRecord& shown);

 private:
  // Reads the entries; the lock is the caller's.
  bool ReadEntries();
  // Puts back what a write that failed, or whose sync failed, may have
  // changed at `offset`: the `old` record, or without one the file's end.
  // False when a whole write (`written`) stays: it then counts as made, so
  // that doing it again does not do it twice.
  bool TakeBack(std::uint64_t offset, const AddressRecord* old, bool written);
  // True when the record at `offset` is whole and equals `shown`.
  bool StillShown(std::uint64_t offset, const AddressRecord& shown) const;

  File file_;
  std::vector<AddressEntry> entries_;
  std::uint64_t recordCount_ = 0;  // whole records in the file at the last read
};

}  // namespace tavro
