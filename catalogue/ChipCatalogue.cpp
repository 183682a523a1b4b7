/*
 * Looks up the static chip table and submenu list, and writes a chosen entry into the job state.
 * FindChipEntry matches captions exactly, and ChipEntryNamed falls back to a ten-character prefix.
 * ApplyChipEntry always sets family and size but changes optional fields only when given.
 * ChooseChipEntry does the same and then refreshes ChipSizeCopy.
 */
#include "catalogue/ChipCatalogue.h"

#include <algorithm>
#include <stdexcept>

#include "catalogue/ChipTable.h"
#include "protocol/ChipFamilies.h"
#include "protocol/JobState.h"

// The tests run in this order and the first true one wins, so any other family code is treated as
// I2C.
ChipClass ClassOfFamily(uint8_t chipFamily) {
  if (IsFlash(chipFamily)) return ChipClass::SpiFlash;
  if (IsSpiEeprom(chipFamily)) return ChipClass::SpiEeprom;
  if (IsMicrowireEeprom(chipFamily)) return ChipClass::MicrowireEeprom;
  if (IsSpd(chipFamily)) return ChipClass::SpdEeprom;
  return ChipClass::I2cEeprom;  // kFamilyI2cEeprom and any code no entry uses
}

std::span<const ChipEntry> ChipEntries() { return chip_table::kChipTable; }

std::span<const Submenu> Submenus() { return chip_table::kSubmenus; }

const Submenu& SubmenuOf(MenuGroup group) {
  for (const Submenu& s : chip_table::kSubmenus) {
    if (s.group == group) return s;
  }
  throw std::logic_error("no submenu for this menu group");
}

const ChipEntry* FindChipEntry(std::string_view caption) {
  auto entries = ChipEntries();
  auto it = std::find_if(entries.begin(), entries.end(),
                         [&](const ChipEntry& e) { return e.caption == caption; });
  // On duplicate captions this returns the first entry, as a pointer into the table the span
  // views.
  return it == entries.end() ? nullptr : &*it;
}

ChipEntry ChipEntryNamed(std::string_view name) {
  if (const ChipEntry* entry = FindChipEntry(name)) return *entry;
  // A caption shorter than ten characters, such as "W25x40xx", matches only a name equal to it,
  // and the exact search has already handled that case.
  constexpr size_t kComparedLength = 10;
  const std::string_view head = name.substr(0, kComparedLength);
  // If nothing matches, the entry stays value-initialized: every optional is empty and family and
  // size are zero.
  ChipEntry named{};
  for (const ChipEntry& e : ChipEntries()) {
    if (e.caption.substr(0, kComparedLength) == head) {
      named = e;
      break;
    }
  }
  // The caption views the caller's string, so the entry must not outlive it.
  named.caption = name;
  // The quad-enable quirk is a chip's own: a variant's name does not carry it.
  named.quadEnableInStatus = false;
  return named;
}

bool IsSelectable(const ChipEntry& entry, bool englishBuild) {
  if (entry.shown == Shown::Never) return false;
  // Walks up through the parent groups to TopLevel; one ancestor hidden in the English build hides
  // the entry.
  for (MenuGroup g = entry.group; g != MenuGroup::TopLevel;) {
    const Submenu& s = SubmenuOf(g);
    if (englishBuild && !s.shownInEnglish) return false;
    g = s.parent;
  }
  return true;
}

void ClearChipFlagsOnOpen(JobState& js) {
  js.ChipOptions = 0;
  js.Vcc18V = 0;
  js.PageEraseChip = 0;
  js.Esp8285Mode = 0;
}

namespace {

template <typename Field, typename Value>
void AssignIfGiven(Field& field, const std::optional<Value>& value) {
  if (value) field = *value;
}

}  // namespace

void ApplyChipEntry(JobState& js, const ChipEntry& entry) {
  js.ChipFamily = entry.chipFamily;
  js.ChipSize = entry.chipSize;
  AssignIfGiven(js.ChipSubType, entry.chipSubType);
  AssignIfGiven(js.ChipAddrMode, entry.chipAddrMode);
  AssignIfGiven(js.PageSize, entry.pageSize);
  AssignIfGiven(js.ChipId1, entry.chipId1);
  AssignIfGiven(js.ChipId2, entry.chipId2);
  AssignIfGiven(js.EraseTime, entry.eraseTime);
  AssignIfGiven(js.Vcc18V, entry.vcc18V);
  AssignIfGiven(js.PageEraseChip, entry.pageEraseChip);
  AssignIfGiven(js.ChipOptions, entry.chipOptions);
  AssignIfGiven(js.Esp8285Mode, entry.esp8285Mode);
  // The OR only sets bits, so bits left by an earlier entry stay set.
  if (entry.ctrlFlagsBits) js.CtrlFlags |= *entry.ctrlFlagsBits;
}

void ChooseChipEntry(JobState& js, const ChipEntry& entry) {
  ApplyChipEntry(js, entry);
  js.ChipSizeCopy = js.ChipSize;
}
