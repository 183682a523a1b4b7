// Exit while units run: every way out asks first (No the default); No
// changes nothing, Yes ends each running chip as failed with the cause in the
// log before the log is saved. With nothing running the exit asks nothing.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "EightUnits.h"
#include "protocol/SlotOperations.h"
#include "support/SlotPrefix.h"
#include "ui/Gauge.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using unitsim::UnitConfig;

const char kQuestion[] =
    "The units are still running: exiting now stops them and leaves their chips unfinished. Exit anyway?";
const char kStopped[] = "Operation stopped by the exit!";
constexpr int kUnits = 3;

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ExitWhileRunning : public EightUnits {
 protected:
  // Three units slowed to a fifth of the line's pace, in the middle of an
  // Auto of `kb` kilobytes on `chip` (a large image goes as the paced stream).
  TQZProgrammer& UnitsMidAuto(const char* chip, size_t kb) {
    std::vector<UnitConfig> configs(kUnits);
    for (auto& c : configs) c.Baud = 200000;
    TQZProgrammer& w = StartUnits(configs);
    ChooseChip(chip);
    LoadImage(kb * 1024, 21);
    w.EnEraseChk->setChecked(false);
    boxes.clear();
    MarkLog();
    w.SpdBtnAutoPClick();
    EXPECT_TRUE(WaitFor(
        [&] {
          for (int s = 0; s < kUnits; ++s)
            if (!SlotRunning(Js(), s) || Js().SlotKbIndex[s] < 4) return false;
          return true;
        },
        10000));
    return w;
  }

  // Every question the window asks is recorded and answered `answer`.
  void AnswerQuestions(TQZProgrammer& w, bool answer) {
    w.QuestionBoxHook = [this, answer](const std::string& text) {
      questions.push_back(text);
      return answer;
    };
  }

  void ActivateWindow(TQZProgrammer& w) {
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  }

  std::vector<fs::path> SavedLogs() {
    std::vector<fs::path> out;
    if (fs::is_directory(dir_ / "Log"))
      for (const auto& entry : fs::directory_iterator(dir_ / "Log"))
        if (entry.path().extension() == ".log") out.push_back(entry.path());
    return out;
  }

  Strings questions;
};

struct ExitWay {
  const char* name;
  std::function<void(TQZProgrammer&)> exit;
};

TEST_F(ExitWhileRunning, NoKeepsTheUnitsRunningAndTheWindowOpen) {
  // 128 KB at that pace: several seconds of Auto, time for every way out.
  TQZProgrammer& w = UnitsMidAuto("W25x10xx", 128);
  AnswerQuestions(w, false);
  const ExitWay ways[] = {
      {"Exit button", [](TQZProgrammer& win) { win.SpdBtnExit->click(); }},
      {"menu item", [](TQZProgrammer& win) { win.Exit1->trigger(); }},
      {"window closed", [](TQZProgrammer& win) { EXPECT_FALSE(win.close()); }},
      {"Ctrl+X on a check box",
       [this](TQZProgrammer& win) {
         ActivateWindow(win);
         win.CheckBoxSN->setFocus();
         QTest::keySequence(win.CheckBoxSN, QKeySequence("Ctrl+X"));
       }},
  };
  for (const ExitWay& way : ways) {
    SCOPED_TRACE(way.name);
    questions.clear();
    way.exit(w);
    EXPECT_EQ(questions, Strings{kQuestion});
    EXPECT_TRUE(w.isVisible());
    for (int s = 0; s < kUnits; ++s) {
      EXPECT_TRUE(SlotRunning(Js(), s)) << s + 1;
      EXPECT_TRUE(w.Port(s).IsOpen()) << s + 1;
    }
  }

  // The real box: Return takes its default, No.
  w.QuestionBoxHook = nullptr;
  std::string asked;
  WithModalBox(
      [&](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        ASSERT_NE(box, nullptr);
        asked = box->text().toStdString();
        EXPECT_EQ(box->standardButton(box->defaultButton()), QMessageBox::No);
        QTest::keyClick(box, Qt::Key_Return);
      },
      [&] { w.SpdBtnExitClick(); });
  EXPECT_EQ(asked, kQuestion);
  EXPECT_TRUE(w.isVisible());

  // The units finish their chips as if nothing had been asked.
  ASSERT_TRUE(WaitIdle(30000));
  EXPECT_EQ(Js().OkCount, kUnits);
  EXPECT_EQ(Js().NgCount, 0);
  for (int s = 0; s < kUnits; ++s) {
    EXPECT_EQ(CountLogged(SlotPrefix(s) + "Operation Success!"), 1) << s + 1;
    EXPECT_FALSE(Logged(SlotPrefix(s) + kStopped)) << s + 1;
  }

  // Nothing runs now: the exit asks nothing and closes as before.
  AnswerQuestions(w, false);
  questions.clear();
  w.SpdBtnExitClick();
  EXPECT_TRUE(questions.empty());
  EXPECT_FALSE(w.isVisible());
  for (int s = 0; s < kUnits; ++s) EXPECT_FALSE(w.Port(s).IsOpen()) << s + 1;
  EXPECT_EQ(SavedLogs().size(), 1u);
}

