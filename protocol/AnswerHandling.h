#pragma once
// The answers of a connected unit: each decoded packet of a slot is checked
// and handed to the handler of the slot's running operation.
struct JobState;
struct ReceivedFrame;

// Acts on a frame decoded from the slot's line (its packet in
// RxPacket[slot]), by the check result the decoding made: sequence reports go
// to RunProgrammingSequence whatever the slot does; an error status, a bad
// check value or a header whose payload length is not the packet's ends the
// running operation and shows its code; a good answer goes to the handler of
// SlotOp[slot] with its payload. A frame that did not decode (no packet) is
// dropped.
void HandleSlotAnswer(JobState& js, const ReceivedFrame& frame, int slot);
