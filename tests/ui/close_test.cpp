// The close path: ports closed, the message log saved as configured.
#include <QAction>
#include <QPlainTextEdit>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>

#include "files/LogFile.h"
#include "protocol/Log.h"
#include "ui/LogOnClose.h"
#include "UiTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes, so CRLF line ends and GB18030 bytes compare exactly; a file
// that cannot be opened gives an empty string, because both iterators are then at end.
std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Returns no paths both when "Log" is missing and when it is a plain file, since is_directory is
// false in either case.
std::vector<fs::path> LogFolderFiles(const fs::path& dir) {
  std::vector<fs::path> out;
  if (fs::is_directory(dir / "Log"))
    for (const auto& entry : fs::directory_iterator(dir / "Log")) out.push_back(entry.path());
  return out;
}

// "操作成功！" in GB18030 (the same bytes as GB2312).
const std::string kSuccessGb = "\xB2\xD9\xD7\xF7\xB3\xC9\xB9\xA6\xA3\xA1";

}  // namespace

class CloseTest : public ScratchFolderTest {
 protected:
  // A shown window whose log holds exactly `count` lines, one of them Chinese.
  TQZProgrammer& WindowWithLog(int count) {
    TQZProgrammer& w = ShownWindow();
    // The shown window may already hold lines; clearing the memo first makes `count` the exact
    // number of lines the close handling sees.
    w.InfoMemo->clear();
    for (int i = 0; i < count; ++i)
      w.AppendLogLine(i == 1 ? "操作成功！" : "line " + std::to_string(i));
    return w;
  }
};

TEST_F(CloseTest, AutomaticLogFileIsWrittenOnlyAboveSixLines) {
  struct Case {
    int lines;
    bool written;
  } cases[] = {{0, false}, {6, false}, {7, true}, {40, true}};
  // The cases sit on both sides of the threshold: 6 lines write no file, 7 write exactly one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    // Each case gets a fresh scratch folder and window; otherwise Window() would return the window
    // closed by the last case, and its Log file would add to the count.
    TearDown();
    SetUp();
    TQZProgrammer& w = WindowWithLog(c.lines);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(LogFolderFiles(dir_).size(), c.written ? 1u : 0u);
  }
}

TEST_F(CloseTest, AutomaticLogFileNameBytesAndLineEnds) {
  TQZProgrammer& w = WindowWithLog(7);
  // The date text is taken before the close so the expected prefix is built from the same text as
  // the file name.
  const std::string date = ShortDateText();
  ASSERT_TRUE(w.close());
  const auto files = LogFolderFiles(dir_);
  ASSERT_EQ(files.size(), 1u);
  const std::string name = files[0].filename().string();
  // "QZ_" + date + "_" + time, separators turned into "_".
  EXPECT_TRUE(std::regex_match(name, std::regex("QZ_[^/:-]+_[0-9]{2}_[0-9]{2}_[0-9]{2}\\.log")))
      << name;
  // The automatic name for this date with an empty time, cut to "QZ_" plus the date's length, must
  // be where the name starts; rfind at 0 returning 0 tests "starts with".
  EXPECT_EQ(name.rfind(AutoLogFileName(date, "").substr(0, 3 + date.size()), 0), 0u) << name;
  // Every line, the last one included, ends in CRLF, and the Chinese line is stored as its GB
  // bytes.
  EXPECT_EQ(FileBytes(files[0]), "line 0\r\n" + kSuccessGb +
                                     "\r\nline 2\r\nline 3\r\nline 4\r\nline 5\r\nline 6\r\n");
  EXPECT_TRUE(boxes.size() == 1u);  // only the start-up's firmware box
}

TEST_F(CloseTest, ExitButtonAndMenuCloseTheWindowThroughTheSameHandling) {
  TQZProgrammer& w = WindowWithLog(7);
  w.Exit1->trigger();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(LogFolderFiles(dir_).size(), 1u);
}

