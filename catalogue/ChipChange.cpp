#include "catalogue/ChipChange.h"

#include <string>

#include "catalogue/OptionPanels.h"
#include "protocol/DataRange.h"
#include "protocol/JobState.h"
#include "protocol/SlotLife.h"

void ChangeChip(JobState& js, const ChipEntry& entry) {
  js.SelChipName = std::string(entry.caption);
  js.ChipQuadEnableInStatus = entry.quadEnableInStatus;

  // A chip change always asks for the data again.
  LeaveReadStream(js);
  js.LargeImage = 0;
  js.ChipSelected = 1;
  js.DataLoaded = 0;
  ForgetImageFile(js);

  const uint32_t blocks = js.ChipSize < 1024 ? 1 : js.ChipSize >> 10;
  js.DataSizeKB = js.ChipSize < 1024 ? 0 : js.ChipSize >> 10;
  js.SlotBlockTotal.fill(blocks);

  ApplyOptionPanelJobState(js, entry);

  // The range of a chip of no size (the placeholder name before the chip
  // defaults are set) stays empty rather than wrapping to the top address.
  js.DataStart = 0;
  js.DataEnd = js.ChipSize == 0 ? 0 : js.ChipSize - 1;
  js.ChipEndAddr = static_cast<int32_t>(js.DataEnd);
}
