/*
 * Checks the byte layouts of SetupRecord and ConfigEntry through their accessors. Text fields are
 * listed in tables that one template walks, writing each field into a record full of garbage and
 * looking at the raw bytes around it. Offsets and capacities are written out as numbers instead of
 * taken from the headers' constants, so a changed constant fails here before it can misread
 * existing files. Numbers, the free-slot rule and the slot extensions have tests of their own.
 */
#include "store/setup_record.h"

#include <gtest/gtest.h>

#include <functional>

#include "store/config_entry.h"

namespace bv {
namespace {

// The getters and setters are given as member function pointers; std::function calls them with the
// record as first argument, so one table type serves both record classes.
template <typename Record>
struct TextField {
  const char* name;
  size_t offset;
  size_t capacity;
  std::function<std::string(const Record&)> get;
  std::function<void(Record&, const std::string&)> set;
};

template <typename Record>
void CheckTextFields(const std::vector<TextField<Record>>& fields) {
  for (const auto& f : fields) {
    SCOPED_TRACE(f.name);
    // A fresh record for each field, so nothing written by one field can hide an error in the
    // next.
    Record r;
    r.bytes.fill(0xEE);  // garbage everywhere
    auto before = r.bytes;

    // A text longer than the field is cut to the capacity; only the length byte and the
    // text bytes change.
    std::string longText(f.capacity + 5, 'x');
    // Neighbouring characters differ, so a text shifted by one byte would show; after 'Z' the
    // letters start again at 'A'.
    for (size_t i = 0; i < longText.size(); ++i) longText[i] = static_cast<char>('A' + i % 26);
    f.set(r, longText);
    EXPECT_EQ(f.get(r), longText.substr(0, f.capacity));
    EXPECT_EQ(r.bytes[f.offset], f.capacity);
    for (size_t i = 0; i < r.bytes.size(); ++i) {
      // A field covers its length byte and capacity bytes of text, both ends included: BootDrive
      // is 0 to 30, and byte 31, the length of HomeDirectory, must not change.
      if (i < f.offset || i > f.offset + f.capacity) {
        ASSERT_EQ(r.bytes[i], before[i]) << "byte " << i << " outside the field changed";
      }
    }

    // A short text leaves the bytes after it as they were.
    f.set(r, "Q");
    EXPECT_EQ(f.get(r), "Q");
    EXPECT_EQ(r.bytes[f.offset], 1);
    EXPECT_EQ(r.bytes[f.offset + 1], 'Q');
    // In a field of capacity 1, offset + 2 is already the next field. In a longer one, the 'B' of
    // the long text must still be there.
    if (f.capacity > 1) {
      EXPECT_EQ(r.bytes[f.offset + 2], static_cast<uint8_t>(longText[1]));
    }

    // A length byte above the capacity reads as the capacity, never past the field.
    r.bytes[f.offset] = 0xFF;
    EXPECT_EQ(f.get(r).size(), f.capacity);
  }
}

// The reserved bytes 149 to 193 have no accessor and so no entry; RunCount at 194 is a number and
// is tested below.
TEST(SetupRecordTest, TextFieldsSitAtTheirOffsetsWithTheirCapacities) {
  using R = SetupRecord;
  std::vector<TextField<R>> fields = {
      {"BootDrive", 0, 30, &R::BootDrive, &R::SetBootDrive},
      {"HomeDirectory", 31, 30, &R::HomeDirectory, &R::SetHomeDirectory},
      {"RebootMode", 62, 1, &R::RebootMode, &R::SetRebootMode},
      {"EditorPath", 64, 30, &R::EditorPath, &R::SetEditorPath},
      {"ActiveDescription", 95, 45, &R::ActiveDescription, &R::SetActiveDescription},
      {"ActiveAutoexecExt", 141, 3, &R::ActiveAutoexecExt, &R::SetActiveAutoexecExt},
      {"ActiveConfigExt", 145, 3, &R::ActiveConfigExt, &R::SetActiveConfigExt},
      {"RootReadOnly", 198, 1, &R::RootReadOnly, &R::SetRootReadOnly},
      {"UsingCache", 200, 1, &R::UsingCache, &R::SetUsingCache},
      {"CacheFileName", 202, 30, &R::CacheFileName, &R::SetCacheFileName},
      {"CacheFlushCommand", 233, 30, &R::CacheFlushCommand, &R::SetCacheFlushCommand},
  };
  CheckTextFields(fields);
}

TEST(SetupRecordTest, RunCountIsLittleEndianAtOffset194) {
  SetupRecord r;
  r.bytes.fill(0xEE);
  // Four different bytes, so a wrong order cannot pass; 193 and 198 are the neighbours on either
  // side.
  r.SetRunCount(0x01020304);
  EXPECT_EQ(r.bytes[194], 0x04);
  EXPECT_EQ(r.bytes[195], 0x03);
  EXPECT_EQ(r.bytes[196], 0x02);
  EXPECT_EQ(r.bytes[197], 0x01);
  EXPECT_EQ(r.bytes[193], 0xEE);
  EXPECT_EQ(r.bytes[198], 0xEE);
  EXPECT_EQ(r.RunCount(), 0x01020304u);
}

// The gap from 46 to 53 holds the two sizes. Password ends the record: 107 plus a length byte and
// 20 characters makes 128.
TEST(ConfigEntryTest, TextFieldsSitAtTheirOffsetsWithTheirCapacities) {
  using E = ConfigEntry;
  std::vector<TextField<E>> fields = {
      {"Description", 0, 45, &E::Description, &E::SetDescription},
      {"AutoexecTime", 54, 8, &E::AutoexecTime, &E::SetAutoexecTime},
      {"ConfigTime", 63, 8, &E::ConfigTime, &E::SetConfigTime},
      {"AutoexecDate", 72, 8, &E::AutoexecDate, &E::SetAutoexecDate},
      {"ConfigDate", 81, 8, &E::ConfigDate, &E::SetConfigDate},
      {"FileName", 90, 8, &E::FileName, &E::SetFileName},
      {"AutoexecExt", 99, 3, &E::AutoexecExt, &E::SetAutoexecExt},
      {"ConfigExt", 103, 3, &E::ConfigExt, &E::SetConfigExt},
      {"Password", 107, 20, &E::Password, &E::SetPassword},
  };
  CheckTextFields(fields);
}

TEST(ConfigEntryTest, SizesAreLittleEndianAt46And50) {
  ConfigEntry e;
  e.bytes.fill(0xEE);
  e.SetAutoexecSize(0x11223344);
  // A small number still writes four bytes, so the garbage in byte 53 must become 0.
  e.SetConfigSize(12);
  EXPECT_EQ(e.bytes[46], 0x44);
  EXPECT_EQ(e.bytes[49], 0x11);
  EXPECT_EQ(e.bytes[50], 12);
  EXPECT_EQ(e.bytes[53], 0);
  EXPECT_EQ(e.bytes[45], 0xEE);
  EXPECT_EQ(e.bytes[54], 0xEE);
  EXPECT_EQ(e.AutoexecSize(), 0x11223344u);
  EXPECT_EQ(e.ConfigSize(), 12u);
}

TEST(ConfigEntryTest, AnEmptyDescriptionMarksAFreeSlot) {
  ConfigEntry e;
  e.bytes.fill(0xEE);
  // Sets the length to 0 and leaves 0xEE in the text bytes, so being free must not depend on them;
  // a single blank already counts as a description.
  e.SetDescription("");
  EXPECT_TRUE(e.Free());
  e.SetDescription(" ");
  EXPECT_FALSE(e.Free());
}

// Covers the change from a padded digit to two digits, 9 to 10, and the last of the 20 slots.
TEST(ConfigEntryTest, SlotExtensions) {
  struct Case {
    int slot;
    const char* autoexec;
    const char* config;
  };
  for (const Case& c : std::vector<Case>{{1, "A01", "C01"},
                                         {3, "A03", "C03"},
                                         {9, "A09", "C09"},
                                         {10, "A10", "C10"},
                                         {12, "A12", "C12"},
                                         {20, "A20", "C20"}}) {
    SlotExtensionPair ext = SlotExtensions(c.slot);
    EXPECT_EQ(ext.autoexecExt, c.autoexec) << c.slot;
    EXPECT_EQ(ext.configExt, c.config) << c.slot;
  }
}

}  // namespace
}  // namespace bv
