// Every operation's conversation with a unit, one answer at a time: what the
// answer makes the engine send next, the slot's state, gauge and log lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "AnswerFixture.h"
#include "protocol/SealedSettings.h"
#include "messages/Format.h"
#include "protocol/JobState.h"
#include "protocol/SlotOperations.h"

namespace {

// Feeds one slot of the programming engine a single answer from its unit and checks what the
// engine sends next, the operation the slot is left in, its gauge and its log lines. Each table
// row arms an operation on slot 2 through ArmSlot, seals the slot's settings, delivers one answer
// and compares; rows with no payload of their own run twice, with the good statuses 0 and 6.
// Further suites fail every operation through an error status or a wrong check value, give
// handlers too few bytes or a header naming another length, stop reads part-way and probe the
// paced programming stream. The table and failure suites also check that other slots stay as they
// were.
constexpr int kSlot = 2;  // logs as C3

// What the engine handed to the port, one text per block: "raw" for a raw
// 32 KB block, the command for the off-line monitor packet ("REST"), else
// command@argument.
std::vector<std::string> SentTexts(const AnswerFixture& f, int slot) {
  std::vector<std::string> out;
  for (size_t i = 0; i < f.ports[slot].sent.size(); ++i) {
    // SentPacket gives an empty vector for a block that is not a packet; it counts as raw only at
    // exactly kSlotRawBlockSize bytes, and any other size shows as "?".
    std::vector<uint8_t> p = f.SentPacket(slot, i);
    if (p.empty()) {
      out.push_back(f.ports[slot].sent[i].size() == kSlotRawBlockSize ? "raw" : "?");
    } else if (std::string(p.begin() + 1, p.begin() + 5) == "REST") {
      out.push_back(std::to_string(p[0]));
    } else {
      // Command number, then the 16-bit little-endian argument at bytes 1 and 2: "85@4" is command
      // 85 with argument 4.
      out.push_back(std::to_string(p[0]) + "@" + std::to_string(GetLE16(p.data() + 1)));
    }
  }
  return out;
}

struct Row {
  // Also the test's name, with a suffix for status 6.
  const char* name;
  // Arms the operation and sets any job fields the handler reads.
  std::function<void(AnswerFixture&)> setup;
  // Empty: the short answer with the case's good status (0 or 6).
  std::vector<uint8_t> payload;
  // Expected SentTexts in order; empty means the answer makes the engine send nothing.
  std::vector<std::string> sent;
  SlotOpCode opAfter;
  int progress;  // -1: not looked at
  int max;       // -1: not looked at
  // The slot's expected log lines, compared whole and in order.
  std::vector<std::string> log;
  // Optional checks run after the common ones.
  std::function<void(AnswerFixture&)> extra = nullptr;
};

struct Case {
  Row row;
  // The good status used when the row has no payload: 0 or 6.
  uint8_t status;
};
// Names the row and status in gtest output instead of a byte dump.
void PrintTo(const Case& c, std::ostream* os) { *os << c.row.name << " status " << int{c.status}; }

JobState& J(AnswerFixture& f) { return *f.js; }

// kbIndex counts KB, so 4 puts the next 4 KB read at buffer offset 4096.
void ArmSlot(AnswerFixture& f, SlotOpCode op, uint32_t totalKB, uint32_t kbIndex = 0) {
  f.Arm(kSlot, op, totalKB);
  f.js->SlotKbIndex[kSlot] = kbIndex;
}

// The four-byte little-endian round sum the raw-round rows answer with.
std::vector<uint8_t> Le32(uint32_t v) {
  std::vector<uint8_t> p(4);
  PutLE32(p.data(), v);
  return p;
}

// A 4 KB read whose bytes 512, 514, 516 and 518 are the four values the protection line prints, in
// that order.
std::vector<uint8_t> SpdBlock() {
  std::vector<uint8_t> p = Counting(4096, 9);
  p[512] = 0x11;
  p[514] = 0x22;
  p[516] = 0x33;
  p[518] = 0xAB;
  return p;
}

// 130 bytes: a status byte at 0, then the 128 bytes from index 2 that the log prints as eight
// lines of 16; byte 1 is not printed.
std::vector<uint8_t> SpiEepromId() {
  std::vector<uint8_t> p = Counting(130, 0x40);
  p[0] = 0x8C;
  return p;
}

std::vector<Row> Table() {
  return {
      // --- Download -------------------------------------------------------------
      {"DownloadSendsTheFirstPage",
       [](AnswerFixture& f) {
         ArmSlot(f, kOpDownload, 0);
         // 8 KB makes 8 blocks; the gauge shows max 9 and progress 4 after the first page.
         J(f).DataSizeKB = 8;
       },
       {}, {"85@0"}, kOpDownloadPages, 4, 9, {},
       [](AnswerFixture& f) {
         EXPECT_EQ(J(f).SlotTimeout[kSlot], 500);
         EXPECT_EQ(J(f).SlotBlockTotal[kSlot], 8u);
         EXPECT_EQ(J(f).SlotRawPending[kSlot], 0);
       }},
      {"DownloadOfAChipUnder1KBStillSendsOnePage",
       [](AnswerFixture& f) {
         ArmSlot(f, kOpDownload, 0);
         // 0 KB still makes one block, with gauge max 1.
         J(f).DataSizeKB = 0;
       },
       {}, {"85@0"}, kOpDownloadPages, 1, 1, {},
       [](AnswerFixture& f) { EXPECT_EQ(J(f).SlotBlockTotal[kSlot], 1u); }},
      {"LargeDownloadAnnouncesRawRounds",
       [](AnswerFixture& f) {
         ArmSlot(f, kOpDownload, 0);
         J(f).DataSizeKB = 2048;
         // LargeDownload turns the start into command 89 and the next state into raw rounds; 2048
         // KB shows as gauge max 2049.
         J(f).LargeDownload = 1;
       },
       {}, {"89@0"}, kOpDownloadRaw, 4, 2049, {},
       [](AnswerFixture& f) {
         EXPECT_EQ(J(f).SlotTimeout[kSlot], 1000);
         EXPECT_EQ(J(f).SlotRawPending[kSlot], 1);
       }},
      {"DataPageSendsTheNextPage", [](AnswerFixture& f) { ArmSlot(f, kOpDownloadPages, 8); }, {},
       {"85@4"}, kOpDownloadPages, 8, -1, {}},
      {"LastDataPageEndsWellAndSendsOffLineMonitor",
       [](AnswerFixture& f) { ArmSlot(f, kOpDownloadPages, 8, 4); }, {}, {"138"}, kOpIdle, 100, 100,
       {"Operation Success!"}},
      {"AnswerTo89SendsTheFirstRound",
       [](AnswerFixture& f) {
         ArmSlot(f, kOpDownloadRaw, 128);
         J(f).SlotRawPending[kSlot] = 1;
         // 65536 bytes are the two raw blocks' contents, whose byte sum becomes SlotSendSum.
         std::vector<uint8_t> data = Counting(65536, 3);
         std::copy(data.begin(), data.end(), J(f).DataBuffer.get());
       },
       {}, {"raw", "raw"}, kOpDownloadRaw, 64, -1, {"Start Transmitter Data......"},
       [](AnswerFixture& f) {
         std::vector<uint8_t> data = Counting(65536, 3);
         // The sum is the plain byte total of both blocks; the KB index stays 0 until the unit
         // confirms the round.
         EXPECT_EQ(J(f).SlotSendSum[kSlot], std::accumulate(data.begin(), data.end(), 0u));
         EXPECT_EQ(J(f).SlotRawPending[kSlot], 0);
         EXPECT_EQ(J(f).SlotKbIndex[kSlot], 0u);
       }},
      {"RoundSumMatchesAndMoreFollow",
       [](AnswerFixture& f) {
         // A round at 64 of 192 KB; a matching sum moves the index to 128 and sends the next two
         // blocks.
         ArmSlot(f, kOpDownloadRaw, 192, 64);
         J(f).SlotSendSum[kSlot] = 0x12345678;
         f.view.gauges[kSlot].max = 193;
       },
       Le32(0x12345678), {"raw", "raw"}, kOpDownloadRaw, 128, -1, {},
       [](AnswerFixture& f) { EXPECT_EQ(J(f).SlotKbIndex[kSlot], 128u); }},
      {"LastRoundSumMatchesEndsWell",
       [](AnswerFixture& f) {
         ArmSlot(f, kOpDownloadRaw, 128, 64);
         // At 64 of 128 KB the confirmed round is the last, so the slot ends.
         J(f).SlotSendSum[kSlot] = 0x12345678;
       },
       Le32(0x12345678), {"138"}, kOpIdle, -1, -1, {"Operation Success!"}},
      {"RoundSumDiffersFailsWithDataVerifyError",
       [](AnswerFixture& f) {
         ArmSlot(f, kOpDownloadRaw, 192, 64);
         J(f).SlotSendSum[kSlot] = 0x12345678;
       },
       Le32(0x12345679), {}, kOpIdle, -1, -1, {"Operation Failed!", "Data verify error!"},
       [](AnswerFixture& f) { EXPECT_EQ(f.view.gauges[kSlot].color, GaugeColor::Red); }},

      // --- Erase, program, verify -------------------------------------------------
      {"EraseInAutoProgramsByPages",
       [](AnswerFixture& f) {
         ArmSlot(f, kOpErase, 0);
         // Auto mode chains the erase into programming 16 KB page by page with command 149.
         J(f).SlotAutoMode[kSlot] = 1;
         J(f).DataSizeKB = 16;
       },
       {}, {"149@0"}, kOpProgram149, 1, 16, {"Chip has been Erased, Do Programming......"},
       [](AnswerFixture& f) {
         EXPECT_EQ(J(f).SlotBusy[kSlot], 1);
         EXPECT_EQ(J(f).SlotTimeout[kSlot], 500);
         EXPECT_EQ(J(f).SlotBlockTotal[kSlot], 16u);
       }},
      {"EraseInAutoOfALargeImageStartsTheStream",
       [](AnswerFixture& f) {
         ArmSlot(f, kOpErase, 0);
         J(f).SlotAutoMode[kSlot] = 1;
         J(f).DataSizeKB = 4096;
         // LargeImage makes the chained programming use command 150 instead of 149.
         J(f).LargeImage = 1;
       },
       {}, {"150@0"}, kOpProgram150, -1, 4096, {"Chip has been Erased, Do Programming......"}},
      {"EraseAloneEndsWell", [](AnswerFixture& f) { ArmSlot(f, kOpErase, 0); }, {}, {}, kOpIdle, 100,
       100, {"Operation Success!"}},
      {"ProgramPageSendsTheNext", [](AnswerFixture& f) { ArmSlot(f, kOpProgram149, 16); }, {},
       {"149@4"}, kOpProgram149, 5, -1, {}},
      {"LastProgramPageInAutoVerifies",
       [](AnswerFixture& f) {
         ArmSlot(f, kOpProgram149, 8, 4);
         // In auto mode the last of 8 KB programmed goes on to verification instead of ending.
         J(f).SlotAutoMode[kSlot] = 1;
         J(f).DataSizeKB = 8;
       },
       {}, {"147@51"}, kOpVerify, 6, 502, {"Programming Success, do verification......"},
       [](AnswerFixture& f) {
         EXPECT_EQ(J(f).SlotTimeout[kSlot], 502);
         EXPECT_EQ(J(f).SlotBusy[kSlot], 1);
       }},
      {"LastProgramPageAloneEndsWell", [](AnswerFixture& f) { ArmSlot(f, kOpProgram149, 8, 4); }, {},
       {}, kOpIdle, -1, -1, {"Operation Success!"}},
      {"ProgramStreamAcceptedHandsOverToThePacing",
       [](AnswerFixture& f) { ArmSlot(f, kOpProgram150, 4096); }, {}, {}, kOpIdle, -1, -1, {},
       [](AnswerFixture& f) {
         // The paced stream takes over: downloading, not busy, no answer timeout, and not ready
         // for a new operation.
         EXPECT_EQ(J(f).SlotDownloading[kSlot], 1);
         EXPECT_EQ(J(f).SlotBusy[kSlot], 0);
         EXPECT_EQ(J(f).SlotTimeout[kSlot], 0);
         EXPECT_FALSE(SlotReady(J(f), kSlot));
       }},
      // After an Auto's erase the gauge followed the ticks; the stream's
      // gauge follows the blocks sent.
      {"ProgramStreamAfterAnEraseLeavesTheTimedGauge",
       [](AnswerFixture& f) {
         ArmSlot(f, kOpProgram150, 4096);
         J(f).SlotAutoMode[kSlot] = 1;
         J(f).SlotGaugeTick[kSlot] = 1;
       },
       {}, {}, kOpIdle, -1, -1, {},
       [](AnswerFixture& f) {
         EXPECT_EQ(J(f).SlotDownloading[kSlot], 1);
         EXPECT_EQ(J(f).SlotGaugeTick[kSlot], 0);
       }},
      {"VerifyInAutoCountsTheChipAndSends134",
       [](AnswerFixture& f) {
         ArmSlot(f, kOpVerify, 0);
         J(f).SlotAutoMode[kSlot] = 1;
         // Online serial numbers on with value 0x1FFFF and gain 0x10002; the verify raises the
         // good count to 1 and shows it in the panel.
         J(f).OnlineSN = 1;
         J(f).SNValue = 0x1FFFF;
         J(f).SNGain = 0x10002;
       },
       {}, {"134"}, kOpIdle, 100, 100, {"Operation Success!"},
       [](AnswerFixture& f) {
         EXPECT_EQ(J(f).OkCount, 1);
         EXPECT_EQ(f.view.panels[2], "Burn OK, Total: 1");
         // The run moved the number on when it handed them out.
         EXPECT_EQ(J(f).SNValue, 0x1FFFF);
         EXPECT_TRUE(f.view.serialNumbers.empty());
       }},
      {"VerifyAloneEndsWell", [](AnswerFixture& f) { ArmSlot(f, kOpVerify, 0); }, {}, {}, kOpIdle, -1,
       -1, {"Operation Success!"},
       [](AnswerFixture& f) {
         EXPECT_EQ(J(f).OkCount, 0);
         EXPECT_EQ(f.view.panels[2], "");
         EXPECT_TRUE(f.view.serialNumbers.empty());  // online numbers off
       }},
      {"BlankChip", [](AnswerFixture& f) { ArmSlot(f, kOpBlankCheck, 0); }, {}, {}, kOpIdle, -1, -1,
       {"Chip is Blank!", "Operation Success!"}},
      {"NotBlankChipEndsWell", [](AnswerFixture& f) { ArmSlot(f, kOpBlankCheck, 0); },
       StatusPayload(21), {}, kOpIdle, -1, -1, {"Chip is Not Blank!", "Operation Success!"},
       [](AnswerFixture& f) {
         // Not blank still ends as success, with a blue gauge and no box.
         EXPECT_EQ(f.view.gauges[kSlot].color, GaugeColor::Blue);
         EXPECT_TRUE(f.view.boxes.empty());
       }},
      {"AddressWrite", [](AnswerFixture& f) { ArmSlot(f, kOpAddressWrite, 0); }, {}, {}, kOpIdle, -1,
       -1, {"Write Specific Address Success!", "Operation Success!"}},

      // --- Reads ------------------------------------------------------------------
      {"ReadBlockAsksForTheNext", [](AnswerFixture& f) { ArmSlot(f, kOpReadChip155, 8); },
       Counting(4096, 1), {"155@4"}, kOpReadChip155, 6, -1, {},
       [](AnswerFixture& f) {
         // KB index 0 puts the block at buffer offset 0; the data is not marked loaded before the
         // last block.
         std::vector<uint8_t> want = Counting(4096, 1);
         EXPECT_TRUE(std::equal(want.begin(), want.end(), J(f).DataBuffer.get()));
         EXPECT_EQ(J(f).DataLoaded, 0);
       }},
      {"LastReadBlockLoadsTheData", [](AnswerFixture& f) { ArmSlot(f, kOpReadChip155, 8, 4); },
       Counting(4096, 2), {}, kOpIdle, -1, -1, {"Chip Data has been read out.", "Operation Success!"},
       [](AnswerFixture& f) {
         // KB index 4 puts the last block at offset 4096; only then is the data loaded.
         std::vector<uint8_t> want = Counting(4096, 2);
         EXPECT_TRUE(std::equal(want.begin(), want.end(), J(f).DataBuffer.get() + 4096));
         EXPECT_EQ(J(f).DataLoaded, 1);
       }},
      {"ReadBlockOf528BytePagesSplitsDataAndSpare",
       [](AnswerFixture& f) {
         ArmSlot(f, kOpReadChip155, 12, 4);
         // Family 0x20 is the 528-byte page case; the block sits at 4 of 12 KB.
         J(f).ChipFamily = 0x20;
       },
       Counting(8 * 528, 5), {"155@8"}, kOpReadChip155, -1, -1, {},
       [](AnswerFixture& f) {
         std::vector<uint8_t> payload = Counting(8 * 528, 5);
         for (int p = 0; p < 8; ++p) {
           const uint8_t* page = payload.data() + p * 528;
           // The first 512 bytes of each page go to data at 4096 + p * 512; its 16 spare bytes
           // follow the 128 spare bytes of the first 4 KB (8 pages of 16).
           EXPECT_TRUE(std::equal(page, page + 512, J(f).DataBuffer.get() + 4096 + p * 512)) << p;
           EXPECT_TRUE(std::equal(page + 512, page + 528, J(f).PageSpareArea() + 128 + p * 16)) << p;
         }
         EXPECT_EQ(J(f).DataBuffer[4096 + 8 * 512], 0);  // the next block is untouched
       }},
      {"ReadOfAnSpdPartShowsItsProtection",
       [](AnswerFixture& f) {
         ArmSlot(f, kOpReadChip155, 4);
         // Family 0xD0 is the SPD case; its four protection bytes are logged after success.
         J(f).ChipFamily = 0xD0;
       },
       SpdBlock(), {}, kOpIdle, -1, -1,
       {"Chip Data has been read out.", "Operation Success!",
        "Chip Protection Statu is:0x11 0x22 0x33 0xAB "}},
      {"StoredImageBlockWaitsForTheNext", [](AnswerFixture& f) { ArmSlot(f, kOpReadDownloaded, 8); },
       Counting(4096, 7), {}, kOpReadDownloaded, 4, -1, {}},
      {"LastStoredImageBlockLoadsTheData",
       [](AnswerFixture& f) { ArmSlot(f, kOpReadDownloaded, 8, 4); }, Counting(4096, 8), {}, kOpIdle,
       -1, -1, {"Download Data has been read out.", "Operation Success!"},
       [](AnswerFixture& f) {
         std::vector<uint8_t> want = Counting(4096, 8);
         EXPECT_TRUE(std::equal(want.begin(), want.end(), J(f).DataBuffer.get() + 4096));
         EXPECT_EQ(J(f).DataLoaded, 1);
       }},
      {"ReadIdLogsIdAndStatus", [](AnswerFixture& f) { ArmSlot(f, kOpReadId, 0); },
       {0xEF, 0x40, 0x00, 0x00, 0x1C, 0x02}, {}, kOpIdle, -1, -1,
       {"Read Chip Information success: ID=0x40,0xEF, Statu Reg=0x1C,0x02", "Operation Success!"}},
      {"ReadIdOfAnSpiEepromLogsStatusAndEightDidLines",
       [](AnswerFixture& f) {
         ArmSlot(f, kOpReadId, 0);
         J(f).ChipFamily = 0xB0;
       },
       SpiEepromId(), {}, kOpIdle, -1, -1,
       [] {
         // Rebuilds the expected lines from SpiEepromId: the status, a header, then bytes 2 to 129
         // as two hex digits and a space each, 16 per line.
         std::vector<std::string> lines{"Read Chip Statu data is:0x8C.", "Read Chip DID data are:"};
         std::vector<uint8_t> p = SpiEepromId();
         for (int l = 0; l < 8; ++l) {
           std::string line;
           for (int i = 0; i < 16; ++i) line += msg::Fmt("%0.2x ", p[2 + 16 * l + i]);
           lines.push_back(line);
         }
         lines.push_back("Operation Success!");
         return lines;
       }()},
  };
}

// Each row runs with status 0; a row without its own payload runs again with 6.
std::vector<Case> Cases() {
  std::vector<Case> out;
  for (const Row& row : Table()) {
    out.push_back({row, 0});
    if (row.payload.empty()) out.push_back({row, 6});  // status 6 is as good as 0
  }
  return out;
}

struct AnswerTable : AnswerFixture, ::testing::WithParamInterface<Case> {};

TEST_P(AnswerTable, AnswerMovesTheOperationOn) {
  const Row& row = GetParam().row;
  // Auto mode is cleared first, so only rows that set it run in auto.
  js->SlotAutoMode.fill(0);
  row.setup(*this);
  SealSlotSettings(*js, kSlot);  // the settings the operation started with
  const std::vector<uint8_t> payload =
      row.payload.empty() ? StatusPayload(GetParam().status) : row.payload;
  Answer(kSlot, payload);

  EXPECT_EQ(SentTexts(*this, kSlot), row.sent);
  EXPECT_EQ(js->SlotOp[kSlot], row.opAfter);
  // -1 skips the gauge check.
  if (row.progress >= 0) {
    EXPECT_EQ(view.gauges[kSlot].progress, row.progress);
  }
  if (row.max >= 0) {
    EXPECT_EQ(view.gauges[kSlot].max, row.max);
  }
  EXPECT_EQ(SlotTexts(kSlot), row.log);
  if (row.extra) row.extra(*this);
  // Only the answering slot moves.
  for (int other = 0; other < kSlotCount; ++other) {
    if (other == kSlot) continue;
    EXPECT_TRUE(ports[other].sent.empty()) << other;
    EXPECT_TRUE(SlotTexts(other).empty()) << other;
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, AnswerTable, ::testing::ValuesIn(Cases()),
                         [](const auto& info) {
                           // Status-6 runs get a suffix so the two test names differ.
                           return std::string(info.param.row.name) +
                                  (info.param.status == 6 ? "_Status6" : "");
                         });

// --- Failures ----------------------------------------------------------------

struct Failure {
  SlotOpCode op;
  bool badCheck;  // else the unit's status 0x2C
};

void PrintTo(const Failure& f, std::ostream* os) { *os << "op " << static_cast<int>(f.op); }

struct FailureInEveryState : AnswerFixture, ::testing::WithParamInterface<Failure> {};

TEST_P(FailureInEveryState, EndsOnlyThatSlotsOperationWithItsCode) {
  const Failure f = GetParam();
  // 64 KB with the index at 8, part-way through.
  ArmSlot(*this, f.op, 64, 8);
  // Another slot programs meanwhile.
  js->SlotOp[5] = kOpProgram149;
  js->SlotBusy[5] = 1;
  // The third argument spoils the check value; otherwise the status 0x2C is what fails the
  // operation.
  Answer(kSlot, StatusPayload(0x2C), f.badCheck);

  const std::string text = f.badCheck ? "Packet error!" : "Flash Memory Error!";
  EXPECT_EQ(js->SlotOp[kSlot], kOpIdle);
  EXPECT_EQ(js->SlotBusy[kSlot], 0);
  EXPECT_EQ(view.gauges[kSlot].color, GaugeColor::Red);
  // A failed operation fills the gauge: progress equals max.
  EXPECT_EQ(view.gauges[kSlot].progress, view.gauges[kSlot].max);
  EXPECT_TRUE(ports[kSlot].sent.empty());
  std::vector<std::string> log = SlotTexts(kSlot);
  // Operation Failed! comes first and the error text last, with any lines between allowed.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log.front(), "Operation Failed!");
  EXPECT_EQ(log.back(), text);
  EXPECT_EQ(view.errorBoxes, std::vector<std::string>{text});
  // Slot 5's operation and busy flag are left as they were.
  EXPECT_EQ(js->SlotOp[5], kOpProgram149);
  EXPECT_EQ(js->SlotBusy[5], 1);
}

// 14 operations, each failing both ways: 28 cases.
std::vector<Failure> Failures() {
  std::vector<Failure> out;
  for (SlotOpCode op : {kOpReadChip155, kOpDownload, kOpDownloadPages, kOpDownloadRaw, kOpBlankCheck,
                     kOpErase, kOpProgram149, kOpProgram150, kOpVerify, kOpReadChip154,
                     kOpReadDownloaded, kOpAddressWrite, kOpReadId, kOpFirmwareUpgrade}) {
    out.push_back({op, false});
    out.push_back({op, true});
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(States, FailureInEveryState, ::testing::ValuesIn(Failures()),
                         [](const auto& info) {
                           // SlotOpCode values print as integers, so names carry the operation's
                           // number.
                           return "Op" + std::to_string(static_cast<int>(info.param.op)) +
                                  (info.param.badCheck ? "_WrongCheckValue" : "_ErrorStatus");
                         });

TEST_F(AnswerFixture, IdleSlotDropsErrorsAndLateAnswers) {
  // An error status, a status with a spoiled check value and a late data block reach an idle slot.
  AnswerStatus(kSlot, 0x2C);
  Answer(kSlot, StatusPayload(0), true);
  Answer(kSlot, Counting(4096, 1));
  EXPECT_EQ(js->SlotOp[kSlot], kOpIdle);
  EXPECT_TRUE(view.log.empty());
  EXPECT_TRUE(view.boxes.empty());
  EXPECT_TRUE(ports[kSlot].sent.empty());
}

TEST_F(AnswerFixture, SequenceReportDuringAnotherOperationLeavesItRunning) {
  Arm(kSlot, kOpProgram149, 64);
  js->SlotKbIndex[kSlot] = 8;
  // Step 0x30 (erasing), check byte making the sum 0.
  std::vector<uint8_t> report{0xFD, 0x30, 0x00, 0, 0, 0, 0, 0};
  // 0xFD + 0x30 = 0x12D; the negated sum's low byte is 0xD3, and 0x12D + 0xD3 = 0x200, which is 0
  // in a byte.
  report[7] = static_cast<uint8_t>(-std::accumulate(report.begin(), report.end(), 0));
  Deliver(report, kSlot);
  EXPECT_EQ(js->SlotOp[kSlot], kOpProgram149);
  EXPECT_EQ(js->SlotBusy[kSlot], 1);
  EXPECT_EQ(js->SlotKbIndex[kSlot], 8u);
  // The report logs its step and leaves the operation, busy flag and KB index as they were.
  EXPECT_EQ(SlotTexts(kSlot), std::vector<std::string>{"Do Chip Erasing...."});
  EXPECT_TRUE(ports[kSlot].sent.empty());
}

// --- Payload sizes -------------------------------------------------------------

struct ShortAnswer {
  const char* name;
  SlotOpCode op;
  uint8_t family;
  // Bytes the answer carries, all zero, so the status is good.
  size_t carried;
  // Bytes the handler needs, as the log line names them.
  size_t expected;
};

void PrintTo(const ShortAnswer& c, std::ostream* os) { *os << c.name; }

struct ShortAnswers : AnswerFixture, ::testing::WithParamInterface<ShortAnswer> {};

// A good status with fewer bytes than the handler takes must not end well
// with stale bytes of the packet area in the data buffer.
TEST_P(ShortAnswers, FailTheOperationAndStoreNothing) {
  const ShortAnswer& c = GetParam();
  js->ChipFamily = c.family;
  ArmSlot(*this, c.op, 64, 0);
  js->SlotSendSum[kSlot] = 0;  // a round sum of zero bytes would match 0
  // 0x77 across the first 8 KB shows any write into the buffer.
  std::memset(js->DataBuffer.get(), 0x77, 8192);
  Answer(kSlot, std::vector<uint8_t>(c.carried, 0));

  EXPECT_EQ(js->SlotOp[kSlot], kOpIdle);
  EXPECT_EQ(view.gauges[kSlot].color, GaugeColor::Red);
  EXPECT_EQ(SlotTexts(kSlot),
            (std::vector<std::string>{msg::Fmt("Answer too short: %d data bytes, %d expected!",
                                               static_cast<int>(c.carried),
                                               static_cast<int>(c.expected)),
                                      "Operation Failed!", "Packet Data error"}));
  EXPECT_TRUE(std::all_of(js->DataBuffer.get(), js->DataBuffer.get() + 8192,
                          [](uint8_t b) { return b == 0x77; }));
  EXPECT_TRUE(ports[kSlot].sent.empty());
  EXPECT_EQ(js->DataLoaded, 0);
}

// 4224 is 8 pages of 528 bytes, 130 the SPI EEPROM ID answer, and a plain read needs a full 4096.
INSTANTIATE_TEST_SUITE_P(
    Handlers, ShortAnswers,
    ::testing::Values(ShortAnswer{"ReadBlock", kOpReadChip155, 0, 100, 4096},
                      ShortAnswer{"ReadBlockStatusOnly", kOpReadChip155, 0, 2, 4096},
                      ShortAnswer{"ReadBlockOf528BytePages", kOpReadChip155, 0x20, 4096, 4224},
                      ShortAnswer{"StoredImage", kOpReadDownloaded, 0, 4095, 4096},
                      ShortAnswer{"ReadId", kOpReadId, 0, 5, 6},
                      ShortAnswer{"ReadIdOfAnSpiEeprom", kOpReadId, 0xB0, 6, 130}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnswerFixture, RoundSumAnswerWithoutTheSumFails) {
  ArmSlot(*this, kOpDownloadRaw, 128, 0);
  js->SlotSendSum[kSlot] = 0;
  // A status-only answer carries two data bytes where the round check needs a four-byte sum.
  AnswerStatus(kSlot, 0);
  EXPECT_EQ(js->SlotOp[kSlot], kOpIdle);
  EXPECT_EQ(SlotTexts(kSlot), (std::vector<std::string>{"Answer too short: 2 data bytes, 4 expected!",
                                                        "Operation Failed!", "Packet Data error"}));
  EXPECT_TRUE(ports[kSlot].sent.empty());
}

// The check value covers what came, but the header names another length:
// the handler would read beyond the answer.
TEST_F(AnswerFixture, AnswerLongerOrShorterThanItsHeaderIsAPacketDataError) {
  // One byte shorter and one longer than the 4096 actually sent.
  for (int delta : {-1, +1}) {
    ArmSlot(*this, kOpReadChip155, 64, 0);
    view.log.clear();
    // An eight-byte header starting 0x80, with the stated length at bytes 6 and 7.
    std::vector<uint8_t> packet{0x80, 0, 0, 0, 0, 0, 0, 0};
    PutLE16(packet.data() + 6, static_cast<uint32_t>(4096 + delta));
    std::vector<uint8_t> data = Counting(4096, 1);
    packet.insert(packet.end(), data.begin(), data.end());
    // The CRC covers header and data and is appended low byte first, so only the length disagrees.
    uint16_t crc = PacketCRC16(packet.data(), 0, static_cast<uint32_t>(packet.size() - 1));
    packet.push_back(static_cast<uint8_t>(crc));
    packet.push_back(static_cast<uint8_t>(crc >> 8));
    Deliver(packet, kSlot);
    EXPECT_EQ(js->SlotOp[kSlot], kOpIdle) << delta;
    EXPECT_EQ(SlotTexts(kSlot), (std::vector<std::string>{"Operation Failed!", "Packet Data error"}))
        << delta;
    EXPECT_EQ(js->DataBuffer[0], 0) << delta;
  }
}

// --- A read stopped part-way ------------------------------------------------

TEST_F(AnswerFixture, ReadFailingAfterItsFirstBlockMarksTheBufferNotLoaded) {
  // Both read kinds: the first block succeeds and overwrites the buffer's start, then status 0x2D
  // fails the next answer.
  for (SlotOpCode op : {kOpReadChip155, kOpReadDownloaded}) {
    js->DataLoaded = 1;  // an image loaded from a file
    view.log.clear();
    ArmSlot(*this, op, 64, 0);
    Answer(kSlot, Counting(4096, 1));
    ASSERT_EQ(js->SlotOp[kSlot], op);
    AnswerStatus(kSlot, 0x2D);
    // The buffer now holds chip data over part of the file image, so it no longer counts as
    // loaded.
    EXPECT_EQ(js->DataLoaded, 0) << static_cast<int>(op);
    EXPECT_EQ(SlotTexts(kSlot),
              (std::vector<std::string>{"Operation Failed!",
                                        "Read not completed: the data buffer no longer holds loaded data!",
                                        "Write Flash Memory Error!"}))
        << static_cast<int>(op);
  }
}

TEST_F(AnswerFixture, ReadFailingAtItsFirstAnswerKeepsTheLoadedImage) {
  js->DataLoaded = 1;
  ArmSlot(*this, kOpReadChip155, 64, 0);
  // Failing at the first answer wrote nothing, so the image stays loaded.
  AnswerStatus(kSlot, 0x2D);
  EXPECT_EQ(js->DataLoaded, 1);
  EXPECT_EQ(SlotTexts(kSlot),
            (std::vector<std::string>{"Operation Failed!", "Write Flash Memory Error!"}));
}

// --- The paced stream ---------------------------------------------------------

TEST_F(AnswerFixture, ErrorStatusDuringThePacedStreamEndsThatSlotsOperation) {
  Arm(kSlot, kOpProgram150, 4096);
  // The first good status starts the paced stream.
  AnswerStatus(kSlot, 0);
  ASSERT_EQ(js->SlotDownloading[kSlot], 1);
  AnswerStatus(kSlot, 0x2D);
  EXPECT_EQ(js->SlotDownloading[kSlot], 0);
  EXPECT_EQ(js->SlotOp[kSlot], kOpIdle);
  EXPECT_TRUE(SlotReady(*js, kSlot));
  EXPECT_EQ(view.gauges[kSlot].color, GaugeColor::Red);
  EXPECT_EQ(SlotTexts(kSlot),
            (std::vector<std::string>{"Operation Failed!", "Write Flash Memory Error!"}));
}

TEST_F(AnswerFixture, GoodAnswersDuringThePacedStreamChangeNothing) {
  Arm(kSlot, kOpProgram150, 4096);
  AnswerStatus(kSlot, 0);
  // Further good statuses, 0 or 6, leave the stream running and log nothing.
  AnswerStatus(kSlot, 0);
  AnswerStatus(kSlot, 6);
  EXPECT_EQ(js->SlotDownloading[kSlot], 1);
  EXPECT_FALSE(SlotReady(*js, kSlot));
  EXPECT_TRUE(SlotTexts(kSlot).empty());
}

}  // namespace