struct RunningAuto {
  const char* name;
  const char* chip;
  size_t kb;
  bool stream;
  ExitWay exit;
};
void PrintTo(const RunningAuto& c, std::ostream* os) { *os << c.name; }

class ExitWhileRunningYes : public ExitWhileRunning, public ::testing::WithParamInterface<RunningAuto> {};

TEST_P(ExitWhileRunningYes, EndsEachRunningChipAsFailedBeforeTheLogIsSaved) {
  const RunningAuto& c = GetParam();
  TQZProgrammer& w = UnitsMidAuto(c.chip, c.kb);
  ASSERT_EQ(Js().LargeImage, c.stream ? 1 : 0);
  for (int s = 0; s < kUnits; ++s) ASSERT_EQ(Js().SlotDownloading[s], c.stream ? 1 : 0) << s + 1;
  AnswerQuestions(w, true);

  c.exit.exit(w);

  EXPECT_EQ(questions, Strings{kQuestion});
  EXPECT_FALSE(w.isVisible());
  for (int s = 0; s < kUnits; ++s) EXPECT_FALSE(w.Port(s).IsOpen()) << s + 1;
  // Answers the units still had on the way can change nothing now.
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

  const Strings log = LogSince();
  for (int s = 0; s < kUnits; ++s) {
    SCOPED_TRACE(s + 1);
    const Strings ending = {SlotPrefix(s) + kStopped, SlotPrefix(s) + "Operation Failed!"};
    EXPECT_NE(std::search(log.begin(), log.end(), ending.begin(), ending.end()), log.end());
    EXPECT_EQ(CountLogged(SlotPrefix(s) + "Operation Failed!"), 1);
    EXPECT_FALSE(Logged(SlotPrefix(s) + "Operation Success!"));
    EXPECT_EQ(w.Gauge(s).Color(), GaugeColor::Red);
    EXPECT_FALSE(SlotRunning(Js(), s));
  }
  // Each Auto chip counts NG once.
  EXPECT_EQ(Js().NgCount, kUnits);
  EXPECT_EQ(w.StatusPanels[3]->text().toStdString(), std::to_string(kUnits));
  EXPECT_EQ(Js().OkCount, 0);
  EXPECT_TRUE(boxes.empty());

  // The saved log records what the exit cut off.
  const std::vector<fs::path> saved = SavedLogs();
  ASSERT_EQ(saved.size(), 1u);
  const std::string text = FileText(saved[0]);
  for (int s = 0; s < kUnits; ++s)
    EXPECT_NE(text.find(SlotPrefix(s) + kStopped + "\r\n"), std::string::npos) << s + 1;
}

INSTANTIATE_TEST_SUITE_P(
    Autos, ExitWhileRunningYes,
    ::testing::Values(
        RunningAuto{"ByPagesThroughTheExitButton", "W25x05xx", 64, false,
                    {"Exit button", [](TQZProgrammer& w) { w.SpdBtnExit->click(); }}},
        RunningAuto{"ByPacedStreamThroughTheWindowsClose", "W25x80xx", 1024, true,
                    {"window closed", [](TQZProgrammer& w) { EXPECT_TRUE(w.close()); }}}),
    [](const ::testing::TestParamInfo<RunningAuto>& info) { return std::string(info.param.name); });

}  // namespace
