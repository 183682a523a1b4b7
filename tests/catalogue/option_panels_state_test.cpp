// The job-state side of the option panels and the start values.
#include <gtest/gtest.h>

#include <memory>

#include "catalogue/OptionPanels.h"
#include "choose.h"

namespace {

// Walks the whole catalogue and chooses each SPI flash entry as the popup would, on one reused job
// state. The expected page size hangs on the full caption: 32 bytes for the two named parts and
// 256 for every other SPI flash entry. Because every choice must overwrite the previous entry's
// value, a panel that left PageSize alone would show up here.
TEST(OptionPanelState, OnlyTheTwoSmallMacronixPartsGet32BytePages) {
  auto js = std::make_unique<JobState>();
  for (const ChipEntry& e : ChipEntries()) {
    if (ClassOfFamily(e.chipFamily) != ChipClass::SpiFlash) continue;
    Choose(*js, e.caption);
    const bool small = e.caption == "MX25U5121E" || e.caption == "MX25U1001Exx";
    EXPECT_EQ(js->PageSize, small ? 32u : 256u) << e.caption;
  }
}

// Only the first ten characters count. "MX25U1001E" and "MX25U1001Exx" both give 32, so anything
// past the tenth character is ignored. "MX25U1001" has nine characters and gives 256.
// "MX25U121Exx" differs inside the first ten and also gives 256.
TEST(OptionPanelState, PageSizeComparesTheFirstTenCharactersOfTheName) {
  struct { const char* name; uint32_t page; } cases[] = {
      {"MX25U1001E", 32}, {"MX25U1001Exx", 32}, {"MX25U5121E", 32},
      {"MX25U1001", 256}, {"", 256}, {"MX25U121Exx", 256}};
  auto js = std::make_unique<JobState>();
  for (const auto& c : cases) {
    // Calls the SPI flash panel's job-state step directly on the named entry, skipping the chip
    // change. That way the page rule is tested on its own, whatever ChangeChip does afterwards.
    SpiFlashPanelJobState(*js, ChipEntryNamed(c.name));
    EXPECT_EQ(js->PageSize, c.page) << c.name;
  }
}

// LargeImage is preset to 7 before each choice, so both the expected 0 and the expected 1 prove
// that the choice wrote the field. W25x40xx, paired below with 512 KB, stays 0. W25x80xx, paired
// with 1024 KB, gets 1.
TEST(OptionPanelState, LargeImageFromOneMegabyteUp) {
  struct { const char* chip; uint8_t large; } cases[] = {
      {"W25x40xx", 0}, {"W25x80xx", 1}, {"GD55B01GE", 1}, {"GD25Q512x", 0}};
  auto js = std::make_unique<JobState>();
  for (const auto& c : cases) {
    js->LargeImage = 7;
    Choose(*js, c.chip);
    EXPECT_EQ(js->LargeImage, c.large) << c.chip;
  }
}

// The flash panel zeroes ChipOpBytes[0] and keeps bytes 1 to 7 and the preset I2C address. Unlike
// the SPI EEPROM panel, it replaces EraseTime with the entry's own value.
TEST(OptionPanelState, FlashPanelClearsOnlyTheFirstOperationByte) {
  auto js = std::make_unique<JobState>();
  js->ChipOpBytes = {0x9C, 0x02, 3, 4, 5, 6, 7, 8};
  js->I2CDevAddr = 0x50;
  js->EraseTime = 7;
  Choose(*js, "AT45DB16E");
  EXPECT_EQ(js->ChipOpBytes, (std::array<uint8_t, 8>{0, 0x02, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(js->I2CDevAddr, 0x50);
  EXPECT_EQ(js->EraseTime, 500);  // the entry's own
}

// Here all eight operation bytes and the device address 0xA0 are written, while EraseTime keeps
// its preset 1234.
TEST(OptionPanelState, SpiEepromPanelLoadsTheInstructionCodesAndDeviceAddress) {
  auto js = std::make_unique<JobState>();
  js->I2CDevAddr = 0x50;
  js->EraseTime = 1234;
  Choose(*js, "25xx1024");
  EXPECT_EQ(js->ChipOpBytes,
            (std::array<uint8_t, 8>{0x01, 0x05, 0x04, 0x06, 0xC7, 0x83, 0x02, 0x03}));
  EXPECT_EQ(js->I2CDevAddr, 0xA0);
  EXPECT_EQ(js->EraseTime, 1234);
}

// The preset address 0x50 lets the 0xA0 cases prove a write. The 93xx66 case expects 0x50, which
// equals the preset, so it cannot tell a write from a kept value. The 0x11 fill checks that none
// of these panels touches the first operation byte.
TEST(OptionPanelState, EepromPanelsSetTheirClassWideFields) {
  struct { const char* chip; uint8_t devAddr; uint16_t erase; } cases[] = {
      {"24xx02", 0xA0, 100}, {"GT34C04-xxx", 0xA0, 100}, {"ATA30TSE004A", 0xA0, 100},
      {"FM24C32D", 0xA0, 100}, {"93xx66", 0x50, 100}};
  auto js = std::make_unique<JobState>();
  for (const auto& c : cases) {
    js->I2CDevAddr = 0x50;
    js->EraseTime = 9;
    js->ChipOpBytes.fill(0x11);
    Choose(*js, c.chip);
    EXPECT_EQ(js->I2CDevAddr, c.devAddr) << c.chip;
    EXPECT_EQ(js->EraseTime, c.erase) << c.chip;
    EXPECT_EQ(js->ChipOpBytes[0], 0x11) << c.chip;
  }
}

// Each case sets only size, ESP mode and the quad-enable flag copied from the named entry, then
// reads the four controls. 512 KB enables WP8, while 1024 and 4096 KB enable WPF instead. SRWD
// follows the entry's flag: "MX25L3233" and "MX25L3233 " (with a trailing space) are separate
// entries that differ there. ESP8285 mode turns all four off.
TEST(OptionPanelState, ProtectionControlsBySizeNameAndEspMode) {
  struct {
    uint32_t kb; uint8_t esp; const char* name;
    FlashProtectionControls expected;
  } cases[] = {
      {512, 0, "W25x40xx", {true, true, false, true}},
      {1024, 0, "W25x80xx", {true, false, true, true}},
      {4096, 0, "MX25L3233", {true, false, true, false}},
      {4096, 0, "MX25L3233 ", {true, false, true, true}},
      {1024, 1, "ESP8285", {false, false, false, false}},
  };
  auto js = std::make_unique<JobState>();
  for (const auto& c : cases) {
    js->DataSizeKB = c.kb;
    js->Esp8285Mode = c.esp;
    js->ChipQuadEnableInStatus = ChipEntryNamed(c.name).quadEnableInStatus;
    const auto got = FlashProtectionFor(*js);
    EXPECT_EQ(got.labelWP, c.expected.labelWP) << c.name;
    EXPECT_EQ(got.comBoxWP8, c.expected.comBoxWP8) << c.name;
    EXPECT_EQ(got.comBoxWPF, c.expected.comBoxWPF) << c.name;
    EXPECT_EQ(got.chkBoxSRWD, c.expected.chkBoxSRWD) << c.name;
  }
}

// Every start-value field is first set to a value it never starts with, so each expectation proves
// that InitChipParams wrote it. EraseTime and slot 2 of SlotDownloading must come through
// untouched.
TEST(ChipDefaults, StartValuesOfEveryChipAndJobField) {
  auto js = std::make_unique<JobState>();
  js->LargeDownload = js->LargeImage = js->ReadStreaming = 1;
  js->SlotDownloading.fill(1);
  js->PageEraseChip = js->DataLoaded = js->ChipSelected = 1;
  js->ChipSize = js->ChipAuxWord = 5;
  js->ChipFamily = js->ChipSubType = js->ChipSpare = 5;
  js->DataStart = js->DataEnd = js->ReadCount = 5;
  js->ProtectByte = 5;
  js->PageSize = 5;
  js->ChipAddrMode = js->I2CDevAddr = 5;
  js->OkCount = js->NgCount = 5;
  js->CtrlFlags = js->ChipAuxByte = js->AutoDetect = 5;
  js->EraseTime = 77;  // not a start-value field
  InitChipParams(*js);
  EXPECT_EQ(js->LargeDownload, 0);
  EXPECT_EQ(js->LargeImage, 0);
  EXPECT_EQ(js->ReadStreaming, 0);
  EXPECT_EQ(js->SlotDownloading[0], 0);
  EXPECT_EQ(js->SlotDownloading[1], 0);
  EXPECT_EQ(js->SlotDownloading[2], 1);  // only slots 0 and 1 are cleared here
  EXPECT_EQ(js->PageEraseChip, 0);
  EXPECT_EQ(js->DataLoaded, 0);
  EXPECT_EQ(js->ChipSelected, 0);
  EXPECT_EQ(js->ChipSize, 2048u);
  EXPECT_EQ(js->ChipAuxWord, 8192u);
  EXPECT_EQ(js->ChipFamily, 0);
  EXPECT_EQ(js->ChipSubType, 0);
  EXPECT_EQ(js->ChipSpare, 32);
  EXPECT_EQ(js->DataStart, 0u);
  EXPECT_EQ(js->DataEnd, 0u);
  EXPECT_EQ(js->ReadCount, 0u);
  EXPECT_EQ(js->ProtectByte, 0);
  EXPECT_EQ(js->PageSize, 8u);
  EXPECT_EQ(js->ChipAddrMode, 0);
  EXPECT_EQ(js->I2CDevAddr, 0xA0);
  EXPECT_EQ(js->OkCount, 0);
  EXPECT_EQ(js->NgCount, 0);
  EXPECT_EQ(js->CtrlFlags, 0);
  EXPECT_EQ(js->ChipAuxByte, 0);
  EXPECT_EQ(js->AutoDetect, 0);
  EXPECT_EQ(js->EraseTime, 77);
  // Only the buffer's first and last bytes are checked for the 0xFF fill.
  EXPECT_EQ(js->DataBuffer[0], 0xFF);
  EXPECT_EQ(js->DataBuffer[kDataBufferSize - 1], 0xFF);
}

}  // namespace
