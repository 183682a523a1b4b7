// Answers of the chip operations that change or judge the chip: blank check,
// erase, program (by 4 KB pages or from the paced raw stream), verify and the
// address write. Auto runs erase, program and verify in a row on each slot.
#include "messages/Format.h"
#include "messages/Messages.h"
#include "protocol/AnswerHandlers.h"
#include "protocol/CommandCodes.h"
#include "protocol/GaugeControl.h"
#include "protocol/JobState.h"
#include "protocol/Log.h"
#include "protocol/OperationSteps.h"
#include "protocol/Senders.h"
#include "protocol/SlotLife.h"
#include "protocol/SlotOperations.h"
#include "protocol/SlotTimers.h"

namespace {

void FillSlotGauge(JobState& js, int slot) { FillGauge(js.GaugeSlots[slot]); }

// The image is all out: an Auto goes on to the verify, a Program ends well.
void EndWrite(JobState& js, int slot) {
  if (!js.SlotAutoMode[slot]) {
    EndSlotOperation(js, false, slot);
    return;
  }
  LogSlotMessage(js, msg::Tr("Programming Success, do verification......"), slot);
  StartVerifyStep(js, StepStart::RunningAuto, slot);
}

}  // namespace

void HandleBlankCheckAnswer(JobState& js, uint8_t status, int slot) {
  if (IsGoodStatus(status)) {
    LogSlotMessage(js, msg::Tr("Chip is Blank!"), slot);
    EndSlotOperation(js, false, slot);
  } else if (status == kStatusNotBlank) {
    // The check itself succeeded.
    LogSlotMessage(js, msg::Tr("Chip is Not Blank!"), slot);
    EndSlotOperation(js, false, slot);
  } else {
    FailWithCode(js, status, slot);
  }
}

void HandleEraseAnswer(JobState& js, int slot) {
  FillSlotGauge(js, slot);
  if (!js.SlotAutoMode[slot]) {
    EndSlotOperation(js, false, slot);
    return;
  }
  LogSlotMessage(js, msg::Tr("Chip has been Erased, Do Programming......"), slot);
  // The erase's gauge ran with the clock; the program step's follows the
  // kilobytes sent, and the verify behind it runs as in an Auto without
  // erase.
  EndTimedStep(js, slot);
  StartWriteStep(js, StepStart::RunningAuto, slot);
}

void HandleProgramPageAnswer(JobState& js, int slot) {
  if (AdvancePage(js, 1, slot)) {
    SendProgramPages(js, kCmdProgramPages, js.SlotKbIndex[slot], 0, slot);
  } else {
    EndWrite(js, slot);
  }
}

void HandleProgramStreamStart(JobState& js, int slot) {
  // The download pacing takes over: no time-out runs while the image goes
  // out, yet the slot takes no new command until the stream has ended.
  js.SlotKbIndex[slot] = 0;
  EnterProgramStream(js, slot);
  WatchStreamQueue(js, slot);
  RequestTicks(js);
  js.SlotTimeout[slot] = 0;
}

void StartVerifyAfterProgram(JobState& js, int slot) {
  if (!ValidSlot(slot)) return;
  LeaveProgramStream(js, slot);
  EndWrite(js, slot);
}

void HandleVerifyAnswer(JobState& js, int slot) {
  FillSlotGauge(js, slot);
  if (js.SlotAutoMode[slot]) {
    CountChipOk(js, slot);
    if (js.LogMemo) js.LogMemo->SetStatusPanel(2, msg::FmtV(msg::Tr("Burn OK, Total: %d"), js.OkCount));
    SendOffLineMonitor(js, kCmdChipVerified, slot);
  }
  EndSlotOperation(js, false, slot);
}

void HandleAddressWriteAnswer(JobState& js, int slot) {
  LogSlotMessage(js, msg::Tr("Write Specific Address Success!"), slot);
  EndSlotOperation(js, false, slot);
}
