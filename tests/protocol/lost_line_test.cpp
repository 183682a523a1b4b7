// A unit whose line fails, or the program's exit, while it runs: whatever
// the slot runs ends at once as failed with the cause, and nothing later ends
// it again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AnswerFixture.h"
#include "protocol/OperationStart.h"
#include "protocol/SlotOperations.h"
#include "protocol/SlotPhase.h"
#include "protocol/SlotSearch.h"
#include "protocol/SlotStop.h"
#include "protocol/SlotTimers.h"

namespace {

using Texts = std::vector<std::string>;

constexpr uint8_t kFlashFamily = 0x10;
// These are the two lines a lost line leaves last in the slot's log, in this order.
const Texts kLost = {"Connection to the unit lost!", "Operation Failed!"};

struct LostLineFixture : AnswerFixture {
  // Sets up an image of kb kilobytes as loaded. For example, 16 gives ChipSizeCopy 16384 and
  // DataEnd 16383, the index of its last byte.
  void UseImage(uint32_t kb, bool large) {
    js->ChipFamily = kFlashFamily;
    js->ChipSizeCopy = kb * 1024;
    js->DataSizeKB = kb;
    js->DataEnd = kb * 1024 - 1;
    js->LargeImage = large;
    js->DataLoaded = 1;
  }
  // Feeds n status answers of code 0, which the cases use to carry an operation past its first
  // steps.
  void GoodAnswers(int slot, int n) {
    for (int i = 0; i < n; ++i) AnswerStatus(slot, 0);
  }
  // The port closes as the window closes it on a hang-up.
  void LoseLine(int slot) {
    ports[slot].open = false;
    LoseSlotLine(*js, slot);
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) TickSlotTimeouts(*js);
  }
  // Returns at most the last n lines of the slot. With fewer lines than n it returns them all, so
  // a longer expected list fails the comparison instead of reading out of range.
  Texts LastTexts(int slot, size_t n) const {
    Texts all = SlotTexts(slot);
    if (all.size() < n) return all;
    return Texts(all.end() - static_cast<long>(n), all.end());
  }
};

using Step = std::function<void(LostLineFixture&, int slot)>;

// One way a slot can be running. start brings the slot there, and phase and op are what it must
// show before its line is lost.
struct RunningState {
  const char* name;
  int slot;
  uint32_t kb;
  bool large;
  Step start;  // brings the slot into the state
  SlotPhase phase;
  // The stream and streamed-read cases expect kOpIdle, since they run in the Sending or Reading
  // phase with no op armed.
  SlotOpCode op;
  bool autoChip;      // the chip of an Auto: counts NG
  bool partReadLine;  // a read that stored part of the chip into the buffer
};
void PrintTo(const RunningState& c, std::ostream* os) { *os << c.name; }

// Starts the command on the slot and then gives it goodAnswers status answers of code 0. For
// example, 2 answers on an 8 KB Auto reach kOpVerify.
Step Command(SlotCommand command, bool erase, int goodAnswers = 0) {
  return [=](LostLineFixture& f, int slot) {
    StartSlotCommand(*f.js, command, erase, slot);
    f.GoodAnswers(slot, goodAnswers);
  };
}
Step Stream(SlotCommand command) {
  return [=](LostLineFixture& f, int slot) {
    StartSlotCommand(*f.js, command, false, slot);
    f.StreamStarted(slot);
  };
}

