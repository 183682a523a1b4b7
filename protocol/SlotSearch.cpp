/*
 * Resets slot state for a port refresh or search, arms probes and handles lost lines. ForgetUnits
 * only drops each unit. ClearSlotsForSearch also ends the streams and raw rounds and resets the
 * gauges. RefuseSearchWhileRunning shows a message and returns true while any slot runs.
 */
#include "protocol/SlotSearch.h"

#include "messages/Messages.h"
#include "protocol/CommandCodes.h"
#include "protocol/JobState.h"
#include "protocol/Log.h"
#include "protocol/SlotLife.h"
#include "protocol/SlotStop.h"

void ForgetUnits(JobState& js) {
  js.DeviceCount = 0;
  for (int slot = 0; slot < kSlotCount; ++slot) DropSlotUnit(js, slot);
}

void ClearSlotsForSearch(JobState& js) {
  js.DeviceCount = 0;
  // DropSlotUnit leaves the stream and raw-round flags alone, so they are cleared here first.
  LeaveReadStream(js);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    js.SlotRxCount[slot] = 0;
    LeaveProgramStream(js, slot);
    LeaveRawRound(js, slot);
    DropSlotUnit(js, slot);
    if (IGauge* gauge = js.GaugeSlots[slot]) {
      gauge->SetEnabled(false);
      gauge->SetProgress(0);
      gauge->SetColor(GaugeColor::Blue);
    }
  }
}

void ArmSlotProbe(JobState& js, int slot) {
  if (!ValidSlot(slot)) return;
  js.SlotTimeout[slot] = kAnswerTimeoutTicks;
  // The slot reads as having no unit until an answer calls UnitFound.
  UnitGone(js, slot);
}

void LoseSlotLine(JobState& js, int slot) {
  if (!ValidSlot(slot)) return;
  // This runs before UnitGone, so it still sees the slot as connected.
  FailRunningSlot(js, msg::Tr("Connection to the unit lost!"), slot);
  UnitGone(js, slot);
  if (IGauge* gauge = js.GaugeSlots[slot]) gauge->SetEnabled(false);
}

bool RefuseSearchWhileRunning(JobState& js) {
  if (!AnySlotRunning(js)) return false;
  if (js.LogMemo)
    js.LogMemo->ShowMessage(msg::Tr(
        "The units are running, please wait until they finish before refreshing or searching the ports!"));
  return true;
}
