#include "reader/addressbook/address_book_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "reader/platform/fault_injection.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::ReadFileBytes;
using testsupport::TempDir;

std::string Bytes(const AddressRecord& record) {
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

AddressRecord Entry(const std::string& key) {
  return MakeAddressRecord(key, key + " Name", "1:2/" + std::to_string(key.size()),
                           "notes\nof " + key);
}

// A file from a layout: "L" a live record keyed by its number, "D" a
// deleted one, and `tail` bytes of a partial record at the end.
std::string Layout(const std::string& records, std::size_t tail = 0) {
  std::string bytes;
  for (std::size_t i = 0; i < records.size(); ++i) {
    AddressRecord record = Entry("key" + std::to_string(i));
    if (records[i] == 'D') record.searchKey[0] = kDeletedAddressMark;
    bytes += Bytes(record);
  }
  return bytes + std::string(tail, 'x');
}

std::vector<std::string> Keys(const AddressBookStore& store) {
  std::vector<std::string> keys;
  for (const AddressEntry& entry : store.Entries()) keys.push_back(entry.searchKey);
  return keys;
}

struct FreeRecordCase {
  const char* records;
  std::size_t tail;
  std::uint64_t offset;  // where the addition goes
};

// A deleted record among the first N (N the live count) is reused, else the
// record goes after the last whole one, over a partial tail; with no live
// record it goes to the start.
TEST(AddressBookStore, AdditionTakesTheFreeRecordTheRulesGive) {
  const FreeRecordCase cases[] = {
      {"", 0, 0},         {"D", 0, 0},       {"DDL", 0, 0}, {"LDL", 0, 1024},  {"LLD", 0, 3072},
      {"LDDLL", 0, 1024}, {"LL", 100, 2048}, {"", 500, 0},  {"LLLD", 0, 4096},
  };
  for (const FreeRecordCase& c : cases) {
    SCOPED_TRACE(std::string(c.records) + " tail " + std::to_string(c.tail));
    TempDir home;
    const std::string path = home.File("AddrBook.TVR");
    const std::string before = Layout(c.records, c.tail);
    ASSERT_TRUE(home.Write("AddrBook.TVR", before));
    AddressBookStore store(path);
    ASSERT_TRUE(store.IsOpen());

    const AddressRecord added = Entry("new");
    const AddressAddition addition = store.Add(added);
    ASSERT_EQ(addition.result, AddressWrite::Written);
    EXPECT_EQ(addition.offset, c.offset);

    // Exactly that record changed; everything before and after it is kept.
    std::string expected = before;
    if (expected.size() < c.offset + kAddressRecordSize)
      expected.resize(c.offset + kAddressRecordSize);
    expected.replace(c.offset, kAddressRecordSize, Bytes(added));
    EXPECT_TRUE(ReadFileBytes(path) == expected);
    const auto keys = Keys(store);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "new"), 1);
  }
}

TEST(AddressBookStore, EntriesAreTheLiveWholeRecordsAndReopenReadsThemAgain) {
  TempDir home;
  const std::string path = home.File("AddrBook.TVR");
  ASSERT_TRUE(home.Write("AddrBook.TVR", Layout("LDL", 1000)));
  AddressBookStore store(path);
  EXPECT_EQ(Keys(store), (std::vector<std::string>{"key0", "key2"}));
  EXPECT_EQ(store.Entries()[1].offset, 2048u);
  const auto record = store.ReadRecord(2048);
  ASSERT_TRUE(record.has_value());
  EXPECT_TRUE(Bytes(*record) == Bytes(Entry("key2")));
  EXPECT_FALSE(store.ReadRecord(3072).has_value());  // the partial tail
  EXPECT_FALSE(store.ReadRecord(100).has_value());   // not a record's start

  const AddressRecord changed = MakeAddressRecord("zed", "Zed", "", "");
  ASSERT_EQ(store.Change(0, Entry("key0"), changed), AddressWrite::Written);
  ASSERT_EQ(store.Delete(2048, Entry("key2")), AddressWrite::Written);
  EXPECT_EQ(Keys(store), (std::vector<std::string>{"zed"}));

  const AddressBookStore reopened(path);
  EXPECT_EQ(Keys(reopened), (std::vector<std::string>{"zed"}));
  // Deleting puts the mark over the first byte and leaves the rest.
  std::string deleted = Bytes(Entry("key2"));
  deleted[0] = kDeletedAddressMark;
  EXPECT_TRUE(ReadFileBytes(path).substr(2048, kAddressRecordSize) == deleted);
}

