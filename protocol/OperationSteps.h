#pragma once
// The steps that several operations go through alike: the program (write)
// step and the verify step, each armed on its slot with its first command
// sent, and the walk over 4 KB pages that a download, a program by pages and
// the reads of blocks share.
#include <cstdint>

struct JobState;

// Who starts a step: a command of its own (an Auto that begins with it
// apart), or a running Auto that goes on to it from its erase or program;
// the Auto's modes then stay as they are.
enum class StepStart : uint8_t { Command, AutoCommand, RunningAuto };

// The program step from kilobyte 0 of the slot's sealed image, its gauge by
// the kilobytes: 4 KB pages (kOpProgram149), or a large image as the paced
// raw stream (kOpProgram150), which opens with the chip parameters, but with
// the 16-byte payload in an Auto that begins with it. An Auto that begins on
// an EEPROM goes by pages.
void StartWriteStep(JobState& js, StepStart start, int slot);

// The verify step: the gauge runs against a time-out of DataSizeKB / 3 ticks
// more than an answer's, and the verify command goes out.
void StartVerifyStep(JobState& js, StepStart start, int slot);

// One 4 KB page of the walk is done: the slot's position (SlotKbIndex) moves
// on by 4 KB and its gauge to `gaugeAhead` kilobytes beyond it. Returns
// whether pages remain (the position is below SlotBlockTotal); the caller
// then sends or awaits the page at the position.
bool AdvancePage(JobState& js, int64_t gaugeAhead, int slot);