TEST_F(CloseTest, UnwritableLogFolderIsReportedAndTheWindowStillCloses) {
  // A plain file named "Log" makes the log folder impossible to create, so the automatic write
  // fails.
  std::ofstream("Log") << "a file where the folder should be";
  TQZProgrammer& w = WindowWithLog(8);
  EXPECT_TRUE(w.close());
  // The start-up's boxes: the journal that cannot be kept, the firmware.
  ASSERT_EQ(boxes.size(), 3u);
  // Only the third box comes from the close; close() still returns true.
  EXPECT_EQ(boxes[2], "Write Log File error!");
}

TEST_F(CloseTest, LogDisabledWritesNothing) {
  TQZProgrammer& w = WindowWithLog(10);
  // Logging off wins over the line count: ten lines, above the threshold, still write nothing.
  w.LogCfg.LogEnabled = false;
  EXPECT_TRUE(w.close());
  EXPECT_TRUE(LogFolderFiles(dir_).empty());
}

TEST_F(CloseTest, AppendModeStartsANewFileWithItsHeader) {
  TQZProgrammer& w = WindowWithLog(2);
  w.LogCfg.AutoLogName = false;
  w.LogCfg.LogWriteMode = LogConfig::Append;
  w.LogCfg.LogFileName = "mine.log";
  EXPECT_TRUE(w.close());
  // Appending to a file that does not exist writes the header first; with an operator name two
  // lines are enough, as the six-line rule is only checked here for automatic names.
  EXPECT_EQ(FileBytes("mine.log"), "Tesmel Log File!\r\nline 0\r\n" + kSuccessGb + "\r\n");
}

TEST_F(CloseTest, AppendModeFailureClosesOnceWithoutABox) {
  TQZProgrammer& w = WindowWithLog(3);
  w.LogCfg.AutoLogName = false;
  w.LogCfg.LogWriteMode = LogConfig::Append;
  w.LogCfg.LogFileName = "no/such/folder/mine.log";
  EXPECT_TRUE(w.close());
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(boxes.size(), 1u);  // the start-up's firmware box only
}

TEST_F(CloseTest, EmptyOperatorFileNameWritesNothingAndCloses) {
  TQZProgrammer& w = WindowWithLog(9);
  w.LogCfg.AutoLogName = false;
  w.LogCfg.LogFileName.clear();
  EXPECT_TRUE(w.close());
  EXPECT_TRUE(LogFolderFiles(dir_).empty());
  // The scratch folder's only entry is the empty "Log" folder, so an empty operator name creates
  // no file anywhere.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);  // Log only
}

TEST_F(CloseTest, OperatorFileThatCannotBeWrittenKeepsTheWindowOpen) {
  TQZProgrammer& w = WindowWithLog(3);
  w.LogCfg.AutoLogName = false;
  w.LogCfg.LogWriteMode = LogConfig::Overwrite;
  w.LogCfg.LogFileName = "no/such/folder/mine.log";
  // In Overwrite mode a file that cannot be written makes close() return false and leaves the
  // window shown, with one box added to the start-up's.
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(w.isVisible());
  ASSERT_EQ(boxes.size(), 2u);
  // Once the name is mended the window closes.
  w.LogCfg.LogFileName = "mine.log";
  // The same window closes on the retry once the name can be written.
  EXPECT_TRUE(w.close());
  EXPECT_TRUE(fs::exists("mine.log"));
}

// The decision table of the close handling, without a window.
class LogOnCloseTest : public ScratchFolderTest {};

