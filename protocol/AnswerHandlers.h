#pragma once
// One handler per operation for the answers of a connected unit. Only
// HandleSlotAnswer calls them, and only with a sound packet whose status is
// one of the two good ones (kStatusOk, kStatusDone): it ends the operation
// itself on any other status. Each takes the slot, and those that read the
// answer its payload: a view into the slot's receive packet area
// (RxPacket[slot]), its length already checked against the header.
//
// The blank check is the exception: a chip that is not blank answers with a
// code, so its handler gets every status and judges it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "protocol/CommandCodes.h"

struct JobState;

// True when the answer carries at least `needed` payload bytes; otherwise
// logs how many it carries, ends the operation as failed and shows "Packet
// Data error", and returns false.
bool RequirePayload(JobState& js, std::span<const uint8_t> payload, size_t needed, int slot);

// The protocol's two good answers.
inline bool IsGoodStatus(uint8_t status) { return status == kStatusOk || status == kStatusDone; }

// Ends the slot's operation as failed and shows the code's text.
void FailWithCode(JobState& js, uint8_t code, int slot);

// Download (configuration packet, pages of 85, raw rounds of 89).
void HandleDownloadStart(JobState& js, int slot);
void HandleDataPageAnswer(JobState& js, int slot);
void HandleRawBlockAnswer(JobState& js, std::span<const uint8_t> payload, int slot);

// Blank check, erase, program, verify, address write.
void HandleBlankCheckAnswer(JobState& js, uint8_t status, int slot);
void HandleEraseAnswer(JobState& js, int slot);
void HandleProgramPageAnswer(JobState& js, int slot);
void HandleProgramStreamStart(JobState& js, int slot);
void HandleVerifyAnswer(JobState& js, int slot);
void HandleAddressWriteAnswer(JobState& js, int slot);

// The paced program stream has left the port: verify (Auto) or end well.
void StartVerifyAfterProgram(JobState& js, int slot);

// Reads: by blocks (155), streamed (154), the unit's stored image (57), the
// chip's identification (147/0x60).
void HandleReadBlockAnswer(JobState& js, std::span<const uint8_t> payload, int slot);
void HandleReadStreamStart(JobState& js, int slot);
void HandleReadDownloadedAnswer(JobState& js, std::span<const uint8_t> payload, int slot);
void HandleReadIdAnswer(JobState& js, std::span<const uint8_t> payload, int slot);
