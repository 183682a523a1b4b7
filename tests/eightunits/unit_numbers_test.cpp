// A unit's number is its port's place in the list: lines lost during an Auto
// and the searches after them never move a unit's results under another
// unit's number.
#include <QCheckBox>
#include <QComboBox>
#include <QProgressBar>

#include <algorithm>

#include "EightUnits.h"
#include "support/SlotPrefix.h"
#include "ui/Gauge.h"
#include "ui/PortListView.h"

namespace {

using Strings = std::vector<std::string>;
using unitsim::UnitConfig;

class UnitNumbers : public EightUnits {
 protected:
  // Starts an Auto on every connected unit and waits for its end.
  void Auto() {
    boxes.clear();
    MarkLog();
    Window().SpdBtnAutoPClick();
    ASSERT_TRUE(WaitIdle(30000));
  }

  // A new search after lines were lost: `gone` are the slots whose units hung
  // up (their ports vanished), every other slot finds its unit again.
  void SearchAgain(const std::vector<int>& gone) {
    TQZProgrammer& w = Window();
    const Strings listed = PortEntries(w.ComboBoxCOM);
    MarkLog();
    w.BitBtnFindCOMClick();
    const size_t present = units.size() - gone.size();
    ASSERT_TRUE(WaitFor([&] { return Js().DeviceCount == present; }, 10000)) << int(Js().DeviceCount);
    EXPECT_EQ(PortEntries(w.ComboBoxCOM), listed);
    for (int s = 0; s < kSlotCount; ++s) {
      SCOPED_TRACE(s + 1);
      const bool lost = std::find(gone.begin(), gone.end(), s) != gone.end();
      EXPECT_TRUE(Logged("Checking Device " + std::to_string(s + 1) + " In " + units[s]->DevicePath() +
                         "............"));
      EXPECT_EQ(Js().SlotConnected[s], lost ? 0 : 1);
      EXPECT_EQ(w.Port(s).CommName(), units[s]->DevicePath());
    }
  }

  // After an Auto: the weak chips failed the verify under their own numbers,
  // the units in `gone` took no part, every other unit passed.
  void ExpectResults(const std::vector<int>& weak, const std::vector<int>& gone) {
    TQZProgrammer& w = Window();
    for (int s = 0; s < kSlotCount; ++s) {
      SCOPED_TRACE(s + 1);
      const bool isWeak = std::find(weak.begin(), weak.end(), s) != weak.end();
      const bool isGone = std::find(gone.begin(), gone.end(), s) != gone.end();
      const std::string start = "Chip " + std::to_string(s + 1) + " : Auto-Programming,Start to Erase......";
      EXPECT_EQ(Logged(start), !isGone);
      EXPECT_EQ(Logged(SlotPrefix(s) + "Data verify error!"), isWeak);
      EXPECT_EQ(Logged(SlotPrefix(s) + "Operation Success!"), !isWeak && !isGone);
      EXPECT_EQ(w.GaugeBars[s]->isEnabled(), !isGone);
      if (!isGone) {
        EXPECT_EQ(w.Gauge(s).Color(), isWeak ? GaugeColor::Red : GaugeColor::Blue);
      }
    }
  }
};

// Unit 5 loses its line during an Auto; after the next search the weak chip
// of unit 7 is still reported as unit 7's, on gauge 7, and unit 8's chip on
// gauge 8.
TEST_F(UnitNumbers, ALostLineMovesNoUnitToAnotherNumber) {
  std::vector<UnitConfig> configs(8);
  configs[4].HangupAfterFrames = 40;
  configs[6].WeakChip = true;
  TQZProgrammer& w = StartUnits(configs);
  ChooseChip("W25x40xx");  // 512 KB
  LoadImage(512 * 1024, 33);
  w.EnEraseChk->setChecked(true);

  Auto();
  EXPECT_TRUE(Logged(SlotPrefix(4) + "Connection to the unit lost!"));
  EXPECT_TRUE(Logged(SlotPrefix(6) + "Data verify error!"));

  SearchAgain({4});
  EXPECT_TRUE(Logged("Cannot open " + units[4]->DevicePath() + ": No such file or directory!"));
  Auto();
  ExpectResults({6}, {4});
  EXPECT_EQ(Js().OkCount, 6 + 6);
  EXPECT_EQ(Js().NgCount, 2 + 1);
}

// Two lines lost one after the other, the second that of the last entry:
// each search keeps every remaining unit under its own number.
TEST_F(UnitNumbers, TwoLostLinesInARowAndTheLastEntry) {
  std::vector<UnitConfig> configs(8);
  configs[1].HangupAfterFrames = 10;   // in the first Auto
  configs[7].HangupAfterFrames = 200;  // in the second
  configs[6].WeakChip = true;
  TQZProgrammer& w = StartUnits(configs);
  ChooseChip("W25x40xx");
  LoadImage(512 * 1024, 34);
  w.EnEraseChk->setChecked(true);

  Auto();
  EXPECT_TRUE(Logged(SlotPrefix(1) + "Connection to the unit lost!"));
  SearchAgain({1});
  Auto();
  EXPECT_TRUE(Logged(SlotPrefix(7) + "Connection to the unit lost!"));
  EXPECT_TRUE(Logged(SlotPrefix(6) + "Data verify error!"));
  SearchAgain({1, 7});
  Auto();
  ExpectResults({6}, {1, 7});
}

}  // namespace
