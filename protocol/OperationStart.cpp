/*
 * Starts commands on the programmer slots and judges when the shared data buffer may change. Each
 * start seals the slot's copy of the settings, arms the slot's operation (op code, gauge kind,
 * tick time-out, kilobyte total), logs a line and sends the first packet; the slot's answers then
 * carry the operation on. Chip reads, ID reads, read-back and address write run on slot 0 only,
 * the one slot whose phase makes the buffer "filling"; any slot sending from it makes it
 * "sending". The refusal helpers turn these two states into a text for the user, empty when the
 * action may go on.
 */
#include "protocol/OperationStart.h"

#include <algorithm>
#include <optional>

#include "messages/Format.h"
#include "messages/Messages.h"
#include "protocol/CommandCodes.h"
#include "protocol/Firmware.h"
#include "protocol/JobState.h"
#include "protocol/Log.h"
#include "protocol/OperationSteps.h"
#include "protocol/SealedSettings.h"
#include "protocol/Senders.h"
#include "protocol/SlotOperations.h"
#include "protocol/SlotSerialNumbers.h"
#include "protocol/SlotLife.h"
#include "protocol/SlotPhase.h"

namespace {


// One text for the save, send and change refusals, so all three read alike.
constexpr const char* kBufferFillingText =
    "The data buffer is being filled by a chip read, please wait until it ends!";

// `format` is a translated text with the chip's number.
void LogChip(JobState& js, const std::string& format, int slot) {
  // Slots count from 0 but show from 1: slot 0 logs as chip 1.
  AddInfoLine(js, msg::FmtV(format, slot + 1));
}

// Reads the sealed chip family, so a chip change after the start does not alter the Auto's first
// step.
void StartAuto(JobState& js, bool autoErase, int slot) {
  // An EEPROM takes no erase.
  if (autoErase && !IsEeprom(js.SlotSettings[slot].ChipFamily)) {
    LogChip(js, msg::Tr("Chip %d : Auto-Programming,Start to Erase......"), slot);
    StartNewOperation(js, {.op = kOpErase, .gaugeByTicks = true, .autoRun = true}, EraseTimeoutTicks(js), 0,
                      slot);
    SendChipCommand(js, kCmdChip, kSubErase, slot);
  } else {
    LogChip(js, msg::Tr("Chip %d : Auto-Programming,Start to write......"), slot);
    StartWriteStep(js, StepStart::AutoCommand, slot);
  }
}

// Blank check and erase: the gauge runs against the time-out.
void StartTimedCheck(JobState& js, SlotOpCode op, const std::string& line, int32_t ticks, uint8_t sub,
                     int slot) {
  LogChip(js, line, slot);
  StartNewOperation(js, {.op = op, .gaugeByTicks = true, .autoRun = false}, ticks, 0, slot);
  SendChipCommand(js, kCmdChip, sub, slot);
}

// A slot uses the buffer as a source in its Sending or Raw phase, or when Busy with an op that
// sends from it, or sends only in Auto while its Auto mode is set.
bool SendsFromBuffer(const JobState& js, int slot) {
  const SlotPhase phase = SlotPhaseOf(js, slot);
  if (phase == SlotPhase::Sending || phase == SlotPhase::Raw) return true;
  if (phase != SlotPhase::Busy) return false;
  switch (BufferUseOf(js.SlotOp[slot])) {
    case BufferUse::Sends:
      return true;
    case BufferUse::SendsInAuto:
      return js.SlotAutoMode[slot] != 0;
    case BufferUse::Fills:
    case BufferUse::None:
      return false;
  }
  return false;
}

}  // namespace

// An EraseTime of 20 gives 100 ticks; 0 falls back to the answer time-out.
int32_t EraseTimeoutTicks(const JobState& js) {
  const int32_t ticks = int32_t{js.EraseTime} * 5;
  return ticks == 0 ? kAnswerTimeoutTicks : ticks;
}

