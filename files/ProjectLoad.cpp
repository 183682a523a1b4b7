#include "files/ProjectLoad.h"

#include <type_traits>

#include "catalogue/ChipCatalogue.h"
#include "files/ProjectChipFields.h"
#include "protocol/DataRange.h"
#include "protocol/JobState.h"

uint32_t ProjectChipSizeCopy(const ParsedProject& parsed) {
  const ChipEntry* entry = FindChipEntry(parsed.controls.ChipName);
  return entry ? entry->chipSize : parsed.chip.ChipSize;
}

ParsedProject ParseProjectForLoad(std::string_view file, size_t dataSize) {
  ParsedProject p = ParseProjectFile(file, dataSize);
  if (p.status == ProjectStatus::Ok && ProjectChipSizeCopy(p) > dataSize)
    p.status = ProjectStatus::RangeOutsideBuffer;
  return p;
}

ProjectSums ApplyProject(JobState& js, const ParsedProject& parsed, std::string_view file,
                         IProjectLoadView& view) {
  const auto restore = [](const auto& stored, auto& job) {
    job = static_cast<std::remove_reference_t<decltype(job)>>(stored);
  };
  const ProjectChip& c = parsed.chip;
  js.ChipSelected = 0;
  js.DataLoaded = 0;
  ChipFieldsBeforeName(c, js, restore);
  js.DataSizeKB = ProjectDataSizeKB(c);
  view.ShowProjectChip(parsed.controls);
  ChipFieldsAfterName(c, js, restore);
  view.ShowProjectControls(parsed.controls);
  js.DataLoaded = 1;
  StoreProjectImage(parsed, file, js.DataBuffer.get(), kDataBufferSize);
  js.ChipSelected = 1;
  js.ChipSizeCopy = ProjectChipSizeCopy(parsed);
  const ProjectSums loaded = ProjectImageSums(c, js.DataBuffer.get(), kDataBufferSize);

  js.FileStartAddr = js.DataStart;
  js.FileEndAddr = js.DataEnd;
  TakeImageRange(js);
  return loaded;
}
