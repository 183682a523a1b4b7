// OK and NG counts of the host-driven Auto: every chip that fails in Auto,
// at whatever step and in whatever way, counts NG once; other commands count
// nothing. A chip counts in its slot's tally as in the totals, whoever drove
// it, so the eight tallies add up to the totals. Operations start as the
// window's commands start them and run through the real answer handling and
// timers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "AnswerFixture.h"
#include "protocol/OperationStart.h"
#include "protocol/PacketBytes.h"
#include "protocol/SequenceReport.h"
#include "protocol/SlotOperations.h"
#include "protocol/SlotTimers.h"

namespace {

using Texts = std::vector<std::string>;

constexpr uint8_t kFlashFamily = 0x10;

struct CountFixture : AnswerFixture {
  // A flash chip of `kb` kilobytes whose image goes out by pages, or as the
  // paced stream when `large`.
  void UseImage(uint32_t kb, bool large) {
    js->ChipFamily = kFlashFamily;
    js->DataSizeKB = kb;
    js->LargeImage = large;
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) {
      TickSlotTimeouts(*js);
      ExpectSlotFlagsConsistent(*js);
    }
  }
  void LoseLine(int slot) {
    ports[slot].open = false;
    PaceDownloads(*js);
  }
  // The slot's last `n` log texts.
  Texts LastTexts(int slot, size_t n) const {
    Texts all = SlotTexts(slot);
    if (all.size() < n) return all;
    return Texts(all.end() - static_cast<long>(n), all.end());
  }
  // Everything that could end the slot's operation a second time: late
  // answers, the clock, the pacing over a closed line.
  void Aftermath(int slot) {
    AnswerStatus(slot, 0x2D);
    Answer(slot, StatusPayload(0), true);
    Ticks(2000);
    ports[slot].open = false;
    PaceDownloads(*js);
  }
};

// --- The steps of the cases --------------------------------------------------------

using Step = std::function<void(CountFixture&)>;

Step Steps(std::vector<Step> steps) {
  return [steps](CountFixture& f) {
    for (const Step& step : steps) step(f);
  };
}
Step GoodAnswers(int slot, int n) {
  return [slot, n](CountFixture& f) {
    for (int i = 0; i < n; ++i) f.AnswerStatus(slot, i % 2 ? 6 : 0);  // both good
  };
}
Step Status(int slot, uint8_t status) {
  return [slot, status](CountFixture& f) { f.AnswerStatus(slot, status); };
}
Step WrongCheckValue(int slot) {
  return [slot](CountFixture& f) { f.Answer(slot, StatusPayload(0), true); };
}
Step TimeOut() {
  return [](CountFixture& f) { f.Ticks(8 / 3 + 500); };  // the longest count armed here
}
Step StreamStarted(int slot) {
  return [slot](CountFixture& f) { f.StreamStarted(slot); };
}
Step LineLost(int slot) {
  return [slot](CountFixture& f) { f.LoseLine(slot); };
}
Step Ticks(int n) {
  return [n](CountFixture& f) { f.Ticks(n); };
}
// `ticks` ticks of the pacing: the next blocks, then the step after them.
Step Pace(int ticks) {
  return [ticks](CountFixture& f) {
    for (int i = 0; i < ticks; ++i) PaceDownloads(*f.js);
  };
}

// --- Each way an Auto fails --------------------------------------------------------

constexpr int kSlot = 4;  // logs as C5

struct AutoFailure {
  const char* name;
  bool erase;  // Auto begins with the erase
  bool large;  // the image goes out as the paced stream
  Step reach;  // the answers that bring the Auto to the failing step
  SlotOpCode opThere;
  Step fail;
  Texts ending;  // the slot's last log texts
};
void PrintTo(const AutoFailure& c, std::ostream* os) { *os << c.name; }

struct AutoFailureTest : CountFixture, ::testing::WithParamInterface<AutoFailure> {};