// Two readers have the file open, as two running programs would: what one
// writes, the other reads again before it writes, and a record the other
// changed meanwhile is never overwritten.
TEST(AddressBookStore, AnotherWritersChangesAreReadNotOverwritten) {
  TempDir home;
  const std::string path = home.File("AddrBook.TVR");
  ASSERT_TRUE(home.Write("AddrBook.TVR", Layout("LD")));
  AddressBookStore first(path), second(path);

  // One live record: the hole after it is not among the first N, so the
  // first's addition goes to the end and the hole stays.
  const AddressAddition one = first.Add(Entry("one"));
  ASSERT_EQ(one.result, AddressWrite::Written);
  EXPECT_EQ(one.offset, 2048u);
  // The second still lists the file as it was, where the addition would
  // go to the end too, over the first's record; read again, the file has
  // two live records and the hole among them is taken.
  EXPECT_EQ(Keys(second), (std::vector<std::string>{"key0"}));
  const AddressAddition two = second.Add(Entry("two"));
  ASSERT_EQ(two.result, AddressWrite::Written);
  EXPECT_EQ(two.offset, 1024u);
  EXPECT_EQ(Keys(second), (std::vector<std::string>{"key0", "two", "one"}));

  // The first changes key0; the second still shows the old key0.
  const AddressRecord mine = MakeAddressRecord("mine", "Mine", "", "");
  ASSERT_EQ(first.Change(0, Entry("key0"), mine), AddressWrite::Written);
  EXPECT_EQ(second.Change(0, Entry("key0"), MakeAddressRecord("theirs", "T", "", "")),
            AddressWrite::Stale);
  EXPECT_EQ(second.Delete(0, Entry("key0")), AddressWrite::Stale);
  EXPECT_TRUE(Bytes(*second.ReadRecord(0)) == Bytes(mine));
  EXPECT_EQ(Keys(second), (std::vector<std::string>{"mine", "two", "one"}));

  // A record deleted and its place taken by another entry is not the one
  // shown either.
  ASSERT_EQ(first.Delete(1024, Entry("two")), AddressWrite::Written);
  ASSERT_EQ(first.Add(Entry("three")).offset, 1024u);
  EXPECT_EQ(second.Delete(1024, Entry("two")), AddressWrite::Stale);
  EXPECT_EQ(Keys(second), (std::vector<std::string>{"mine", "three", "one"}));
}

TEST(AddressBookStore, FailuresWriteNothingAndSayWhy) {
  TempDir home;
  AddressBookStore missing(home.File("AddrBook.TVR"));
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_TRUE(missing.Entries().empty());
  EXPECT_EQ(missing.Add(Entry("a")).result, AddressWrite::Failed);

  const std::string path = home.File("Book.TVR");
  const std::string before = Layout("LL");
  ASSERT_TRUE(home.Write("Book.TVR", before));
  AddressBookStore store(path);
  ArmFault({SystemCall::Write, 1, EIO, true});
  EXPECT_EQ(store.Change(0, Entry("key0"), Entry("x")), AddressWrite::Failed);
  EXPECT_EQ(store.Add(Entry("y")).result, AddressWrite::Failed);
  EXPECT_EQ(store.Delete(0, Entry("key0")), AddressWrite::Failed);
  DisarmFault();
  EXPECT_EQ(store.Change(5 * kAddressRecordSize, Entry("key0"), Entry("x")), AddressWrite::Stale);
  EXPECT_TRUE(ReadFileBytes(path).substr(0, 2048) == before);
  EXPECT_EQ(Keys(store), (std::vector<std::string>{"key0", "key1"}));
}

}  // namespace
}  // namespace tavro
