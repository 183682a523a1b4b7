#include "protocol/SlotPhase.h"

#include "protocol/JobState.h"

namespace {
bool ReadStreamOn(const JobState& js, int slot) { return slot == 0 && js.ReadStreaming != 0; }
}  // namespace

// Each slot's flags map to one phase in a fixed order: sending, then slot 0's read stream, busy,
// raw round, and finally connected (Idle) or not (Absent). SlotFlagsConsistent checks the flag
// combinations that the transitions keep.
SlotPhase SlotPhaseOf(const JobState& js, int slot) {
  if (!ValidSlot(slot)) return SlotPhase::Absent;
  // Because of this order, a slot that is downloading and connected reads as Sending. An index
  // outside 0..7 reads as Absent.
  if (js.SlotDownloading[slot] != 0) return SlotPhase::Sending;
  if (ReadStreamOn(js, slot)) return SlotPhase::Reading;
  if (js.SlotBusy[slot] != 0) return SlotPhase::Busy;
  if (js.SlotRawPending[slot] != 0) return SlotPhase::Raw;
  return js.SlotConnected[slot] != 0 ? SlotPhase::Idle : SlotPhase::Absent;
}

bool SlotFlagsConsistent(const JobState& js, int slot) {
  if (!ValidSlot(slot)) return true;
  const bool busy = js.SlotBusy[slot] != 0;
  const bool sending = js.SlotDownloading[slot] != 0;
  const bool reading = ReadStreamOn(js, slot);
  const bool connected = js.SlotConnected[slot] != 0;
  const bool streaming = sending || reading;
  if (sending && reading) return false;
  if (streaming && (busy || js.SlotOp[slot] != kOpIdle)) return false;
  if (busy && js.SlotOp[slot] == kOpIdle) return false;
  // What a refresh leaves on a slot whose port it closed.
  if (!connected && !busy && !streaming) return true;
  if (js.SlotRawPending[slot] != 0 && !busy) return false;
  // Auto may stay set while sending, because EnterProgramStream keeps it for the verify that
  // follows.
  if (js.SlotAutoMode[slot] != 0 && !busy && !sending) return false;
  if (js.SlotGaugeTick[slot] != 0 && !busy) return false;
  return true;
}