TEST_P(AutoFailureTest, CountsTheChipNgOnce) {
  const AutoFailure& c = GetParam();
  UseImage(c.large ? 64 : 8, c.large);
  StartSlotCommand(*js, SlotCommand::Auto, c.erase, kSlot);
  c.reach(*this);
  ASSERT_EQ(js->SlotOp[kSlot], c.opThere);
  c.fail(*this);

  EXPECT_EQ(LastTexts(kSlot, c.ending.size()), c.ending);
  EXPECT_EQ(js->SlotOp[kSlot], kOpIdle);
  EXPECT_EQ(view.gauges[kSlot].color, GaugeColor::Red);
  EXPECT_EQ(js->NgCount, 1);
  EXPECT_EQ(view.panels[3], "1");
  EXPECT_EQ(js->OkCount, 0);
  EXPECT_EQ(view.panels[2], "");

  Aftermath(kSlot);
  EXPECT_EQ(js->NgCount, 1);
  EXPECT_EQ(view.panels[3], "1");
  // The failed chip is the slot's, once.
  for (int s = 0; s < kSlotCount; ++s) {
    EXPECT_EQ(js->SlotNgCount[s], s == kSlot ? 1 : 0) << s;
    EXPECT_EQ(js->SlotOkCount[s], 0) << s;
  }
}

Texts FailedWith(const char* text) { return {"Operation Failed!", text}; }
const Texts kTimedOut = {"Operation Time Out!", "Operation Failed!"};

INSTANTIATE_TEST_SUITE_P(
    Auto, AutoFailureTest,
    ::testing::Values(
        AutoFailure{"ErrorStatusOnTheErase", true, false, GoodAnswers(kSlot, 0), kOpErase,
                    Status(kSlot, 0x2C), FailedWith("Flash Memory Error!")},
        AutoFailure{"TimeOutOfTheErase", true, false, GoodAnswers(kSlot, 0), kOpErase, TimeOut(), kTimedOut},
        AutoFailure{"WrongCheckValueOnAProgramPage", false, false, GoodAnswers(kSlot, 1), kOpProgram149,
                    WrongCheckValue(kSlot), FailedWith("Packet error!")},
        AutoFailure{"ErrorStatusOnAProgramPageAfterTheErase", true, false, GoodAnswers(kSlot, 1),
                    kOpProgram149, Status(kSlot, 0x2D), FailedWith("Write Flash Memory Error!")},
        AutoFailure{"FailedVerify", false, false, GoodAnswers(kSlot, 2), kOpVerify, Status(kSlot, 0x31),
                    FailedWith("Data verify error!")},
        AutoFailure{"TimeOutOfTheVerify", false, false, GoodAnswers(kSlot, 2), kOpVerify, TimeOut(),
                    kTimedOut},
        AutoFailure{"ErrorStatusDuringTheStream", false, true, StreamStarted(kSlot), kOpIdle,
                    Status(kSlot, 0x2D), FailedWith("Write Flash Memory Error!")},
        AutoFailure{"LineLostDuringTheStream", false, true, StreamStarted(kSlot), kOpIdle, LineLost(kSlot),
                    {"Connection to the unit lost!", "Operation Failed!"}},
        AutoFailure{"ErrorStatusOnTheStreamsVerify", false, true, Steps({StreamStarted(kSlot), Pace(2)}),
                    kOpVerify, Status(kSlot, 0x31), FailedWith("Data verify error!")},
        AutoFailure{"ErrorStatusDuringTheStreamAfterTheErase", true, true,
                    Steps({GoodAnswers(kSlot, 1), StreamStarted(kSlot), Ticks(50)}), kOpIdle,
                    Status(kSlot, 0x2D), FailedWith("Write Flash Memory Error!")}),
    [](const ::testing::TestParamInfo<AutoFailure>& info) { return std::string(info.param.name); });

// --- Other commands ------------------------------------------------------------------

struct OtherFailure {
  const char* name;
  bool large;
  Step start;  // on slot 0
  Step fail;
};
void PrintTo(const OtherFailure& c, std::ostream* os) { *os << c.name; }

