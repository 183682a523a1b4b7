#pragma once
// The job's half of a chip change: what a new chip name shown does to the
// job, whoever showed it (the popup's choice, a project load, the start-up).
// The window shows the outcome afterwards (TQZProgrammer::MCUNameEditChange).
#include "catalogue/ChipCatalogue.h"

struct JobState;

// The chip `entry` names becomes the job's chip. The fields its choice sets
// (ApplyChipEntry, or a project's) are in place already; this asks for the
// data again (no image loaded, nor its file's name and values, no read
// streaming, no large image), sizes the image to the chip (DataSizeKB, every
// slot's block total, the data range), keeps the entry's quirks and runs the
// job half of its class's option panel.
void ChangeChip(JobState& js, const ChipEntry& entry);
