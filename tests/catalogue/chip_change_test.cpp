// The job's half of a chip change, on table rows and on names the table does
// not hold.
#include <gtest/gtest.h>

#include <memory>

#include "catalogue/ChipChange.h"
#include "choose.h"

namespace {

// A job with an image loaded and a read streaming, as a chip change finds it.
std::unique_ptr<JobState> BusyJob() {
  // Each field set here is one a chip change must reset: a loaded image, a streaming read, the
  // large flag, a range that does not start at 0, and a block total of 7 in every slot.
  auto js = std::make_unique<JobState>();
  InitChipParams(*js);
  js->DataLoaded = 1;
  js->ReadStreaming = 1;
  js->LargeImage = 1;
  js->DataStart = 0x10;
  js->DataEnd = 0x20;
  js->SlotBlockTotal.fill(7);
  return js;
}

TEST(ChangeChip, SizesTheJobToTheChipAndTakesItsQuirksFromItsEntry) {
  struct {
    const char* chip;
    uint32_t sizeKB;
    uint32_t blocks;
    uint32_t dataEnd;
    uint8_t large;
    uint32_t pageSize;
    // For example, W25x40xx is 512 KB, so it gets 512 blocks and DataEnd 512 * 1024 - 1 = 0x7FFFF;
    // in these rows LargeImage is 1 from 1024 KB up.
    bool quadInStatus;
  } cases[] = {
      {"W25x40xx", 512, 512, 0x7FFFF, 0, 256, false},
      {"W25x80xx", 1024, 1024, 0xFFFFF, 1, 256, false},
      {"MX25U5121E", 64, 64, 0xFFFF, 0, 32, false},
      {"MX25U1001Exx", 128, 128, 0x1FFFF, 0, 32, false},
      {"MX25U121Exx", 64, 64, 0xFFFF, 0, 256, false},
      {"MX25L3233", 4096, 4096, 0x3FFFFF, 1, 256, true},
      {"24xx02", 0, 1, 0xFF, 0, 8, false},  // the entry's page; below 1 KB no size in KB
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chip);
    auto js = BusyJob();
    Choose(*js, c.chip);
    EXPECT_EQ(js->SelChipName, c.chip);
    EXPECT_EQ(js->ChipSelected, 1);
    EXPECT_EQ(js->DataLoaded, 0);
    EXPECT_EQ(js->ReadStreaming, 0);
    EXPECT_EQ(js->DataSizeKB, c.sizeKB);
    EXPECT_EQ(js->SlotBlockTotal[0], c.blocks);
    // The first and last slots are checked, so the block total must be set for every slot.
    EXPECT_EQ(js->SlotBlockTotal[kSlotCount - 1], c.blocks);
    EXPECT_EQ(js->DataStart, 0u);
    EXPECT_EQ(js->DataEnd, c.dataEnd);
    EXPECT_EQ(js->ChipEndAddr, static_cast<int32_t>(c.dataEnd));
    EXPECT_EQ(js->LargeImage, c.large);
    EXPECT_EQ(js->PageSize, c.pageSize);
    EXPECT_EQ(js->ChipQuadEnableInStatus, c.quadInStatus);
  }
}

TEST(ChangeChip, TheQuirkGoesWithTheNextChip) {
  auto js = BusyJob();
  Choose(*js, "MX25L3233");
  Choose(*js, "MX25L32xxx");
  // Choosing a chip without the quirk clears it, and a 32-byte page does not stay: MX25L32xxx is
  // back at 256.
  EXPECT_FALSE(js->ChipQuadEnableInStatus);
  Choose(*js, "MX25U5121E");
  Choose(*js, "MX25L32xxx");
  EXPECT_EQ(js->PageSize, 256u);
}

TEST(ChangeChip, ANameTheTableDoesNotHoldKeepsItsNameAndTheFieldsGiven) {
  struct {
    const char* name;
    uint32_t pageSize;
  } cases[] = {
      {"MX25U1001E", 32},        // a variant of MX25U1001Exx
      {"MX25U5121E-XYZ", 32},    // a variant of MX25U5121E
      {"MX25L3233F", 256},
      {"Pleaseinput Chip......", 256},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto js = BusyJob();
    // Without a table entry the job keeps the family, size and erase time already set, and the
    // name stays as given.
    js->ChipFamily = 0x05;  // as a project's fields set it
    js->ChipSize = 256 * 1024;
    js->EraseTime = 1234;
    ChangeChip(*js, ChipEntryNamed(c.name));
    EXPECT_EQ(js->SelChipName, c.name);
    EXPECT_EQ(js->ChipSize, 256u * 1024);
    EXPECT_EQ(js->EraseTime, 1234);
    // DataEnd follows the kept size: 262144 - 1.
    EXPECT_EQ(js->DataEnd, 256u * 1024 - 1);
    EXPECT_EQ(js->PageSize, c.pageSize);
    EXPECT_FALSE(js->ChipQuadEnableInStatus);
  }
}

TEST(ChangeChip, AChipOfNoSizeGetsAnEmptyRange) {
  auto js = BusyJob();
  js->ChipSize = 0;
  ChangeChip(*js, ChipEntryNamed("Pleaseinput Chip......"));
  // Size 0 minus one would wrap, so DataEnd and ChipEndAddr must stay at 0, while the block total
  // is still 1.
  EXPECT_EQ(js->DataEnd, 0u);
  EXPECT_EQ(js->ChipEndAddr, 0);
  EXPECT_EQ(js->DataSizeKB, 0u);
  EXPECT_EQ(js->SlotBlockTotal[0], 1u);
}

}  // namespace