// Sealing comes before the starters because StartAuto, StartWriteStep and StartVerifyStep read
// js.SlotSettings[slot]. A slot outside 0..7 is left untouched.
void StartSlotCommand(JobState& js, SlotCommand command, bool autoErase, int slot,
                      std::optional<uint32_t> serialNumber) {
  if (!ValidSlot(slot)) return;
  js.SlotRxCount[slot] = 0;
  SealSlotSettings(js, slot);
  // What a later Verify checks: the number given now, or the buffer's image
  // for a chip programmed without one.
  if (serialNumber) {
    GiveSlotSerialNumber(js, *serialNumber, slot);
  } else if (command == SlotCommand::Auto || command == SlotCommand::Program) {
    ForgetSlotSerialNumber(js, slot);
  }
  if (command == SlotCommand::Verify) CheckAgainstProgrammedSerial(js, slot);
  switch (command) {
    case SlotCommand::Download:
      LogChip(js, msg::Tr("Programmer %d: Download Data......"), slot);
      StartNewOperation(js, {.op = kOpDownload, .gaugeByTicks = std::nullopt, .autoRun = std::nullopt},
                        kAnswerTimeoutTicks, 0, slot);
      SendChipConfig(js, kCmdDownloadConfig, js.LargeImage ? 256 : 0, slot);
      break;
    case SlotCommand::Auto:
      StartAuto(js, autoErase, slot);
      break;
    case SlotCommand::BlankCheck:
      StartTimedCheck(js, kOpBlankCheck, msg::Tr("Chip %d : Do Blank Check......"),
                      static_cast<int32_t>(js.DataSizeKB / 5 + kAnswerTimeoutTicks), kSubBlankCheck, slot);
      break;
    case SlotCommand::Erase:
      StartTimedCheck(js, kOpErase, msg::Tr("Chip %d : Do Erase......"), EraseTimeoutTicks(js), kSubErase,
                      slot);
      break;
    case SlotCommand::Program:
      LogChip(js, msg::Tr("Chip %d : Do Programming......"), slot);
      StartWriteStep(js, StepStart::Command, slot);
      break;
    case SlotCommand::Verify:
      LogChip(js, msg::Tr("Chip %d : Do Verification......"), slot);
      StartVerifyStep(js, StepStart::Command, slot);
      break;
  }
}

// Walks slots 0..7 in order and starts the command on each ready one. With online serials the nth
// slot started, counting from 0, gets SerialNumberAfter(firstSerial, SNGain, n), so a slot that is
// not ready takes no number. Returns how many slots started.
int StartOnReadySlots(JobState& js, SlotCommand command, bool autoErase, bool onlineSerial) {
  // Set once before any slot starts, so every slot of the round sees the same value.
  if (command == SlotCommand::Download) js.LargeDownload = js.LargeImage ? 1 : 0;
  const uint32_t firstSerial = static_cast<uint32_t>(js.SNValue);
  uint32_t started = 0;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (!SlotReady(js, slot)) continue;
    std::optional<uint32_t> serial;
    if (onlineSerial) serial = SerialNumberAfter(firstSerial, js.SNGain, started);
    StartSlotCommand(js, command, autoErase, slot, serial);
    ++started;
  }
  // A Download with no ready slot stays silent.
  if (started == 0 && command != SlotCommand::Download)
    AddInfoLine(js, msg::Tr("Please connect device!!"));
  if (onlineSerial && started > 0) {
    // Past every number handed out, whatever becomes of the chips: a failed
    // chip leaves a gap, never a number written into two chips.
    const uint32_t next = SerialNumberAfter(firstSerial, js.SNGain, started);
    js.SNValue = static_cast<int32_t>(next);
    if (js.LogMemo) js.LogMemo->ShowSerialNumber(next);
  }
  return static_cast<int>(started);
}

// True as soon as any of the eight slots sends from the buffer.
bool DataBufferSending(const JobState& js) {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (SendsFromBuffer(js, slot)) return true;
  }
  return false;
}

