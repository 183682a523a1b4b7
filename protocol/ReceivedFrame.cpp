/*
 * Decodes a cut frame into the slot's RxPacket area and, for anything but a sequence report, sets
 * its check result; a failed decode returns with an empty packet.
 */
#include "protocol/ReceivedFrame.h"

#include "protocol/CommandCodes.h"
#include "protocol/JobState.h"

ReceivedFrame DecodeSlotFrame(JobState& js, std::span<const uint8_t> frame, int slot) {
  auto& area = js.RxPacket[slot];
  size_t length = 0;
  ReceivedFrame received{frame, DecodeCutFrame(frame, area, length), {}};
  if (received.decoded != kFrameOk) return received;
  received.packet = std::span<const uint8_t>(area.data(), length);
  if (area[0] != kSequenceReport) received.check = CheckPacket(area.data(), length);
  return received;
}
