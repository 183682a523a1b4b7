// The operation commands through the main window's handlers, with a
// recording port on every slot: which slots start, what each is armed with,
// the log lines, the boxes and the first command each unit gets.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <initializer_list>
#include <numeric>
#include <random>

#include "FirmwareImageWriter.h"
#include "catalogue/ChipCatalogue.h"
#include "files/ProjectFile.h"
#include "messages/Format.h"
#include "protocol/ChipParamBlock.h"
#include "protocol/Frames.h"
#include "protocol/SlotLife.h"
#include "support/AnswerPackets.h"
#include "support/RecordingPort.h"
#include "ui/Gauge.h"
#include "ui/RdSetForm.h"
#include "ui/SetAdrForm.h"
#include "ui/UiTestSupport.h"
#include "support/ModalDialog.h"

namespace {

using Handler = void (TQZProgrammer::*)();
using Strings = std::vector<std::string>;

// This is ">" followed by 63 dashes, 64 characters in all. Auto logs it before its per-slot lines,
// even when no unit is connected.
const std::string kAutoRule = std::string(">").append(63, '-');
// This is the box text a command that would write the buffer gives while some slot is still
// sending from it.
const char* const kBufferSending =
    "The data buffer is being sent to the units, please wait until they finish!";
// This is the box text a command that would send the buffer gives while a read is still filling
// it.
const char* const kBufferFilling =
    "The data buffer is being filled by a chip read, please wait until it ends!";

// Holds one decoded packet with its framing removed. The command is in byte 0, a little-endian
// argument in bytes 1-2 and the payload length in bytes 6-7. For example, bytes 1-2 of 0x00, 0x01
// give the argument 256 that a large download carries.
struct Packet {
  std::vector<uint8_t> bytes;
  uint8_t Command() const { return bytes[0]; }
  uint16_t Argument() const { return static_cast<uint16_t>(bytes[1] | bytes[2] << 8); }
  uint16_t PayloadLength() const { return static_cast<uint16_t>(bytes[6] | bytes[7] << 8); }
};

class Commands : public ScratchFolderTest {
 protected:
  // The shown window with recording ports, units in `connected`, a chosen
  // flash chip of 64 KB and its data loaded.
  TQZProgrammer& Ready(std::initializer_list<int> connected) {
    // Resets every slot to idle, not connected and not downloading, and clears its recorded
    // frames. Without this, a case in a loop would inherit slots armed by the previous case.
    // DeviceCount becomes the number of connected slots. logMark records the log length so that
    // NewLog sees only what the command writes afterwards.
    TQZProgrammer& w = ShownWindow();
    JobState& js = Js();
    for (int s = 0; s < kSlotCount; ++s) {
      js.CommSlots[s] = &ports[s];
      ports[s].sent.clear();
      js.SlotConnected[s] = 0;
      js.SlotBusy[s] = 0;
      js.SlotOp[s] = kOpIdle;
      js.SlotDownloading[s] = 0;
    }
    js.ReadStreaming = 0;
    js.LargeImage = 0;
    for (int s : connected) js.SlotConnected[s] = 1;
    js.DeviceCount = static_cast<uint8_t>(connected.size());
    // Every case starts from a 64 KB chip of family 0x10 with data loaded. Cases that need a
    // different chip call Chip again after Ready.
    Chip(0x10, 64);
    js.DataLoaded = 1;
    boxes.clear();
    logMark = w.LogLines().size();
    return w;
  }
  // Sets ChipSize and ChipSizeCopy together, and makes DataEnd the last byte of the range: 64 KB
  // gives 0xFFFF. A size of 0 gives DataEnd 0 instead of letting 0 * 1024 - 1 wrap around to
  // 0xFFFFFFFF.
  void Chip(uint8_t family, uint32_t sizeKB) {
    Js().ChipSelected = 1;
    Js().ChipFamily = family;
    Js().ChipSize = Js().ChipSizeCopy = sizeKB * 1024;
    Js().DataSizeKB = sizeKB;
    Js().DataStart = 0;
    Js().DataEnd = sizeKB == 0 ? 0 : sizeKB * 1024 - 1;
  }
  // Log texts written since Ready.
  Strings RawNewLog() {
    Strings all = LogTexts();
    return Strings(all.begin() + static_cast<long>(logMark), all.end());
  }
  // The same without the lines of the settings collection.
  Strings NewLog() {
    Strings out;
    for (const std::string& line : RawNewLog()) {
      // rfind(prefix, 0) == 0 is a starts-with test. Empty lines and the lines of the settings
      // dump are dropped, so expectations list only the command's own lines.
      if (line.empty() || line.rfind("> Control Setting(Hex)", 0) == 0 ||
          line.rfind("Protected Setting:", 0) == 0)
        continue;
      out.push_back(line);
    }
    return out;
  }
  // The packets handed to the slot's port, decoded.
  std::vector<Packet> Sent(int slot) {
    // A frame that does not decode is left out silently, so it shows up as a missing packet in the
    // size checks. The output buffer is twice kTxPacketSize, and `length` receives the decoded
    // size that the packet is trimmed to.
    std::vector<Packet> out;
    for (std::vector<uint8_t> frame : ports[slot].sent) {
      std::vector<uint8_t> packet(2 * kTxPacketSize);
      size_t length = 0, frameLength = frame.size();
      if (DecodeFrame(frame.data(), packet.data(), packet.size(), length, frameLength) != kFrameOk) continue;
      packet.resize(length);
      out.push_back({packet});
    }
    return out;
  }
  // Marks a slot as running `op` without sending it anything, the way a command that is still
  // under way would leave it.
  void Busy(int slot, SlotOpCode op) {
    Js().SlotBusy[slot] = 1;
    Js().SlotOp[slot] = op;
  }
  std::array<RecordingPort, kSlotCount> ports;
  size_t logMark = 0;
};

// --- Edge cases of the commands ------------------------------------------------

struct EdgeCase {
  const char* name;
  Handler handler;
  // These slots are marked connected after Ready({}), so DeviceCount stays 0 and only
  // SlotConnected tells which units are present.
  std::vector<int> connected;
  std::vector<int> busy;  // running a program
  bool chip;
  bool data;
  // Sets DataSizeKB only. ChipSize stays at Ready's 64 KB.
  uint32_t sizeKB;
  uint16_t eraseTime;
  // These are the expected message boxes, in order. An empty list means no box.
  Strings boxes;
  Strings log;
  // Each slot listed here must receive exactly one packet. Every other slot must receive none.
  std::vector<int> started;
  int32_t ticks;  // time-out of every started slot
  // The expected gauge maximum of each started slot.
  int gaugeMax;
};

// The time-outs read off the table are as follows. Program gets 500 ticks. Blank check gets 512 at
// 64 KB and 3776 at 16 MB. Verify at 16 MB gets 5961. Erase gets five ticks per unit of EraseTime
// (200 gives 1000, 1000 gives 5000), and 500 when EraseTime is 0. Program's gauge counts kilobytes
// (64), except under 1 KB, where it runs against the 500-tick time-out. Download with no unit logs
// nothing, while the other commands log "Please connect device!!".
const EdgeCase kEdgeCases[] = {
    {"no unit: Auto", &TQZProgrammer::SpdBtnAutoPClick, {}, {}, true, true, 64, 0, {},
     {kAutoRule, "Please connect device!!"}, {}, 0, 0},
    {"no unit: Blank check", &TQZProgrammer::BlankCheck1Click, {}, {}, true, true, 64, 0, {},
     {"Please connect device!!"}, {}, 0, 0},
    {"no unit: Erase", &TQZProgrammer::SpdBtnEraseClick, {}, {}, true, true, 64, 0, {},
     {"Please connect device!!"}, {}, 0, 0},
    {"no unit: Program", &TQZProgrammer::SpdBtnProgClick, {}, {}, true, true, 64, 0, {},
     {"Please connect device!!"}, {}, 0, 0},
    {"no unit: Verify", &TQZProgrammer::SpdBtnVerifyClick, {}, {}, true, true, 64, 0, {},
     {"Please connect device!!"}, {}, 0, 0},
    {"no unit: Download says nothing", &TQZProgrammer::SpdBtnDownLoadClick, {}, {}, true, true, 64,
     0, {}, {}, {}, 0, 0},
    {"slots 1-3, slot 2 busy: Program starts 1 and 3", &TQZProgrammer::SpdBtnProgClick, {0, 1, 2},
     {1}, true, true, 64, 0, {}, {"Chip 1 : Do Programming......", "Chip 3 : Do Programming......"},
     {0, 2}, 500, 64},
    {"Blank check needs no data", &TQZProgrammer::BlankCheck1Click, {0}, {}, true, false, 64, 0, {},
     {"Chip 1 : Do Blank Check......"}, {0}, 512, 512},
    {"Erase needs no data", &TQZProgrammer::SpdBtnEraseClick, {0}, {}, true, false, 64, 200, {},
     {"Chip 1 : Do Erase......"}, {0}, 1000, 1000},
    {"Program refuses without data", &TQZProgrammer::SpdBtnProgClick, {0}, {}, true, false, 64, 0,
     {"Please Load Data File!"}, {}, {}, 0, 0},
    {"Verify refuses without data", &TQZProgrammer::SpdBtnVerifyClick, {0}, {}, true, false, 64, 0,
     {"Please Load Data File!"}, {}, {}, 0, 0},
    {"Auto refuses without data", &TQZProgrammer::SpdBtnAutoPClick, {0}, {}, true, false, 64, 0,
     {"Please Load Data File!"}, {}, {}, 0, 0},
    {"Download refuses without data", &TQZProgrammer::SpdBtnDownLoadClick, {0}, {}, true, false, 64,
     0, {"Please Load Data File!"}, {}, {}, 0, 0},
    {"no chip: Blank check", &TQZProgrammer::BlankCheck1Click, {0}, {}, false, true, 64, 0,
     {"Please select Chip Type!"}, {}, {}, 0, 0},
    {"no chip: Download", &TQZProgrammer::SpdBtnDownLoadClick, {0}, {}, false, false, 64, 0,
     {"Please select Chip Type!"}, {}, {}, 0, 0},
    {"chip under 1 KB: Program's gauge runs against the time-out", &TQZProgrammer::SpdBtnProgClick,
     {0}, {}, true, true, 0, 0, {}, {"Chip 1 : Do Programming......"}, {0}, 500, 500},
    {"16 MB: Blank check", &TQZProgrammer::BlankCheck1Click, {0}, {}, true, true, 16384, 0, {},
     {"Chip 1 : Do Blank Check......"}, {0}, 3776, 3776},
    {"16 MB: Verify", &TQZProgrammer::SpdBtnVerifyClick, {0}, {}, true, true, 16384, 0, {},
     {"Chip 1 : Do Verification......"}, {0}, 5961, 5961},
    {"erase time 1000", &TQZProgrammer::SpdBtnEraseClick, {0}, {}, true, true, 64, 1000, {},
     {"Chip 1 : Do Erase......"}, {0}, 5000, 5000},
    {"no erase time: the default time-out", &TQZProgrammer::SpdBtnEraseClick, {0}, {}, true, true,
     64, 0, {}, {"Chip 1 : Do Erase......"}, {0}, 500, 500},
    {"no erase time: Auto's erase too", &TQZProgrammer::SpdBtnAutoPClick, {7}, {}, true, true, 64, 0,
     {}, {kAutoRule, "Chip 8 : Auto-Programming,Start to Erase......"}, {7}, 500, 500},
};

// Each case gets a fresh Ready and then its own units, busy slots, chip and data flags, size and
// erase time.
TEST_F(Commands, EdgeCases) {
  for (const EdgeCase& c : kEdgeCases) {
    SCOPED_TRACE(c.name);
    TQZProgrammer& w = Ready({});
    JobState& js = Js();
    for (int s : c.connected) js.SlotConnected[s] = 1;
    // The busy slots run a verify, so the command has to step over them. Those slots send nothing
    // and must stay busy.
    for (int s : c.busy) Busy(s, kOpVerify);
    js.ChipSelected = c.chip;
    js.DataLoaded = c.data;
    js.DataSizeKB = c.sizeKB;
    js.EraseTime = c.eraseTime;
    // The Erase box is checked in every case. This is why Auto, in the last case, starts with an
    // erase on family 0x10.
    w.EnEraseChk->setChecked(true);

    (w.*c.handler)();

    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(NewLog(), c.log);
    for (int s = 0; s < kSlotCount; ++s) {
      SCOPED_TRACE("slot " + std::to_string(s + 1));
      const bool started = std::find(c.started.begin(), c.started.end(), s) != c.started.end();
      const bool wasBusy = std::find(c.busy.begin(), c.busy.end(), s) != c.busy.end();
      EXPECT_EQ(Sent(s).size(), started ? 1u : 0u);
      // A started slot becomes busy. A busy slot that was skipped must stay busy, and any other
      // slot must stay idle.
      EXPECT_EQ(js.SlotBusy[s], started || wasBusy ? 1 : 0);
      if (!started) continue;
      EXPECT_EQ(js.SlotTimeout[s], c.ticks);
      EXPECT_EQ(w.Gauge(s).Max(), c.gaugeMax);
    }
    // Stops at the first failing case so that later cases do not pile up messages on top of it.
    // SCOPED_TRACE names the failing case.
    if (HasFailure()) break;
  }
}

// --- What each command arms and sends first ------------------------------------

struct CommandRow {
  const char* name;
  Handler handler;
  uint8_t family;
  // Copied into LargeImage before the command runs.
  bool large;
  bool erase;  // the "Erase" box
  SlotOpCode op;
  // The command byte of the first packet the slot receives, which differs from the armed operation
  // code in `op`.
  uint8_t command;
  uint16_t argument;
  // The payload length from bytes 6-7 of the first packet.
  uint16_t payload;
  // A format string that is filled in with the unit number, which is the slot index + 1.
  std::string line;
  // The expected SlotAutoMode. kKept means the command must leave the preset value alone.
  uint8_t autoMode;
  uint8_t gaugeTick;
  int32_t ticks;
  int gaugeMax;
};

// The size of the chip parameter block. A first packet whose payload is exactly this size carries
// no data yet.
constexpr uint16_t kParams = kChipParamBlockSize;
constexpr uint8_t kKept = 7;  // a flag the command leaves as it was

// Program and Auto without an erase send the parameter block plus the first 4096 data bytes under
// command 149. With a large image they switch to 150 with a short payload instead. Auto on an
// EEPROM (0xA0) writes at once even with Erase checked. On flash with Erase checked, it starts
// with command 147, argument 3, and 1500 ticks, which is five per unit of the EraseTime of 300.
// Download sends 83 with argument 256 for a large image and 0 otherwise.
const CommandRow kRows[] = {
    {"Download", &TQZProgrammer::SpdBtnDownLoadClick, 0x10, false, false, kOpDownload, 83, 0, 260,
     "Programmer %d: Download Data......", kKept, kKept, 500, 500},
    {"Download of a large image", &TQZProgrammer::SpdBtnDownLoadClick, 0x10, true, false, kOpDownload,
     83, 256, 260, "Programmer %d: Download Data......", kKept, kKept, 500, 500},
    {"Auto, EEPROM", &TQZProgrammer::SpdBtnAutoPClick, 0xA0, false, true, kOpProgram149, 149, 0,
     kParams + 4096, "Chip %d : Auto-Programming,Start to write......", 1, 0, 500, 64},
    {"Auto, flash with erase", &TQZProgrammer::SpdBtnAutoPClick, 0x10, false, true, kOpErase, 147, 3,
     kParams, "Chip %d : Auto-Programming,Start to Erase......", 1, 1, 1500, 1500},
    {"Auto, flash without erase", &TQZProgrammer::SpdBtnAutoPClick, 0x10, false, false,
     kOpProgram149, 149, 0, kParams + 4096, "Chip %d : Auto-Programming,Start to write......", 1, 0,
     500, 64},
    {"Auto, large flash image", &TQZProgrammer::SpdBtnAutoPClick, 0x10, true, false, kOpProgram150,
     150, 0, 16, "Chip %d : Auto-Programming,Start to write......", 1, 0, 500, 64},
    {"Program", &TQZProgrammer::SpdBtnProgClick, 0x10, false, false, kOpProgram149, 149, 0,
     kParams + 4096, "Chip %d : Do Programming......", 0, 0, 500, 64},
    {"Program of a large image", &TQZProgrammer::SpdBtnProgClick, 0x10, true, false, kOpProgram150,
     150, 0, 64, "Chip %d : Do Programming......", 0, 0, 500, 64},
    {"Blank check", &TQZProgrammer::BlankCheck1Click, 0x10, false, false, kOpBlankCheck, 147, 0x35,
     kParams, "Chip %d : Do Blank Check......", 0, 1, 512, 512},
    {"Erase", &TQZProgrammer::SpdBtnEraseClick, 0x10, false, false, kOpErase, 147, 3, kParams,
     "Chip %d : Do Erase......", 0, 1, 1500, 1500},
    {"Verify", &TQZProgrammer::SpdBtnVerifyClick, 0x10, false, false, kOpVerify, 147, 0x33, kParams,
     "Chip %d : Do Verification......", 0, 1, 521, 521},
};

// Runs every row with units 3 and 6 connected (slots 2 and 5). This checks both that the command
// reaches the right slots and that the six slots in between stay silent.
TEST_F(Commands, EachCommandArmsItsSlotsAndSendsItsFirstCommand) {
  for (const CommandRow& r : kRows) {
    SCOPED_TRACE(r.name);
    TQZProgrammer& w = Ready({2, 5});
    JobState& js = Js();
    Chip(r.family, 64);
    js.LargeImage = r.large;
    js.EraseTime = 300;
    // A value of 7 is neither 0 nor 1, so Download has to overwrite it. Other commands are not
    // checked on this field.
    js.LargeDownload = 7;
    for (int s = 0; s < kSlotCount; ++s) {
      ports[s].sent.clear();
      // Each flag the command sets starts at its other value.
      js.SlotAutoMode[s] = r.autoMode == kKept ? kKept : 1 - r.autoMode;
      js.SlotGaugeTick[s] = r.gaugeTick == kKept ? kKept : 1 - r.gaugeTick;
      js.SlotDownloading[s] = 0;
      // Preset to 99 so that the expected 0 proves the command reset the receive count.
      js.SlotRxCount[s] = 99;
    }
    w.EnEraseChk->setChecked(r.erase);

    (w.*r.handler)();

    Strings expected;
    if (r.handler == &TQZProgrammer::SpdBtnAutoPClick) expected.push_back(kAutoRule);
    // Slot index 2 is logged as "Chip 3" because the line shows the one-based unit number.
    for (int s : {2, 5}) expected.push_back(msg::FmtV(r.line, s + 1));
    EXPECT_EQ(NewLog(), expected);
    EXPECT_TRUE(boxes.empty());
    for (int s : {2, 5}) {
      SCOPED_TRACE("slot " + std::to_string(s + 1));
      std::vector<Packet> sent = Sent(s);
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].Command(), r.command);
      EXPECT_EQ(sent[0].Argument(), r.argument);
      EXPECT_EQ(sent[0].PayloadLength(), r.payload);
      EXPECT_EQ(js.SlotOp[s], r.op);
      EXPECT_EQ(js.SlotBusy[s], 1);
      EXPECT_EQ(js.SlotKbIndex[s], 0u);
      EXPECT_EQ(js.SlotRxCount[s], 0);
      EXPECT_EQ(js.SlotAutoMode[s], r.autoMode);
      EXPECT_EQ(js.SlotGaugeTick[s], r.gaugeTick);
      EXPECT_EQ(js.SlotTimeout[s], r.ticks);
      EXPECT_EQ(w.Gauge(s).Max(), r.gaugeMax);
      // The first progress step is gaugeMax / 100 + 1. A gauge of 64 gives 1, 500 and 512 and 521
      // give 6, and 1500 gives 16.
      EXPECT_EQ(w.Gauge(s).Progress(), r.gaugeMax / 100 + 1);
    }
    for (int s : {0, 1, 3, 4, 6, 7}) EXPECT_TRUE(ports[s].sent.empty());
    if (r.handler == &TQZProgrammer::SpdBtnDownLoadClick) {
      // Download copies LargeImage into LargeDownload as 0 or 1, replacing the preset 7.
      EXPECT_EQ(js.LargeDownload, r.large ? 1 : 0);
    }
    if (HasFailure()) break;
  }
}

