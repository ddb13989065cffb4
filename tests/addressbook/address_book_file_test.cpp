#include "reader/addressbook/address_book_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

#include "reader/files/tags.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::ReadFileBytes;
using testsupport::TempDir;

std::string TypeOf(const std::string& path) {
  int error = 0;
  return GetTag(path, kTagType, error, 64).value_or("<none>");
}

// An older-layout record: name, address and notes in the first 999 bytes.
std::string OlderRecord(const std::string& name, const std::string& address,
                        const std::string& notes) {
  std::string record(kAddressRecordSize, '\0');
  record.replace(0, name.size(), name);
  record.replace(25, address.size(), address);
  record.replace(50, notes.size(), notes);
  return record;
}

AddressRecord RecordAt(const std::string& bytes, std::size_t index) {
  AddressRecord record;
  std::memcpy(&record, bytes.data() + index * kAddressRecordSize, sizeof record);
  return record;
}

TEST(AddressBookFile, PathReplacesTheProgramsFileName) {
  EXPECT_EQ(AddressBookPath("/home/u/.local/share/tavro/tavro"),
            "/home/u/.local/share/tavro/AddrBook.TVR");
  EXPECT_EQ(AddressBookPath("tavro"), "AddrBook.TVR");
  EXPECT_EQ(AddressBookPath("/tavro"), "/AddrBook.TVR");
}

TEST(AddressBookFile, RecordFieldsAreCutAndZeroFilled) {
  const AddressRecord record =
      MakeAddressRecord(std::string(30, 'k'), "Ann", "1:2/3", std::string(1000, 'n'));
  // A name that fills the 25 characters of a message header keeps them all.
  EXPECT_EQ(AddressFieldText(record.searchKey, sizeof record.searchKey), std::string(25, 'k'));
  EXPECT_EQ(AddressFieldText(record.name, sizeof record.name), "Ann");
  EXPECT_EQ(record.name[3], 0);
  EXPECT_EQ(record.name[24], 0);
  EXPECT_EQ(AddressFieldText(record.notes, sizeof record.notes), std::string(948, 'n'));
  EXPECT_EQ(record.end, 0);
  EXPECT_FALSE(IsDeletedAddressRecord(record));
  EXPECT_TRUE(IsDeletedAddressRecord(MakeAddressRecord("\x1a", "", "", "")));
}

TEST(AddressBookFile, MissingFileIsCreatedEmptyAndTagged) {
  TempDir home;
  const std::string program = home.File("tavro");
  const AddressBookCheck first = OpenAddressBook(program);
  EXPECT_EQ(first.state, AddressBookState::Created);
  EXPECT_EQ(first.path, home.File("AddrBook.TVR"));
  EXPECT_EQ(ReadFileBytes(first.path), "");
  EXPECT_EQ(TypeOf(first.path), "TAVRO Address Book");
  // The next start finds the right type and changes nothing.
  EXPECT_EQ(OpenAddressBook(program).state, AddressBookState::Ready);
}

TEST(AddressBookFile, OlderLayoutIsConvertedAndKeptAsOld) {
  TempDir home;
  const std::string older = OlderRecord("Ann Smith", "1:234/5", "met at the fair\r\nline two") +
                            OlderRecord("Bob", "", "") + "partial";
  ASSERT_TRUE(home.Write("AddrBook.TVR", older));

  const AddressBookCheck check = OpenAddressBook(home.File("tavro"));
  EXPECT_EQ(check.state, AddressBookState::Converted);
  EXPECT_EQ(ReadFileBytes(home.File("AddrBook.OLD")), older);
  EXPECT_EQ(TypeOf(check.path), "TAVRO Address Book");

  const std::string converted = ReadFileBytes(check.path);
  ASSERT_EQ(converted.size(), 2 * kAddressRecordSize);  // the partial record is dropped
  const AddressRecord ann = RecordAt(converted, 0);
  EXPECT_EQ(AddressFieldText(ann.searchKey, 25), "Ann Smith");
  EXPECT_EQ(AddressFieldText(ann.name, 25), "Ann Smith");
  EXPECT_EQ(AddressFieldText(ann.address, 25), "1:234/5");
  EXPECT_EQ(AddressFieldText(ann.notes, 948), "met at the fair\r\nline two");
  // Apart from the key, the record is the older one moved down by 25 bytes.
  EXPECT_EQ(converted.substr(25, 999), older.substr(0, 999));
  EXPECT_EQ(AddressFieldText(RecordAt(converted, 1).searchKey, 25), "Bob");
  EXPECT_EQ(access(home.File("AddrBook.TVR.new").c_str(), F_OK), -1);  // nothing left behind

  EXPECT_EQ(OpenAddressBook(home.File("tavro")).state, AddressBookState::Ready);
}

TEST(AddressBookFile, OlderFileWhoseNameIgnoresCaseIsConverted) {
  TempDir home;
  const std::string older = OlderRecord("Cy", "2:3/4", "");
  ASSERT_TRUE(home.Write("addrbook.tvr", older));
  const AddressBookCheck check = OpenAddressBook(home.File("tavro"));
  EXPECT_EQ(check.state, AddressBookState::Converted);
  EXPECT_EQ(check.path, home.File("addrbook.tvr"));
  EXPECT_EQ(ReadFileBytes(home.File("addrbook.OLD")), older);
  EXPECT_EQ(ReadFileBytes(check.path).size(), kAddressRecordSize);
}