struct OtherFailureTest : CountFixture, ::testing::WithParamInterface<OtherFailure> {};

TEST_P(OtherFailureTest, CountsNothing) {
  const OtherFailure& c = GetParam();
  UseImage(c.large ? 64 : 8, c.large);
  c.start(*this);
  c.fail(*this);
  const Texts texts = SlotTexts(0);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Operation Failed!"), texts.end());
  EXPECT_EQ(view.gauges[0].color, GaugeColor::Red);
  EXPECT_EQ(js->NgCount, 0);
  EXPECT_EQ(js->SlotNgCount[0], 0);
  EXPECT_EQ(view.panels[3], "");
}

Step Command(SlotCommand command) {
  return [command](CountFixture& f) { StartSlotCommand(*f.js, command, true, 0); };
}

INSTANTIATE_TEST_SUITE_P(
    Commands, OtherFailureTest,
    ::testing::Values(
        OtherFailure{"EraseWithAnErrorStatus", false, Command(SlotCommand::Erase), Status(0, 0x2C)},
        OtherFailure{"ProgramTimedOut", false, Command(SlotCommand::Program), TimeOut()},
        OtherFailure{"ProgramStreamWithItsLineLost", true, Command(SlotCommand::Program),
                     Steps({StreamStarted(0), LineLost(0)})},
        OtherFailure{"VerifyFailed", false, Command(SlotCommand::Verify), Status(0, 0x31)},
        OtherFailure{"BlankCheckWithAnErrorStatus", false, Command(SlotCommand::BlankCheck), Status(0, 0x60)},
        OtherFailure{"DownloadWithAWrongCheckValue", false, Command(SlotCommand::Download), WrongCheckValue(0)},
        OtherFailure{"ReadWithAnErrorStatus", false, [](CountFixture& f) { StartChipRead(*f.js, 8); },
                     Status(0, 0x2C)},
        OtherFailure{"ReadIdTimedOut", false, [](CountFixture& f) { StartReadId(*f.js, false); }, TimeOut()}),
    [](const ::testing::TestParamInfo<OtherFailure>& info) { return std::string(info.param.name); });

// A verified chip still counts OK only; the Auto is over with it, so a read
// that fails on the same slot afterwards is no failed chip.
TEST_F(CountFixture, AGoodAutoCountsOkAndLeavesNothingForTheNextCommand) {
  UseImage(8, false);
  StartSlotCommand(*js, SlotCommand::Auto, false, 0);
  AnswerStatus(0, 0);
  AnswerStatus(0, 0);
  AnswerStatus(0, 0);  // verified
  EXPECT_EQ(js->OkCount, 1);
  EXPECT_EQ(view.panels[2], "Burn OK, Total: 1");
  EXPECT_EQ(js->NgCount, 0);

  StartChipRead(*js, 8);
  AnswerStatus(0, 0x2C);
  EXPECT_EQ(SlotTexts(0).back(), "Flash Memory Error!");
  EXPECT_EQ(js->NgCount, 0);
  EXPECT_EQ(view.panels[3], "");
}

// The units' own completion reports and the host's Auto add to one total,
// each chip in its own slot's tally.
TEST_F(CountFixture, FailedAutosAndFailedSequenceReportsShareTheTotal) {
  UseImage(8, false);
  StartSlotCommand(*js, SlotCommand::Auto, false, 1);
  AnswerStatus(1, 0x2D);
  // A failed completion (status 0x31); the check byte makes the eight bytes add up to 0.
  const uint8_t report[8] = {0xFD, 0xF0, 0x31, 0, 0, 0, 0, 0xE2};
  RunProgrammingSequence(*js, report, 6);
  StartSlotCommand(*js, SlotCommand::Auto, false, 1);
  Ticks(500);

  EXPECT_EQ(js->SlotNgCount[1], 2);
  EXPECT_EQ(js->SlotNgCount[6], 1);
  EXPECT_EQ(js->NgCount, 3);
  EXPECT_EQ(view.panels[3], "3");
  EXPECT_EQ(SlotTexts(6).back(), "OK=0, NG=1.");
}