// A second command while the first still runs starts on the idle slots only.
TEST_F(Commands, SecondCommandStartsOnTheIdleSlotsOnly) {
  // Units 1 to 4 start programming on a 4... actually an 8 KB EEPROM. Afterwards, slots 1 and 3
  // are put back to idle by hand, as if they had finished.
  TQZProgrammer& w = Ready({0, 1, 2, 3});
  Chip(0xA0, 8);
  w.SpdBtnProgClick();
  Js().SlotBusy[1] = Js().SlotBusy[3] = 0;  // these two have finished
  Js().SlotOp[1] = Js().SlotOp[3] = kOpIdle;
  for (auto& port : ports) port.sent.clear();
  // The log mark is taken again, so that only the lines Verify writes are compared.
  logMark = w.LogLines().size();
  w.SpdBtnVerifyClick();
  EXPECT_EQ(NewLog(), (Strings{"Chip 2 : Do Verification......", "Chip 4 : Do Verification......"}));
  EXPECT_TRUE(Sent(0).empty());
  EXPECT_TRUE(Sent(2).empty());
  // Slot 0 still holds its program operation. Slot 1 has been taken over by the verify.
  EXPECT_EQ(Js().SlotOp[0], kOpProgram149);
  EXPECT_EQ(Js().SlotOp[1], kOpVerify);
}

