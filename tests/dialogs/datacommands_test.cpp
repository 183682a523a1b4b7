// The main window's data buffer commands and dialogs, on the offscreen platform.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QAction>
#include <algorithm>
#include <fstream>
#include <iterator>

#include "catalogue/ChipCatalogue.h"
#include "messages/Format.h"
#include "ui/DataViewForm.h"
#include "ui/HexGridModel.h"
#include "ui/LogCfgForm.h"
#include "ui/UiTestSupport.h"

namespace {

// Fixture over ScratchFolderTest, whose dir_, boxes, Js(), ShownWindow() and LogTexts() the tests
// use. It replaces the window's file dialogs with a scripted one, so each test sets answer before
// a click and reads asked afterwards.
class DataCommands : public ScratchFolderTest {
 protected:
  // Marks a chip as chosen in the job state, with ChipSize and ChipSizeCopy both set to size. It
  // also installs the dialog hook. The hook reads answer when it is called, not when it is
  // installed, so a test may change answer between clicks; an empty answer is what the tests use
  // as a cancelled dialog.
  TQZProgrammer& ReadyWindow(uint8_t family, uint32_t size) {
    TQZProgrammer& w = ShownWindow();
    Js().ChipSelected = 1;
    Js().ChipFamily = family;
    Js().ChipSize = Js().ChipSizeCopy = size;
    w.FileDialogHook = [this](const TFileDialogSpec& spec, bool save) {
      // Save dialogs get " (save)" appended, so one list can tell open and save requests apart,
      // for example "All Binary Files(*.BIN)|*.BIN (save)".
      asked.push_back(spec.Filter + (save ? " (save)" : ""));
      return answer;
    };
    return w;
  }
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the path is returned and the window opens it.
    std::ofstream((dir_ / name).string(), std::ios::binary) << bytes;
    return (dir_ / name).string();
  }
  // The cast assumes the viewer's model is a THexGridModel; every cell check in these tests goes
  // through it.
  static THexGridModel& Grid(TQZProgrammer& w) { return *static_cast<THexGridModel*>(w.HexViewer->model()); }
  // Matches a whole log line exactly, so the expected text must include its trailing period and
  // padding spaces.
  bool HasLog(const std::string& text) {
    auto texts = LogTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

  // The filter of every dialog the window asked for, in order; it stays empty when no dialog was
  // opened.
  std::vector<std::string> asked;
  // The path the next dialog returns; an empty string stands for Cancel.
  std::string answer;
};

TEST_F(DataCommands, LoadWithoutAChipAsksForTheChipFirst) {
  TQZProgrammer& w = ShownWindow();
  // The hook records any dialog at all, so an empty asked proves the chip check comes before the
  // dialog.
  w.FileDialogHook = [this](const TFileDialogSpec&, bool) {
    asked.push_back("dialog");
    return std::string();
  };
  boxes.clear();
  w.FileOpenBtnClick();
  EXPECT_EQ(boxes, std::vector<std::string>{"Please select Chip Type!"});
  EXPECT_TRUE(asked.empty());
}

TEST_F(DataCommands, LoadedEepromImageFillsTheGridAndTheStatusBar) {
  TQZProgrammer& w = ReadyWindow(0xA0, 256);
  std::string content(256, '\0');
  // Byte i holds the value i, so each cell's value equals its own address, which makes the row and
  // column checks below easy to read.
  for (int i = 0; i < 256; ++i) content[i] = static_cast<char>(i);
  answer = WriteFile("eep.bin", content);
  boxes.clear();
  w.FileOpenBtnClick();
  EXPECT_TRUE(boxes.empty());
  ASSERT_EQ(asked.size(), 1u);
  // Labels and patterns alternate, separated by '|'. The Motorola test below relies on this
  // layout.
  EXPECT_EQ(asked[0],
            "All Files (*.*)|*.*|All Binary Files (*.Bin)|*.Bin|All Intel Hex Files (*.Hex)|*.Hex|"
            "All Motorola Hex Files(*.S19,*.Sxx)|*.S19;*.Sx|All Hex/Binary Files (*.Hex,*.S1*,*.Bin)|"
            "*.Hex;*.S1*;*.Bin");
  EXPECT_EQ(w.ProductEditX->text().toStdString(), answer);
  EXPECT_EQ(Js().DataLoaded, 1);
  EXPECT_TRUE(HasLog("Load object file : " + answer));
  EXPECT_TRUE(HasLog("File End Address   = 0x0000FF."));

  THexGridModel& grid = Grid(w);
  // 256 bytes at 16 per row give 16 data rows, plus the fixed row 0, which makes 17.
  EXPECT_EQ(grid.rowCount(), 17);
  EXPECT_EQ(grid.CellText(0, 1), "  0");  // the header set at start-up stays
  EXPECT_EQ(grid.CellText(0, 16), "  F");
  // Column 0 holds the row's start address: row 16 covers 0xF0 to 0xFF.
  EXPECT_EQ(grid.CellText(16, 0), "0x000000F0");
  // Row 5 covers 0x40 to 0x4F. Columns 1 to 16 hold offsets 0 to F, so column 2 is address 0x41,
  // and its value is 0x41.
  EXPECT_EQ(grid.CellText(5, 2), "41");
  // Column 17 shows the row's bytes as characters; 0x40 to 0x4F are printable.
  EXPECT_EQ(grid.CellText(5, 17), "@ABCDEFGHIJKLMNO");
  EXPECT_TRUE(w.ViewPageCtrl->isTabVisible(w.ViewPageCtrl->indexOf(w.TabSheetFlash)));
  EXPECT_EQ(w.StatusPanels[0]->text().toStdString(), msg::Fmt("File CRC32 : 0x%0.8x", Js().FileCRC32));
  EXPECT_EQ(w.StatusPanels[1]->text().toStdString(), msg::Fmt("Chip CRC32 : 0x%0.8x", Js().ChipCRC32));
  // The file fills the whole 256-byte chip, and here the file CRC and the chip CRC come out equal.
  EXPECT_EQ(Js().FileCRC32, Js().ChipCRC32);
}

// Row 0 is the grid's fixed row: its texts stay in sight however far the
// rows are scrolled, and every fill shows the grid from its first row.
// Every S-record file the open dialog's filters offer is read as its
// records: its data at their addresses, never its text as a binary image.
TEST_F(DataCommands, MotorolaFilesTheDialogOffersAreReadAsSRecords) {
  // The window's OpenDialog1.Filter is the same string the file dialog was asked with in the test
  // above.
  TQZProgrammer& w = ReadyWindow(0xA0, 256);
  // The file names the patterns of the dialog's entries match, "*.S1*" as ".S1".
  std::vector<std::string> names;
  const QStringList parts = QString::fromStdString(w.OpenDialog1.Filter).split('|');
  // After splitting on '|', the odd indices hold the pattern halves; each of them may list several
  // patterns separated by ';'.
  for (int i = 1; i < parts.size(); i += 2) {
    for (QString pattern : parts[i].split(';')) {
      if (!pattern.startsWith("*.S", Qt::CaseInsensitive)) continue;
      // remove('*') drops every star, so "*.S19" becomes "image.S19" and "*.S1*" becomes
      // "image.S1".
      names.push_back("image" + pattern.remove('*').toStdString());
    }
  }
  std::sort(names.begin(), names.end());
  // Sorting and unique remove patterns that appear in more than one entry, so each file name is
  // tried once.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  ASSERT_EQ(names, (std::vector<std::string>{"image.S1", "image.S19", "image.Sx"}));
  names.push_back("image.s19");  // the filters match in any case

  // 16 bytes 0x00..0x0F at 0x40, written by srec_cat.
  const std::string records = "S00600004844521B\r\nS1130040000102030405060708090A0B0C0D0E0F34\r\n"
                              "S5030001FB\r\nS9030000FC\r\n";
  // The same records are written under each name, so any difference in the results comes from the
  // file name alone.
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    answer = WriteFile(name, records);
    boxes.clear();
    w.FileOpenBtnClick();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(w.ProductEditX->text().toStdString(), answer);
    EXPECT_TRUE(HasLog("File Start Address = 0x000040."));
    EXPECT_TRUE(HasLog("File End Address   = 0x00004F."));
    // Row 1 covers 0x00 to 0x0F, which no record touches, so it shows the erased value FF.
    EXPECT_EQ(Grid(w).CellText(1, 1), "FF");
    // Row 5 covers 0x40 to 0x4F, which is where the record placed its 16 bytes 00 to 0F.
    EXPECT_EQ(Grid(w).CellText(5, 1), "00");
    EXPECT_EQ(Grid(w).CellText(5, 16), "0F");
    // Row 6 starts at 0x50, one byte past the record's end address 0x4F.
    EXPECT_EQ(Grid(w).CellText(6, 1), "FF");
  }
}

