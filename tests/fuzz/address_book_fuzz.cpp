// The address book check over a fuzzed file and type tag in a scratch
// directory: a book of ours or of another type is left as it was; a file
// without a type is converted, kept as ".OLD", into one well-formed record
// for each whole older record, holding that record's texts.
//
// Input: a byte choosing the case, the type tag's text (a part), the file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "reader/addressbook/address_book_file.h"
#include "reader/files/tags.h"
#include "reader/platform/file_system.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/scratch_directory.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

enum Case : std::uint8_t { kNoFile, kUntagged, kTagged, kOldFileThere, kCaseCount };

// The text of a field of `size` bytes: up to its zero byte, cut to `keep`.
std::string Cut(const char* field, std::size_t size, std::size_t keep) {
  return AddressFieldText(field, size).substr(0, keep);
}

// The field holds `text` and zero bytes after it.
bool HoldsOnly(const char* field, std::size_t size, const std::string& text) {
  if (AddressFieldText(field, size) != text) return false;
  for (std::size_t at = text.size(); at < size; ++at) {
    if (field[at] != 0) return false;
  }
  return true;
}

void CheckConverted(const std::string& older, const std::string& converted) {
  FUZZ_CHECK(converted.size() == older.size() / kAddressRecordSize * kAddressRecordSize);
  for (std::size_t at = 0; at < converted.size(); at += kAddressRecordSize) {
    AddressRecord record;
    std::memcpy(&record, converted.data() + at, sizeof record);
    const char* old = older.data() + at;
    FUZZ_CHECK(record.end == 0);
    // Names and addresses keep all 25 characters; zero bytes fill the rest.
    const std::string name = Cut(old, 25, 25);
    FUZZ_CHECK(HoldsOnly(record.name, sizeof record.name, name));
    FUZZ_CHECK(HoldsOnly(record.searchKey, sizeof record.searchKey, name));
    FUZZ_CHECK(HoldsOnly(record.address, sizeof record.address, Cut(old + 25, 25, 25)));
    FUZZ_CHECK(AddressFieldText(record.notes, sizeof record.notes) ==
               Cut(old + 50, 949, sizeof record.notes));
  }
}

}  // namespace
}  // namespace tavro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavro;
  const std::string home = fuzz::FreshDirectory("home");
  const std::string book = home + "/AddrBook.TVR";
  const std::string old = home + "/AddrBook.OLD";

  fuzz::FuzzInput input(data, size);
  const auto which = static_cast<Case>(input.Byte() % kCaseCount);
  const std::string tag = input.Part();
  const std::string contents = input.Rest();
  if (which != kNoFile) FUZZ_CHECK(WriteFileBytes(book, contents));
  if (which == kTagged) SetTag(book, kTagType, 0, tag);
  if (which == kOldFileThere) FUZZ_CHECK(WriteFileBytes(old, "kept"));
  int tagError = 0;
  const auto typeBefore = GetTag(book, kTagType, tagError, 64);

  const AddressBookCheck check = OpenAddressBook(home + "/tavro");
  switch (check.state) {
    case AddressBookState::Created:
      FUZZ_CHECK(which == kNoFile);
      FUZZ_CHECK(ReadFileBytes(book).empty() && FileExists(book));
      break;
    case AddressBookState::Ready:
      FUZZ_CHECK(typeBefore == std::string(kAddressBookType));
      FUZZ_CHECK(ReadFileBytes(book) == contents);
      break;
    case AddressBookState::OtherType:
      FUZZ_CHECK(typeBefore && *typeBefore != kAddressBookType && check.fileType == *typeBefore);
      FUZZ_CHECK(ReadFileBytes(book) == contents);
      break;
    case AddressBookState::Converted:
      FUZZ_CHECK(which != kNoFile && !typeBefore);
      FUZZ_CHECK(ReadFileBytes(old) == contents);
      CheckConverted(contents, ReadFileBytes(book));
      FUZZ_CHECK(GetTag(book, kTagType, tagError, 64) == std::string(kAddressBookType));
      break;
    case AddressBookState::ConversionFailed:
      FUZZ_CHECK(which == kOldFileThere && !typeBefore);
      FUZZ_CHECK(ReadFileBytes(book) == contents && ReadFileBytes(old) == "kept");
      break;
    case AddressBookState::CreateFailed:
    case AddressBookState::TagFailed:
      FUZZ_CHECK(false);  // the scratch directory takes files and tags
      break;
  }
  return 0;
}