// The 10 ms timer sleeps while nothing runs: a command starts it, and the
// first tick after the last slot has ended stops it again.
TEST_F(Commands, TickTimerRunsOnlyWhileASlotRuns) {
  // Slot 0 ends first, and the tick after it leaves the timer running because slot 2 is still
  // busy. Only the tick after slot 2 ends stops the timer.
  TQZProgrammer& w = Ready({0, 2});
  EXPECT_FALSE(w.Timer1->isActive());
  w.BlankCheck1Click();
  EXPECT_TRUE(w.Timer1->isActive());
  EndSlotOperation(Js(), false, 0);
  w.Timer1Timer();
  EXPECT_TRUE(w.Timer1->isActive());  // unit 3 still checks
  EndSlotOperation(Js(), false, 2);
  w.Timer1Timer();
  EXPECT_FALSE(w.Timer1->isActive());
}

// A number field that holds no integer stops every command before any slot.
TEST_F(Commands, SettingThatIsNoIntegerStopsTheCommandBeforeAnySlot) {
  // This list covers the nine commands that read the number fields, including the slot-1 reads.
  const Handler handlers[] = {
      &TQZProgrammer::SpdBtnDownLoadClick,       &TQZProgrammer::SpdBtnAutoPClick,
      &TQZProgrammer::BlankCheck1Click,          &TQZProgrammer::SpdBtnEraseClick,
      &TQZProgrammer::SpdBtnProgClick,           &TQZProgrammer::SpdBtnVerifyClick,
      &TQZProgrammer::SpeedButtonRDClick,        &TQZProgrammer::ReadChipIDandStatus1Click,
      &TQZProgrammer::BtnRdDIDClick,
  };
  for (Handler handler : handlers) {
    TQZProgrammer& w = Ready({0, 1});
    Chip(0x21, 64);  // no read-length dialog
    // The box quotes the field's text. The expectations after the call check that no slot was
    // marked busy or armed, and that no frame or log line was produced.
    w.GainEdit->setText("zz");
    (w.*handler)();
    EXPECT_EQ(boxes, Strings{"'zz' is not a valid integer value"});
    EXPECT_TRUE(NewLog().empty());
    for (int s : {0, 1}) {
      EXPECT_TRUE(ports[s].sent.empty());
      EXPECT_EQ(Js().SlotBusy[s], 0);
      EXPECT_EQ(Js().SlotOp[s], kOpIdle);
    }
    // Puts back a value that parses, because the next Ready leaves the edit fields as they are.
    w.GainEdit->setText("0x01");
  }
}