TEST_F(DataCommands, HeaderRowStaysFixedWhileTheRowsScroll) {
  // A 64 KiB chip gives 0x10000 / 16 = 0x1000 data rows, which is enough to scroll.
  TQZProgrammer& w = ReadyWindow(0xA0, 0x10000);
  answer = WriteFile("eep64k.bin", std::string(0x10000, '\x5A'));
  w.FileOpenBtnClick();
  QTableView* view = w.HexViewer;
  THexGridModel& grid = Grid(w);
  ASSERT_EQ(grid.rowCount(), 0x1001);
  // The fixed row 0 is hidden in the view; its texts are shown through the horizontal header
  // instead, so they stay in sight while scrolling.
  EXPECT_TRUE(view->isRowHidden(0));
  EXPECT_FALSE(view->isRowHidden(1));
  EXPECT_FALSE(view->horizontalHeader()->isHidden());
  // The address column 0 and the text column 17 have empty headers; columns 1 to 16 show the
  // offset digits.
  EXPECT_EQ(grid.headerData(0, Qt::Horizontal).toString(), "");
  EXPECT_EQ(grid.headerData(1, Qt::Horizontal).toString(), "  0");
  EXPECT_EQ(grid.headerData(11, Qt::Horizontal).toString(), "  A");
  EXPECT_EQ(grid.headerData(16, Qt::Horizontal).toString(), "  F");
  EXPECT_EQ(grid.headerData(17, Qt::Horizontal).toString(), "");
  EXPECT_GE(view->columnWidth(0), 70);  // the designed widths, or wider for the font's texts
  EXPECT_GE(view->columnWidth(17), 130);

  view->scrollToBottom();
  ASSERT_GT(view->verticalScrollBar()->value(), 0);
  // A second load must bring the view back to the top, even though the rows were scrolled to the
  // bottom.
  w.FileOpenBtnClick();
  EXPECT_EQ(view->verticalScrollBar()->value(), 0);
  EXPECT_TRUE(view->isRowHidden(0));
}

