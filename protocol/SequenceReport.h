#pragma once
// The sequence reports (0xFD) that a unit sends while it programs a chip by
// itself.
#include <cstdint>
#include <span>

struct JobState;

// Handles a sequence report the slot's unit sent (packet, decoded):
// logs the step, moves the gauge and, on completion, logs the chip's check
// value and the slot's tally. A completion counts the chip as OK or NG, in
// the slot's tally (SlotOkCount, SlotNgCount) and in the totals, only when
// the unit ran it by itself, and once: the first completion of a cycle the
// unit opened with its 0x10 report (or of a slot whose unit has reported no
// cycle yet) counts, a second one of the same cycle does not. A chip the
// host works on is the host's to count (SlotChipCountedBy), in the same
// tally: its reports, while the host's command runs or after it ended, count
// nothing until the unit opens its next cycle. A chip the unit burns while
// a host command that leaves the chip alone runs (a download, a read of the
// stored image) is the unit's own. A bad check byte drops the report.
// Leaves SlotOp and SlotBusy alone. A slot index outside 0..7 does nothing.
void RunProgrammingSequence(JobState& js, std::span<const uint8_t> packet, int slot);
