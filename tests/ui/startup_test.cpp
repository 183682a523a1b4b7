// Start-up of the English program in an empty working folder.
#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <fstream>

#include "FirmwareImageWriter.h"
#include "protocol/Log.h"
#include "UiTestSupport.h"

namespace fs = std::filesystem;

using StartupTest = ScratchFolderTest;

// With no image file in the scratch folder, start-up must log exactly these six texts in this
// order, raise exactly one box, and leave FirmwareLoaded at 0; the greeting's date part comes from
// ShortDateText, so the test holds on any day.
TEST_F(StartupTest, MissingFirmwareImageIsLoggedAndBoxedBeforeTheGreeting) {
  TQZProgrammer& w = ShownWindow();
  // The English captions set the placeholder chip name first, and the chip
  // change logs its three lines before the start-up's own.
  const std::vector<std::string> expected = {
      "Chip \"Pleaseinput Chip......\" is selectd.",
      "Chip Main Flash is 0B/0KB.",
      "..............................................",
      "File of \"VOzOZEdud.ZQM\" not Found!",
      "Hello KorvanQZ-Plus User! ----- " + ShortDateText(),
      "3.3V Interface is selected!",
  };
  // Whole-vector equality: any start-up line that is added, dropped or moved fails here, not only
  // a changed wording.
  EXPECT_EQ(LogTexts(), expected);
  // The box is checked apart from the log: the missing image is both logged and boxed, with
  // different wording in each.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "File \"VOzOZEdud.ZQM\" not found, please confirm!");
  EXPECT_EQ(Js().FirmwareLoaded, 0);
  // Every line but the chip change's row of full stops is stamped "> " + long time + " ".
  for (const std::string& line : w.LogLines()) {
    if (line.front() != '.') {
      // rfind with position 0 can only match at the start, so it returns 0 when the line begins
      // with "> " and npos otherwise; this makes it a prefix test.
      EXPECT_EQ(line.rfind("> ", 0), 0u) << line;
    }
  }
}