TEST_F(DataCommands, ChoicesOfTheWindowReachTheRange) {
  // Family 0 with a 1 MiB chip. Item 0 of RadioGroupX makes the first status panel show an ACC32
  // sum instead of a CRC32.
  TQZProgrammer& w = ReadyWindow(0, 0x100000);
  answer = WriteFile("small.bin", std::string(1000, '\x11'));
  w.RadioGroupX->SetItemIndex(0);
  w.ChkBoxCPES->setChecked(true);  // "User Chip Size": no trimming
  w.FileOpenBtnClick();
  // With the user chip size the range runs to the chip's last byte, 0xFFFFF, even though the file
  // is only 1000 bytes long.
  EXPECT_EQ(Js().DataEnd, 0xFFFFFu);
  // 1000 bytes of 0x11 sum to 17000, which is 0x4268.
  EXPECT_EQ(w.StatusPanels[0]->text().toStdString(), "File ACC32 : 0x00004268");  // 1000 * 0x11
  EXPECT_FALSE(w.ViewPageCtrl->isTabVisible(w.ViewPageCtrl->indexOf(w.TabSheetFlash)));  // no grid

  w.ChkBoxCPES->setChecked(false);
  w.FileOpenBtnClick();
  // Without the user chip size the range is trimmed: the file's last byte is at 0x3E7, and the
  // range here ends at 0xFFF.
  EXPECT_EQ(Js().DataEnd, 0xFFFu);
}