// Only slot 0 is checked, the slot every chip read here starts on.
bool DataBufferFilling(const JobState& js) {
  const SlotPhase phase = SlotPhaseOf(js, 0);
  if (phase == SlotPhase::Reading) return true;
  return phase == SlotPhase::Busy && BufferUseOf(js.SlotOp[0]) == BufferUse::Fills;
}

// Both checks must be false.
bool ImageAndChipMayChange(const JobState& js) { return !DataBufferSending(js) && !DataBufferFilling(js); }

// Only a fill refuses a send: several slots may send from the buffer at once.
std::string DataBufferSendRefusal(const JobState& js) {
  if (!DataBufferFilling(js)) return {};
  return msg::Tr(kBufferFillingText);
}

// Returns true when the save must not go on, after showing the text if a view is bound.
bool RefuseSaveWhileBufferFills(JobState& js) {
  if (!DataBufferFilling(js)) return false;
  if (js.LogMemo) js.LogMemo->ShowMessage(msg::Tr(kBufferFillingText));
  return true;
}

// Filling is checked first, so when both states hold, the filling text is the one shown.
std::string ImageAndChipChangeRefusal(const JobState& js) {
  if (DataBufferFilling(js)) return msg::Tr(kBufferFillingText);
  if (DataBufferSending(js))
    return msg::Tr("The data buffer is being sent to the units, please wait until they finish!");
  return {};
}

bool RefuseImageOrChipChange(JobState& js) {
  const std::string text = ImageAndChipChangeRefusal(js);
  if (text.empty()) return false;
  if (js.LogMemo) js.LogMemo->ShowMessage(text);
  return true;
}

// The sum is taken in 64 bits so that 0xFFFFFFFF + 1023 does not wrap. For example, 1025 bytes
// gives 2 and 0 gives 0.
uint32_t KilobytesRoundedUp(uint32_t bytes) {
  return static_cast<uint32_t>((uint64_t{bytes} + 1023) / 1024);
}

// Also sets ReadLength to the chip size, even when it returns early.
uint32_t WholeChipReadKB(JobState& js) {
  js.ReadLength = js.ChipSizeCopy;
  // An unset data size still reads 1 KB.
  if (js.DataSizeKB == 0) return 1;
  if (IsPagedFlash(js.ChipFamily)) {
    // Each block brings 8 whole pages, 4 KB of their data with their spare
    // bytes: as many blocks as the chip has pages, none past its last one,
    // whose answer would land on the spare bytes already read.
    const uint32_t pages = js.ChipSizeCopy / kPagedPageSize;
    // With 8 pages per block, 20 pages make 3 blocks, 12 KB; no pages still make one block.
    const uint32_t blocks = std::max<uint32_t>(1, (pages + kPagedPagesPerBlock - 1) / kPagedPagesPerBlock);
    return blocks * (kPagedPagesPerBlock * kPagedDataSize / 1024);
  }
  // Other chips give their byte size in whole kilobytes; a partial kilobyte is dropped.
  return js.ChipSizeCopy >> 10;
}

void StartChipRead(JobState& js, uint32_t totalKB) {
  constexpr int slot = 0;
  SealSlotSettings(js, slot);
  // EEPROMs, paged flash and images that are not large go by blocks; only a large image on another
  // chip is streamed.
  const bool byBlocks = IsEeprom(js.ChipFamily) || IsPagedFlash(js.ChipFamily) || !js.LargeImage;
  const SlotOpCode op = byBlocks ? kOpReadChip155 : kOpReadChip154;
  StartNewOperation(js, {.op = op, .gaugeByTicks = false, .autoRun = std::nullopt}, kAnswerTimeoutTicks, totalKB,
                    slot);
  AddInfoLine(js, msg::Tr("Chip 1: Read Chip......"));
  js.SlotRxCount[slot] = 0;
  // The stream's DataSizeKB is written after SealSlotSettings, so sealing cannot overwrite it.
  if (byBlocks) {
    SendChipCommand(js, kCmdReadBlock, 0, slot);
  } else {
    // The unit streams what the read asks for, not the size of the data
    // loaded before it.
    js.SlotSettings[slot].DataSizeKB = totalKB;
    SendCommandWithChipParams(js, kCmdReadStream, slot);
  }
}

