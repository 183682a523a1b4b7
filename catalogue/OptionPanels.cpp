/*
 * Sets the job fields that a chip class needs beyond its catalogue row. ApplyOptionPanelJobState
 * picks the class's setter from js.ChipFamily, and FlashProtectionFor reads the size and quirk
 * that the chip change left in the job.
 */
#include "catalogue/OptionPanels.h"

#include "protocol/JobState.h"

void I2cEepromPanelJobState(JobState& js) {
  js.EraseTime = kEepromEraseTime;
  js.I2CDevAddr = kDefaultI2cDevAddr;
}

void MicrowireEepromPanelJobState(JobState& js) { js.EraseTime = kEepromEraseTime; }

void SpiEepromPanelJobState(JobState& js) {
  js.ChipOpBytes = kSpiEepromOpBytes;
  js.I2CDevAddr = kDefaultI2cDevAddr;
}

void SpiFlashPanelJobState(JobState& js, const ChipEntry& entry) {
  // From 1024 KB up the image is large: a chip of 0x100000 bytes gives DataSizeKB 1024 and
  // LargeImage 1, and one of 512 KB gives 0.
  js.LargeImage = js.DataSizeKB >= 1024 ? 1 : 0;
  js.PageSize = entry.flashPageSize.value_or(kFlashPageSize);
  js.ChipOpBytes[0] = 0;
}

void ApplyOptionPanelJobState(JobState& js, const ChipEntry& entry) {
  switch (ClassOfFamily(js.ChipFamily)) {
    case ChipClass::SpiFlash: SpiFlashPanelJobState(js, entry); break;
    case ChipClass::MicrowireEeprom: MicrowireEepromPanelJobState(js); break;
    case ChipClass::SpiEeprom: SpiEepromPanelJobState(js); break;
    case ChipClass::I2cEeprom:
    case ChipClass::SpdEeprom: I2cEepromPanelJobState(js); break;
  }
}

FlashProtectionControls FlashProtectionFor(const JobState& js) {
  FlashProtectionControls c;
  if (js.Esp8285Mode) return c;  // that module's flash offers no protection levels
  c.labelWP = true;
  // The two level boxes split at 1 MB, so only one of them shows at a time.
  c.comBoxWP8 = js.DataSizeKB < 1024;
  c.comBoxWPF = js.DataSizeKB >= 1024;
  c.chkBoxSRWD = !js.ChipQuadEnableInStatus;
  return c;
}