TEST(AddressBookFile, ExistingOldFileStopsTheConversion) {
  for (const char* oldName : {"AddrBook.OLD", "ADDRBOOK.old"}) {
    SCOPED_TRACE(oldName);
    TempDir home;
    const std::string older = OlderRecord("Dee", "", "");
    ASSERT_TRUE(home.Write("AddrBook.TVR", older));
    ASSERT_TRUE(home.Write(oldName, "earlier backup"));
    EXPECT_EQ(OpenAddressBook(home.File("tavro")).state, AddressBookState::ConversionFailed);
    EXPECT_EQ(ReadFileBytes(home.File("AddrBook.TVR")), older);
    EXPECT_EQ(ReadFileBytes(home.File(oldName)), "earlier backup");
    EXPECT_EQ(TypeOf(home.File("AddrBook.TVR")), "<none>");
  }
}

TEST(AddressBookFile, FileOfAnotherTypeIsReportedAndLeftAlone) {
  TempDir home;
  ASSERT_TRUE(home.Write("AddrBook.TVR", "someone else's data"));
  ASSERT_EQ(SetTag(home.File("AddrBook.TVR"), kTagType, 0, "Plain Text"), 0);

  const AddressBookCheck check = OpenAddressBook(home.File("tavro"));
  EXPECT_EQ(check.state, AddressBookState::OtherType);
  EXPECT_EQ(check.fileType, "Plain Text");
  EXPECT_EQ(ReadFileBytes(check.path), "someone else's data");
  EXPECT_EQ(TypeOf(check.path), "Plain Text");
  EXPECT_EQ(access(home.File("AddrBook.OLD").c_str(), F_OK), -1);
  EXPECT_EQ(AddressBookTypeMessage(check),
            "A file named \"" + home.File("AddrBook.TVR") +
                "\" has been located which does not appear to be a TAVRO Address Book file! "
                "This file appears to have type: \"Plain Text\".  TAVRO reserves this file name "
                "for use as its Address Book file. Please resolve this problem before using the "
                "Address Book function.");

  AddressBookCheck untyped = check;
  untyped.fileType.clear();
  EXPECT_EQ(AddressBookTypeMessage(untyped),
            "A file named \"" + home.File("AddrBook.TVR") +
                "\" has been located which does not appear to be a TAVRO Address Book file! "
                "This file is of unknown type.  TAVRO reserves this file name for use as its "
                "Address Book file. Please resolve this problem before using the Address Book "
                "function.");
}

TEST(AddressBookFile, LongTypeIsCutToTheBuffer) {
  TempDir home;
  ASSERT_TRUE(home.Write("AddrBook.TVR", ""));
  ASSERT_EQ(SetTag(home.File("AddrBook.TVR"), kTagType, 0, std::string(200, 't') + "%s%n"), 0);
  const AddressBookCheck check = OpenAddressBook(home.File("tavro"));
  EXPECT_EQ(check.state, AddressBookState::OtherType);
  EXPECT_EQ(check.fileType, std::string(63, 't'));
}

TEST(AddressBookFile, HostileOlderRecordsBecomeWellFormed) {
  TempDir home;
  // A name filling its whole field, garbage after the address's end, notes
  // without an end: every field of the new record still ends inside it,
  // the whole name kept.
  std::string older(kAddressRecordSize, 'x');
  older.replace(25, 4, std::string("1:1\0", 4));
  ASSERT_TRUE(home.Write("AddrBook.TVR", older));

  ASSERT_EQ(OpenAddressBook(home.File("tavro")).state, AddressBookState::Converted);
  const std::string converted = ReadFileBytes(home.File("AddrBook.TVR"));
  ASSERT_EQ(converted.size(), kAddressRecordSize);
  const AddressRecord record = RecordAt(converted, 0);
  EXPECT_EQ(AddressFieldText(record.searchKey, 25), std::string(25, 'x'));
  EXPECT_EQ(AddressFieldText(record.name, 25), std::string(25, 'x'));
  EXPECT_EQ(std::string(record.address, 25), std::string("1:1") + std::string(22, '\0'));
  EXPECT_EQ(AddressFieldText(record.notes, 948), std::string(948, 'x'));
  EXPECT_EQ(record.end, 0);
}

TEST(AddressBookFile, ShortAndEmptyOlderFilesConvertToEmptyBooks) {
  for (const std::string& older : {std::string(), std::string(1023, 'y')}) {
    SCOPED_TRACE(older.size());
    TempDir home;
    ASSERT_TRUE(home.Write("AddrBook.TVR", older));
    EXPECT_EQ(OpenAddressBook(home.File("tavro")).state, AddressBookState::Converted);
    EXPECT_EQ(ReadFileBytes(home.File("AddrBook.TVR")), "");
    EXPECT_EQ(ReadFileBytes(home.File("AddrBook.OLD")), older);
  }
}

TEST(AddressBookFile, NoFileIsMadeThroughLinksOrOverDirectories) {
  TempDir home;
  ASSERT_TRUE(home.Write("elsewhere", "precious"));
  ASSERT_EQ(symlink(home.File("elsewhere").c_str(), home.File("AddrBook.TVR").c_str()), 0);
  EXPECT_EQ(OpenAddressBook(home.File("tavro")).state, AddressBookState::ConversionFailed);
  EXPECT_EQ(ReadFileBytes(home.File("elsewhere")), "precious");
  EXPECT_EQ(access(home.File("AddrBook.OLD").c_str(), F_OK), -1);

  TempDir other;
  ASSERT_FALSE(other.MakeDirectory("AddrBook.TVR").empty());
  EXPECT_EQ(OpenAddressBook(other.File("tavro")).state, AddressBookState::ConversionFailed);

  EXPECT_EQ(OpenAddressBook(home.File("missing/tavro")).state, AddressBookState::CreateFailed);
}

}  // namespace
}  // namespace tavro