void StartReadId(JobState& js, bool did) {
  constexpr int slot = 0;
  SealSlotSettings(js, slot);
  StartNewOperation(js, {.op = kOpReadId, .gaugeByTicks = !did, .autoRun = std::nullopt}, kAnswerTimeoutTicks, 0,
                    slot);
  // Only the plain ID read clears the receive count; a DID read keeps it.
  if (!did) js.SlotRxCount[slot] = 0;
  AddInfoLine(js, msg::Tr(did ? "Chip 1: Read Chip DID Data......" : "Chip 1: Read Chip Information......"));
  SendChipCommand(js, kCmdChip, kSubReadId, slot);
}

void StartReadDownloaded(JobState& js) {
  constexpr int slot = 0;
  SealSlotSettings(js, slot);
  AddInfoLine(js, msg::Tr("Chip: Read Downloaded Data......"));
  StartNewOperation(js, {.op = kOpReadDownloaded, .gaugeByTicks = false, .autoRun = std::nullopt},
                    kAnswerTimeoutTicks, js.DataSizeKB, slot);
  SendCommand2(js, kCmdReadDownloaded, 0, slot);
}

// Returns whether the packet went out.
bool StartAddressWrite(JobState& js) {
  constexpr int slot = 0;
  SealSlotSettings(js, slot);
  js.SlotRxCount[slot] = 0;
  AddInfoLine(js, msg::Tr("Chip 1 : Wrtie data to Specific Address......"));
  StartNewOperation(js, {.op = kOpAddressWrite, .gaugeByTicks = true, .autoRun = false}, kAnswerTimeoutTicks, 0,
                    slot);
  if (SendAddressWrite(js, slot)) return true;
  // Nothing went out: no answer will come to end the operation.
  EndSlotOperation(js, true, slot);
  return false;
}

// Logs an empty raw line, then the mode line. Every slot not running gets the frame; each running
// one gets a note in its place.
void SendOffLineMonitorToAll(JobState& js) {
  AddRawLine(js, "");
  AddInfoLine(js, msg::Tr("Enter Off-Line Monitor Mode!"));
  for (int slot = 0; slot < kSlotCount; ++slot) {
    // Inside a stream or a download round the frame's bytes would become
    // part of the chip's or the unit's image; any other running unit would
    // leave its chip half done.
    if (SlotRunning(js, slot)) {
      LogSlotMessage(js, msg::Tr("Off-line monitor skipped: the unit is busy!"), slot);
      continue;
    }
    SendOffLineMonitor(js, kCmdOffLineMonitor, slot);
  }
}

// Ready slots are upgraded. A connected slot that is not ready, or an unconnected one below
// DeviceCount, gets a note; slots past DeviceCount are skipped silently. With DeviceCount 3, an
// empty slot 2 is noted but an empty slot 5 is not. Returns how many slots started.
int UpgradeReadySlots(JobState& js) {
  int started = 0;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (SlotReady(js, slot)) {
      js.SlotRxCount[slot] = 0;
      StartFirmwareUpgrade(js, slot);
      ++started;
    } else if (js.SlotConnected[slot]) {
      // Its operation would be replaced and blocks sent to a unit that is
      // burning a chip.
      LogSlotMessage(js, msg::Tr("Firmware upgrade skipped: the unit is busy!"), slot);
    } else if (slot < js.DeviceCount) {
      LogSlotMessage(js, msg::Tr("Firmware upgrade skipped: no unit connected!"), slot);
    }
  }
  return started;
}