// --- Each chip counted once, whoever drives the slot -----------------------------

// The unit's sequence report: a completion (0xF0 or 0xF2), or the 0x10 that
// opens its cycle; the check byte makes the eight bytes add up to 0.
std::vector<uint8_t> Completion(uint8_t step, uint8_t status) {
  std::vector<uint8_t> r = {0xFD, step, status, 0x34, 0x12, 0x78, 0x56, 0};
  uint8_t sum = 0;
  for (uint8_t b : r) sum = static_cast<uint8_t>(sum + b);
  r[7] = static_cast<uint8_t>(-sum);
  return r;
}

struct ChipCount {
  const char* name;
  bool hostAuto;              // the host runs Auto on the slot; else the unit runs alone
  uint8_t verifyStatus;       // the Auto's verify answer
  std::vector<uint8_t> steps;  // the unit's reports in order: 0x10 opens a cycle, 0xF0 and 0xF2 close it
  uint8_t reportStatus;       // of every completion report
  int reportsAfter;           // answers of the Auto before the reports come (1: before the last page's,
                              // 3: behind the verify's)
  int ok, ng;                 // the totals, and the slot's tally
  const char* okPanel;
  Texts countLines;           // the slot's tally line behind each completion, in order
};
void PrintTo(const ChipCount& c, std::ostream* os) { *os << c.name; }

struct ChipCountTest : CountFixture, ::testing::WithParamInterface<ChipCount> {};

TEST_P(ChipCountTest, CountsTheChipOnce) {
  const ChipCount& c = GetParam();
  constexpr int slot = 2;
  UseImage(8, false);  // two pages, then the verify
  auto reports = [&] {
    for (uint8_t step : c.steps) Deliver(Completion(step, c.reportStatus), slot);
  };
  if (c.hostAuto) {
    StartSlotCommand(*js, SlotCommand::Auto, false, slot);
    for (int answer = 0; answer < 3; ++answer) {
      if (answer == c.reportsAfter) reports();
      AnswerStatus(slot, answer == 2 ? c.verifyStatus : 0);
    }
    ASSERT_EQ(js->SlotOp[slot], kOpIdle);
    if (c.reportsAfter == 3) reports();
  } else {
    reports();
  }

  EXPECT_EQ(js->OkCount, c.ok);
  EXPECT_EQ(js->NgCount, c.ng);
  EXPECT_EQ(js->SlotOkCount[slot], c.ok);
  EXPECT_EQ(js->SlotNgCount[slot], c.ng);
  EXPECT_EQ(view.panels[2], c.okPanel);
  EXPECT_EQ(view.panels[3], c.ng ? std::to_string(c.ng) : "");
  // Every report is logged, each completion with the slot's tally as it then stands behind it.
  const Texts texts = SlotTexts(slot);
  const auto completions = std::count_if(texts.begin(), texts.end(), [](const std::string& t) {
    return t.rfind("Progrmming Completed : ", 0) == 0;
  });
  EXPECT_EQ(completions, std::count_if(c.steps.begin(), c.steps.end(), [](uint8_t s) { return s != 0x10; }));
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Initial Programming Interface ...."),
            std::count(c.steps.begin(), c.steps.end(), uint8_t{0x10}));
  Texts countLines;
  std::copy_if(texts.begin(), texts.end(), std::back_inserter(countLines),
               [](const std::string& t) { return t.rfind("OK=", 0) == 0; });
  EXPECT_EQ(countLines, c.countLines);
  Aftermath(slot);
  EXPECT_EQ(js->OkCount, c.ok);
  EXPECT_EQ(js->NgCount, c.ng);
  EXPECT_EQ(js->SlotOkCount[slot], c.ok);
  EXPECT_EQ(js->SlotNgCount[slot], c.ng);
}

