#pragma once
// Loading a data file into DataBuffer and saving the data range, as the
// main window's open and save commands do them.
#include <string>

#include "files/DataFiles.h"

struct JobState;

// A load needs a chosen chip: its size bounds the file range.
bool ChipChosenForLoad(const JobState& js);

// A data file read whole, not yet in DataBuffer.
struct DataFileRead {
  ReadOutcome outcome;
  StagedImage image;
  // The file range as FileStartAddr and FileEndAddr take it.
  uint32_t start = 0;
  uint32_t end = 0;
};

// Reads path with the reader its extension chooses, for the chosen chip: its
// size is the range of a file that does not narrow it and the most a binary
// file gives. The bytes go into `into`: held apart unless it was made
// StagedImage::Direct. Changes nothing in js but a direct image's buffer.
DataFileRead LoadDataFile(const JobState& js, const std::string& path, StagedImage into = {});

// The whole load after the operator chose path: read the file, then erase
// the buffer, store the file, log the file's range and checksums, and compact
// or show the range. Bytes past the chip's end are kept out of the range and
// said in the log and a box. A file with a refused record, that cannot be
// read or that holds no byte for the chip is reported in a box and the log,
// and leaves the image loaded before as it was, on show and in the buffer.
// Without a chip, or while a slot runs, the load is refused in a box and
// nothing changes. True when the file was loaded.
bool OpenDataFile(JobState& js, const std::string& path);

// Writes DataEnd - DataStart + 1 bytes of DataBuffer from address 0 to path
// and confirms it in a box; a write failure is reported instead.
bool SaveDataBuffer(JobState& js, const std::string& path);
