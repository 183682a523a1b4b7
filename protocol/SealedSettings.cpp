/*
 * Seals the job's packet settings into a slot's own copy with the serial overlay switched off, and
 * writes a serial number over whichever of its four bytes fall inside a range.
 */
#include "protocol/SealedSettings.h"

#include "protocol/JobState.h"

void SealSlotSettings(JobState& js, int slot) {
  if (!ValidSlot(slot)) return;
  SealedSettings& s = js.SlotSettings[slot];
  static_cast<PacketSettings&>(s) = js;
  s.SerialOverlay = false;
  s.SerialBigEndian = false;
  s.SerialAddress = 0;
  s.SerialNumber = 0;
}

void OverlaySerialNumber(const SealedSettings& s, uint64_t offset, uint8_t* data, size_t length) {
  if (!s.SerialOverlay) return;
  for (uint32_t i = 0; i < 4; ++i) {
    const uint64_t at = uint64_t{s.SerialAddress} + i;
    if (at < offset || at >= offset + length) continue;
    // With SerialAddress 0x100, offset 0xFE and big-endian order, i=0 lands at data[2] and takes
    // bits 24 to 31.
    const uint32_t shift = 8 * (s.SerialBigEndian ? 3 - i : i);
    data[at - offset] = static_cast<uint8_t>(s.SerialNumber >> shift);
  }
}
