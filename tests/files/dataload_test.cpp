/*
 * Tests the loading of binary, Intel HEX, S-record and TI-TXT files by OpenDataFile into the
 * JobState's DataBuffer, along with the file and chip ranges, sums and CRCs derived from them.
 * Each test drives the load and checks what it reports through a fake view that records log lines,
 * message boxes, status panels, hex grid ranges and busy cursor changes. One JobState is shared by
 * every test of the suite, so SetUp resets the chip parameters, checksum choice and view, and
 * looped cases call SetUp again for each case. Expected values are recomputed independently and
 * compared with what the load stored. SaveDataBuffer, ShowReadChipResult, TakeImageRange and
 * TrimTrailingBlank are also covered.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "files/DataLoad.h"
#include "messages/Format.h"
#include "protocol/DataRange.h"
#include "protocol/JobState.h"
#include "support/FakeView.h"
#include "support/TempFile.h"

namespace {

// The hex grid and the busy cursor, recorded.
struct RangeView : FakeView {
  // Each ShowHexRange call's first and last address, in call order.
  std::vector<std::pair<uint32_t, uint32_t>> grids;
  // Up by one for each busy cursor set and down by one for each clear, so 0 at the end means every
  // set was undone.
  int busy = 0;
  void ShowHexRange(uint32_t first, uint32_t last) override { grids.emplace_back(first, last); }
  void SetBusyCursor(bool b) override { busy += b ? 1 : -1; }
};

// Independent computations of the values the load shows.
uint32_t Crc32(const uint8_t* p, size_t n) { return static_cast<uint32_t>(crc32_z(0, p, n)); }
// Wraps modulo 2^32; e.g. 256 bytes of 0x02 give 0x200, the value the ACC32 panel test expects.
uint32_t Sum32(const uint8_t* p, size_t n) { return std::accumulate(p, p + n, 0u); }
// 16-bit CRC starting from 0, shifting right one bit per byte, used to check DataCRC16 after a
// load or a read.
uint16_t PacketCrc(const uint8_t* p, size_t n) {
  uint16_t crc = 0;
  for (size_t i = 0; i < n; ++i) crc = static_cast<uint16_t>((crc >> 1) ^ p[i] ^ ((crc & 1) ? 0x4A12 : 0));
  return crc;
}
// Eight hex digits after "0x", as in the log and panel texts; e.g. 0x200 gives "0x00000200".
std::string Hex8(uint32_t v) { return msg::Fmt("0x%0.8x", v); }

class Load : public ::testing::Test {
 protected:
  // The JobState lives for the whole suite, so values written by one test stay in it until SetUp
  // overwrites them.
  static void SetUpTestSuite() { js_ = new JobState(); }
  static void TearDownTestSuite() { delete js_; }
  // InitChipParams restores the chip defaults before each test, and each looped case re-runs this
  // to start from the same state.
  void SetUp() override {
    InitChipParams(*js_);
    js_->UserChipSize = 0;  // the window's start: unchecked, CRC32 shown
    // 1 makes the panels show CRC32 values; the ACC32 test sets 0 to get sums instead.
    js_->ChecksumKind = 1;
    // A fresh recorder drops the log, boxes, panels and grids of the previous test or case before
    // LogMemo points at it.
    view_ = RangeView{};
    js_->LogMemo = &view_;
  }
  // ChipSizeCopy gets the same size because the load may trim ChipSize while ChipSizeCopy keeps
  // the chosen size, e.g. 0x100000 stays there when ChipSize drops to 4096.
  void ChooseChip(uint8_t family, uint32_t size) {
    js_->ChipSelected = 1;
    js_->ChipFamily = family;
    js_->ChipSize = size;
    js_->ChipSizeCopy = size;
  }
  const uint8_t* Buf() { return js_->DataBuffer.get(); }
  // Matches whole log lines only, not substrings.
  bool HasLog(const std::string& text) {
    auto texts = view_.LogTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

  static JobState* js_;
  RangeView view_;
};
JobState* Load::js_ = nullptr;

// No ChooseChip call here, so the chip state is as InitChipParams leaves it, and the load is
// refused before any file data reaches the buffer or the log.
TEST_F(Load, RefusedWithoutAChosenChip) {
  js_->DataBuffer[5] = 0x12;
  std::string path = WriteTestFile("nochip.bin", "abc");
  EXPECT_FALSE(OpenDataFile(*js_, path));
  EXPECT_EQ(view_.boxes, std::vector<std::string>{"Please select Chip Type!"});
  EXPECT_EQ(js_->DataLoaded, 0);
  EXPECT_EQ(js_->DataBuffer[5], 0x12);  // nothing erased
  EXPECT_TRUE(view_.log.empty());
}

TEST_F(Load, SmallBinaryForALargeFlashIsTrimmedAndSummed) {
  std::string content(1000, '\0');
  // Byte values are i * 7 truncated to 8 bits; the last one, at 999, is 81, so the trim starts
  // from 999, not from an erased byte.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  std::string path = WriteTestFile("small.bin", content);
  ChooseChip(0, 0x100000);
  ASSERT_TRUE(OpenDataFile(*js_, path));

  // The buffer holds the file and then 0xFF up to the trimmed end, so the chip sums and CRCs cover
  // those 0xFF bytes too.
  std::vector<uint8_t> image(4096, 0xFF);
  std::copy(content.begin(), content.end(), image.begin());
  const auto* file = reinterpret_cast<const uint8_t*>(content.data());
  EXPECT_EQ(js_->DataLoaded, 1);
  EXPECT_EQ(js_->DataFileName, "small.bin");
  EXPECT_EQ(js_->FileLength, 1000u);
  EXPECT_EQ(js_->LoadSum, Sum32(file, 1000));
  EXPECT_EQ(js_->FileCRC32, Crc32(file, 1000));
  // 1000 bytes end at 0x3E7, and the trimmed range does not end below 0xFFF, so DataEnd is 0xFFF
  // and the size is 4 KB.
  EXPECT_EQ(js_->DataEnd, 0xFFFu);
  EXPECT_EQ(js_->ChipSize, 4096u);
  EXPECT_EQ(js_->DataSizeKB, 4u);
  EXPECT_EQ(js_->ChipSizeCopy, 0x100000u);
  EXPECT_EQ(js_->ChipSum32, Sum32(image.data(), 4096));
  // DataSum16 is the low 16 bits of the 32-bit chip sum.
  EXPECT_EQ(js_->DataSum16, static_cast<uint16_t>(js_->ChipSum32));
  EXPECT_EQ(js_->ChipCRC32, Crc32(image.data(), 4096));
  EXPECT_EQ(js_->DataCRC16, PacketCrc(image.data(), 4096));

  const std::vector<std::string> expected = {
      "Load object file : " + path,
      " ",
      "File Start Address = 0x000000.",
      "File End Address   = 0x0003E7.",
      "File ACC32 CheckSum  = " + Hex8(js_->LoadSum) + ".",
      "File CRC32 CheckSum  = " + Hex8(js_->FileCRC32) + ".",
      " ",
      "Chip Start Address = 0x000000.",
      "Chip End Address   = 0x0FFFFF.",  // before the trimming
      "",
      "Actual Data Start Address = 0x000000.",
      "Actual Data End Address   = 0x000FFF.",
      "Actual Data Size in Byte  = 4096 B.",
      "",
      "Chip ACC32 CheckSum  = " + Hex8(js_->ChipSum32) + ".",
      "Chip CRC32 CheckSum  = " + Hex8(js_->ChipCRC32) + ".",
      "",
  };
  EXPECT_EQ(view_.LogTexts(), expected);
  EXPECT_EQ(view_.panels[0], "File CRC32 : " + Hex8(js_->FileCRC32));
  EXPECT_EQ(view_.panels[1], "Chip CRC32 : " + Hex8(js_->ChipCRC32));
  EXPECT_TRUE(view_.grids.empty());  // no grid for flash below class 32
  EXPECT_TRUE(view_.boxes.empty());
}

// The trimmed end is the last byte of the 256-byte block holding the last non-0xFF byte, but never
// below 0xFFF; e.g. 0x12045 gives 0x120FF, a size of 0x12100 bytes, and 72.25 KB rounded up to 73.
TEST_F(Load, TrimmingOfTrailingErasedBytes) {
  struct Case {
    const char* name;
    uint32_t lastData;  // last byte that is not 0xFF, or 0 for none
    bool userChipSize;
    uint32_t dataEnd, chipSize, sizeKB;
  };
  const Case cases[] = {
      {"DataUpTo0x12045", 0x12045, false, 0x120FF, 0x12100, 73},
      {"OnlyErasedBytes", 0, false, 0xFFF, 0x1000, 4},
      {"DataInTheFirst4K", 0x10, false, 0xFFF, 0x1000, 4},
      {"DataAtTheLastByte", 0xFFFFF, false, 0xFFFFF, 0x100000, 1024},
      {"UserChipSizeKeepsTheRange", 0x12045, true, 0xFFFFF, 0x100000, 1024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    std::string content(0x13000, '\xFF');
    // A byte inside the 0x13000-byte file is set to 0x00; one past it is reached by growing the
    // file with 0x01 bytes, so 0xFFFFF makes a full 1 MB file.
    if (c.lastData != 0 && c.lastData < content.size()) content[c.lastData] = 0x00;
    if (c.lastData >= content.size()) content.resize(c.lastData + 1, '\x01');
    ChooseChip(0, 0x100000);
    // With a user chip size the range stays the whole chip and no "Actual Data" lines are logged.
    js_->UserChipSize = c.userChipSize;
    ASSERT_TRUE(OpenDataFile(*js_, WriteTestFile("trim.bin", content)));
    EXPECT_EQ(js_->DataStart, 0u);
    EXPECT_EQ(js_->DataEnd, c.dataEnd);
    EXPECT_EQ(js_->ChipSize, c.chipSize);
    // Chip sums run from address 0 through DataEnd, including the trailing 0xFF bytes kept by
    // rounding.
    EXPECT_EQ(js_->ChipSum32, Sum32(Buf(), c.dataEnd + 1));
    EXPECT_EQ(js_->ChipCRC32, Crc32(Buf(), c.dataEnd + 1));
    if (!c.userChipSize) {
      EXPECT_EQ(js_->DataSizeKB, c.sizeKB);
      EXPECT_TRUE(HasLog(msg::Fmt("Actual Data End Address   = 0x%0.6x.", c.dataEnd)));
    } else {
      EXPECT_FALSE(HasLog("Actual Data Start Address = 0x000000."));
    }
  }
}

// ChecksumKind 0 puts sums in the panels; the 256-byte file fills the 256-byte chip, so the file
// and chip sums are both 0x200.
TEST_F(Load, Acc32PanelsWhenChosen) {
  ChooseChip(0xA0, 256);
  js_->ChecksumKind = 0;
  ASSERT_TRUE(OpenDataFile(*js_, WriteTestFile("acc.bin", std::string(256, '\x02'))));
  EXPECT_EQ(view_.panels[0], "File ACC32 : 0x00000200");
  EXPECT_EQ(view_.panels[1], "Chip ACC32 : 0x00000200");
}

// The last byte of 0..255 is 0xFF, yet the EEPROM image keeps its full range; file and chip CRCs
// match because both cover 0..0xFF.
TEST_F(Load, FullEepromImageHasTheGridAndEqualCrcs) {
  std::string content(256, '\0');
  std::iota(content.begin(), content.end(), 0);
  ChooseChip(0xA0, 256);
  ASSERT_TRUE(OpenDataFile(*js_, WriteTestFile("eep.bin", content)));
  EXPECT_EQ(js_->DataEnd, 0xFFu);  // not trimmed
  EXPECT_EQ(js_->FileCRC32, js_->ChipCRC32);
  EXPECT_EQ(view_.grids, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 0xFF}}));
}

// A HEX or S-record file's range is the data it holds; an S-record file is
// read as its records, never as its text.
TEST_F(Load, HexAndSRecordFilesWithDataInTheMiddle) {
  // 16 bytes 0x00..0x0F at 0x100.
  const std::string hex = ":10010000000102030405060708090A0B0C0D0E0F77\n:00000001FF\n";
  // The same S-record text is loaded under several extensions, in both cases of letter, each of
  // which must be read as S-records.
  const std::string s19 = "S1130100000102030405060708090A0B0C0D0E0F73\r\nS5030001FB\r\nS9030000FC\r\n";
  for (const auto& [name, content] : {std::pair{"mid.hex", hex}, {"mid.s19", s19}, {"mid.S19", s19}, {"mid.Sx", s19},
                                      {"mid.s1", s19}, {"mid.mot", s19}}) {
    SCOPED_TRACE(name);
    SetUp();
    ChooseChip(0xA0, 0x400);
    // Cleared so the load goes straight into the buffer, leaving it 0xFF except 0x100..0x10F.
    js_->DataLoaded = 0;
    ASSERT_TRUE(OpenDataFile(*js_, WriteTestFile(name, content)));
    EXPECT_TRUE(HasLog("File Start Address = 0x000100."));
    EXPECT_TRUE(HasLog("File End Address   = 0x00010F."));
    EXPECT_EQ(js_->LoadSum, 120u);  // 0 + 1 + ... + 15
    std::vector<uint8_t> image(0x400, 0xFF);
    std::iota(image.begin() + 0x100, image.begin() + 0x110, 0);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), Buf()));
    EXPECT_EQ(js_->FileCRC32, Crc32(Buf() + 0x100, 16));
    // FileLength counts from address 0 to the file's end, 0x10F + 1, not the 16 bytes held.
    EXPECT_EQ(js_->FileLength, 0x110u);
    EXPECT_EQ(js_->ChipCRC32, Crc32(Buf(), 0x400));
    EXPECT_EQ(js_->ChipSum32, Sum32(Buf(), 0x400));
  }
}

// A refused file is reported and leaves the image loaded before exactly as
// it was: the buffer, the file's and the range's values, DataLoaded.
TEST_F(Load, RefusedFileLeavesTheImageLoadedBefore) {
  struct Case {
    const char* name;
    const char* file;  // written unless content is null
    const char* content;
    // Cases without "%s" leave FmtV's path argument unused.
    std::string box;   // "%s" stands for the path
  };
  const Case cases[] = {
      // line 2: checksum off by one
      {"BadRecord", "bad.hex", ":0100000001FE\n:0100010002FF\n:00000001FF\n",
       "Data File Error at Line 2: checksum wrong!"},
      {"Unreadable", "missing.bin", nullptr, "Read File Data Error!"},
      {"EmptyBinary", "empty.bin", "", "File \"%s\" holds no data for the chip!"},
      {"EmptyHex", "empty.hex", "", "File \"%s\" holds no data for the chip!"},
      {"HexWithoutDataRecords", "nodata.hex", ":020000040000FA\n:00000001FF\n",
       "File \"%s\" holds no data for the chip!"},
      // 0x100000 for a 512 KB chip
      {"HexDataAllBeyondTheChip", "far.hex", ":020000040010EA\n:0400000001020304F2\n:00000001FF\n",
       "File \"%s\" holds no data for the chip!"},
      {"TxtDataAllBeyondTheChip", "far.txt", "@100000\n01 02\nq\n", "File \"%s\" holds no data for the chip!"},
      {"TxtWithoutData", "nodata.txt", "@100\nq\n", "File \"%s\" holds no data for the chip!"},
      // line 3: checksum off by one
      {"SRecordBadChecksum", "bad.s19", "S00600004844521B\nS1050000AABB95\nS1050002CCDD4E\nS9030000FC\n",
       "Data File Error at Line 3: checksum wrong!"},
      {"SRecordWrongCount", "count.S28", "S20800001001020304DD\r\nS5030002FA\r\n",
       "Data File Error at Line 2: record count does not match the data records read!"},
      {"SRecordWithoutData", "nodata.mot", "S00600004844521B\nS5030000FC\nS9030000FC\n",
       "File \"%s\" holds no data for the chip!"},
      {"SRecordAllBeyondTheChip", "far.s37", "S3090010000001020304DC\nS5030001FB\n",
       "File \"%s\" holds no data for the chip!"},
  };
  std::string good(3000, '\0');
  // Bytes i * 13 + 1 give a good image whose buffer and values differ from the blank defaults, so
  // any change by a refused load shows.
  for (size_t i = 0; i < good.size(); ++i) good[i] = static_cast<char>(i * 13 + 1);
  const std::string goodPath = WriteTestFile("good.bin", good);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ChooseChip(0, 0x80000);
    ASSERT_TRUE(OpenDataFile(*js_, goodPath));
    // Snapshot of the whole buffer, not only the loaded range.
    const std::vector<uint8_t> before(Buf(), Buf() + kDataBufferSize);
    const JobState& js = *js_;
    // All numeric results widened to uint64_t, so one vector comparison checks every one of them.
    const auto values = [&js] {
      return std::vector<uint64_t>{js.DataLoaded, js.FileStartAddr, js.FileEndAddr, js.FileLength, js.LoadSum,
                                   js.FileCRC32, js.DataStart, js.DataEnd, js.ChipSize, js.DataSizeKB,
                                   js.ChipSum32, js.ChipCRC32, js.DataSum16, js.DataCRC16};
    };
    const std::vector<uint64_t> valuesBefore = values();
    const std::string fileNameBefore = js.DataFileName;
    const auto panelsBefore = view_.panels;
    // Only the refused load's box is compared, not anything the good load showed.
    view_.boxes.clear();

    // The unreadable case has null content, so it names a file in the scratch directory that is
    // never written.
    const std::string path = c.content ? WriteTestFile(c.file, c.content) : (TestScratchDir() / c.file).string();
    EXPECT_FALSE(OpenDataFile(*js_, path));
    const std::string box = msg::FmtV(c.box, path.c_str());
    EXPECT_EQ(view_.boxes, std::vector<std::string>{box});
    // The box text is also the log's last line.
    EXPECT_EQ(view_.LogTexts().back(), box);
    EXPECT_EQ(values(), valuesBefore);
    EXPECT_EQ(js.DataFileName, fileNameBefore);
    EXPECT_EQ(view_.panels, panelsBefore);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), Buf()));
  }
}

// With no image loaded the file goes straight into the buffer: a refused
// file leaves it blank and nothing loaded, whatever an earlier chip's data
// left there, and a sound one leaves exactly the file's bytes, a later
// record over an earlier one, and blank everywhere else.
TEST_F(Load, WithNoImageLoadedTheBufferHoldsTheFileAloneOrNothing) {
  // Fills the buffer with 0x5A as an earlier chip's data would, with nothing loaded.
  const auto leftOver = [this] {
    std::fill_n(js_->DataBuffer.get(), kDataBufferSize, uint8_t{0x5A});
    js_->DataLoaded = 0;  // as a chip change leaves it
  };
  const std::vector<std::pair<const char*, const char*>> refused = {
      {"bad.hex", ":0400100001020304E2\n:0100000001FF\n:00000001FF\n"},  // line 2: checksum
      {"empty.bin", ""},
      {"far.hex", ":020000040010EA\n:0400000001020304F2\n:00000001FF\n"},
      {"bad.s19", "S1050000AABB95\nS1050002CCDD4E\n"},  // line 2: checksum
  };
  for (const auto& [name, content] : refused) {
    SCOPED_TRACE(name);
    SetUp();
    ChooseChip(0, 0x80000);
    leftOver();
    EXPECT_FALSE(OpenDataFile(*js_, WriteTestFile(name, content)));
    EXPECT_EQ(view_.boxes.size(), 1u);
    EXPECT_EQ(js_->DataLoaded, 0);
    // Even a refused file leaves all of the buffer blank, 0xFF.
    EXPECT_EQ(std::count(Buf(), Buf() + kDataBufferSize, 0xFF), static_cast<long>(kDataBufferSize));
  }

  SetUp();
  ChooseChip(0, 0x80000);
  leftOver();
  // 01 02 03 04 at 0x10, then AA BB over 0x11..0x12.
  ASSERT_TRUE(OpenDataFile(*js_, WriteTestFile("overlap.hex", ":0400100001020304E2\n:02001100AABB88\n:00000001FF\n")));
  // The second record overwrites 0x11..0x12, so only 0x10 and 0x13 keep the first record's bytes.
  std::vector<uint8_t> expected(kDataBufferSize, 0xFF);
  expected[0x10] = 0x01;
  expected[0x11] = 0xAA;
  expected[0x12] = 0xBB;
  expected[0x13] = 0x04;
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), Buf()));
  EXPECT_EQ(js_->DataLoaded, 1);
}

// Bytes past the chip's end stay out of the range, and the log and a box
// say how many there are.
TEST_F(Load, DataBeyondTheChipAreCutAndTold) {
  struct Case {
    const char* name;
    const char* file;
    std::string content;
    // Bytes counted past 0x7FFFF; for the HEX and S-record cases the 8 bytes at 0x80000..0x80007
    // and the 4 later ones at 0x80000..0x80003 give 12, counted per byte read even where an
    // address repeats.
    uint64_t beyond;
  };
  // 16 bytes at 0x7FFF8..0x80007 (8 beyond 0x7FFFF), then 4 at 0x80000.
  const std::string hex =
      ":020000040007F3\n:10FFF800000102030405060708090A0B0C0D0E0F81\n"
      ":020000040008F2\n:0400000001020304F2\n:00000001FF\n";
  const Case cases[] = {
      {"LargeBinary", "big.bin", std::string(0x80000 + 0x1234, '\x5A'), 0x1234},
      {"HexRecordsPastTheEnd", "past.hex", hex, 12},
      {"SRecordsPastTheEnd", "past.s37",
       "S3150007FFF8000102030405060708090A0B0C0D0E0F74\nS3090008000001020304E4\nS5030002FA\n", 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ChooseChip(0, 0x80000);
    js_->UserChipSize = 1;  // the whole chip is the range
    const std::string path = WriteTestFile(c.file, c.content);
    ASSERT_TRUE(OpenDataFile(*js_, path));
    const std::string told =
        msg::Fmt("%llu bytes of the file lie beyond the chip's end address 0x07FFFF and were left out!",
                 static_cast<unsigned long long>(c.beyond));
    EXPECT_EQ(view_.boxes, std::vector<std::string>{told});
    EXPECT_TRUE(HasLog(told));
    EXPECT_EQ(js_->DataLoaded, 1);
    // Sums and CRC cover exactly the 0x80000 bytes of the chip.
    EXPECT_EQ(js_->DataEnd, 0x7FFFFu);  // cut to the chip
    EXPECT_EQ(js_->ChipCRC32, Crc32(Buf(), 0x80000));
  }
}

// A TI-TXT file within the first 64 KB keeps the range up to 0xFFFF; one
// with data above it ends at its highest byte, and its file values cover it.
TEST_F(Load, TxtFileRangeCoversItsData) {
  struct Case {
    const char* name;
    const char* text;
    // start and end are the file range the load must report; loadSum is 1 + 2 + 3 + 4 in each
    // case.
    uint32_t start, end;
    uint32_t loadSum;
  } cases[] = {
      {"below 64K", "@1000\r\n01 02 0304\r\nq\r\n", 0x1000, 0xFFFF, 10},
      {"above 64K", "@10000\n01 02\n@20000\n03 04\nq\n", 0x10000, 0x20001, 10},
      {"spanning 64K", "@FFFE\n01 02 03 04\nq\n", 0xFFFE, 0x10001, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ChooseChip(0, 0x100000);  // a 1 MB flash
    ASSERT_TRUE(OpenDataFile(*js_, WriteTestFile("t.txt", c.text)));
    // The file CRC covers the buffer from start to end, including the 0xFF gaps; for "below 64K"
    // that is 0xF000 bytes from 0x1000.
    const uint32_t crc = Crc32(Buf() + c.start, c.end - c.start + 1);
    EXPECT_EQ(js_->FileStartAddr, c.start);
    EXPECT_EQ(js_->FileEndAddr, c.end);
    EXPECT_EQ(js_->LoadSum, c.loadSum);
    EXPECT_EQ(js_->FileCRC32, crc);
    EXPECT_TRUE(HasLog(msg::Fmt("File Start Address = 0x%0.6x.", c.start)));
    EXPECT_TRUE(HasLog(msg::Fmt("File End Address   = 0x%0.6x.", c.end)));
    EXPECT_TRUE(HasLog("File CRC32 CheckSum  = " + Hex8(crc) + "."));
    EXPECT_EQ(view_.panels[0], "File CRC32 : " + Hex8(crc));
  }
}

// Family 32 with 528-byte pages: the 512 data bytes of page p go to p * 512, its 16 spare bytes to
// 0x200000 + p * 16, so the 4096 pages fill 0x210000 bytes with no gaps.
TEST_F(Load, PagedImageIsCompacted) {
  // 4096 pages of 528 bytes: 512 data bytes, then 16 spare bytes.
  const uint32_t pages = 4096, pageSize = 528, dataSize = 512, spareSize = 16, spareArea = 0x200000;
  const uint32_t size = pages * pageSize;  // 0x210000
  ASSERT_EQ(size, 0x210000u);
  std::string content(size, '\0');
  for (uint32_t p = 0; p < pages; ++p)
    for (uint32_t k = 0; k < pageSize; ++k) content[p * pageSize + k] = static_cast<char>(p + 3 * k);
  ChooseChip(32, size);
  ASSERT_TRUE(OpenDataFile(*js_, WriteTestFile("paged.bin", content)));

  std::vector<uint8_t> expected(size);
  for (uint32_t p = 0; p < pages; ++p) {
    for (uint32_t k = 0; k < dataSize; ++k) expected[p * dataSize + k] = content[p * pageSize + k];
    for (uint32_t k = 0; k < spareSize; ++k)
      expected[spareArea + p * spareSize + k] = content[p * pageSize + dataSize + k];
  }
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), Buf()));
  EXPECT_EQ(js_->DataEnd, size - 1);  // not trimmed
  EXPECT_EQ(js_->ChipCRC32, Crc32(expected.data(), size));
  // One grid over the whole paged range; the two log lines checked next report both end addresses
  // as 0x20FFFF, and the busy cursor must be cleared again.
  EXPECT_EQ(view_.grids, (std::vector<std::pair<uint32_t, uint32_t>>{{0, size - 1}}));
  EXPECT_TRUE(HasLog("目标文件尾地址 = 0x20FFFF."));
  EXPECT_TRUE(HasLog("目标芯片尾地址 = 0x20FFFF."));
  EXPECT_EQ(view_.busy, 0);
}

TEST_F(Load, PagedImageWithPageNumbers) {
  std::string content(0x210000, '\0');
  // Each byte holds its page number truncated to 8 bits, so the checks below show where page 1's
  // data and spare bytes land.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i / 528);
  ChooseChip(32, content.size());
  ASSERT_TRUE(OpenDataFile(*js_, WriteTestFile("pagenum.bin", content)));
  for (uint32_t a = 512; a < 1024; ++a) ASSERT_EQ(Buf()[a], 1) << a;
  // Page 0's spare bytes hold 0 and sit at 0x200000; page 1's hold 1 at 0x200010.
  for (uint32_t a = 0x200000; a < 0x200010; ++a) ASSERT_EQ(Buf()[a], 0) << a;
  for (uint32_t a = 0x200010; a < 0x200020; ++a) ASSERT_EQ(Buf()[a], 1) << a;
}

TEST_F(Load, SaveWritesTheRangeFromAddressZero) {
  std::string content(5000, '\x33');
  ChooseChip(0, 0x100000);
  ASSERT_TRUE(OpenDataFile(*js_, WriteTestFile("save-src.bin", content)));
  // 5000 bytes end at 0x1387, rounded to the end of its 256-byte block, 0x13FF.
  ASSERT_EQ(js_->DataEnd, 0x13FFu);
  std::string out = (TestScratchDir() / "saved.bin").string();
  ASSERT_TRUE(SaveDataBuffer(*js_, out));
  std::string saved = ReadTestFile(out);
  // The saved file holds DataEnd - DataStart + 1 bytes, 0x1400 here, compared with the buffer from
  // address 0.
  ASSERT_EQ(saved.size(), size_t{js_->DataEnd - js_->DataStart + 1});
  EXPECT_TRUE(std::equal(saved.begin(), saved.end(), Buf(),
                         [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }));
  EXPECT_EQ(view_.boxes.back(), "File \"" + out + "\" has been saved!");

  // A path under a directory that does not exist makes the save fail with a box.
  EXPECT_FALSE(SaveDataBuffer(*js_, (TestScratchDir() / "no-dir" / "x.bin").string()));
  EXPECT_EQ(view_.boxes.back(), "Write File Data Error!");
}

// The values of a read are those of the range the buffer holds, whatever
// file was loaded before; with no range, a length inside the buffer.
TEST_F(Load, ReadChipResultSumsTheRangeTheBufferHolds) {
  struct Case {
    const char* name;
    uint8_t dataLoaded;
    // expectedLength is how many bytes from address 0 the read must sum; e.g. a range 0x100..0x2FF
    // gives 0x200, still summed from Buf()[0], while DataStart above DataEnd falls back to
    // ReadLength, and all-zero values give 1.
    uint32_t dataStart, dataEnd, readLength, chipSizeCopy, expectedLength;
  };
  const Case cases[] = {
      {"TheRangeNotTheEarlierFile", 1, 0, 0x3FF, 0x400, 0x400, 0x400},
      {"ARangeIsSummedFromAddressZero", 1, 0x100, 0x2FF, 0x400, 0x400, 0x200},
      {"ARangeBeyondTheBufferIsClamped", 1, 0, 0xFFFFFFFF, 0x400, 0x400, kDataBufferSize},
      {"WithoutDataTheReadLength", 0, 0, 0x3FF, 0x100, 0x400, 0x100},
      {"NoRangeFallsBackToTheReadLength", 1, 1, 0, 0x100, 0x400, 0x100},
      {"TooLongFallsBackToChipSize", 0, 1, 0, 0xFFFFFFFF, 0x400, 0x400},
      {"NothingKnownIsOneByte", 1, 1, 0, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Index bytes make the sums differ for each length.
    for (int i = 0; i < 0x400; ++i) js_->DataBuffer[i] = static_cast<uint8_t>(i);
    // A smaller file was loaded before the read.
    js_->DataLoaded = c.dataLoaded;
    // Values of an earlier, shorter file that the read must leave in the file panel.
    js_->FileLength = 0x80;
    js_->FileCRC32 = 0x12345678;
    js_->ImageFromFile = true;
    js_->DataStart = c.dataStart;
    js_->DataEnd = c.dataEnd;
    js_->ReadLength = c.readLength;
    js_->ChipSizeCopy = c.chipSizeCopy;
    ShowReadChipResult(*js_);
    const uint32_t sum = Sum32(Buf(), c.expectedLength);
    EXPECT_TRUE(HasLog(msg::Fmt("Read Data End Address : 0x%0.8x.", c.expectedLength - 1)));
    EXPECT_EQ(js_->ChipCRC32, Crc32(Buf(), c.expectedLength));
    EXPECT_EQ(js_->ChipSum32, sum);
    EXPECT_EQ(js_->DataSum16, static_cast<uint16_t>(sum));
    EXPECT_EQ(js_->DataCRC16, PacketCrc(Buf(), c.expectedLength));
    EXPECT_TRUE(HasLog("Read Chip ACC32 CheckSum  = " + Hex8(sum) + "."));
    EXPECT_TRUE(HasLog("Read Chip CRC32 CheckSum  = " + Hex8(js_->ChipCRC32) + "."));
    // The status bar shows them beside the values of the file the buffer
    // holds (a read that fills it forgets the file first).
    EXPECT_EQ(view_.panels[0], "File CRC32 : 0x12345678");
    EXPECT_EQ(view_.panels[1], "Chip CRC32 : " + Hex8(js_->ChipCRC32));
  }
  // With sums chosen the file panel shows LoadSum, and without an image from a file it is empty.
  js_->ChecksumKind = 0;
  js_->LoadSum = 0x55;
  ShowReadChipResult(*js_);
  EXPECT_EQ(view_.panels[0], "File ACC32 : 0x00000055");
  EXPECT_EQ(view_.panels[1], "Chip ACC32 : " + Hex8(js_->ChipSum32));
  js_->ImageFromFile = false;
  ShowReadChipResult(*js_);
  EXPECT_EQ(view_.panels[0], "");
  EXPECT_EQ(view_.panels[1], "Chip ACC32 : " + Hex8(js_->ChipSum32));
}

TEST_F(Load, RangeBeyondTheBufferIsClamped) {
  // A range from an odd chip size, and DataEnd beyond the buffer's end.
  ChooseChip(0xA0, 0xFFFFFFFF);
  js_->DataStart = 0;
  js_->DataEnd = 0xFFFFFFFF;
  TakeImageRange(*js_);
  EXPECT_EQ(js_->ChipSum32, Sum32(Buf(), kDataBufferSize));
  ASSERT_EQ(view_.grids.size(), 1u);
  EXPECT_EQ(view_.grids[0].second, kDataBufferSize - 1);

  SetUp();
  // Trimming with chip size 0 and DataEnd 0xFFFFFFFF must still end inside the buffer.
  ChooseChip(0, 0);  // trimming without a chip size
  js_->DataEnd = 0xFFFFFFFF;
  TrimTrailingBlank(*js_);
  EXPECT_LT(js_->DataEnd, kDataBufferSize);
}

}  // namespace