// The 128 KB large images take the stream and raw paths, and the 16 KB ones take the page paths.
// The slots differ so that the other unit in each test differs too.
const RunningState kStates[] = {
    {"ProgramByPages", 3, 16, false, Command(SlotCommand::Program, false, 1), SlotPhase::Busy, kOpProgram149,
     false, false},
    {"AutoByPages", 3, 16, false, Command(SlotCommand::Auto, false, 1), SlotPhase::Busy, kOpProgram149, true,
     false},
    {"AutoErase", 5, 16, false, Command(SlotCommand::Auto, true), SlotPhase::Busy, kOpErase, true, false},
    {"VerifyEndingAnAuto", 2, 8, false, Command(SlotCommand::Auto, false, 2), SlotPhase::Busy, kOpVerify, true,
     false},
    {"BlankCheck", 7, 16, false, Command(SlotCommand::BlankCheck, false), SlotPhase::Busy, kOpBlankCheck, false,
     false},
    {"ProgramByPacedStream", 4, 128, true, Stream(SlotCommand::Program), SlotPhase::Sending, kOpIdle, false,
     false},
    {"AutoByPacedStream", 6, 128, true, Stream(SlotCommand::Auto), SlotPhase::Sending, kOpIdle, true, false},
    {"DownloadByPages", 1, 16, false, Command(SlotCommand::Download, false, 1), SlotPhase::Busy,
     kOpDownloadPages, false, false},
    {"DownloadRawRound", 1, 128, true, Command(SlotCommand::Download, false, 2), SlotPhase::Busy, kOpDownloadRaw,
     false, false},
    {"ReadByBlocks", 0, 16, false,
     [](LostLineFixture& f, int) {
       // Only the first 4096-byte block of a 16 KB read is answered, so part of the chip is
       // already in the buffer.
       StartChipRead(*f.js, 16);
       f.Answer(0, std::vector<uint8_t>(4096, 0x3C));  // the first block
     },
     SlotPhase::Busy, kOpReadChip155, false, true},
    {"StreamedRead", 0, 128, true,
     [](LostLineFixture& f, int) {
       // A status 0 answer followed by 3000 bytes leaves the 128 KB streamed read in the Reading
       // phase with part of it stored.
       f.js->ReadLength = 128 * 1024;
       StartChipRead(*f.js, 128);
       f.AnswerStatus(0, 0);
       f.Receive(std::vector<uint8_t>(3000, 0x42), 0);
     },
     SlotPhase::Reading, kOpIdle, false, true},
};

struct LostLineTest : LostLineFixture, ::testing::WithParamInterface<RunningState> {};

TEST_P(LostLineTest, EndsTheRunningOperationAtOnceAsFailed) {
  const RunningState& c = GetParam();
  UseImage(c.kb, c.large);
  // kOpDownloadRaw is reached with LargeDownload set, so only that case sets it before start.
  if (c.op == kOpDownloadRaw) js->LargeDownload = 1;
  c.start(*this, c.slot);
  // These preconditions make sure any failure checked later comes from the lost line and not from
  // the start.
  ASSERT_EQ(SlotPhaseOf(*js, c.slot), c.phase);
  ASSERT_EQ(js->SlotOp[c.slot], c.op);
  ASSERT_TRUE(SlotTexts(c.slot).empty() || SlotTexts(c.slot).back() != "Operation Failed!");
  // Slot 0 pairs with unit 1 and every other slot pairs with unit 0.
  const int other = c.slot == 0 ? 1 : 0;  // a unit that goes on working
  StartSlotCommand(*js, SlotCommand::BlankCheck, false, other);

  LoseLine(c.slot);

  Texts ending = kLost;
  // A partly stored read also reports that the buffer no longer holds loaded data, as a third
  // line.
  if (c.partReadLine) ending.push_back("Read not completed: the data buffer no longer holds loaded data!");
  EXPECT_EQ(LastTexts(c.slot, ending.size()), ending);
  EXPECT_EQ(SlotPhaseOf(*js, c.slot), SlotPhase::Absent);
  EXPECT_FALSE(SlotRunning(*js, c.slot));
  EXPECT_EQ(js->SlotOp[c.slot], kOpIdle);
  EXPECT_EQ(js->SlotConnected[c.slot], 0);
  // The gauge ends red, full and disabled.
  EXPECT_EQ(view.gauges[c.slot].color, GaugeColor::Red);
  EXPECT_EQ(view.gauges[c.slot].progress, view.gauges[c.slot].max);
  EXPECT_FALSE(view.gauges[c.slot].enabled);
  // An Auto's chip counts NG in the slot's tally as in the total.
  EXPECT_EQ(js->SlotNgCount[c.slot], c.autoChip ? 1 : 0);
  EXPECT_EQ(js->NgCount, c.autoChip ? 1 : 0);
  // The fourth panel shows the NG total as text and stays empty while it is zero.
  EXPECT_EQ(view.panels[3], c.autoChip ? "1" : "");
  if (c.partReadLine) {
    // A partly stored read leaves the buffer marked as not loaded.
    EXPECT_EQ(js->DataLoaded, 0);
  }
  ExpectSlotFlagsConsistent(*js);
  // The other unit is untouched.
  EXPECT_EQ(js->SlotOp[other], kOpBlankCheck);
  EXPECT_EQ(js->SlotBusy[other], 1);

  // Nothing ends the chip a second time: not the clock, not the pacing.
  const size_t sent = ports[c.slot].sent.size();
  // The texts and the sent count are taken now, so any later log line or packet shows as a
  // difference.
  const Texts before = SlotTexts(c.slot);
  Ticks(7000);
  PaceDownloads(*js);
  EXPECT_EQ(SlotTexts(c.slot), before);
  EXPECT_EQ(ports[c.slot].sent.size(), sent);
  EXPECT_EQ(js->NgCount, c.autoChip ? 1 : 0);
  EXPECT_EQ(js->SlotNgCount[c.slot], c.autoChip ? 1 : 0);
}