TEST_F(LogOnCloseTest, OperatorNamedModes) {
  const std::vector<std::string> lines = {"a", "b"};
  struct Case {
    const char* what;
    uint8_t mode;
    const char* before;  // file content before, or nullptr for no file
    std::string after;
  } cases[] = {
      {"new file", LogConfig::NewFile, nullptr, "a\r\nb\r\n"},
      {"new file over an old one", LogConfig::NewFile, "old\r\n", "a\r\nb\r\n"},
      {"overwrite", LogConfig::Overwrite, "old\r\nolder\r\n", "a\r\nb\r\n"},
      {"append to a missing file", LogConfig::Append, nullptr, "Tesmel Log File!\r\na\r\nb\r\n"},
      {"append to an existing file", LogConfig::Append, "old\r\n", "old\r\na\r\nb\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removing op.log first means a null `before` really starts from no file, whatever the last
    // case left.
    fs::remove("op.log");
    if (c.before) std::ofstream("op.log", std::ios::binary) << c.before;
    LogConfig cfg;
    cfg.AutoLogName = false;
    cfg.LogWriteMode = c.mode;
    cfg.LogFileName = "op.log";
    const LogCloseResult r = SaveLogOnClose(cfg, dir_.string(), lines, "d", "t");
    EXPECT_FALSE(r.keepWindowOpen);
    EXPECT_TRUE(r.message.empty());
    EXPECT_EQ(FileBytes("op.log"), c.after);
  }
}

TEST_F(LogOnCloseTest, AnOperatorsFileThatCannotBeCreatedKeepsTheWindowOpenAndSaysWhy) {
  LogConfig cfg;
  cfg.AutoLogName = false;
  cfg.LogWriteMode = LogConfig::NewFile;
  cfg.LogFileName = "missing/op.log";
  const LogCloseResult r = SaveLogOnClose(cfg, dir_.string(), {"a"}, "d", "t");
  EXPECT_TRUE(r.keepWindowOpen);
  // The message quotes the name as given and adds the system's text for ENOENT, since the folder
  // "missing" does not exist.
  EXPECT_EQ(r.message, "Cannot create file \"missing/op.log\". " + std::string(std::strerror(ENOENT)));
  EXPECT_TRUE(r.writtenPath.empty());
}

TEST_F(LogOnCloseTest, AModeWithNoChoiceWritesNothing) {
  // The mode group's index when none of its buttons is chosen.
  LogConfig cfg;
  cfg.AutoLogName = false;
  // -1 cast to uint8_t is 255, which matches none of the three modes.
  cfg.LogWriteMode = static_cast<uint8_t>(-1);
  cfg.LogFileName = "op.log";
  const LogCloseResult r = SaveLogOnClose(cfg, dir_.string(), {"a"}, "d", "t");
  EXPECT_FALSE(r.keepWindowOpen);
  EXPECT_TRUE(r.message.empty());
  EXPECT_FALSE(fs::exists("op.log"));
}

TEST_F(LogOnCloseTest, AppendingAnEmptyLogLeavesOnlyTheHeader) {
  LogConfig cfg;
  cfg.AutoLogName = false;
  cfg.LogWriteMode = LogConfig::Append;
  cfg.LogFileName = "op.log";
  SaveLogOnClose(cfg, dir_.string(), {}, "d", "t");
  // Even with no lines to add, Append creates the file and writes its header line.
  EXPECT_EQ(FileBytes("op.log"), "Tesmel Log File!\r\n");
}

TEST_F(LogOnCloseTest, AutomaticNameFromDateAndTime) {
  // The automatic file goes under dir/Log, so the folder is made first; seven lines are above the
  // threshold.
  fs::create_directory("Log");
  const std::vector<std::string> lines(7, "x");
  LogConfig cfg;
  const LogCloseResult r = SaveLogOnClose(cfg, dir_.string(), lines, "2016-05-03", "10:23:45 AM");
  // Worked example: "2016-05-03" and "10:23:45 AM" become "QZ_2016_05_03_10_23_45 AM.log"; dashes
  // and colons turn into underscores, while the space is kept.
  EXPECT_EQ(fs::path(r.writtenPath), dir_ / "Log" / "QZ_2016_05_03_10_23_45 AM.log");
  EXPECT_TRUE(fs::exists(r.writtenPath));
}

TEST_F(LogOnCloseTest, DefaultsAreTheLogDialogsInitialState) {
  LogConfig cfg;
  EXPECT_TRUE(cfg.LogEnabled);
  EXPECT_TRUE(cfg.AutoLogName);
  EXPECT_EQ(cfg.LogWriteMode, LogConfig::NewFile);
  EXPECT_EQ(cfg.GetLogFileName(), "QZ_2016xx.log");
}
