#pragma once
// The job fields a project stores, each beside its field of ProjectChip, in
// file order: the one list both directions of the copy go through
// (ProjectChipOf, ApplyProject). A load applies the fields before the chip
// name before it shows the name (the chip change starts from them) and those
// after it after the chip change. `field(stored, job)` is called for each.

template <typename Chip, typename Job, typename Field>
void ChipFieldsBeforeName(Chip& c, Job& js, const Field& field) {
  field(c.DataSum16, js.DataSum16);
  field(c.DataCRC16, js.DataCRC16);
  field(c.DataSizeKB, js.DataSizeKB);  // a load takes ProjectDataSizeKB
  field(c.PageSize, js.PageSize);
  field(c.ChipAuxWord, js.ChipAuxWord);
  field(c.EraseTime, js.EraseTime);
  field(c.DataStart, js.DataStart);
  field(c.DataEnd, js.DataEnd);
  field(c.ChipSize, js.ChipSize);
  field(c.ChipSpare, js.ChipSpare);
  field(c.ChipFamily, js.ChipFamily);
  field(c.ChipSubType, js.ChipSubType);
}

template <typename Chip, typename Job, typename Field>
void ChipFieldsAfterName(Chip& c, Job& js, const Field& field) {
  field(c.ChipOpBytes, js.ChipOpBytes);
  field(c.EepromProtect, js.EepromProtect);
  field(c.ChipAuxByte2, js.ChipAuxByte2);
  field(c.ChipSum32, js.ChipSum32);
  field(c.ChipAuxByte, js.ChipAuxByte);
  field(c.CtrlFlags2, js.CtrlFlags2);
  field(c.CtrlFlags, js.CtrlFlags);
  field(c.ChipAddrMode, js.ChipAddrMode);
  field(c.I2CDevAddr, js.I2CDevAddr);
  field(c.ChipId1, js.ChipId1);
  field(c.ChipId2, js.ChipId2);
}