TEST_F(DataCommands, CancelledOpenChangesNothing) {
  TQZProgrammer& w = ReadyWindow(0, 0x10000);
  // The number of log lines is taken before the click, so the check below shows the cancelled
  // dialog wrote nothing to the log.
  size_t lines = w.LogLines().size();
  answer.clear();
  w.FileOpenBtnClick();
  EXPECT_EQ(w.LogLines().size(), lines);
  EXPECT_EQ(Js().DataLoaded, 0);
}

TEST_F(DataCommands, RefusedFileLeavesNoDataAndTheOldPath) {
  TQZProgrammer& w = ReadyWindow(0, 0x10000);
  answer = WriteFile("bad.hex", ":0100000001FE\n:01000100GG00\n");
  boxes.clear();
  w.FileOpenBtnClick();
  EXPECT_EQ(boxes, std::vector<std::string>{"Data File Error at Line 2: character that is not a hex digit!"});
  EXPECT_EQ(Js().DataLoaded, 0);
  // No file was loaded before this one, so the path field stays empty instead of showing the
  // refused path.
  EXPECT_EQ(w.ProductEditX->text(), "");
}

// A refused file leaves the image loaded before on show, and the window,
// Ctrl+S and F7 agree about it; a chip change, which drops the image, takes
// its name and checksums off the window too.
TEST_F(DataCommands, RefusedFileLeavesTheLoadedImageOnShow) {
  TQZProgrammer& w = ReadyWindow(0xA0, 256);
  std::string content(256, '\0');
  for (int i = 0; i < 256; ++i) content[i] = static_cast<char>(i);
  const std::string good = WriteFile("eep.bin", content);
  answer = good;
  w.FileOpenBtnClick();
  ASSERT_EQ(Js().DataLoaded, 1);
  const QString panel0 = w.StatusPanels[0]->text(), panel1 = w.StatusPanels[1]->text();
  ASSERT_FALSE(panel0.isEmpty());

  // Three kinds of refusal: a bad hex digit, an empty file, and a hex file with an end record but
  // no data.
  const std::pair<const char*, const char*> refused[] = {
      {"bad.hex", ":0100000001FE\n:01000100GG00\n"},
      {"empty.bin", ""},
      {"nodata.hex", ":00000001FF\n"},
  };
  for (const auto& [name, text] : refused) {
    SCOPED_TRACE(name);
    answer = WriteFile(name, text);
    boxes.clear();
    w.FileOpenBtnClick();
    EXPECT_EQ(boxes.size(), 1u);
    // Each refusal leaves the path, both status panels and the grid exactly as the good load set
    // them.
    EXPECT_EQ(w.ProductEditX->text().toStdString(), good);
    EXPECT_EQ(w.StatusPanels[0]->text(), panel0);
    EXPECT_EQ(w.StatusPanels[1]->text(), panel1);
    EXPECT_EQ(Grid(w).CellText(5, 17), "@ABCDEFGHIJKLMNO");

    // Ctrl+S saves the image shown; F7 finds data to program.
    answer = (dir_ / "saved.bin").string();
    boxes.clear();
    w.SaveFile1->trigger();
    EXPECT_EQ(boxes, std::vector<std::string>{"File \"" + answer + "\" has been saved!"});
    std::ifstream saved(answer, std::ios::binary);
    // The saved file matches the first image byte for byte, so no refused file changed the buffer.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), content);
    boxes.clear();
    w.Programming1->trigger();
    // Only the absence of this one message is checked; other messages that programming may show
    // are not compared.
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Please Load Data File!"), 0);
  }

  // Applying a catalogue entry and then showing its name plays the window's chip change.
  ApplyChipEntry(Js(), *FindChipEntry("24xx64"));
  w.ShowChipName("24xx64");
  EXPECT_EQ(Js().DataLoaded, 0);
  EXPECT_EQ(w.ProductEditX->text(), "");
  // The panels go back to their bare labels, without any checksum value.
  EXPECT_EQ(w.StatusPanels[0]->text(), "ACC CheckSum : ");
  EXPECT_EQ(w.StatusPanels[1]->text(), "CRC CheckSum : ");
  boxes.clear();
  w.SaveFile1->trigger();
  EXPECT_EQ(boxes, std::vector<std::string>{"No data to be saved!"});
  boxes.clear();
  w.Programming1->trigger();
  EXPECT_EQ(boxes, std::vector<std::string>{"Please Load Data File!"});
}

