#pragma once
// Ending what runs on a slot from outside its answers: its line has gone,
// or the program exits.
//
// Per-slot routines take the slot index (0..7) last; an index outside that
// range does nothing.
#include <string>

struct JobState;

// Whatever runs on the slot (an armed operation, the paced program stream,
// the streamed read, a download round) ends at once as failed, `cause`
// logged first; nothing of the image waits for its port any more. A lost
// Auto counts its chip NG; a read that had stored part of the chip marks the
// buffer as not loaded. A slot with nothing running is left alone.
void FailRunningSlot(JobState& js, const std::string& cause, int slot);

// True while any slot runs something (SlotRunning).
bool AnySlotRunning(const JobState& js);

// The program exits: every slot that runs something ends as failed, the
// exit logged as its cause. The units keep their slots.
void StopRunningSlotsForExit(JobState& js);