const std::vector<uint8_t> kNone;
const std::vector<uint8_t> k16{0xF0};
const std::vector<uint8_t> k32{0xF2};
const std::vector<uint8_t> kBoth{0xF0, 0xF2};
const std::vector<uint8_t> kCycle{0x10, 0xF0, 0xF2};
const std::vector<uint8_t> kTwoCycles{0x10, 0xF0, 0xF2, 0x10, 0xF0, 0xF2};
const std::vector<uint8_t> kBothThenCycle{0xF0, 0xF2, 0x10, 0xF0, 0xF2};
const std::string kNone0 = "OK=0, NG=0.";
const std::string kOk1 = "OK=1, NG=0.";
const std::string kNg1 = "OK=0, NG=1.";

INSTANTIATE_TEST_SUITE_P(
    Reports, ChipCountTest,
    ::testing::Values(
        // name, hostAuto, verify, steps, report status, after, ok, ng, panel 2, tally lines
        ChipCount{"UnitAlonePasses", false, 0, k16, 6, 0, 1, 0, "1", {kOk1}},
        ChipCount{"UnitAloneFails", false, 0, k32, 0x31, 0, 0, 1, "", {kNg1}},
        ChipCount{"UnitAloneClosesWithBothReports", false, 0, kCycle, 6, 0, 1, 0, "1", {kOk1, kOk1}},
        ChipCount{"UnitAloneFailsWithBothReports", false, 0, kCycle, 0x31, 0, 0, 1, "", {kNg1, kNg1}},
        ChipCount{"UnitAloneWithoutOpeningReport", false, 0, kBoth, 6, 0, 1, 0, "1", {kOk1, kOk1}},
        ChipCount{"UnitAloneTwoCycles", false, 0, kTwoCycles, 6, 0, 2, 0, "2",
                  {kOk1, kOk1, "OK=2, NG=0.", "OK=2, NG=0."}},
        ChipCount{"AutoPassesWithoutReports", true, 0, kNone, 6, 0, 1, 0, "Burn OK, Total: 1", {}},
        // Reports before the host's verdict show the tally as it stood.
        ChipCount{"AutoPassesWithOneReport", true, 0, k16, 6, 1, 1, 0, "Burn OK, Total: 1", {kNone0}},
        ChipCount{"AutoPassesWithTheReportDuringTheVerify", true, 6, k32, 6, 2, 1, 0, "Burn OK, Total: 1",
                  {kNone0}},
        ChipCount{"AutoPassesWithBothReports", true, 0, kBoth, 6, 1, 1, 0, "Burn OK, Total: 1", {kNone0, kNone0}},
        // Reports behind it show the chip the verdict counted.
        ChipCount{"AutoPassesWithOneReportBehindTheVerify", true, 0, k32, 6, 3, 1, 0, "Burn OK, Total: 1", {kOk1}},
        ChipCount{"AutoPassesWithBothReportsBehindTheVerify", true, 0, kBoth, 6, 3, 1, 0, "Burn OK, Total: 1",
                  {kOk1, kOk1}},
        ChipCount{"AutoPassesThenTheUnitBurnsAChipAlone", true, 0, kBothThenCycle, 6, 3, 2, 0, "2",
                  {kOk1, kOk1, "OK=2, NG=0.", "OK=2, NG=0."}},
        ChipCount{"AutoFailsWithoutReports", true, 0x31, kNone, 6, 0, 0, 1, "", {}},
        ChipCount{"AutoFailsWithOneFailedReport", true, 0x31, k16, 0x31, 1, 0, 1, "", {kNone0}},
        ChipCount{"AutoFailsWithBothReportsGood", true, 0x31, kBoth, 6, 1, 0, 1, "", {kNone0, kNone0}},
        ChipCount{"AutoFailsWithBothReportsFailed", true, 0x31, kBoth, 0x31, 2, 0, 1, "", {kNone0, kNone0}},
        ChipCount{"AutoFailsWithBothFailedReportsBehindTheVerify", true, 0x31, kBoth, 0x31, 3, 0, 1, "",
                  {kNg1, kNg1}}),
    [](const ::testing::TestParamInfo<ChipCount>& info) { return std::string(info.param.name); });

