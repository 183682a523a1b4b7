#pragma once
// A chip choice as the window makes it, without the window: the popup opens,
// the entry is applied, and the chip change runs for the new name.
#include <gtest/gtest.h>

#include "catalogue/ChipCatalogue.h"
#include "catalogue/ChipChange.h"
#include "protocol/JobState.h"

inline void Choose(JobState& js, std::string_view caption) {
  const ChipEntry* e = FindChipEntry(caption);
  ASSERT_NE(e, nullptr) << caption;
  ClearChipFlagsOnOpen(js);
  ApplyChipEntry(js, *e);
  ChangeChip(js, *e);
}
