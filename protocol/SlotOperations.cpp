/*
 * Answers questions about a slot from its single phase (SlotPhaseOf), keeps the OK and NG tallies
 * per slot and in the totals, clears the loaded state after a partial read, and sets the default
 * data range from the chosen chip's size.
 */
#include "protocol/SlotOperations.h"

#include <algorithm>

#include "messages/Format.h"
#include "messages/Messages.h"
#include "protocol/DataRange.h"
#include "protocol/JobState.h"
#include "protocol/Log.h"
#include "protocol/SlotPhase.h"

bool SlotStreaming(const JobState& js, int slot) {
  const SlotPhase phase = SlotPhaseOf(js, slot);
  return phase == SlotPhase::Sending || phase == SlotPhase::Reading;
}

bool SlotReady(const JobState& js, int slot) { return SlotPhaseOf(js, slot) == SlotPhase::Idle; }

bool SlotRunning(const JobState& js, int slot) {
  const SlotPhase phase = SlotPhaseOf(js, slot);
  // Running means Busy, Raw, Sending or Reading.
  return phase != SlotPhase::Idle && phase != SlotPhase::Absent;
}

void MarkBufferNotLoaded(JobState& js, int slot) {
  js.DataLoaded = 0;
  // Nothing on show may claim the mixed bytes as an image.
  ForgetImageFile(js);
  ShowNoChecksumPanels(js);
  LogSlotMessage(js, msg::Tr("Read not completed: the data buffer no longer holds loaded data!"),
                 slot);
}

bool HostWorksOnChip(const JobState& js, int slot) {
  switch (SlotPhaseOf(js, slot)) {
    case SlotPhase::Busy:
      // A busy download or read of the stored image gives false.
      return WorksOnChip(js.SlotOp[slot]);
    case SlotPhase::Sending:  // a program's image
    case SlotPhase::Reading:  // the chip's bytes
      return true;
    case SlotPhase::Raw:  // a download's round
    case SlotPhase::Idle:
    case SlotPhase::Absent:
      return false;
  }
  return false;
}

void CountChipOk(JobState& js, int slot) {
  if (!ValidSlot(slot)) return;
  js.SlotOkCount[slot] += 1;
  js.OkCount += 1;
}

void CountChipNg(JobState& js, int slot) {
  if (!ValidSlot(slot)) return;
  js.SlotNgCount[slot] += 1;
  js.NgCount += 1;
  if (js.LogMemo) js.LogMemo->SetStatusPanel(3, msg::Fmt("%d", js.NgCount));
}

bool SetDefaultDataRange(JobState& js) {
  // A size of 0 (no chip chosen) would make DataEnd 0xFFFFFFFF; every range
  // must stay inside the data buffer.
  uint32_t size = std::min(js.ChipSizeCopy, kDataBufferSize);
  // DataSizeKB follows ChipSize, which gives 0 below 1 KB, while the range follows ChipSizeCopy
  // capped at the buffer. ChipSizeCopy 4096 gives DataEnd 4095 and true; a size beyond the buffer
  // is cut and returns false.
  js.DataSizeKB = js.ChipSize >= 1024 ? size / 1024 : 0;
  js.DataStart = 0;
  js.DataEnd = size == 0 ? 0 : size - 1;
  js.ChipEndAddr = static_cast<int32_t>(js.DataEnd);
  return size != 0 && size == js.ChipSizeCopy;
}