// The online serial number is in the image before the first page leaves.
TEST_F(Commands, ProgramSendsTheImageWithTheOnlineSerialNumber) {
  // Checks that the serial number 0x12345678 at address 0x10 of a 4 KB EEPROM image is already in
  // the first packet. It appears little-endian, as 78 56 34 12, at data offset 0x10, which follows
  // the packet header and the parameter block.
  TQZProgrammer& w = Ready({0});
  Chip(0xA0, 4);
  w.CheckBoxSN->setChecked(true);
  w.SNEdit->setText("0x12345678");
  w.AddrEdit->setText("0x00000010");
  w.ChkBoxPCSN->setChecked(true);
  w.SpdBtnProgClick();
  std::vector<Packet> sent = Sent(0);
  ASSERT_EQ(sent.size(), 1u);
  const size_t data = kPacketHeaderSize + kChipParamBlockSize;
  ASSERT_GE(sent[0].bytes.size(), data + 0x14);
  EXPECT_EQ(std::vector<uint8_t>(sent[0].bytes.begin() + data + 0x10, sent[0].bytes.begin() + data + 0x14),
            (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12}));
  w.ChkBoxPCSN->setChecked(false);
  w.CheckBoxSN->setChecked(false);
}

// --- The online serial number must reach the chip ---------------------------------

struct OnlineSNCase {
  const char* name;
  const char* chip;
  size_t fileBytes;  // none of them 0xFF
  const char* address;
  bool userChipSize;  // checked after the load
  Strings boxes;      // none: the command goes ahead
};

// Loading 1000 bytes for W25x40xx trims the range to 0 to 0xFFF (4 KB), so the default address
// 0xFFF0 lies outside it. This text, unlike the others, points to User Chip Size as a way out.
const char* const kOutsideTrimmed =
    "The S/N address 0x0000FFF0 lies outside the data range being programmed (0x00000000 - "
    "0x00000FFF)! Please choose another S/N address, or check \"User Chip Size\" to program the "
    "whole chip.";

// The two 24xx64 cases work out as follows. 8190 is 0x1FFE, so its four bytes would reach 0x2001,
// past the last byte 0x1FFF. 8188 is 0x1FFC, which fits exactly. For W25x40xx, 0xFFC to 0xFFF fits
// the trimmed 4 KB range. With User Chip Size the range is 0 to 0x7FFFF, so 0xFFF0 fits and
// 0x7FFFE crosses the end.
const OnlineSNCase kOnlineSNCases[] = {
    {"1,000 bytes for W25x40xx, the default address", "W25x40xx", 1000, "0x0000FFF0", false,
     {kOutsideTrimmed}},
    {"24xx64, the four bytes cross the chip's end", "24xx64", 8192, "8190", false,
     {"The S/N address 0x00001FFE lies outside the data range being programmed (0x00000000 - "
      "0x00001FFF): its 4 bytes would not all reach the chip! Please choose another S/N address."}},
    {"W25x40xx with User Chip Size, past the chip's end", "W25x40xx", 1000, "0x0007FFFE", true,
     {"The S/N address 0x0007FFFE lies outside the data range being programmed (0x00000000 - "
      "0x0007FFFF): its 4 bytes would not all reach the chip! Please choose another S/N address."}},
    {"inside the trimmed range", "W25x40xx", 1000, "0x00000FFC", false, {}},
    {"24xx64, the last four bytes", "24xx64", 8192, "8188", false, {}},
    {"User Chip Size widens the range to the whole chip", "W25x40xx", 1000, "0x0000FFF0", true, {}},
};

// Program and Auto must both refuse an address that lies outside the range before the buffer or
// any port is touched.
TEST_F(Commands, OnlineSerialNumberOutsideTheSentRangeIsRefusedBeforeAnything) {
  for (auto handler : {&TQZProgrammer::SpdBtnProgClick, &TQZProgrammer::SpdBtnAutoPClick}) {
    for (const OnlineSNCase& c : kOnlineSNCases) {
      SCOPED_TRACE(c.name);
      TQZProgrammer& w = Ready({0});
      JobState& js = Js();
      const ChipEntry* entry = FindChipEntry(c.chip);
      ASSERT_NE(entry, nullptr);
      ChooseChipEntry(js, *entry);
      w.ShowChipName(c.chip);
      // Unchecked before the load so that the file's range is trimmed. Each case then sets the
      // box, which changes the range at once, as the next test shows.
      w.ChkBoxCPES->setChecked(false);
      const std::string file = (dir_ / "image.bin").string();
      // trunc rewrites the file at each case's own size.
      std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(c.fileBytes, '\x5A');
      w.FileDialogHook = [&](const TFileDialogSpec&, bool) { return file; };
      w.FileOpenBtnClick();
      ASSERT_EQ(js.DataLoaded, 1);
      w.ChkBoxCPES->setChecked(c.userChipSize);
      w.EnEraseChk->setChecked(false);
      w.CheckBoxSN->setChecked(true);
      w.ChkBoxPCSN->setChecked(true);
      w.SNEdit->setText("0x12345678");
      w.AddrEdit->setText(c.address);
      // Base 0 makes stoul accept both hex ("0x...") and decimal ("8190") addresses.
      const uint32_t at = static_cast<uint32_t>(std::stoul(c.address, nullptr, 0));
      const std::vector<uint8_t> before(js.DataBuffer.get() + at, js.DataBuffer.get() + at + 4);
      boxes.clear();
      ports[0].sent.clear();

      (w.*handler)();

      EXPECT_EQ(boxes, c.boxes);
      const std::vector<uint8_t> now(js.DataBuffer.get() + at, js.DataBuffer.get() + at + 4);
      if (c.boxes.empty()) {
        EXPECT_EQ(now, (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12}));
        const std::vector<Packet> sent = Sent(0);
        ASSERT_EQ(sent.size(), 1u);
        // The packets carry the range that holds the number.
        EXPECT_GE(uint64_t{js.DataSizeKB} * 1024, at + 4);
        EXPECT_GE(js.ChipSize, at + 4);
        const std::vector<uint8_t>& p = sent[0].bytes;
        // The packet's 8-byte header is followed by the parameter block, whose bytes 16-19 hold
        // ChipSize little-endian. These must match the job's ChipSize, which is large enough to
        // cover the number.
        EXPECT_EQ(p[8 + 16] | p[8 + 17] << 8 | p[8 + 18] << 16 | uint32_t{p[8 + 19]} << 24, js.ChipSize);
      } else {
        // A refused command leaves the four buffer bytes as they were and sends nothing, and the
        // slot stays idle.
        EXPECT_EQ(now, before);
        EXPECT_TRUE(ports[0].sent.empty());
        EXPECT_EQ(js.SlotBusy[0], 0);
      }
      js.SlotBusy[0] = 0;
      js.SlotOp[0] = kOpIdle;
      // Returning ends both loops at the first failing case.
      if (HasFailure()) return;
    }
  }
}

