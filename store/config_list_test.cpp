/*
 * Exercises the slot lookups, single slot reads and writes, and the stamp refresh against a real
 * list file that each store test first lays out through the fixture. A test builds twenty records
 * in memory, opens a store on them, runs one operation and compares the outcome with the records
 * it started from or with the file's bytes. The lookups and reads share the store's current entry,
 * so what a search leaves there is checked as well as its answer. Failures are observed as
 * run-time error numbers.
 */
#include "store/config_list.h"

#include "host/disk/disk_faults_fixture.h"
#include "store/store_fixture.h"

namespace bv {
namespace {

using ConfigListTest = StoreTest;

// Slots: 1 Network/NET, 2 free (once OLD), 3 Games/GAMES, 4 Network/NET2, 5 free (once GAMES),
// 6 Games/OLD, 8 free (once GONE); the rest free.
std::vector<ConfigEntry> SampleList() {
  // Slot n sits at list[n - 1]. The repeated names are deliberate: each pair lets a lookup go
  // wrong in a visible way, by taking the higher slot or by stopping at a free one.
  std::vector<ConfigEntry> list = StoreTest::EmptyList();
  StoreTest::Use(list, 1, "Network", "NET");
  StoreTest::Use(list, 2, "", "OLD");
  StoreTest::Use(list, 3, "Games", "GAMES", "secret");
  StoreTest::Use(list, 4, "Network", "NET2");
  StoreTest::Use(list, 5, "", "GAMES");
  StoreTest::Use(list, 6, "Games", "OLD");
  StoreTest::Use(list, 8, "", "GONE");
  return list;
}

// The cases share one store, yet their order does not matter: a lookup reads afresh from its start
// slot and changes nothing but the current entry.
TEST_F(ConfigListTest, Lookups) {
  OpenWith(UsedSetup(), SampleList());
  struct Case {
    const char* what;
    std::function<int(Store&)> lookup;
    int slot;
  };
  // The start slot decides two of these cases. GAMES searched from 5 answers 5, although slot 3
  // also has that name, and OLD searched from 3 passes the free slot 2 and answers 6.
  std::vector<Case> cases = {
      {"description, lowest of two", [](Store& s) { return FindSlotByDescription(s, "Network"); },
       1},
      {"description, exact case", [](Store& s) { return FindSlotByDescription(s, "network"); }, 0},
      {"description, no trailing blank",
       [](Store& s) { return FindSlotByDescription(s, "Network "); }, 0},
      {"empty description finds the lowest free slot",
       [](Store& s) { return FindSlotByDescription(s, ""); }, 2},
      {"free slot", [](Store& s) { return FindFreeSlot(s); }, 2},
      {"file name", [](Store& s) { return FindSlotByFileName(s, "NET2"); }, 4},
      {"file name passes over a free slot that kept it",
       [](Store& s) { return FindSlotByFileName(s, "OLD"); }, 6},
      {"file name held only by a free slot", [](Store& s) { return FindSlotByFileName(s, "GONE"); },
       0},
      {"delete dialog's search finds a freed slot",
       [](Store& s) { return FindSlotByFileNameFrom(s, "GONE", 1, true); }, 8},
      {"delete dialog's search finds the freed slot",
       [](Store& s) { return FindSlotByFileNameFrom(s, "GAMES", 5, true); }, 5},
      {"delete dialog's search starts at its slot",
       [](Store& s) { return FindSlotByFileNameFrom(s, "OLD", 3, true); }, 6},
      {"file name, exact case", [](Store& s) { return FindSlotByFileName(s, "net"); }, 0},
      {"autoexec extension, free slots count",
       [](Store& s) { return FindSlotByAutoexecExt(s, "A05"); }, 5},
      {"autoexec extension of slot 20", [](Store& s) { return FindSlotByAutoexecExt(s, "A20"); },
       20},
      {"unknown extension", [](Store& s) { return FindSlotByAutoexecExt(s, "C05"); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int slot = c.lookup(*store);
    EXPECT_EQ(slot, c.slot);
    // The current entry holds the slot found, or slot 20 after a failed lookup.
    EXPECT_EQ(store->entry.bytes, SampleList()[(slot == 0 ? 20 : slot) - 1].bytes);
  }
}

TEST_F(ConfigListTest, AFullListHasNoFreeSlot) {
  std::vector<ConfigEntry> list = EmptyList();
  // Only the Description makes a slot used, so the file name shared by all twenty does not disturb
  // the search.
  for (int n = 1; n <= kSlotCount; ++n) Use(list, n, "Entry " + std::to_string(n), "E");
  OpenWith(UsedSetup(), list);
  EXPECT_EQ(FindFreeSlot(*store), 0);
  // The search read all the slots before giving up, which leaves the last one as the current
  // entry.
  EXPECT_EQ(store->entry.Description(), "Entry 20");
}

TEST_F(ConfigListTest, AListFileWithFewerThan20RecordsEndsWithError100) {
  // With 19 records, slot 19 is the last that can be read. A search that finds its match earlier,
  // such as Games in slot 3, never notices the short file; one without a match runs on to slot 20
  // and fails there.
  WriteStoreFiles(UsedSetup(), SampleList(), "TAV", 19);
  OpenStore(*store);
  ReadSetupRecord(*store);
  EXPECT_EQ(FindSlotByDescription(*store, "Games"), 3);
  EXPECT_EQ(RunTimeErrorOf([&] { FindSlotByDescription(*store, "Nowhere"); }), kDiskReadError);
  // This 0 means that no run-time error was raised; it is not a slot number.
  EXPECT_EQ(RunTimeErrorOf([&] { FindFreeSlot(*store); }), 0);  // slot 2 is free
  // Slot 20 passes the range check, so the error comes from reading the record itself.
  EXPECT_EQ(RunTimeErrorOf([&] { ReadSlot(*store, 20); }), kDiskReadError);
}

TEST_F(ConfigListTest, ASlotReadAndWrittenBackIsByteIdentical) {
  std::vector<ConfigEntry> list = SampleList();
  // The pattern also puts impossible lengths into the record: the FileName length byte at offset
  // 90 becomes 630 mod 256 = 118, far above its capacity of 8. A write that rebuilt the record
  // from its decoded texts would change such bytes.
  for (size_t i = 0; i < kConfigEntrySize; ++i) list[2].bytes[i] = static_cast<uint8_t>(i * 7);
  list[2].SetDescription("Games");  // garbage after the texts stays
  OpenWith(UsedSetup(), list);
  std::string before = ReadHost("TAV/TAV.DAT");
  ReadSlot(*store, 3);
  WriteSlot(*store, 3);
  EXPECT_EQ(ReadHost("TAV/TAV.DAT"), before);
}

TEST_F(ConfigListTest, TheListFileIsWrittenForItsOwnerOnly) {
  OpenWith(UsedSetup(), SampleList());
  // The mode is loosened first, so that the 0600 expected below can only come from the slot write.
  // Were this step to fail, the check would prove nothing, hence the assertion.
  ASSERT_EQ(chmod(Host("TAV/TAV.DAT").c_str(), 0644), 0);
  ReadSlot(*store, 3);
  store->entry.SetPassword("other");
  WriteSlot(*store, 3);
  EXPECT_EQ(HostMode("TAV/TAV.DAT"), 0600u);
  EXPECT_EQ(SlotOnDisk(3).Password(), "other");
  // The neighbouring record shows that the write stayed within its own 128 bytes.
  EXPECT_EQ(SlotOnDisk(4).bytes, SampleList()[3].bytes);
}

TEST_F(ConfigListTest, AFailedSlotWriteLeavesTheListFileWhole) {
  OpenWith(UsedSetup(), SampleList());
  std::string before = ReadHost("TAV/TAV.DAT");
  ReadSlot(*store, 3);
  store->entry.SetDescription("Changed");
  // The fault is set up after the slot has been read, so that it strikes the write and not the
  // preparation.
  FailNthFileOperation(host->Disk(), 1, FileStep::kFirstWrite);
  EXPECT_EQ(RunTimeErrorOf([&] { WriteSlot(*store, 3); }), kDiskWriteError);
  EXPECT_EQ(ReadHost("TAV/TAV.DAT"), before);
}

TEST(StampTextTest, TimeAndDateTexts) {
  struct Case {
    int year, month, day, hour, minute, second;
    const char* time;
    const char* date;
  };
  // The year is reduced modulo 100 and padded: 2005 gives 5 and prints as 05, 2000 prints as 00.
  for (const Case& c : std::vector<Case>{
           {1992, 1, 3, 9, 5, 4, "09:05:04", "01/03/92"},
           {2005, 2, 14, 23, 59, 58, "23:59:58", "02/14/05"},
           {2000, 12, 31, 0, 0, 0, "00:00:00", "12/31/00"},
           {1991, 10, 9, 13, 7, 9, "13:07:08", "10/09/91"},  // seconds in steps of two
       }) {
    DosStamp stamp = StampFromLocal(c.year, c.month, c.day, c.hour, c.minute, c.second);
    EXPECT_EQ(StampTimeText(stamp), c.time);
    EXPECT_EQ(StampDateText(stamp), c.date);
  }
}

TEST_F(ConfigListTest, RefreshStampsRewritesUsedSlotsFromTheirStoredFiles) {
  std::vector<ConfigEntry> list = SampleList();
  // Slot 7 used with its CONFIG part missing; stale display data everywhere.
  Use(list, 7, "Seven", "SEVEN");
  // The stale texts are eight characters long, so they fit their fields uncut, and no real file
  // could yield them. Any that survive in a used slot show that it was not refreshed.
  for (ConfigEntry& e : list) {
    e.SetAutoexecSize(999);
    e.SetConfigSize(999);
    e.SetAutoexecTime("99:99:99");
    e.SetConfigTime("99:99:99");
    e.SetAutoexecDate("99/99/99");
    e.SetConfigDate("99/99/99");
  }
  OpenWith(UsedSetup(), list);
  WriteHost("TAV/NET.A01", "ECHO OFF\r\n\r\n");  // 12 bytes
  WriteHost("TAV/NET.C01", "FILES=30\r\n");
  // The stamp is set after the file is written, since writing would give the file the current
  // time.
  Stamp("C:\\TAV\\NET.A01", 1992, 1, 3, 9, 5, 4);
  Stamp("C:\\TAV\\NET.C01", 2005, 2, 14, 23, 59, 58);
  WriteHost("TAV/SEVEN.A07", "PATH C:\\DOS\r\n");
  Stamp("C:\\TAV\\SEVEN.A07", 1993, 6, 1, 12, 0, 0);
  // The free slot 2 has files of its old name; they are not looked at.
  WriteHost("TAV/OLD.A02", "ECHO\r\n");

  RefreshStamps(*store);

  // The refresh leaves slot 20 as the current entry, so the results are looked up slot by slot
  // with SlotOnDisk.
  ConfigEntry net = SlotOnDisk(1);
  EXPECT_EQ(net.AutoexecSize(), 12u);
  EXPECT_EQ(net.AutoexecTime(), "09:05:04");
  EXPECT_EQ(net.AutoexecDate(), "01/03/92");
  EXPECT_EQ(net.ConfigSize(), 10u);
  EXPECT_EQ(net.ConfigTime(), "23:59:58");
  EXPECT_EQ(net.ConfigDate(), "02/14/05");
  EXPECT_EQ(net.Description(), "Network");
  EXPECT_EQ(net.FileName(), "NET");

  ConfigEntry seven = SlotOnDisk(7);
  EXPECT_EQ(seven.AutoexecSize(), 13u);
  EXPECT_EQ(seven.AutoexecTime(), "12:00:00");
  EXPECT_EQ(seven.AutoexecDate(), "06/01/93");
  // SEVEN.C07 was never created, so the stale 999 has to give way to 0, and the time and date to
  // empty texts.
  EXPECT_EQ(seven.ConfigSize(), 0u);
  EXPECT_EQ(seven.ConfigTime(), "");
  EXPECT_EQ(seven.ConfigDate(), "");

  // Used slots whose files are all missing; free slots untouched to the byte.
  EXPECT_EQ(SlotOnDisk(3).AutoexecSize(), 0u);
  EXPECT_EQ(SlotOnDisk(3).Password(), "secret");
  // The expected bytes still contain the 999 sizes. Had slot 2 been refreshed, OLD.A02 would have
  // changed its size to 6.
  EXPECT_EQ(SlotOnDisk(2).bytes, list[1].bytes);
  EXPECT_EQ(SlotOnDisk(5).bytes, list[4].bytes);
  EXPECT_EQ(SlotOnDisk(20).bytes, list[19].bytes);
}

TEST_F(ConfigListTest, RefreshStampsLooksInTheRecordedHomeDirectory) {
  // The store files of the current directory name another home, a root.
  std::vector<ConfigEntry> list = EmptyList();
  Use(list, 1, "Network", "NET");
  SetupRecord setup = UsedSetup();
  // Stored file paths are built from the home directory in the setup record, so it has to be set
  // before the store is opened with it.
  setup.SetHomeDirectory("C:\\");
  OpenWith(setup, list);
  WriteHost("NET.A01", "ECHO\r\n");
  WriteHost("TAV/NET.C01", "FILES=30\r\n");  // in the current directory: not the home
  RefreshStamps(*store);
  // The six bytes are ECHO and its line end, found in the root. The CONFIG part exists only in
  // TAV, where taking it by mistake would give 10 instead of 0.
  EXPECT_EQ(SlotOnDisk(1).AutoexecSize(), 6u);
  EXPECT_EQ(SlotOnDisk(1).ConfigSize(), 0u);
}

}  // namespace
}  // namespace bv
