/*
 * Creates the shared state with its data buffer mapped as one large block, and resets it in two
 * parts. InitChipParams puts the chip parameters, job flags and counters back to their start
 * values and fills the whole buffer with 0xFF. InitSlotTables sets each of the eight slots idle
 * and binds its port and gauge.
 */
#include "protocol/JobState.h"

#include <cstring>

#include "protocol/LargeBlock.h"

// The buffer lies on 2 MB pages where the system offers them: its first
// fill with 0xFF then touches 65 pages instead of 33,000. Its bytes start at
// zero.
void DataBufferDeleter::operator()(uint8_t* p) const { UnmapLargeBlock(p, kDataBufferSize); }

// MapLargeBlock throws std::bad_alloc when the map fails, so no JobState exists without its
// buffer. The deleter unmaps the same kDataBufferSize.
JobState::JobState() : DataBuffer(MapLargeBlock(kDataBufferSize)) {}

void InitChipParams(JobState& js) {
  js.LargeDownload = 0;
  js.LargeImage = 0;
  js.ReadStreaming = 0;
  js.SlotDownloading[0] = 0;
  js.SlotDownloading[1] = 0;
  js.PageEraseChip = 0;
  js.DataLoaded = 0;
  js.ImageFromFile = false;
  js.ChipSelected = 0;
  js.ChipSize = 2048;
  js.ChipAuxWord = 8192;
  js.ChipFamily = 0;
  js.ChipSubType = 0;
  js.ChipSpare = 32;
  js.DataStart = 0;
  js.DataEnd = 0;
  js.ReadCount = 0;
  js.ProtectByte = 0;
  js.PageSize = 8;
  js.ChipAddrMode = 0;
  js.I2CDevAddr = 0xA0;
  js.OkCount = 0;
  js.NgCount = 0;
  js.CtrlFlags = 0;
  js.ChipAuxByte = 0;
  js.AutoDetect = 0;
  // The fill covers every byte, the page spare area at kPageSpareOffset included.
  std::memset(js.DataBuffer.get(), 0xFF, kDataBufferSize);
}

void InitSlotTables(JobState& js, const std::array<ISlotPort*, kSlotCount>& ports,
                    const std::array<IGauge*, kSlotCount>& gauges) {
  for (int i = 0; i < kSlotCount; ++i) {
    js.SlotConnected[i] = 0;
    js.SlotBusy[i] = 0;
    js.SlotAutoMode[i] = 0;
    js.SlotProgrammedSerial[i] = {};
    js.SlotGaugeTick[i] = 0;
    js.SlotRawPending[i] = 0;
    js.SlotOp[i] = kOpIdle;
    js.SlotBlockTotal[i] = 0;
    js.SlotKbIndex[i] = 0;
    js.SlotNgCount[i] = 0;
    js.SlotOkCount[i] = 0;
    js.SlotChipCountedBy[i] = ChipCountedBy::Nobody;
  }
  js.CommSlots = ports;
  js.GaugeSlots = gauges;
}