// "User Chip Size" takes effect on the loaded range at once: the whole chip
// while it is checked, the trimmed range again when it is not.
TEST_F(Commands, UserChipSizeGivesTheLoadedRangeAnew) {
  // 1000 loaded bytes round up to a 4 KB range: DataEnd 0xFFF, ChipSize 0x1000, DataSizeKB 4.
  // Checking User Chip Size widens the range to the whole 512 KB chip, giving 0x7FFFF, 0x80000 and
  // 512.
  TQZProgrammer& w = Ready({});
  JobState& js = Js();
  ChooseChipEntry(js, *FindChipEntry("W25x40xx"));
  w.ShowChipName("W25x40xx");
  w.ChkBoxCPES->setChecked(false);
  const std::string file = (dir_ / "image.bin").string();
  std::ofstream(file, std::ios::binary) << std::string(1000, '\x5A');
  w.FileDialogHook = [&](const TFileDialogSpec&, bool) { return file; };
  w.FileOpenBtnClick();
  auto range = [&] { return std::vector<uint32_t>{js.DataEnd, js.ChipSize, js.DataSizeKB}; };
  EXPECT_EQ(range(), (std::vector<uint32_t>{0xFFF, 0x1000, 4}));
  w.ChkBoxCPES->setChecked(true);
  EXPECT_EQ(range(), (std::vector<uint32_t>{0x7FFFF, 0x80000, 512}));
  w.FileOpenBtnClick();  // a load with the box checked keeps the whole chip
  EXPECT_EQ(range(), (std::vector<uint32_t>{0x7FFFF, 0x80000, 512}));
  w.ChkBoxCPES->setChecked(false);
  EXPECT_EQ(range(), (std::vector<uint32_t>{0xFFF, 0x1000, 4}));
  EXPECT_TRUE(boxes.empty());
}

// --- Slot 1 commands -------------------------------------------------------------

TEST_F(Commands, ReadOfASmallFamilyAsksForTheLengthAndReadsByBlocks) {
  // Family 0x10 comes from Ready, and the length dialog is confirmed. ChipSizeCopy is 0x10001, one
  // byte past 64 KB, so the read covers 64 full blocks plus one started block, 65 in all. The
  // gauge counts those blocks, and the first packet is command 155 with argument 0.
  TQZProgrammer& w = Ready({0});
  Js().DataLoaded = 0;
  Js().ChipSizeCopy = 0x10001;  // a started kilobyte counts whole
  // WithDialog runs the handler and works the modal length dialog while it is open. Here it clicks
  // BitBtn1 to accept.
  WithDialog<TRdSetForm>(w.RdSetForm(), [](TRdSetForm& d) { d.BitBtn1->click(); },
                         [&] { w.SpeedButtonRDClick(); });
  EXPECT_EQ(Js().ReadLength, 0x10001u);
  std::vector<Packet> sent = Sent(0);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Command(), 155);
  EXPECT_EQ(sent[0].Argument(), 0);
  EXPECT_EQ(Js().SlotOp[0], kOpReadChip155);
  EXPECT_EQ(Js().SlotBlockTotal[0], 65u);
  EXPECT_EQ(w.Gauge(0).Max(), 65);
  EXPECT_EQ(Js().SlotGaugeTick[0], 0);
  EXPECT_EQ(NewLog(), Strings{"Chip 1: Read Chip......"});
}

TEST_F(Commands, ReadGoesAheadWhenTheLengthDialogIsClosedOtherwise) {
  TQZProgrammer& w = Ready({0});
  Js().ReadLength = 3000;
  // The rejected dialog leaves the earlier ReadLength of 3000 in place. 3000 bytes are two full
  // kilobytes plus a started one, which gives 3 blocks.
  WithDialog<TRdSetForm>(w.RdSetForm(), [](TRdSetForm& d) { d.reject(); },
                         [&] { w.SpeedButtonRDClick(); });
  EXPECT_EQ(Js().ReadLength, 3000u);
  EXPECT_EQ(Js().SlotBlockTotal[0], 3u);
  EXPECT_EQ(Sent(0).size(), 1u);
}