// A command of the host that works on the chip makes the reports behind it
// the host's: they count nothing until the unit opens a cycle of its own.
// A download leaves the chip alone: the unit's next chip is its own.
struct AfterCommand {
  const char* name;
  SlotCommand command;
  int answers;       // good answers that end it
  int countedFirst;  // chips the completion reports behind it count
};
void PrintTo(const AfterCommand& c, std::ostream* os) { *os << c.name; }

struct AfterCommandTest : CountFixture, ::testing::WithParamInterface<AfterCommand> {};

TEST_P(AfterCommandTest, ReportsBehindItCountAsTheChipIsTheHostsOrNot) {
  const AfterCommand& c = GetParam();
  constexpr int slot = 5;
  UseImage(8, false);
  StartSlotCommand(*js, c.command, false, slot);
  for (int i = 0; i < c.answers; ++i) AnswerStatus(slot, 0);
  ASSERT_EQ(js->SlotOp[slot], kOpIdle);
  for (uint8_t step : kBoth) Deliver(Completion(step, 6), slot);
  EXPECT_EQ(js->OkCount, c.countedFirst);
  EXPECT_EQ(js->SlotOkCount[slot], c.countedFirst);
  // The unit's next cycle is its own whatever came before.
  for (uint8_t step : kCycle) Deliver(Completion(step, 6), slot);
  EXPECT_EQ(js->OkCount, c.countedFirst + 1);
  EXPECT_EQ(js->SlotOkCount[slot], c.countedFirst + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, AfterCommandTest,
    ::testing::Values(AfterCommand{"Download", SlotCommand::Download, 3, 1},
                      AfterCommand{"Verify", SlotCommand::Verify, 1, 0},
                      AfterCommand{"Program", SlotCommand::Program, 2, 0},
                      AfterCommand{"Erase", SlotCommand::Erase, 1, 0},
                      AfterCommand{"BlankCheck", SlotCommand::BlankCheck, 1, 0}),
    [](const ::testing::TestParamInfo<AfterCommand>& info) { return std::string(info.param.name); });

// A report the unit made of its own run stays counted through a host's Auto
// that fails on the same slot, whose reports count nothing more: the tally
// lines before the verdict still say one good chip, the tally then holds
// both chips.
TEST_F(CountFixture, TheUnitsOwnCountsStayItsOwnThroughAHostsAuto) {
  UseImage(8, false);
  Deliver(Completion(0xF0, 6), 3);
  StartSlotCommand(*js, SlotCommand::Auto, false, 3);
  AnswerStatus(3, 0);
  Deliver(Completion(0xF0, 6), 3);
  Deliver(Completion(0xF2, 6), 3);
  AnswerStatus(3, 0);
  AnswerStatus(3, 0x31);  // the verify fails
  EXPECT_EQ(js->SlotOkCount[3], 1);
  EXPECT_EQ(js->SlotNgCount[3], 1);
  EXPECT_EQ(js->OkCount, 1);
  EXPECT_EQ(js->NgCount, 1);
  const Texts texts = SlotTexts(3);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "OK=1, NG=0."), 3);
}

// --- A chip the unit burns by itself while a host command runs ----------------------

// The unit burns a chip (its reports `during`) while a host command runs on
// its slot. A command that leaves the chip alone (a download, a read of the
// unit's stored image) leaves that chip the unit's to count, once; a command
// that works on the chip makes it the host's. Reports of a cycle the unit
// opened before the command count that cycle's chip once.
struct DuringCommand {
  const char* name;
  Step start;                  // the command, on slot 0
  std::vector<uint8_t> before;  // the unit's reports before the command starts
  Step midway;                 // answers that bring the command to where the reports come
  std::vector<uint8_t> during;
  Step finish;                 // answers that end the command well
  int counted;                 // good chips in the slot's tally and the total
  Texts countLines;
};
void PrintTo(const DuringCommand& c, std::ostream* os) { *os << c.name; }

struct DuringCommandTest : CountFixture, ::testing::WithParamInterface<DuringCommand> {};

