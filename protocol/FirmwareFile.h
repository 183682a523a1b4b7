#pragma once
// The firmware image file beside the program: its load at start-up and the
// upgrade command, which both tell of a file that is not there.
struct JobState;

// At start-up, in the working folder: a file that is there is loaded (and
// told when it is no valid image); a missing one is told in the log and in a
// box. Upgrades refuse to start without a loaded image.
void LoadFirmwareImageAtStart(JobState& js);

// The upgrade command: refused in a box while the file is missing from the
// program folder (the image loaded before is then forgotten), or without a
// loaded image or a counted unit; else every ready unit is upgraded.
void RunFirmwareUpgrade(JobState& js);
