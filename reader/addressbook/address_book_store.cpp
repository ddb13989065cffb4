#include "reader/addressbook/address_book_store.h"

#include <sys/file.h>

#include <cerrno>
#include <cstring>

namespace tavro {
namespace {

constexpr std::size_t kSearchKeySize = sizeof(AddressRecord::searchKey);

// An advisory lock on the whole file for the length of one read or write,
// so that two readers never interleave their changes.
class FileLock {
 public:
  FileLock(const File& file, bool exclusive) : fd_(file.Descriptor()) {
    int result;
    do {
      result = flock(fd_, exclusive ? LOCK_EX : LOCK_SH);
    } while (result != 0 && errno == EINTR);
    locked_ = result == 0;
  }
  ~FileLock() {
    if (locked_) flock(fd_, LOCK_UN);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  explicit operator bool() const { return locked_; }

 private:
  int fd_;
  bool locked_ = false;
};

}  // namespace

AddressBookStore::AddressBookStore(const std::string& path)
    : file_(File::Open(path, OpenMode::Update)) {
  if (!Reload()) file_.Close();
}

bool AddressBookStore::Reload() {
  if (!file_) return false;
  const FileLock lock(file_, false);
  return lock && ReadEntries();
}

bool AddressBookStore::ReadEntries() {
  entries_.clear();
  recordCount_ = 0;
  const auto size = file_.Size();
  if (!size) return false;
  // A partial record at the end is no record.
  const std::uint64_t count = *size / kAddressRecordSize;
  for (std::uint64_t number = 0; number < count; ++number) {
    char key[kSearchKeySize];
    const std::uint64_t offset = number * kAddressRecordSize;
    if (file_.ReadAt(offset, key, sizeof key) != static_cast<long long>(sizeof key)) {
      entries_.clear();
      return false;
    }
    if (key[0] != kDeletedAddressMark)
      entries_.push_back({AddressFieldText(key, sizeof key), offset});
  }
  recordCount_ = count;
  return true;
}

std::optional<AddressRecord> AddressBookStore::ReadRecord(std::uint64_t offset) const {
  AddressRecord record;
  if (!file_ || offset % kAddressRecordSize != 0 ||
      file_.ReadAt(offset, &record, sizeof record) != static_cast<long long>(sizeof record)) {
    return std::nullopt;
  }
  return record;
}

bool AddressBookStore::TakeBack(std::uint64_t offset, const AddressRecord* old, bool written) {
  const ErrnoKept kept;
  // Without an old record the new one went past the last whole one: cut
  // back, half a record from before included.
  const bool undone = old ? file_.WriteAt(offset, old, sizeof *old) : file_.Truncate(offset);
  if (undone) file_.Sync();
  return undone || !written;
}

bool AddressBookStore::StillShown(std::uint64_t offset, const AddressRecord& shown) const {
  if (offset / kAddressRecordSize >= recordCount_) return false;
  const auto record = ReadRecord(offset);
  return record && std::memcmp(&*record, &shown, sizeof shown) == 0;
}

AddressAddition AddressBookStore::Add(const AddressRecord& record) {
  AddressAddition addition;
  if (!file_) return addition;
  const FileLock lock(file_, true);
  if (!lock || !ReadEntries()) return addition;
  // Holes among the first N records (N the live count) are reused; with
  // none there the record goes after the last whole one.
  const std::uint64_t live = entries_.size();
  std::uint64_t offset = 0;
  if (live > 0) {
    std::uint64_t number = 0;
    while (number < live && entries_[number].offset == number * kAddressRecordSize) ++number;
    offset = (number < live ? number : recordCount_) * kAddressRecordSize;
  }
  const std::optional<AddressRecord> old =
      offset / kAddressRecordSize < recordCount_ ? ReadRecord(offset) : std::nullopt;
  if (offset / kAddressRecordSize < recordCount_ && !old) return addition;
  const bool written = file_.WriteAt(offset, &record, sizeof record);
  if ((written && file_.Sync()) || !TakeBack(offset, old ? &*old : nullptr, written)) {
    addition = {AddressWrite::Written, offset};
  }
  ReadEntries();
  return addition;
}

AddressWrite AddressBookStore::Change(std::uint64_t offset, const AddressRecord& shown,
                                      const AddressRecord& record) {
  if (!file_) return AddressWrite::Failed;
  const FileLock lock(file_, true);
  if (!lock || !ReadEntries()) return AddressWrite::Failed;
  if (!StillShown(offset, shown)) return AddressWrite::Stale;
  const bool written = file_.WriteAt(offset, &record, sizeof record);
  const bool kept = (written && file_.Sync()) || !TakeBack(offset, &shown, written);
  ReadEntries();
  return kept ? AddressWrite::Written : AddressWrite::Failed;
}

AddressWrite AddressBookStore::Delete(std::uint64_t offset, const AddressRecord& shown) {
  if (!file_) return AddressWrite::Failed;
  const FileLock lock(file_, true);
  if (!lock || !ReadEntries()) return AddressWrite::Failed;
  if (!StillShown(offset, shown)) return AddressWrite::Stale;
  const bool written = file_.WriteAt(offset, &kDeletedAddressMark, 1);
  const bool kept = (written && file_.Sync()) || !TakeBack(offset, &shown, written);
  ReadEntries();
  return kept ? AddressWrite::Written : AddressWrite::Failed;
}

}  // namespace tavro