// BuildFirmwareImage returns an empty vector and fills error when it cannot build the image, and
// the assert then prints that error; here the body is three times 2048 bytes of 0x5A, with version
// text "V2.10".
TEST_F(StartupTest, PresentFirmwareImageIsLoadedWithoutAReport) {
  std::string error;
  const std::vector<uint8_t> body(3 * 2048, 0x5A);
  const std::vector<uint8_t> image = BuildFirmwareImage(body, "V2.10", 0x1234, error);
  ASSERT_FALSE(image.empty()) << error;
  // Written in binary so that the image bytes reach the disk unchanged; the relative name lands in
  // the scratch folder, the folder that start-up reads as the working folder.
  std::ofstream("VOzOZEdud.ZQM", std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  ShownWindow();
  EXPECT_EQ(Js().FirmwareLoaded, 1);
  EXPECT_EQ(Js().Firmware.VersionText(), "V2.10");
  EXPECT_TRUE(boxes.empty());
  // With the image loaded, no report line comes between the three chip-change lines and the
  // greeting, so the greeting is at index 3.
  ASSERT_GE(LogTexts().size(), 4u);
  EXPECT_EQ(LogTexts()[3], "Hello KorvanQZ-Plus User! ----- " + ShortDateText());
}

TEST_F(StartupTest, UnusableFirmwareImageIsLoggedAndNotLoaded) {
  // A file that exists but is no image gives no box, only a log line at index 3, which pushes the
  // greeting to index 4.
  std::ofstream("VOzOZEdud.ZQM") << "no image at all";
  ShownWindow();
  EXPECT_EQ(Js().FirmwareLoaded, 0);
  EXPECT_TRUE(boxes.empty());
  ASSERT_GE(LogTexts().size(), 5u);
  EXPECT_EQ(LogTexts()[3], "File of \"VOzOZEdud.ZQM\" is not a valid firmware image!");
  EXPECT_EQ(LogTexts()[4], "Hello KorvanQZ-Plus User! ----- " + ShortDateText());
}

// A folder with the image's name is not read as a file: start-up raises the one missing-image box,
// as with an empty folder.
TEST_F(StartupTest, AFolderNamedLikeTheImageIsNoImage) {
  fs::create_directory("VOzOZEdud.ZQM");
  ShownWindow();
  ASSERT_EQ(boxes.size(), 1u);
}

// Start-up makes the Log folder under the working folder and records that folder in AppDir.
TEST_F(StartupTest, CreatesTheLogFolderAndTakesTheWorkingFolder) {
  ShownWindow();
  EXPECT_TRUE(fs::is_directory(dir_ / "Log"));
  EXPECT_EQ(fs::path(Js().AppDir), dir_);
}

// An existing Log folder is used as it is: a file put there before the window is shown is still
// there afterwards.
TEST_F(StartupTest, AnExistingLogFolderIsKept) {
  fs::create_directory("Log");
  std::ofstream("Log/old.log") << "x";
  ShownWindow();
  EXPECT_TRUE(fs::exists("Log/old.log"));
}

// The folder is empty, so the first show gives the six lines and one box of the missing-image
// case; hiding and showing again must add no line and no box.
TEST_F(StartupTest, RunsOnceAtTheFirstShowOnly) {
  TQZProgrammer& w = ShownWindow();
  w.hide();
  w.show();
  EXPECT_EQ(LogTexts().size(), 6u);
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(StartupTest, ChipNameChangeRunsBeforeTheChipDefaultsWithTheLogBound) {
  // Window() returns the window before it is shown, so the handler connected below is in place for
  // the first textChanged that start-up raises.
  TQZProgrammer& w = Window();
  // What the chip-change handler will see when the caption step sets the
  // placeholder name: the log already bound, the chip parameters not yet set.
  std::vector<std::string> names;
  // These start values differ from those the handler should record, so a handler that never runs
  // fails both checks.
  uint32_t chipSizeSeen = 99;
  IView* logSeen = nullptr;
  QObject::connect(w.MCUNameEdit, &QLineEdit::textChanged, [&](const QString& text) {
    names.push_back(text.toStdString());
    chipSizeSeen = Js().ChipSize;
    logSeen = Js().LogMemo;
  });
  w.show();
  // A single entry shows that start-up sets the placeholder name exactly once.
  ASSERT_EQ(names, std::vector<std::string>{"Pleaseinput Chip......"});
  EXPECT_EQ(chipSizeSeen, 0u);
  EXPECT_EQ(logSeen, &w);
  // ChipSize was 0 inside the handler and is 2048 now, so the chip defaults are set after the name
  // change has run.
  EXPECT_EQ(Js().ChipSize, 2048u);  // the defaults come after
  EXPECT_EQ(w.MCUNameEdit->text().toStdString(), "Pleaseinput Chip......");
}

TEST_F(StartupTest, JobStateAndSlotTablesAreReady) {
  TQZProgrammer& w = ShownWindow();
  EXPECT_EQ(Js().ChipSize, 2048u);
  EXPECT_EQ(Js().I2CDevAddr, 0xA0);
  EXPECT_EQ(Js().ChipSelected, 0);
  EXPECT_EQ(Js().DataBuffer[0x8200000], 0xFF);
  EXPECT_EQ(Js().LogMemo, &w);
  // For each slot: no operation is pending, the job state's gauge pointer is the window's gauge of
  // that index, and a port object exists but is not open after start-up.
  for (int i = 0; i < kSlotCount; ++i) {
    EXPECT_EQ(Js().SlotOp[i], kOpIdle);
    EXPECT_EQ(Js().GaugeSlots[i], &w.Gauge(i)) << i;
    ASSERT_NE(Js().CommSlots[i], nullptr) << i;
    EXPECT_FALSE(Js().CommSlots[i]->IsOpen());
  }
  // Gauges count from 0 and the bars' names count from 1, so gauge 2 drives GaugeBar3.
  EXPECT_EQ(w.Gauge(2).Bar(), w.GaugeBar3);
}

TEST_F(StartupTest, PagesAndGridsAsFirstShown) {
  TQZProgrammer& w = ShownWindow();
  EXPECT_EQ(w.size(), QSize(910, 681));
  EXPECT_EQ(w.ProductEditX->height(), 22);

  // The English build's chip change at the caption step turns the settings
  // pages to their first page; it shows the data tab, and the flash panel of
  // the placeholder chip (family 0) hides it again. The Chinese build keeps
  // the pages as hidden and chosen here.
  EXPECT_FALSE(w.ViewPageCtrl->isTabVisible(w.ViewPageCtrl->indexOf(w.TabSheetFlash)));
  EXPECT_FALSE(w.ViewPageCtrl->isTabVisible(w.ViewPageCtrl->indexOf(w.TabSheetRdData)));
  EXPECT_TRUE(w.ViewPageCtrl->isTabVisible(w.ViewPageCtrl->indexOf(w.TabSheetChip)));
  EXPECT_EQ(w.ViewPageCtrl->currentWidget(), w.TabSheetChip);
  EXPECT_EQ(w.PageControl1->currentIndex(), 0);

  // The checks use at-least bounds because the columns may be widened to fit the font's texts.
  for (QTableView* grid : {w.HexViewer, w.RdDatView}) {
    // The designed widths, or wider where the font's texts need it.
    EXPECT_GE(grid->columnWidth(0), 70);
    EXPECT_GE(grid->columnWidth(17), 130);
    EXPECT_GE(grid->columnWidth(5), 25);
    QAbstractItemModel* m = grid->model();
    // Column c of the header row shows hex digit c−1, right-aligned to three characters: column 1
    // gives "  0", and column 11 gives digit 10, "  A".
    EXPECT_EQ(m->data(m->index(0, 1)).toString().toStdString(), "  0");
    EXPECT_EQ(m->data(m->index(0, 11)).toString().toStdString(), "  A");
    EXPECT_EQ(m->data(m->index(0, 16)).toString().toStdString(), "  F");
  }
}

TEST_F(StartupTest, EveryListedEnglishCaptionByteForByte) {
  // The settings file has only an [Other] section, so no port is listed and the port box keeps its
  // placeholder text.
  std::ofstream("ConfigKvn.ini") << "[Other]\r\n";
  TQZProgrammer& w = ShownWindow();
  auto text = [](auto* control) { return control->text().toStdString(); };
  auto title = [](QGroupBox* box) { return box->title().toStdString(); };
  auto tab = [](QTabWidget* tabs, QWidget* page) {
    return tabs->tabText(tabs->indexOf(page)).toStdString();
  };
  // Each pair holds the shown text and the expected text; the comparison is exact, so trailing
  // spaces and spelling must match byte for byte.
  const std::pair<std::string, std::string> cases[] = {
      {text(w.ChkBoxCPES), "User Chip Size"},
      {text(w.StatusPanels[2]), "Total OK:"},
      {text(w.StatusPanels[3]), "Total NG:"},
      {tab(w.PageControl1, w.TabProCtrl), "Chip Setting"},
      {tab(w.PageControl1, w.TabChipSet), "Control Setting"},
      {tab(w.PageControl1, w.TabSheetDP), "Sum Dispalay"},
      {tab(w.ViewPageCtrl, w.TabSheetChip), "Chip Set"},
      {tab(w.ViewPageCtrl, w.TabSheetFlash), "Data View"},
      {text(w.LoadFromTesmelProject), "Open Tesmel Project"},
      {text(w.SaveToTesmelProject), "Save to Tesmel Project"},
      {text(w.SpdBtnExit), "Exit"},
      {text(w.SpdBtnOpen), "Open"},
      {text(w.SpdBtnSave), "Save"},
      {text(w.SpdBtnDownLoad), "Download"},
      {text(w.SpeedButtonRD), "Read Chip"},
      {text(w.Label5), "Chip Type: "},
      {text(w.MCUNameEdit), "Pleaseinput Chip......"},
      {text(w.SpdBtnAutoP), "Auto"},
      {text(w.SpdBtnBlkChk), "Blank"},
      {text(w.SpdBtnErase), "Erase"},
      {text(w.SpdBtnProg), "Prog"},
      {text(w.SpdBtnVerify), "Verify"},
      {title(w.RadioGroupSpd), "SCLK Speed"},
      {text(w.Label8), "Flash Size: "},
      {text(w.ChkBoxNotBLK), "Not Blank Error"},
      {title(w.RadioGpVolt), "Voltage"},
      {title(w.GroupBoxCtrl), "Burn Config"},
      {text(w.EnBlankChk), "Blank"},
      {text(w.EnEraseChk), "Erase"},
      {text(w.EnProgChk), "Prog"},
      {text(w.EnVerifyChk), "Verify"},
      {text(w.BitBtnFixSN), "Set Fixed S/N"},
      {text(w.ChkBoxNumb), "Limited Number: "},
      {text(w.LabelSNC), "Initial S/N: "},
      {text(w.LabelSnGain), "S/N Gain: "},
      {text(w.LabelSNAddr), "S/N Address: "},
      {text(w.CheckBoxSN), "Enable S/N"},
      {text(w.ChkBoxPCSN), "Enable Online S/N"},
      {text(w.SNOrderChk), "S/N Big Endian"},
      {text(w.ChkBoxStrSN), "S/N String "},
      {text(w.Label1), "Pow On Time:"},
      {text(w.Label2), "Pow Down Time:"},
      {text(w.CheckBoxAut), "Auto Chip Detection"},
      {text(w.LabelTimIn), "Chip In Time:"},
      {text(w.LabelTimOut), "Chip Off Time:"},
      {text(w.Label9), "Select Dev"},
      {text(w.BitBtnFresh), "Fresh"},
      {text(w.BitBtnFindCOM), "Connecting"},
      {w.ComboBoxCOM->currentText().toStdString(), "Please Select COM......"},
  };
  // Structured bindings unpack each pair, so a failure prints both the shown text and the expected
  // text.
  for (const auto& [shown, expected] : cases) EXPECT_EQ(shown, expected);
  EXPECT_EQ(w.RadioGrpSumDP->Items(),
            (QStringList{"Display Chip ACC Sum", "Display File ACC Sum"}));
}

TEST_F(StartupTest, EnglishCaptionsReplaceTheListedOnesOnly) {
  // A settings file without its section lists no port and leaves the port
  // box's text alone.
  std::ofstream("ConfigKvn.ini") << "[Other]\r\n";
  TQZProgrammer& w = ShownWindow();
  auto tab = [](QTabWidget* tabs, QWidget* page) {
    return tabs->tabText(tabs->indexOf(page)).toStdString();
  };
  EXPECT_EQ(w.SpdBtnExit->text().toStdString(), "Exit");
  EXPECT_EQ(w.SpdBtnVerify->text().toStdString(), "Verify");
  EXPECT_EQ(w.StatusPanels[2]->text().toStdString(), "Total OK:");
  EXPECT_EQ(w.StatusPanels[3]->text().toStdString(), "Total NG:");
  EXPECT_EQ(w.StatusPanels[0]->text().toStdString(), "ACC CheckSum : ");
  EXPECT_EQ(tab(w.PageControl1, w.TabSheetDP), "Sum Dispalay");
  EXPECT_EQ(tab(w.ViewPageCtrl, w.TabSheetChip), "Chip Set");
  EXPECT_EQ(w.RadioGrpSumDP->Items(),
            (QStringList{"Display Chip ACC Sum", "Display File ACC Sum"}));
  // Index 0 is chosen, so the chip sum is displayed first.
  EXPECT_EQ(w.RadioGrpSumDP->ItemIndex(), 0);
  EXPECT_EQ(w.ComboBoxCOM->currentText().toStdString(), "Please Select COM......");
  EXPECT_EQ(w.LoadFromTesmelProject->text().toStdString(), "Open Tesmel Project");
  EXPECT_EQ(w.RadioGpVolt->title().toStdString(), "Voltage");
  // Not in the list: designed captions stay.
  EXPECT_EQ(w.ChkBoxLSP->text().toStdString(), "启用低速烧写");
  EXPECT_EQ(tab(w.ViewPageCtrl, w.TabSheetRdData), "Read Data");
  // Set by the chip change that the placeholder name raises.
  EXPECT_EQ(w.lbFlashSize->text().toStdString(), "0 Byte");
}
