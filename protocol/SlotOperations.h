#pragma once
// The readiness of a slot (its start and end are in SlotLife.h), the counts
// of judged chips, the mark a failed read leaves (a buffer no longer
// loaded), and the
// default data range of the chosen chip.
//
// Per-slot routines take the slot index (0..7) last; an index outside that
// range does nothing.

struct JobState;

// True while the slot runs a stream with no operation armed: the paced
// program stream, or the streamed chip read on slot 0. Such a slot has
// SlotBusy 0 but is not free for a new command.
bool SlotStreaming(const JobState& js, int slot);

// The slot has a unit and nothing running: a command may start on it.
bool SlotReady(const JobState& js, int slot);

// The slot runs something that reads the image or the chip's parameters:
// an armed operation (busy), a stream (the paced program stream, the
// streamed chip read on slot 0) or a raw download round.
bool SlotRunning(const JobState& js, int slot);

// The slot runs a command of the host that works on the chip in its unit:
// an armed operation on the chip, the paced program stream or the streamed
// chip read. A download or a read of the unit's stored image leaves the chip
// to the unit.
bool HostWorksOnChip(const JobState& js, int slot);

// One chip judged on the slot, counted in the slot's own tally (SlotOkCount,
// SlotNgCount) and in the total (OkCount, NgCount), so that the eight
// tallies add up to the totals. A failed chip shows the NG total in status
// bar panel 3; the caller shows the OK total, each in its own words.
void CountChipOk(JobState& js, int slot);
void CountChipNg(JobState& js, int slot);

// DataLoaded 0, and a log line for the slot saying so: a read stopped
// part-way through the data buffer.
void MarkBufferNotLoaded(JobState& js, int slot);

// DataStart 0, DataEnd and ChipEndAddr ChipSizeCopy - 1, DataSizeKB from the
// chip size. Returns false when ChipSizeCopy gives no range inside the data
// buffer (no chip chosen yet): the range is then the first byte only or is
// cut at the buffer's end, and the caller should refuse the load.
bool SetDefaultDataRange(JobState& js);