TEST_P(DuringCommandTest, CountsTheUnitsChipOnce) {
  const DuringCommand& c = GetParam();
  for (uint8_t step : c.before) Deliver(Completion(step, 6), 0);
  c.start(*this);
  c.midway(*this);
  ASSERT_TRUE(SlotRunning(*js, 0));
  for (uint8_t step : c.during) Deliver(Completion(step, 6), 0);
  c.finish(*this);
  ASSERT_FALSE(SlotRunning(*js, 0));
  EXPECT_EQ(SlotTexts(0).back(), "Operation Success!");

  EXPECT_EQ(js->OkCount, c.counted);
  EXPECT_EQ(js->SlotOkCount[0], c.counted);
  EXPECT_EQ(view.panels[2], c.counted ? std::to_string(c.counted) : "");
  EXPECT_EQ(js->NgCount + js->SlotNgCount[0], 0);
  Texts countLines;
  const Texts texts = SlotTexts(0);
  std::copy_if(texts.begin(), texts.end(), std::back_inserter(countLines),
               [](const std::string& t) { return t.rfind("OK=", 0) == 0; });
  EXPECT_EQ(countLines, c.countLines);
}

Step WithImage(uint32_t kb, bool large, Step start) {
  return [kb, large, start](CountFixture& f) {
    f.UseImage(kb, large);
    f.js->LargeDownload = large;
    start(f);
  };
}
Step Nothing() {
  return [](CountFixture&) {};
}
// The raw round's answer: the unit's sum of the two blocks it took.
Step RoundSum() {
  return [](CountFixture& f) {
    std::vector<uint8_t> sum(4);
    PutLE32(sum.data(), f.js->SlotSendSum[0]);
    f.Answer(0, sum);
  };
}
Step StoredImageBlocks(int n) {
  return [n](CountFixture& f) {
    for (int i = 0; i < n; ++i) f.Answer(0, Counting(4096, static_cast<uint8_t>(i)));
  };
}
const std::vector<uint8_t> kOpening{0x10, 0xF0};
const std::vector<uint8_t> kClosing{0xF2};

INSTANTIATE_TEST_SUITE_P(
    Commands, DuringCommandTest,
    ::testing::Values(
        DuringCommand{"DownloadByPages", WithImage(8, false, Command(SlotCommand::Download)), kNone,
                      GoodAnswers(0, 1), kCycle, GoodAnswers(0, 2), 1, {kOk1, kOk1}},
        DuringCommand{"DownloadByRoundsBeforeItsFirstRound", WithImage(64, true, Command(SlotCommand::Download)),
                      kNone, GoodAnswers(0, 1), kCycle, Steps({GoodAnswers(0, 1), RoundSum()}), 1, {kOk1, kOk1}},
        DuringCommand{"DownloadByRoundsAfterItsFirstRound", WithImage(64, true, Command(SlotCommand::Download)),
                      kNone, GoodAnswers(0, 2), kCycle, RoundSum(), 1, {kOk1, kOk1}},
        DuringCommand{"ReadOfTheStoredImage", WithImage(8, false, [](CountFixture& f) { StartReadDownloaded(*f.js); }),
                      kNone, Nothing(), kCycle, StoredImageBlocks(2), 1, {kOk1, kOk1}},
        DuringCommand{"CycleOpenedBeforeADownload", WithImage(8, false, Command(SlotCommand::Download)), kOpening,
                      GoodAnswers(0, 1), kClosing, GoodAnswers(0, 2), 1, {kOk1, kOk1}},
        DuringCommand{"Erase", WithImage(8, false, Command(SlotCommand::Erase)), kNone, Nothing(), kCycle,
                      GoodAnswers(0, 1), 0, {kNone0, kNone0}},
        DuringCommand{"ProgramStream", WithImage(64, true, Command(SlotCommand::Program)), kNone,
                      StreamStarted(0), kCycle, Pace(2), 0, {kNone0, kNone0}}),
    [](const ::testing::TestParamInfo<DuringCommand>& info) { return std::string(info.param.name); });

}  // namespace
