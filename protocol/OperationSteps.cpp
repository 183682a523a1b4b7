/*
 * Arms a slot's program or verify step and sends its first command, and moves a page walk on by 4
 * KB. ArmStep chooses between a new operation and the next step of a running Auto. Both steps read
 * the slot's sealed settings, those sealed when its command started.
 */
#include "protocol/OperationSteps.h"

#include "protocol/ChipFamilies.h"
#include "protocol/CommandCodes.h"
#include "protocol/GaugeControl.h"
#include "protocol/JobState.h"
#include "protocol/Senders.h"
#include "protocol/SlotLife.h"

namespace {

// A new operation for a command; the next step of the running one for an
// Auto that goes on.
void ArmStep(JobState& js, StepStart start, SlotOpCode op, bool gaugeByTicks, int32_t ticks, uint32_t totalKB,
             int slot) {
  // A running Auto keeps its modes and gauge kind: only the op, the time-out and the kilobyte
  // total change, and gaugeByTicks goes unused.
  if (start == StepStart::RunningAuto) {
    NextOperationStep(js, op, slot);
    StartSlotOperation(js, ticks, totalKB, slot);
    return;
  }
  StartNewOperation(js, {.op = op, .gaugeByTicks = gaugeByTicks, .autoRun = start == StepStart::AutoCommand},
                    ticks, totalKB, slot);
}

}  // namespace

void StartWriteStep(JobState& js, StepStart start, int slot) {
  if (!ValidSlot(slot)) return;
  const SealedSettings& sealed = js.SlotSettings[slot];
  const bool autoCommand = start == StepStart::AutoCommand;
  const bool stream = sealed.LargeImage && !(autoCommand && IsEeprom(sealed.ChipFamily));
  ArmStep(js, start, stream ? kOpProgram150 : kOpProgram149, false, kAnswerTimeoutTicks, sealed.DataSizeKB, slot);
  if (!stream) {
    SendProgramPages(js, kCmdProgramPages, 0, 0, slot);
  } else if (autoCommand) {
    SendCommand16(js, kCmdProgramStream, slot);
  } else {
    SendCommandWithChipParams(js, kCmdProgramStream, slot);
  }
}

void StartVerifyStep(JobState& js, StepStart start, int slot) {
  if (!ValidSlot(slot)) return;
  // For example, 3000 KB gives 1000 ticks beyond an answer's time-out.
  const auto ticks = static_cast<int32_t>(js.SlotSettings[slot].DataSizeKB / 3 + kAnswerTimeoutTicks);
  ArmStep(js, start, kOpVerify, true, ticks, 0, slot);
  SendChipCommand(js, kCmdChip, kSubVerify, slot);
}

bool AdvancePage(JobState& js, int64_t gaugeAhead, int slot) {
  // With SlotBlockTotal 12, successive calls leave 4, 8 and 12 and return true, true and false:
  // three pages. A gaugeAhead of 1 shows 5 after the first.
  js.SlotKbIndex[slot] += 4;
  SetGaugeProgress(js.GaugeSlots[slot], int64_t{js.SlotKbIndex[slot]} + gaugeAhead);
  return js.SlotKbIndex[slot] < js.SlotBlockTotal[slot];
}
