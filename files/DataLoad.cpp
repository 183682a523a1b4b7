/*
 * Carries a data file from its path into DataBuffer and the job. OpenDataFile checks the chip and
 * reads through LoadDataFile into a staged image, which is held apart when an image is loaded and
 * goes straight into the buffer when none is. It refuses a failed read or one with nothing for the
 * chip, and only then writes the buffer, records the file range and sums, and sets the range.
 */
#include "files/DataLoad.h"

#include <algorithm>
#include <span>
#include <utility>

#include "messages/Format.h"
#include "messages/Messages.h"
#include "protocol/ChipFamilies.h"
#include "protocol/DataRange.h"
#include "protocol/JobState.h"
#include "protocol/Log.h"
#include "protocol/OperationStart.h"
#include "protocol/SlotOperations.h"

namespace {

// Every refusal goes to the log, and to a box when there is a memo.
void Refuse(JobState& js, const std::string& text) {
  AddInfoLine(js, text);
  if (js.LogMemo) js.LogMemo->ShowMessage(text);
}

// A refused record names its line and translated reason; every other failure shares one text.
std::string RefusalText(const ReadOutcome& r) {
  if (r.status == ReadStatus::BadRecord)
    return msg::FmtV(msg::Tr("Data File Error at Line %d: %s!"), static_cast<int>(r.line),
                     msg::Tr(r.reason).c_str());
  return msg::Tr("Read File Data Error!");
}

std::string FileNameOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool ChipChosenForLoad(const JobState& js) { return js.ChipSelected != 0 && js.ChipSizeCopy != 0; }

DataFileRead LoadDataFile(const JobState& js, const std::string& path, StagedImage into) {
  DataFileRead file;
  file.image = std::move(into);
  // The chip's last index, capped by the buffer: a 0x20000-byte chip gives 0x1FFFF. Only the
  // binary reader takes it, as its cap; the text readers set start and end themselves. A
  // ChipSizeCopy of 0 would wrap, which ChipChosenForLoad rules out in OpenDataFile.
  file.end = std::min(js.ChipSizeCopy, kDataBufferSize) - 1;
  switch (DataFileKindFor(path)) {
    case DataFileKind::Hex: file.outcome = ReadHexFile(path, file.image, file.start, file.end); break;
    case DataFileKind::SRecord: file.outcome = ReadSRecordFile(path, file.image, file.start, file.end); break;
    case DataFileKind::Txt: file.outcome = ReadTxtFile(path, file.image, file.start, file.end); break;
    case DataFileKind::Bin: file.outcome = ReadBinFile(path, file.image, file.end); break;
  }
  return file;
}

bool OpenDataFile(JobState& js, const std::string& path) {
  if (!ChipChosenForLoad(js)) {
    if (js.LogMemo) js.LogMemo->ShowMessage(msg::Tr("Please select Chip Type!"));
    return false;
  }
  if (RefuseImageOrChipChange(js)) return false;
  AddInfoLine(js, msg::Fmt("Load object file : %s", path.c_str()));

  // With an image loaded, the file is read whole apart from the buffer: a
  // refused file leaves that image, and everything shown of it, as it was.
  // With none there is nothing to keep, and the file goes straight into the
  // buffer, without a second image's memory to fill.
  const std::span<uint8_t> buffer{js.DataBuffer.get(), kDataBufferSize};
  DataFileRead file = LoadDataFile(js, path, js.DataLoaded ? StagedImage() : StagedImage::Direct(buffer, 0xFF));
  const uint32_t chipEnd = std::min(js.ChipSizeCopy, kDataBufferSize);
  std::string refusal;
  if (!file.outcome.Ok()) {
    refusal = RefusalText(file.outcome);
  } else if (file.image.BytesBelow(chipEnd) == 0) {
    refusal = msg::FmtV(msg::Tr("File \"%s\" holds no data for the chip!"), path.c_str());
  }
  if (!refusal.empty()) {
    file.image.Discard(0xFF);
    Refuse(js, refusal);
    return false;
  }

  // For a held-apart image, this is the first change to the buffer, after every refusal has been
  // passed.
  file.image.WriteInto(buffer, 0xFF);
  js.FileStartAddr = file.start;
  js.FileEndAddr = file.end;
  js.LoadSum = file.image.LoadSum;
  SetDefaultDataRange(js);
  js.DataLoaded = 1;
  js.ImageFromFile = true;
  js.DataFileName = FileNameOf(path);
  // A 0x8000-byte binary file gives end 0x7FFF and length 0x8000. An empty file, whose end would
  // wrap, was already refused as holding no data.
  js.FileLength = js.FileEndAddr + 1;
  if (js.LogMemo) js.LogMemo->ShowImageFile(path);

  AddRawLine(js, " ");
  js.FileCRC32 = FileRangeCRC32(js);
  AddInfoLine(js, msg::FmtV(msg::Tr("File Start Address = 0x%0.6x."), js.FileStartAddr));
  AddInfoLine(js, msg::FmtV(msg::Tr("File End Address   = 0x%0.6x."), js.FileEndAddr));
  AddInfoLine(js, msg::Fmt("File ACC32 CheckSum  = 0x%0.8x.", js.LoadSum));
  AddInfoLine(js, msg::Fmt("File CRC32 CheckSum  = 0x%0.8x.", js.FileCRC32));
  // The range ends with the chip: what lies beyond is not programmed.
  const uint64_t beyond = file.image.BytesFrom(chipEnd) + file.image.LeftOut;
  std::string beyondText;
  // Counts both stored bytes at or past the chip's end and a binary file's unread tail: a
  // 0x9000-byte binary for a 0x8000-byte chip gives 4096, reported against end 0x7FFF.
  if (beyond != 0) {
    beyondText = msg::FmtV(msg::Tr("%llu bytes of the file lie beyond the chip's end address 0x%0.6x and were left out!"),
                           static_cast<unsigned long long>(beyond), chipEnd - 1);
    AddInfoLine(js, beyondText);
  }
  if (IsPagedFlash(js.ChipFamily)) {
    CompactPagedImage(js);
  } else {
    TakeImageRange(js);
  }
  // The box comes last, after the range has been compacted or taken.
  if (!beyondText.empty() && js.LogMemo) js.LogMemo->ShowMessage(beyondText);
  return true;
}

bool SaveDataBuffer(JobState& js, const std::string& path) {
  // With DataStart 0 and DataEnd 0xFFF, 4096 bytes are written. An end below the start writes
  // nothing and reports the write error.
  bool ok = js.DataEnd >= js.DataStart &&
            WriteBinFile({js.DataBuffer.get(), kDataBufferSize}, path, js.DataEnd - js.DataStart);
  if (js.LogMemo) {
    js.LogMemo->ShowMessage(ok ? msg::FmtV(msg::Tr("File \"%s\" has been saved!"), path.c_str())
                               : msg::Tr("Write File Data Error!"));
  }
  return ok;
}