// This instantiation serves both TEST_Ps of LostLineTest, including the exit test defined further
// down. Each run is named by its case.
INSTANTIATE_TEST_SUITE_P(States, LostLineTest, ::testing::ValuesIn(kStates),
                         [](const ::testing::TestParamInfo<RunningState>& info) {
                           return std::string(info.param.name);
                         });

// With 20000 bytes still queued for the port, losing the line drops the queue once and ends the
// slot's download flag.
TEST_F(LostLineFixture, AStreamLosingItsLineDropsWhatWaitsForThePort) {
  UseImage(128, true);
  StartSlotCommand(*js, SlotCommand::Program, false, 2);
  StreamStarted(2);
  ports[2].pendingBytes = 20000;
  LoseLine(2);
  EXPECT_EQ(ports[2].drops, 1);
  EXPECT_EQ(ports[2].pendingBytes, 0u);
  EXPECT_EQ(js->SlotDownloading[2], 0);
}

TEST_F(LostLineFixture, AnIdleUnitLosingItsLineReportsNoFailure) {
  // The gauge is enabled first so the test can see the lost line disable it. An idle unit keeps
  // its blue gauge and logs nothing.
  view.gauges[5].enabled = true;
  LoseLine(5);
  EXPECT_TRUE(SlotTexts(5).empty());
  EXPECT_EQ(js->SlotConnected[5], 0);
  EXPECT_FALSE(view.gauges[5].enabled);
  EXPECT_EQ(view.gauges[5].color, GaugeColor::Blue);
  EXPECT_EQ(js->NgCount, 0);
}

// --- Refresh and search under running units ------------------------------------------

struct SearchRefusal {
  const char* name;
  std::function<void(JobState&)> run;  // on slot 4, or unit 1 for the streamed read
};
void PrintTo(const SearchRefusal& c, std::ostream* os) { *os << c.name; }

struct SearchRefusalTest : LostLineFixture, ::testing::WithParamInterface<SearchRefusal> {};

TEST_P(SearchRefusalTest, RefusesWhileAUnitRuns) {
  GetParam().run(*js);
  // The flag arrays are copied so the test can check that refusing changes none of them.
  const auto busy = js->SlotBusy, connected = js->SlotConnected, downloading = js->SlotDownloading;
  const auto ops = js->SlotOp;
  // True means the search was refused, and a single box tells why.
  EXPECT_TRUE(RefuseSearchWhileRunning(*js));
  EXPECT_EQ(view.boxes,
            Texts{"The units are running, please wait until they finish before refreshing or searching the ports!"});
  EXPECT_EQ(js->SlotBusy, busy);
  EXPECT_EQ(js->SlotConnected, connected);
  EXPECT_EQ(js->SlotOp, ops);
  EXPECT_EQ(js->SlotDownloading, downloading);
}

