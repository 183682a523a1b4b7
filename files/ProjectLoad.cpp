/*
 * Loads a checked project into the job in a fixed order: the chip fields stored before the name,
 * the view's chip name (which may run a chip change), the fields after the name over what that
 * change set, the controls, the image, then the image's range taken as a loaded file's.
 */
#include "files/ProjectLoad.h"

#include <string>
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
  // Replaces the 16-bit value just restored; a ChipSize of 64 MiB is 65536 KB, whose low 16 bits,
  // 0, match a stored 0, so 65536 is taken.
  js.DataSizeKB = ProjectDataSizeKB(c);
  view.ShowProjectChip(parsed.controls);
  ChipFieldsAfterName(c, js, restore);
  view.ShowProjectControls(parsed.controls);
  js.DataLoaded = 1;
  StoreProjectImage(parsed, file, js.DataBuffer.get(), kDataBufferSize);
  js.ChipSelected = 1;
  js.ChipSizeCopy = ProjectChipSizeCopy(parsed);
  // Summed right after the image is stored, before TakeImageRange runs.
  const ProjectSums loaded = ProjectImageSums(c, js.DataBuffer.get(), kDataBufferSize);

  // The project's image stands as the loaded file: its range and values are
  // the file's, and the product it stores is the file's name.
  js.FileStartAddr = js.DataStart;
  js.FileEndAddr = js.DataEnd;
  // The range is inclusive: 0..0x3FF gives a length of 0x400.
  js.FileLength = js.FileEndAddr + 1;
  js.LoadSum = FileRangeSum32(js);
  js.FileCRC32 = FileRangeCRC32(js);
  js.ImageFromFile = true;
  const std::string& product = parsed.controls.ProductText;
  // Either separator counts, so "C:\a/b.hex" gives "b.hex".
  const size_t folder = product.find_last_of("/\\");
  js.DataFileName = folder == std::string::npos ? product : product.substr(folder + 1);
  if (js.LogMemo) js.LogMemo->ShowImageFile(product);
  TakeImageRange(js);
  return loaded;
}
