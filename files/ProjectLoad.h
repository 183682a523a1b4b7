#pragma once
// A project load: a checked project file into the job, with the window's part
// at its places in the load.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/ProjectFile.h"

struct JobState;

// What the window shows of a project load, each at its place in it.
class IProjectLoadView {
 public:
  virtual ~IProjectLoadView() = default;
  // After the chip fields stored before the chip name: the project's chip
  // name. A name other than the one shown runs the chip change, as a choice
  // of that chip would. The product text is shown with the image, as the
  // name of its file (IView::ShowImageFile).
  virtual void ShowProjectChip(const ProjectControls& controls) = 0;
  // After the chip fields stored after the name, which replace what the
  // chip change set: the stored controls, each with what keeps the job in
  // step with it.
  virtual void ShowProjectControls(const ProjectControls& controls) = 0;
};

// The catalogue size a loaded project's chip takes (ChipSizeCopy): its table
// entry's, or the stored ChipSize for a chip the table does not hold.
uint32_t ProjectChipSizeCopy(const ParsedProject& parsed);

// ParseProjectFile for a load into a buffer of dataSize bytes; a chip whose
// catalogue size the buffer cannot hold is refused as well
// (RangeOutsideBuffer), since the trimming after the load starts from it.
ParsedProject ParseProjectForLoad(std::string_view file, size_t dataSize);

// Loads a file that ParseProjectForLoad passed (`file` is what it parsed):
// the chip fields, the window's part, the image into the data buffer, the
// image's range and values taken as a loaded file's. Returns the sums of the
// image as loaded, to be compared with those stored (StoredProjectSums).
ProjectSums ApplyProject(JobState& js, const ParsedProject& parsed, std::string_view file,
                         IProjectLoadView& view);
