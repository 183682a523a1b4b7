/*
 * Ends a slot's work from outside its answers. FailRunningSlot reads the slot's phase before
 * anything is ended, because a streamed read and the paced program stream each need their own
 * shutdown before the shared EndSlotOperation marks the slot failed. The exit path runs it over
 * every slot index, and idle slots return at once.
 */
#include "protocol/SlotStop.h"

#include "messages/Messages.h"
#include "protocol/JobState.h"
#include "protocol/Log.h"
#include "protocol/SlotLife.h"
#include "protocol/SlotOperations.h"
#include "protocol/SlotPhase.h"
#include "protocol/StreamedRead.h"

void FailRunningSlot(JobState& js, const std::string& cause, int slot) {
  if (!ValidSlot(slot) || !SlotRunning(js, slot)) return;
  const SlotPhase phase = SlotPhaseOf(js, slot);
  uint32_t readBytes = 0;
  // StopReadStream returns the bytes the read had counted; above zero, the buffer was partly
  // overwritten.
  if (phase == SlotPhase::Reading) readBytes = StopReadStream(js);
  if (phase == SlotPhase::Sending) {
    LeaveProgramStream(js, slot);
    // Nothing of the image may reach a unit later on this port.
    if (ISlotPort* port = js.CommSlots[slot]) port->DropPendingWrites();
  }
  LogSlotMessage(js, cause, slot);
  EndSlotOperation(js, true, slot);
  // Part of the chip came over the loaded image.
  if (readBytes > 0) MarkBufferNotLoaded(js, slot);
}

bool AnySlotRunning(const JobState& js) {
  for (int slot = 0; slot < kSlotCount; ++slot)
    if (SlotRunning(js, slot)) return true;
  return false;
}

void StopRunningSlotsForExit(JobState& js) {
  for (int slot = 0; slot < kSlotCount; ++slot)
    FailRunningSlot(js, msg::Tr("Operation stopped by the exit!"), slot);
}