// These families skip the dialog and read the whole chip: ReadLength equals the chip's bytes.
// Family 0x21 with a large 16 MB image uses command 154, and the same family at 64 KB uses 155. A
// 512-byte EEPROM still reads one block.
TEST_F(Commands, ReadOfTheLargerFamiliesTakesTheWholeChip) {
  struct Case {
    uint8_t family;
    uint32_t chipBytes;
    bool large;
    uint8_t command;
    SlotOpCode op;
    uint32_t totalKB;
  } cases[] = {
      {0xA0, 0x8000, false, 155, kOpReadChip155, 32},
      {0xA0, 512, false, 155, kOpReadChip155, 1},  // under 1 KB
      // 4096 pages of 528 bytes: 512 blocks of 8 pages, 4 KB of page data each.
      {0x20, 0x210000, true, 155, kOpReadChip155, 2048},
      {0x21, 0x1000000, true, 154, kOpReadChip154, 16384},
      {0x21, 0x10000, false, 155, kOpReadChip155, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    TQZProgrammer& w = Ready({0});
    ports[0].sent.clear();
    Js().ChipFamily = c.family;
    Js().ChipSizeCopy = Js().ChipSize = c.chipBytes;
    Js().DataSizeKB = c.chipBytes / 1024;
    Js().LargeImage = c.large;
    w.SpeedButtonRDClick();
    EXPECT_EQ(Js().ReadLength, c.chipBytes);
    std::vector<Packet> sent = Sent(0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Command(), c.command);
    EXPECT_EQ(Js().SlotOp[0], c.op);
    EXPECT_EQ(Js().SlotBlockTotal[0], c.totalKB);
    Js().SlotBusy[0] = 0;
    Js().SlotOp[0] = kOpIdle;
  }
}

// A whole-chip read after a smaller file: the check values the next commands
// carry, the status bar and a saved project are those of the whole chip read,
// computed here apart from the program.
TEST_F(Commands, AWholeChipReadGivesTheNextCommandsTheValuesOfTheWholeChip) {
  TQZProgrammer& w = Ready({0, 1});
  // LargeImage makes the 1 MB read go through command 154, streamed.
  Chip(0x10, 1024);  // 1 MB SPI flash, read by the stream
  Js().LargeImage = 1;
  std::mt19937 random(21);
  std::string file(64 * 1024, '\0');
  // The bytes run from 0 to 254, never 0xFF, so the load is not trimmed and DataEnd comes out at
  // 0xFFFF.
  for (char& c : file) c = static_cast<char>(random() % 255);
  const std::string path = (dir_ / "small.bin").string();
  std::ofstream(path, std::ios::binary) << file;
  w.FileDialogHook = [path](const TFileDialogSpec&, bool) { return path; };
  w.FileOpenBtnClick();
  ASSERT_EQ(Js().DataEnd, 0xFFFFu);

  WithDialog<TRdSetForm>(
      w.RdSetForm(),
      [](TRdSetForm& d) {
        // Choosing the chip-size radio makes the read cover the whole 1 MB rather than the 64 KB
        // file.
        d.RadioBtnRCP->setChecked(true);  // "Read data using chip flash Size"
        d.BitBtn1->click();
      },
      [&] { w.SpeedButtonRDClick(); });
  ASSERT_EQ(Sent(0).size(), 1u);
  ASSERT_EQ(Sent(0)[0].Command(), 154);
  std::vector<uint8_t> chip(1024 * 1024);
  for (auto& b : chip) b = static_cast<uint8_t>(random() % 255);
  // Unit 1 first accepts command 154 in a framed answer. The chip's bytes then arrive raw, in 512
  // chunks of 2048 bytes. ReadStreaming drops back to 0 once the whole megabyte is in.
  const std::vector<uint8_t> acceptance = FrameOf(AnswerPacket(154, StatusPayload(0)));
  w.SPxCommReceiveData(acceptance.data(), static_cast<uint16_t>(acceptance.size()), 0);
  for (size_t at = 0; at < chip.size(); at += 2048) w.SPxCommReceiveData(chip.data() + at, 2048, 0);
  ASSERT_EQ(Js().ReadStreaming, 0);
  ASSERT_TRUE(std::equal(chip.begin(), chip.end(), Js().DataBuffer.get()));

  // The expected values are worked out here independently of the program. The 32-bit byte sum
  // wraps around, and the CRC32 comes from zlib. The 16-bit check follows the per-byte recurrence
  // written out in the loop below.
  const uint32_t sum = std::accumulate(chip.begin(), chip.end(), 0u);
  const uint32_t crc = static_cast<uint32_t>(crc32_z(0, chip.data(), chip.size()));
  uint16_t crc16 = 0;
  for (uint8_t b : chip) crc16 = static_cast<uint16_t>((crc16 >> 1) ^ b ^ ((crc16 & 1) ? 0x4A12 : 0));
  EXPECT_EQ(w.StatusPanels[1]->text().toStdString(), msg::Fmt("Chip CRC32 : 0x%0.8x", crc));
  const ProjectChip project = ProjectChipOf(Js());
  EXPECT_EQ(project.ChipSum32, sum);
  // The project stores DataSum16 as the low 16 bits of the same byte sum.
  EXPECT_EQ(project.DataSum16, static_cast<uint16_t>(sum));
  EXPECT_EQ(project.DataCRC16, crc16);

  // The first packet of each carries the chip parameters (Auto's erase).
  w.EnEraseChk->setChecked(true);
  const Handler commands[] = {&TQZProgrammer::SpdBtnAutoPClick, &TQZProgrammer::SpdBtnProgClick,
                              &TQZProgrammer::SpdBtnVerifyClick};
  for (Handler command : commands) {
    // Slots 0 and 1 are reset before each command so that every command starts on both units.
    for (int s = 0; s < 2; ++s) {
      Js().SlotBusy[s] = 0;
      Js().SlotOp[s] = kOpIdle;
      Js().SlotDownloading[s] = 0;
      ports[s].sent.clear();
    }
    (w.*command)();
    for (int s = 0; s < 2; ++s) {
      SCOPED_TRACE(s + 1);
      const std::vector<Packet> sent = Sent(s);
      ASSERT_FALSE(sent.empty());
      const std::vector<uint8_t>& p = sent[0].bytes;
      ASSERT_GE(p.size(), 8u + 48u);
      // Reads a little-endian 16-bit field at offset `at` within the parameter block, which starts
      // after the 8-byte packet header. The 32-bit fields are put together from two such halves.
      const auto le16 = [&](size_t at) { return static_cast<uint32_t>(p[8 + at] | p[8 + at + 1] << 8); };
      EXPECT_EQ(le16(16) | le16(18) << 16, chip.size());  // ChipSize
      EXPECT_EQ(le16(20), 1024u);                          // DataSizeKB
      EXPECT_EQ(le16(26), crc16);                          // DataCRC16
      EXPECT_EQ(le16(28), sum & 0xFFFF);                   // DataSum16
      EXPECT_EQ(le16(44) | le16(46) << 16, sum);           // ChipSum32
    }
  }
}

// Each of three slot-1 states makes the four slot-1 commands refuse with the single-"!" box: not
// connected, busy, or streaming a program. Nothing is logged or sent to either unit.
TEST_F(Commands, SlotOneCommandsRefuseWhenSlotOneIsNotReady) {
  const Handler handlers[] = {&TQZProgrammer::SpeedButtonRDClick,
                              &TQZProgrammer::ReadChipIDandStatus1Click, &TQZProgrammer::BtnRdDIDClick,
                              &TQZProgrammer::ReadIntMemClick};
  const std::function<void(JobState&)> states[] = {
      [](JobState& js) { js.SlotConnected[0] = 0; },
      [](JobState& js) { js.SlotBusy[0] = 1; },
      [](JobState& js) { js.SlotDownloading[0] = 1; },  // the paced stream of a program
  };
  for (Handler handler : handlers) {
    for (const auto& state : states) {
      TQZProgrammer& w = Ready({0, 1});
      Chip(0xA0, 4);
      // Both flags are cleared first, so the state applied next is the only reason for the
      // refusal.
      Js().SlotBusy[0] = Js().SlotDownloading[0] = 0;
      state(Js());
      (w.*handler)();
      EXPECT_EQ(boxes, Strings{"Please connect device!"});
      EXPECT_TRUE(NewLog().empty());
      EXPECT_TRUE(ports[0].sent.empty());
      EXPECT_TRUE(ports[1].sent.empty());
    }
  }
}

// Both ID reads send 147 with argument 0x60. The chip ID read raises the gauge tick and clears the
// receive count, while the DID read and the stored-image read keep the preset 9. The stored-image
// read's gauge of 64 matches Ready's 64 KB.
TEST_F(Commands, ReadIdAndDidAndTheStoredImage) {
  struct Case {
    Handler handler;
    std::string line;
    uint8_t command;
    uint16_t argument;
    SlotOpCode op;
    uint8_t gaugeTick;
    uint16_t rxCount;
    int gaugeMax;
  } cases[] = {
      {&TQZProgrammer::ReadChipIDandStatus1Click, "Chip 1: Read Chip Information......", 147, 0x60,
       kOpReadId, 1, 0, 500},
      {&TQZProgrammer::BtnRdDIDClick, "Chip 1: Read Chip DID Data......", 147, 0x60, kOpReadId, 0, 9,
       500},
      {&TQZProgrammer::ReadIntMemClick, "Chip: Read Downloaded Data......", 57, 0, kOpReadDownloaded,
       0, 9, 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TQZProgrammer& w = Ready({0});
    ports[0].sent.clear();
    // The receive count and the gauge tick are preset so that each expected value shows whether
    // the command wrote the field or kept it.
    Js().SlotRxCount[0] = 9;
    Js().SlotGaugeTick[0] = 1 - c.gaugeTick;
    (w.*c.handler)();
    EXPECT_EQ(NewLog(), Strings{c.line});
    std::vector<Packet> sent = Sent(0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Command(), c.command);
    EXPECT_EQ(sent[0].Argument(), c.argument);
    EXPECT_EQ(Js().SlotOp[0], c.op);
    EXPECT_EQ(Js().SlotGaugeTick[0], c.gaugeTick);
    EXPECT_EQ(Js().SlotRxCount[0], c.rxCount);
    EXPECT_EQ(Js().SlotTimeout[0], 500);
    EXPECT_EQ(w.Gauge(0).Max(), c.gaugeMax);
    Js().SlotBusy[0] = 0;
    Js().SlotOp[0] = kOpIdle;
  }
}

// The dialog's address 0x0010 and text "Hi" go out under command 147 with argument 0xA9. The
// address is little-endian at bytes 56-57, the length 2 at 58-59, and the text bytes follow from
// 60.
TEST_F(Commands, AddressWriteSendsTheDialogsBytes) {
  TQZProgrammer& w = Ready({0});
  WithDialog<TSetAdrForm>(
      w.SetAdrForm(),
      [](TSetAdrForm& d) {
        d.EditAdr->setText("0x0010");
        d.EditData->setText("Hi");
        d.BitBtn1->click();
      },
      [&] { w.AddressWrite1Click(); });
  EXPECT_EQ(NewLog(), Strings{"Chip 1 : Wrtie data to Specific Address......"});
  std::vector<Packet> sent = Sent(0);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Command(), 147);
  EXPECT_EQ(sent[0].Argument(), 0xA9);
  const std::vector<uint8_t>& p = sent[0].bytes;
  ASSERT_GE(p.size(), 62u);
  EXPECT_EQ(p[56] | p[57] << 8, 0x10);
  EXPECT_EQ(p[58] | p[59] << 8, 2);
  EXPECT_EQ(p[60], 'H');
  EXPECT_EQ(p[61], 'i');
  EXPECT_EQ(Js().SlotOp[0], kOpAddressWrite);
  EXPECT_EQ(Js().SlotGaugeTick[0], 1);
  EXPECT_EQ(Js().SlotTimeout[0], 500);
}

TEST_F(Commands, AddressWriteWithoutDataOrWithoutSlotOneDoesNothing) {
  TQZProgrammer& w = Ready({0});
  WithDialog<TSetAdrForm>(
      w.SetAdrForm(),
      [](TSetAdrForm& d) {
        // With no data, even an accepted dialog sends nothing and logs nothing.
        d.EditData->clear();
        d.BitBtn1->click();
      },
      [&] { w.AddressWrite1Click(); });
  EXPECT_TRUE(NewLog().empty());
  EXPECT_TRUE(ports[0].sent.empty());

  // Not connected, or busy: a log line in place of the dialog.
  for (auto state : {std::function<void(JobState&)>([](JobState& js) { js.SlotConnected[0] = 0; }),
                     std::function<void(JobState&)>([](JobState& js) { js.SlotBusy[0] = 1; })}) {
    // A fresh Ready for each state, so only that state keeps slot 1 from the write.
    TQZProgrammer& again = Ready({0});
    state(Js());
    again.AddressWrite1Click();  // no dialog comes up: the call returns
    EXPECT_EQ(NewLog(), Strings{"Please connect device!!"});
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(ports[0].sent.empty());
    Js().SlotConnected[0] = 1;
    Js().SlotBusy[0] = 0;
  }
}

// --- The shared data buffer ------------------------------------------------------

TEST_F(Commands, CommandsThatWriteTheBufferWaitWhileASlotSendsFromIt) {
  // Each entry keeps slot 3 (unit 4) sending from the buffer in its own way: by pages, by raw
  // download, by the paced stream, or by an erase with Auto's program still to follow.
  struct Running {
    const char* name;
    std::function<void(JobState&)> set;
  } running[] = {
      {"program by pages", [](JobState& js) { js.SlotBusy[3] = 1, js.SlotOp[3] = kOpProgram149; }},
      {"download", [](JobState& js) { js.SlotBusy[3] = 1, js.SlotOp[3] = kOpDownloadRaw; }},
      {"program stream", [](JobState& js) { js.SlotDownloading[3] = 1; }},
      {"erase before Auto's program",
       [](JobState& js) { js.SlotBusy[3] = 1, js.SlotOp[3] = kOpErase, js.SlotAutoMode[3] = 1; }},
  };
  for (const Running& r : running) {
    SCOPED_TRACE(r.name);
    TQZProgrammer& w = Ready({0, 1, 3});
    Chip(0xA0, 4);
    r.set(Js());
    const uint8_t before = Js().DataBuffer[0];
    w.SpeedButtonRDClick();
    w.ReadIntMemClick();
    // With online serial numbers on, Auto and Program would write into the buffer, so they are
    // refused like the two reads. The next test shows Auto starting when this box is off.
    w.ChkBoxPCSN->setChecked(true);
    w.SpdBtnAutoPClick();
    w.SpdBtnProgClick();
    // This expects four identical boxes, one for each command in the order the commands were
    // called. Nothing is logged or sent, and the buffer's first byte is unchanged.
    EXPECT_EQ(boxes, Strings(4, kBufferSending));
    EXPECT_TRUE(NewLog().empty());
    for (const auto& port : ports) EXPECT_TRUE(port.sent.empty());
    EXPECT_EQ(Js().DataBuffer[0], before);
    w.ChkBoxPCSN->setChecked(false);
  }
}

// Without serial numbers, Auto leaves the buffer alone. It therefore starts on slot 1 (unit 2) and
// skips only the busy slot 0.
TEST_F(Commands, WithoutOnlineSerialNumbersAutoStartsBesideARunningProgram) {
  TQZProgrammer& w = Ready({0, 1});
  Chip(0xA0, 4);
  Busy(0, kOpProgram149);
  w.SpdBtnAutoPClick();
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(NewLog(), (Strings{kAutoRule, "Chip 2 : Auto-Programming,Start to write......"}));
}

TEST_F(Commands, CommandsThatSendTheBufferWaitWhileAReadFillsIt) {
  // The chip read and the stored-image read are each tried as the read that is filling the buffer
  // on slot 0.
  for (SlotOpCode op : {kOpReadChip155, kOpReadDownloaded}) {
    TQZProgrammer& w = Ready({0, 1, 2});
    Busy(0, op);
    w.SpdBtnDownLoadClick();
    w.SpdBtnAutoPClick();
    w.SpdBtnProgClick();
    // Download, Auto and Program each give the filling box, so there are three in call order and
    // none of them logs a line.
    EXPECT_EQ(boxes, Strings(3, kBufferFilling));
    EXPECT_TRUE(NewLog().empty());
    // Checks that leave the buffer alone still run on the other slots.
    w.SpdBtnVerifyClick();
    // Verify starts on units 2 and 3 beside the read on slot 0.
    EXPECT_EQ(NewLog(), (Strings{"Chip 2 : Do Verification......", "Chip 3 : Do Verification......"}));
  }
  TQZProgrammer& w = Ready({1});
  Js().ReadStreaming = 1;  // the streamed read has no operation armed
  w.SpdBtnProgClick();
  EXPECT_EQ(boxes, Strings{kBufferFilling});
}

// --- Off-line monitor and firmware upgrade -----------------------------------------

// Every slot that runs nothing gets it, with or without a unit; a running
// unit is skipped and named.
TEST_F(Commands, OffLineMonitorGoesToEverySlotThatRunsNothing) {
  // The slots here are: 1 busy verifying, 3 streaming a program, and 2 connected and idle.
  TQZProgrammer& w = Ready({1, 2, 3});
  Js().ChipSelected = 0;  // needs no chip
  Busy(1, kOpVerify);
  Js().SlotDownloading[3] = 1;  // a paced program stream
  w.DoOffLineMonitor1Click();
  // The raw log keeps the leading empty line. Slots 1 and 3 are named as C2 and C4 because the
  // names are one-based.
  EXPECT_EQ(RawNewLog(), (Strings{"", "Enter Off-Line Monitor Mode!",
                                  "C2: Off-line monitor skipped: the unit is busy!",
                                  "C4: Off-line monitor skipped: the unit is busy!"}));
  for (int s = 0; s < kSlotCount; ++s) {
    std::vector<Packet> sent = Sent(s);
    if (s == 1 || s == 3) {
      EXPECT_TRUE(ports[s].sent.empty()) << s;
      continue;
    }
    // Every other slot gets one packet, command 138 with the text "REST" in bytes 1-4. This
    // includes the five slots with no unit at all.
    ASSERT_EQ(sent.size(), 1u) << s;
    EXPECT_EQ(sent[0].Command(), 138);
    EXPECT_EQ(std::string(sent[0].bytes.begin() + 1, sent[0].bytes.begin() + 5), "REST");
  }
  EXPECT_EQ(Js().SlotOp[1], kOpVerify);
  EXPECT_EQ(Js().SlotDownloading[3], 1);
  // Slot 0 is not armed or marked busy by the monitor command.
  EXPECT_EQ(Js().SlotOp[0], kOpIdle);
  EXPECT_EQ(Js().SlotBusy[0], 0);
  EXPECT_TRUE(boxes.empty());
}

class FirmwareCommand : public Commands {
 protected:
  // Builds an image from two 2048-byte pages of 0x5A with a version label and a number. It is
  // written under the file name the upgrade command looks for, as the box in NoImageFile shows.
  // The path is relative, so the file lands in the current working directory.
  void WriteImage() {
    std::string error;
    const std::vector<uint8_t> image =
        BuildFirmwareImage(std::vector<uint8_t>(2 * 2048, 0x5A), "V2.10", 0x1234, error);
    // An empty image means the build failed, and `error` says why.
    ASSERT_FALSE(image.empty()) << error;
    std::ofstream("VOzOZEdud.ZQM", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }
};

// The image is written before Ready shows the window, which is why FirmwareLoaded is already 1.
// Ready({}) leaves DeviceCount at 0, so the command answers with a box and sends nothing.
TEST_F(FirmwareCommand, ImageButNoCountedUnit) {
  WriteImage();
  TQZProgrammer& w = Ready({});
  ASSERT_EQ(Js().FirmwareLoaded, 1);
  Js().ChipSelected = 0;  // needs no chip
  w.DoFirmwareUpgrade1Click();
  EXPECT_EQ(boxes, Strings{"No Device is Connected!"});
  for (const auto& port : ports) EXPECT_TRUE(port.sent.empty());
}

TEST_F(FirmwareCommand, NoImageFile) {
  TQZProgrammer& w = Ready({0});
  // No image file is written here. The command finds the file missing, names it in a box and
  // clears FirmwareLoaded.
  Js().FirmwareLoaded = 1;  // loaded at start-up, the file since removed
  w.DoFirmwareUpgrade1Click();
  EXPECT_EQ(boxes, Strings{"File \"VOzOZEdud.ZQM\" not found, please confirm!"});
  EXPECT_EQ(Js().FirmwareLoaded, 0);
  EXPECT_TRUE(ports[0].sent.empty());
}

TEST_F(FirmwareCommand, UpgradesTheIdleUnitsAndSkipsTheOthers) {
  WriteImage();
  TQZProgrammer& w = Ready({0, 1, 2});
  // DeviceCount is 4 while only slots 0 to 2 are connected. The command logs one line for each of
  // the first four slots and names slot 3 as having no unit. Slots 4 to 7, beyond the count, are
  // not mentioned.
  Js().DeviceCount = 4;  // the fourth unit has gone since it was counted
  Busy(1, kOpProgram149);
  w.DoFirmwareUpgrade1Click();
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(NewLog(), (Strings{"C1: Start firmware upgrade......",
                               "C2: Firmware upgrade skipped: the unit is busy!",
                               "C3: Start firmware upgrade......",
                               "C4: Firmware upgrade skipped: no unit connected!"}));
  for (int s : {0, 2}) {
    std::vector<Packet> sent = Sent(s);
    ASSERT_EQ(sent.size(), 1u);
    // Command 0xB7 goes to each idle unit, and that slot is armed for the upgrade. The busy slot 1
    // keeps its program.
    EXPECT_EQ(sent[0].Command(), 0xB7);
    EXPECT_EQ(Js().SlotOp[s], kOpFirmwareUpgrade);
  }
  EXPECT_EQ(Js().SlotOp[1], kOpProgram149);
  for (int s : {1, 3, 4, 5, 6, 7}) EXPECT_TRUE(ports[s].sent.empty());
}

// --- Gauges --------------------------------------------------------------------

// A gauge takes each change at once but is painted a moment later, once for
// a run of changes, so an answer's handling never waits for a paint.
TEST(GaugePainting, ChangesShowAtOnceAndArePaintedShortlyAfter) {
  // After 100 progress changes, the bar already reports the new value and maximum, but its updates
  // are off. The loop processes events in 5 ms slices, for up to a second, until the delayed paint
  // turns updates back on.
  TGaugeBar bar;
  bar.show();
  TGauge gauge(&bar);
  gauge.SetMax(200);
  for (int p = 1; p <= 100; ++p) gauge.SetProgress(p);
  EXPECT_EQ(bar.maximum(), 200);
  EXPECT_EQ(bar.value(), 100);
  EXPECT_FALSE(bar.updatesEnabled());
  QElapsedTimer clock;
  clock.start();
  while (!bar.updatesEnabled() && clock.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_TRUE(bar.updatesEnabled());
  EXPECT_EQ(bar.value(), 100);
}

// --- Keys ------------------------------------------------------------------------

TEST_F(Commands, KeysStartTheirCommands) {
  // The window must be active for the key clicks to reach it. SpdBtnErase is hidden, yet F6 still
  // starts an erase, so that key works without the button on show. On this EEPROM family, Auto's
  // first step is a write, which is why F5, Space and Return arm kOpProgram149 with auto mode 1.
  TQZProgrammer& w = Ready({0});
  Chip(0xA0, 4);
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.SpdBtnErase->hide();
  struct Case {
    QKeyCombination key;
    SlotOpCode op;        // kOpIdle: nothing starts
    uint8_t autoMode;  // 2: not set by the command
  } cases[] = {
      {Qt::Key_F5, kOpProgram149, 1},     {Qt::Key_F6, kOpErase, 0},
      {Qt::Key_F7, kOpProgram149, 0},     {Qt::Key_F8, kOpVerify, 0},
      {Qt::CTRL | Qt::Key_D, kOpDownload, 2}, {Qt::Key_Space, kOpProgram149, 1},
      {Qt::Key_Return, kOpProgram149, 1}, {Qt::Key_A, kOpIdle, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
    Js().SlotBusy[0] = 0;
    Js().SlotOp[0] = kOpIdle;
    // Each flag starts at the opposite of its expected value. For the Ctrl+D row (value 2) the
    // preset is not checked afterwards.
    Js().SlotAutoMode[0] = 1 - c.autoMode;
    QTest::keyClick(&w, c.key.key(), c.key.keyboardModifiers());
    EXPECT_EQ(Js().SlotOp[0], c.op);
    if (c.op != kOpIdle && c.autoMode != 2) {
      EXPECT_EQ(Js().SlotAutoMode[0], c.autoMode);
    }
  }
  // Space starts Auto only while its button is enabled.
  Js().SlotBusy[0] = 0;
  Js().SlotOp[0] = kOpIdle;
  // With Auto's button disabled, Space starts nothing and shows no box.
  w.SpdBtnAutoP->setEnabled(false);
  QTest::keyClick(&w, Qt::Key_Space);
  EXPECT_EQ(Js().SlotOp[0], kOpIdle);
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