INSTANTIATE_TEST_SUITE_P(
    States, SearchRefusalTest,
    ::testing::Values(
        SearchRefusal{"Busy",
                      [](JobState& js) {
                        // Each case sets one flag alone that counts as running: busy with an op, a
                        // paced stream, a streamed read or a pending raw round.
                        js.SlotBusy[3] = 1;
                        js.SlotOp[3] = kOpVerify;
                      }},
        SearchRefusal{"PacedStream", [](JobState& js) { js.SlotDownloading[3] = 1; }},
        SearchRefusal{"StreamedRead", [](JobState& js) { js.ReadStreaming = 1; }},
        SearchRefusal{"RawRoundPending", [](JobState& js) { js.SlotRawPending[3] = 1; }}),
    [](const ::testing::TestParamInfo<SearchRefusal>& info) { return std::string(info.param.name); });

TEST_F(LostLineFixture, SearchGoesAheadWhenNothingRuns) {
  // Slot 6 is disconnected and nothing runs, so the search goes ahead without a box.
  js->SlotConnected[6] = 0;
  EXPECT_FALSE(RefuseSearchWhileRunning(*js));
  EXPECT_TRUE(view.boxes.empty());
}

// --- The program's exit --------------------------------------------------------------

// Every running slot ends as failed with the exit as its cause; the units
// keep their slots and idle ones are left alone.
TEST_P(LostLineTest, ExitEndsEveryRunningSlotAsFailed) {
  const RunningState& c = GetParam();
  UseImage(c.kb, c.large);
  if (c.op == kOpDownloadRaw) js->LargeDownload = 1;
  c.start(*this, c.slot);
  ASSERT_EQ(SlotPhaseOf(*js, c.slot), c.phase);
  // Unit 1 or 0 always runs an Auto, so it adds one NG of its own.
  const int other = c.slot == 0 ? 1 : 0;  // an Auto on another unit
  StartSlotCommand(*js, SlotCommand::Auto, false, other);
  // The idle unit is 7, or 6 when the case uses slot 7, so it never equals the case's slot or the
  // other unit.
  const int idle = c.slot == 7 ? 6 : 7;
  ASSERT_TRUE(AnySlotRunning(*js));

  StopRunningSlotsForExit(*js);

  Texts ending = {"Operation stopped by the exit!", "Operation Failed!"};
  if (c.partReadLine) ending.push_back("Read not completed: the data buffer no longer holds loaded data!");
  EXPECT_EQ(LastTexts(c.slot, ending.size()), ending);
  EXPECT_EQ(LastTexts(other, 2), (Texts{"Operation stopped by the exit!", "Operation Failed!"}));
  EXPECT_TRUE(SlotTexts(idle).empty());
  EXPECT_FALSE(AnySlotRunning(*js));
  for (int slot : {c.slot, other}) {
    // At exit a running slot ends Idle, not Absent as after a lost line, because the unit keeps
    // its slot.
    EXPECT_EQ(SlotPhaseOf(*js, slot), SlotPhase::Idle) << slot;
    EXPECT_EQ(view.gauges[slot].color, GaugeColor::Red) << slot;
  }
  // The other unit's Auto counts 1, and an Auto in the case adds 1, so the total is 2 or 1.
  EXPECT_EQ(js->NgCount, c.autoChip ? 2 : 1);
  // Nothing of the image waits for the port any more.
  EXPECT_EQ(ports[c.slot].drops, c.phase == SlotPhase::Sending ? 1 : 0);
  ExpectSlotFlagsConsistent(*js);

  // Nothing ends a chip a second time.
  const Texts before = view.LogTexts();
  // A second exit, the clock and the pacing must all leave the log and the count as they were.
  StopRunningSlotsForExit(*js);
  Ticks(7000);
  PaceDownloads(*js);
  EXPECT_EQ(view.LogTexts(), before);
  EXPECT_EQ(js->NgCount, c.autoChip ? 2 : 1);
}

TEST_F(LostLineFixture, ExitWithNothingRunningEndsNothing) {
  EXPECT_FALSE(AnySlotRunning(*js));
  StopRunningSlotsForExit(*js);
  // With nothing running, exit logs nothing and counts no NG.
  EXPECT_TRUE(view.LogTexts().empty());
  EXPECT_EQ(js->NgCount, 0);
}

}  // namespace