TEST_F(DataCommands, SaveWritesTheRange) {
  TQZProgrammer& w = ReadyWindow(0, 0x100000);
  boxes.clear();
  // With nothing loaded, the message appears before any dialog, which is why asked stays empty.
  w.FileSaveBtnClick();  // nothing loaded yet
  EXPECT_EQ(boxes, std::vector<std::string>{"No data to be saved!"});
  EXPECT_TRUE(asked.empty());

  answer = WriteFile("src.bin", std::string(1000, '\x22'));
  w.FileOpenBtnClick();
  boxes.clear();
  // A cancelled save dialog also reports "No data to be saved!".
  answer.clear();  // cancelled save dialog
  w.FileSaveBtnClick();
  EXPECT_EQ(boxes, std::vector<std::string>{"No data to be saved!"});
  EXPECT_EQ(asked.back(), "All Binary Files(*.BIN)|*.BIN (save)");

  answer = (dir_ / "out.bin").string();
  boxes.clear();
  w.FileSaveBtnClick();
  EXPECT_EQ(boxes, std::vector<std::string>{"File \"" + answer + "\" has been saved!"});
  // A 1000-byte file yields 4096 bytes: the whole range is written, not just the file's bytes.
  EXPECT_EQ(std::filesystem::file_size(answer), 4096u);  // DataEnd - DataStart + 1
}

TEST_F(DataCommands, LogDialogDrivesTheSettingsReadAtClose) {
  TQZProgrammer& w = ShownWindow();
  // The window owns this form; its LogCfg follows the form's controls as they change, without any
  // OK click.
  TLogCfgForm& form = w.LogCfgForm();
  EXPECT_TRUE(w.LogCfg.LogEnabled);
  EXPECT_TRUE(w.LogCfg.AutoLogName);
  EXPECT_EQ(w.LogCfg.LogFileName, "QZ_2016xx.log");
  // Naming index 1 means the operator names the file, which turns AutoLogName off; mode index 2
  // becomes LogConfig::Append.
  form.SetCreatIndex(1);
  form.SetModIndex(2);
  form.EditLogName->setText("mine.log");
  EXPECT_FALSE(w.LogCfg.AutoLogName);
  EXPECT_EQ(w.LogCfg.LogWriteMode, LogConfig::Append);
  EXPECT_EQ(w.LogCfg.GetLogFileName(), "mine.log");
  form.CheckBoxLog->setChecked(false);
  EXPECT_FALSE(w.LogCfg.LogEnabled);
}

TEST_F(DataCommands, DataViewerOpensOnlyWithAChipType) {
  TQZProgrammer& w = ShownWindow();
  // Without a chosen chip the click returns before the form is ever shown.
  w.ViewDataBuffer1Click();  // no chip: returns at once, nothing shown
  EXPECT_FALSE(w.DataViewForm().isVisible());

  Js().ChipSelected = 1;
  Js().DataEnd = 0xFFFF;
  // A nonzero offset, so the check after showing proves that showing resets it to 0.
  w.DataViewForm().DataViewOffset = 0x400;
  bool wasVisible = false;
  std::string firstLine;
  // The timer fires inside the modal loop that the next click starts. It records what is on show
  // and then closes the form, so that the click can return.
  QTimer::singleShot(0, &w, [&] {
    wasVisible = w.DataViewForm().isVisible();
    firstLine = w.DataViewForm().DataViewMemo->toPlainText().split('\n').value(1).toStdString();
    w.DataViewForm().BitBtn3->click();
  });
  w.ViewDataBuffer1Click();
  EXPECT_TRUE(wasVisible);
  EXPECT_EQ(w.DataViewForm().DataViewOffset, 0u);
  EXPECT_EQ(firstLine.substr(0, 15), "0x00000000  FF ");  // an erased buffer
}

}  // namespace
