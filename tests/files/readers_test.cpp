/*
 * Tests the readers for Intel HEX, Motorola S-record, address-tagged text and raw binary files,
 * along with the binary writer, the choice of reader by file extension, and the StagedImage that
 * every reader fills. Each reader stages the runs it reads into a StagedImage and reports the
 * file's address bounds through out parameters. The fixture then writes the image into one shared,
 * erased JobState buffer with Store. ExpectStoredOnly checks those bytes and that nothing else
 * moved, then erases the buffer again, so cases must run Store and ExpectStoredOnly in that order
 * for the next case to start blank. Expected records are built here by small encoders, not by the
 * code under test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "files/DataFiles.h"
#include "protocol/JobState.h"
#include "support/TempFile.h"

namespace {

// An Intel HEX record with its checksum worked out here, independently of
// the reader.
std::string Rec(uint8_t type, uint16_t address, std::vector<uint8_t> data, int checksumDelta = 0) {
  // Record body in file order: byte count, address high byte, address low byte, record type, then
  // the data.
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(data.size()), static_cast<uint8_t>(address >> 8),
                                static_cast<uint8_t>(address), type};
  bytes.insert(bytes.end(), data.begin(), data.end());
  // The checksum is the two's complement of the low byte of the body's sum; for Rec(0, 0, {1}) the
  // sum is 2 and the checksum 0xFE, giving ":0100000001FE". A nonzero checksumDelta spoils it by
  // that amount.
  unsigned sum = std::accumulate(bytes.begin(), bytes.end(), 0u);
  bytes.push_back(static_cast<uint8_t>(-sum + checksumDelta));
  std::string out = ":";
  // Room for two uppercase hex digits and the terminating NUL that snprintf writes.
  char hex[3];
  for (uint8_t b : bytes) {
    std::snprintf(hex, sizeof hex, "%02X", b);
    out += hex;
  }
  return out;
}

// An extended address record (type 2 or 4): address field 0 and the value as two big-endian data
// bytes. Ext(4, 0x0820) sets the upper address half, so a following record at 0x0000 lands at
// 0x08200000, the buffer's last byte.
std::string Ext(uint8_t type, uint16_t value) {
  return Rec(type, 0, {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)});
}

// An expected run: the bytes a case must find starting at address.
struct Segment {
  uint32_t address;
  std::vector<uint8_t> bytes;
};

// One job state for all cases: its buffer is erased once, every case puts
// back what it stored, and each case checks that nothing else changed.
class Readers : public ::testing::Test {
 protected:
  // The buffer is created and erased only here, once for the whole suite; every case depends on
  // ExpectStoredOnly erasing it again afterwards.
  static void SetUpTestSuite() {
    js_ = new JobState();
    std::fill_n(js_->DataBuffer.get(), kDataBufferSize, 0xFF);
  }
  static void TearDownTestSuite() { delete js_; }

  // A span over the entire data buffer, which is what WriteInto fills.
  std::span<uint8_t> Buffer() { return {js_->DataBuffer.get(), kDataBufferSize}; }

  // What a reader staged, put into the erased buffer as a load does, with
  // its sum.
  void Store(const StagedImage& image) {
    // WriteInto sets every byte outside the staged runs to 0xFF, so whatever the buffer held
    // before is replaced; the reader's sum goes to the job as a load would record it.
    image.WriteInto(Buffer(), 0xFF);
    js_->LoadSum = image.LoadSum;
  }

  // Checks the stored bytes, that no other byte changed, and erases them again.
  void ExpectStoredOnly(const std::vector<Segment>& segments) {
    // Only expected bytes other than 0xFF are counted, because a stored 0xFF cannot be told apart
    // from erased memory. Overlapping writes appear in the tables as one merged segment, so no
    // address is counted twice.
    size_t expectedNonErased = 0;
    for (const auto& s : segments) {
      for (size_t i = 0; i < s.bytes.size(); ++i) {
        EXPECT_EQ(js_->DataBuffer[s.address + i], s.bytes[i]) << "at 0x" << std::hex << s.address + i;
        if (s.bytes[i] != 0xFF) ++expectedNonErased;
      }
    }
    // Any byte a reader wrote outside the expected segments makes this count larger than the
    // expected one.
    size_t nonErased = kDataBufferSize - std::count(js_->DataBuffer.get(), js_->DataBuffer.get() + kDataBufferSize, 0xFF);
    EXPECT_EQ(nonErased, expectedNonErased);
    // Erasing here is what lets the next case assume a blank buffer.
    std::fill_n(js_->DataBuffer.get(), kDataBufferSize, 0xFF);
  }

  // Plain byte sum across all segments, carried from one segment to the next as accumulate's start
  // value.
  static uint32_t SumOf(const std::vector<Segment>& segments) {
    uint32_t sum = 0;
    for (const auto& s : segments) sum = std::accumulate(s.bytes.begin(), s.bytes.end(), sum);
    return sum;
  }

  static JobState* js_;
};
JobState* Readers::js_ = nullptr;

// Every line, the last included, ends with eol; a file of no lines is empty.
std::string Lines(std::initializer_list<std::string> lines, const char* eol = "\n") {
  std::string out;
  for (const auto& l : lines) out += l + eol;
  return out;
}

// One reader case: expected status, the refused line (0 when none), a word that must appear in the
// reason, the runs that must be stored, and the lowest and highest addresses reported.
struct HexCase {
  const char* name;
  std::string text;
  ReadStatus status;
  uint32_t line;           // refused line
  const char* reason;      // words of the refusal
  std::vector<Segment> stored;
  // A reader reports start 0xFFFFFFFF when it stored nothing; highest is then 0.
  uint32_t start, highest;
  // In the overlap case the reader sums every byte it reads: 1+2+3+9 = 15, while the stored bytes
  // {1, 9, 3} sum to 13, so extraSum is 2.
  uint32_t extraSum = 0;   // bytes stored twice by overlapping records
};

// The buffer's last index, the highest address any record may write.
const uint32_t kLast = kDataBufferSize - 1;  // 0x8200000

std::vector<HexCase> HexCases() {
  // Sixteen data bytes 0x30 to 0x3F, a full-length record.
  std::vector<uint8_t> b16(16);
  std::iota(b16.begin(), b16.end(), 0x30);
  // For ExtendedLinearAndSegment, Ext(4, 0x0800) puts the first record at 0x08000010 to
  // 0x08000012; Ext(2, 0x1000) is a segment base of 0x1000 * 16 = 0x10000, so the next lands at
  // 0x10004, which becomes the lowest address. Refused cases keep the records read before the bad
  // line, as the stored column shows.
  return {
      {"ExtendedLinearAndSegment",
       Lines({Ext(4, 0x0800), Rec(0, 0x0010, {1, 2, 3}), Ext(2, 0x1000), Rec(0, 0x0004, {9}), ":00000001FF"}),
       ReadStatus::Ok, 0, "", {{0x08000010, {1, 2, 3}}, {0x10004, {9}}}, 0x10004, 0x08000012},
      {"RecordsOutOfOrder", Lines({Rec(0, 0x0020, {0xA0, 0xA1}), Rec(0, 0x0010, b16), ":00000001FF"}),
       ReadStatus::Ok, 0, "", {{0x10, b16}, {0x20, {0xA0, 0xA1}}}, 0x10, 0x21},
      {"RecordEndingAtTheLastByte", Lines({Ext(4, 0x0820), Rec(0, 0x0000, {0x5A})}), ReadStatus::Ok, 0, "",
       {{kLast, {0x5A}}}, kLast, kLast},
      {"RecordOneBytePastTheBuffer", Lines({Rec(0, 0, {7}), Ext(4, 0x0820), Rec(0, 0x0000, {0x5A, 0x5B})}),
       ReadStatus::BadRecord, 3, "outside", {{0, {7}}}, 0, 0},
      {"AddressFarBeyondTheBuffer", Lines({Ext(4, 0x1FFF), Rec(0, 0xFFF0, {1})}), ReadStatus::BadRecord, 2,
       "outside", {}, 0xFFFFFFFF, 0},
      {"BadChecksumStoresNothing", Lines({Rec(0, 0, {1, 2}), Rec(0, 0x100, {3, 4}, 1), Rec(0, 0x200, {5})}),
       ReadStatus::BadRecord, 2, "checksum", {{0, {1, 2}}}, 0, 1},
      {"ShortLine", Lines({Rec(0, 0, {1}), Rec(0, 0x40, b16).substr(0, 20)}), ReadStatus::BadRecord, 2,
       "length", {{0, {1}}}, 0, 0},
      {"LongLine", Lines({Rec(0, 0x40, {1}) + "00"}), ReadStatus::BadRecord, 1, "length", {}, 0xFFFFFFFF, 0},
      {"NonHexDigit", Lines({":0100000G01FE"}), ReadStatus::BadRecord, 1, "hex digit", {}, 0xFFFFFFFF, 0},
      {"UnknownRecordType", Lines({Rec(6, 0, {1})}), ReadStatus::BadRecord, 1, "record type", {}, 0xFFFFFFFF, 0},
      {"ExtendedAddressWithAddressField", Lines({Rec(4, 0x0001, {0, 1})}), ReadStatus::BadRecord, 1,
       "address field", {}, 0xFFFFFFFF, 0},
      {"NoColon", Lines({Rec(0, 0, {1}), std::string("x").append(Rec(0, 1, {2}))}), ReadStatus::BadRecord, 2, "':'", {{0, {1}}}, 0, 0},
      {"BlankLineInTheMiddle", Lines({Rec(0, 0, {1}), "", Rec(0, 1, {2})}), ReadStatus::BadRecord, 2, "':'",
       {{0, {1}}}, 0, 0},
      {"BlankLinesAtTheEnd", Lines({Rec(0, 0, {1}), "", "  "}), ReadStatus::Ok, 0, "", {{0, {1}}}, 0, 0},
      {"MissingEndRecord", Lines({Rec(0, 0x300, {1, 2, 3, 4})}), ReadStatus::Ok, 0, "", {{0x300, {1, 2, 3, 4}}},
       0x300, 0x303},
      {"CrLf", Lines({Rec(0, 0x300, {1, 2, 3, 4}), ":00000001FF"}, "\r\n"), ReadStatus::Ok, 0, "",
       {{0x300, {1, 2, 3, 4}}}, 0x300, 0x303},
      {"ExactEndRecordStops", Lines({Rec(0, 0, {1}), ":00000001FF", "garbage"}), ReadStatus::Ok, 0, "",
       {{0, {1}}}, 0, 0},
      {"OtherEndRecordIsPassedOver", Lines({Rec(0, 0, {1}), ":00000001ff", ":00000001FF  ", Rec(0, 1, {2})}),
       ReadStatus::Ok, 0, "", {{0, {1, 2}}}, 0, 1},
      {"StartRecordsPassedOver", Lines({Rec(3, 0, {0, 0, 0, 0}), Rec(5, 0, {0, 0, 0, 0}), Rec(0, 8, {8})}),
       ReadStatus::Ok, 0, "", {{8, {8}}}, 8, 8},
      {"OverlappingRecordsLaterWins", Lines({Rec(0, 0x10, {1, 2, 3}), Rec(0, 0x11, {9})}), ReadStatus::Ok, 0, "",
       {{0x10, {1, 9, 3}}}, 0x10, 0x12, 2},
      {"NoDataRecords", Lines({Ext(4, 0), ":00000001FF"}), ReadStatus::Ok, 0, "", {}, 0xFFFFFFFF, 0},
      {"EmptyFile", "", ReadStatus::Ok, 0, "", {}, 0xFFFFFFFF, 0},
  };
}

// Each case is written to its own file in the scratch directory and read fresh into a new
// StagedImage.
TEST_F(Readers, HexFiles) {
  for (const auto& c : HexCases()) {
    SCOPED_TRACE(c.name);
    std::string path = WriteTestFile(std::string(c.name) + ".hex", c.text);
    js_->LoadSum = 0;
    js_->FileStartAddr = 0;
    // A value no case expects, so the check below shows the reader overwrote it.
    uint32_t highest = 0x12345;
    StagedImage image;
    ReadOutcome r = ReadHexFile(path, image, js_->FileStartAddr, highest);
    Store(image);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.line, c.line);
    // An empty reason word is found at position 0 of any string, so successful cases accept
    // whatever reason is reported.
    EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
    EXPECT_EQ(js_->FileStartAddr, c.start);
    EXPECT_EQ(highest, c.highest);
    EXPECT_EQ(js_->LoadSum, SumOf(c.stored) + c.extraSum);
    ExpectStoredOnly(c.stored);
  }
}

// A Motorola S-record with its count and checksum worked out here,
// independently of the reader.
std::string SRec(char type, uint32_t address, std::vector<uint8_t> data, int checksumDelta = 0) {
  // Address bytes by record type: 2, 6 and 8 use three, 3 and 7 use four, and the rest (0, 1, 5,
  // 9) use two.
  const size_t addressBytes = std::string_view("268").find(type) != std::string_view::npos  ? 3
                              : std::string_view("37").find(type) != std::string_view::npos ? 4
                                                                                            : 2;
  // The count byte covers the address, the data and the checksum, but not itself.
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(addressBytes + data.size() + 1)};
  // The address goes out big-endian, from its highest byte down to its lowest.
  for (size_t i = addressBytes; i-- > 0;) bytes.push_back(static_cast<uint8_t>(address >> (8 * i)));
  bytes.insert(bytes.end(), data.begin(), data.end());
  unsigned sum = std::accumulate(bytes.begin(), bytes.end(), 0u);
  // The checksum is the ones' complement of the low byte of the sum of count, address and data.
  // For S1 05 0010 AA BB the sum is 0x17A, so the checksum is 0x85, as written by hand in one of
  // the cases.
  bytes.push_back(static_cast<uint8_t>(~sum + checksumDelta));
  std::string out = "S";
  out += type;
  char hex[3];
  for (uint8_t b : bytes) {
    std::snprintf(hex, sizeof hex, "%02X", b);
    out += hex;
  }
  return out;
}

// Replaces the characters from at with text.
std::string Spoil(std::string line, size_t at, const std::string& text) { return line.replace(at, text.size(), text); }

// An S0 header record; its checksum is checked like any other.
const std::string kHeader = SRec('0', 0, {'h', 'd', 'r'});

std::vector<HexCase> SRecordCases() {
  std::vector<uint8_t> b16(16);
  std::iota(b16.begin(), b16.end(), 0x30);
  // A valid record storing 1 and 2 at 0x10 and 0x11, used as the good line ahead of each fault.
  const std::string s1 = SRec('1', 0x0010, {1, 2});
  // In CountsMidwayAndAtTheEnd, the empty S1 and S3 records count as data records for S5 and S6
  // but store nothing, which is why address 0xFFFFFFFF is not refused there. "S2030000FC" declares
  // a count of 3, which cannot hold three address bytes plus the checksum. Records after an S7, S8
  // or S9 are never read, so a bad checksum there goes unnoticed.
  return {
      {"AllThreeWidths",
       Lines({kHeader, SRec('1', 0x1000, {1, 2, 3}), SRec('2', 0x123456, {4, 5}), SRec('3', 0x08000000, {6}),
              SRec('5', 3, {}), SRec('9', 0, {})}),
       ReadStatus::Ok, 0, "", {{0x1000, {1, 2, 3}}, {0x123456, {4, 5}}, {0x08000000, {6}}}, 0x1000, 0x08000000},
      {"S8EndsTheFile", Lines({SRec('2', 0xFFFF, b16), SRec('8', 0x100, {}), "garbage"}), ReadStatus::Ok, 0, "",
       {{0xFFFF, b16}}, 0xFFFF, 0x1000E},
      {"S7EndsTheFile", Lines({SRec('3', 0x40, {9}), SRec('7', 0x40, {}), SRec('1', 0, {1}, 1)}), ReadStatus::Ok,
       0, "", {{0x40, {9}}}, 0x40, 0x40},
      {"GapsAndRecordsOutOfOrder", Lines({SRec('1', 0x0200, {0xA0, 0xA1}), SRec('1', 0x0100, b16)}),
       ReadStatus::Ok, 0, "", {{0x100, b16}, {0x200, {0xA0, 0xA1}}}, 0x100, 0x201},
      {"RecordEndingAtTheLastByte", Lines({SRec('3', kLast, {0x5A})}), ReadStatus::Ok, 0, "", {{kLast, {0x5A}}},
       kLast, kLast},
      {"RecordOneBytePastTheBuffer", Lines({SRec('1', 0, {7}), SRec('3', kLast, {0x5A, 0x5B})}),
       ReadStatus::BadRecord, 2, "outside", {{0, {7}}}, 0, 0},
      {"AddressAtTheTopOfTheAddressSpace", Lines({SRec('3', 0xFFFFFFFF, {1, 2})}), ReadStatus::BadRecord, 1,
       "outside", {}, 0xFFFFFFFF, 0},
      {"BadChecksumStoresNothing", Lines({SRec('1', 0, {1, 2}), SRec('1', 0x100, {3, 4}, 1), SRec('1', 0x200, {5})}),
       ReadStatus::BadRecord, 2, "checksum", {{0, {1, 2}}}, 0, 1},
      {"ChecksumOfTheHeaderChecked", Lines({SRec('0', 0, {'h'}, -1), s1}), ReadStatus::BadRecord, 1, "checksum",
       {}, 0xFFFFFFFF, 0},
      {"ChecksumOfTheEndChecked", Lines({s1, SRec('9', 0, {}, 1)}), ReadStatus::BadRecord, 2, "checksum",
       {{0x10, {1, 2}}}, 0x10, 0x11},
      {"CountLargerThanTheLine", Lines({s1, SRec('1', 0x20, b16).erase(8, 2)}), ReadStatus::BadRecord, 2,
       "length", {{0x10, {1, 2}}}, 0x10, 0x11},
      {"CountSmallerThanTheLine", Lines({s1 + "00"}), ReadStatus::BadRecord, 1, "length", {}, 0xFFFFFFFF, 0},
      {"CountTooSmallForTheAddress", Lines({"S2030000FC"}), ReadStatus::BadRecord, 1, "too small", {},
       0xFFFFFFFF, 0},
      {"ShortLine", Lines({s1, "S1"}), ReadStatus::BadRecord, 2, "length", {{0x10, {1, 2}}}, 0x10, 0x11},
      {"NonHexInData", Lines({Spoil(s1, 8, "G")}), ReadStatus::BadRecord, 1, "hex digit", {}, 0xFFFFFFFF, 0},
      {"NonHexInCount", Lines({Spoil(s1, 2, "x")}), ReadStatus::BadRecord, 1, "hex digit", {}, 0xFFFFFFFF, 0},
      {"NonHexInChecksum", Lines({Spoil(s1, s1.size() - 1, "Z")}), ReadStatus::BadRecord, 1, "hex digit", {},
       0xFFFFFFFF, 0},
      {"ReservedS4", Lines({s1, "S4030000FC"}), ReadStatus::BadRecord, 2, "record type", {{0x10, {1, 2}}}, 0x10,
       0x11},
      {"NoTypeDigit", Lines({"SX030000FC"}), ReadStatus::BadRecord, 1, "record type", {}, 0xFFFFFFFF, 0},
      {"NoS", Lines({s1, ":0100000001FE"}), ReadStatus::BadRecord, 2, "'S'", {{0x10, {1, 2}}}, 0x10, 0x11},
      {"LowerCaseS", Lines({Spoil(s1, 0, "s")}), ReadStatus::BadRecord, 1, "'S'", {}, 0xFFFFFFFF, 0},
      {"BlankLineInTheMiddle", Lines({s1, "", SRec('1', 0x20, {3})}), ReadStatus::BadRecord, 2, "'S'",
       {{0x10, {1, 2}}}, 0x10, 0x11},
      {"BlankLinesAtTheEnd", Lines({s1, "", " \t"}), ReadStatus::Ok, 0, "", {{0x10, {1, 2}}}, 0x10, 0x11},
      {"WrongS5Count", Lines({s1, SRec('1', 0x20, {3}), SRec('5', 1, {})}), ReadStatus::BadRecord, 3, "record count",
       {{0x10, {1, 2}}, {0x20, {3}}}, 0x10, 0x20},
      {"WrongS6Count", Lines({s1, SRec('6', 2, {}), SRec('1', 0x20, {3})}), ReadStatus::BadRecord, 2,
       "record count", {{0x10, {1, 2}}}, 0x10, 0x11},
      {"CountsMidwayAndAtTheEnd",
       Lines({s1, SRec('5', 1, {}), SRec('1', 0x20, {}), SRec('3', 0xFFFFFFFF, {}), SRec('6', 3, {})}),
       ReadStatus::Ok, 0, "", {{0x10, {1, 2}}}, 0x10, 0x11},
      {"LowerCaseDigitsAndTrailingBlanks",
       Lines({"S1050010aabb85  ", SRec('5', 1, {}) + "\t"}), ReadStatus::Ok, 0, "", {{0x10, {0xAA, 0xBB}}}, 0x10,
       0x11},
      {"CrLf", Lines({kHeader, SRec('2', 0x300, {1, 2, 3, 4}), SRec('5', 1, {}), SRec('8', 0, {})}, "\r\n"),
       ReadStatus::Ok, 0, "", {{0x300, {1, 2, 3, 4}}}, 0x300, 0x303},
      {"MissingEndRecord", Lines({SRec('1', 0x300, {1, 2, 3, 4})}), ReadStatus::Ok, 0, "",
       {{0x300, {1, 2, 3, 4}}}, 0x300, 0x303},
      {"OverlappingRecordsLaterWins", Lines({SRec('1', 0x10, {1, 2, 3}), SRec('3', 0x11, {9})}), ReadStatus::Ok, 0,
       "", {{0x10, {1, 9, 3}}}, 0x10, 0x12, 2},
      {"OnlyTheHeader", Lines({kHeader, SRec('9', 0, {})}), ReadStatus::Ok, 0, "", {}, 0xFFFFFFFF, 0},
      {"EmptyFile", "", ReadStatus::Ok, 0, "", {}, 0xFFFFFFFF, 0},
  };
}

// Same pattern as the HEX cases, except that both bounds start at the sentinel value.
TEST_F(Readers, SRecordFiles) {
  for (const auto& c : SRecordCases()) {
    SCOPED_TRACE(c.name);
    std::string path = WriteTestFile(std::string(c.name) + ".s19", c.text);
    js_->LoadSum = 0;
    uint32_t lowest = 0x12345, highest = 0x12345;
    StagedImage image;
    ReadOutcome r = ReadSRecordFile(path, image, lowest, highest);
    Store(image);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.line, c.line);
    EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
    EXPECT_EQ(lowest, c.start);
    EXPECT_EQ(highest, c.highest);
    EXPECT_EQ(js_->LoadSum, SumOf(c.stored) + c.extraSum);
    ExpectStoredOnly(c.stored);
  }
}

// Files written by srecord's srec_cat, from binary pieces placed at their
// offsets: every address width, gaps between the pieces, line lengths and
// line ends of its choice, and the count and end records it writes.
TEST_F(Readers, SRecordFilesOfAnIndependentWriter) {
  // The tool's path comes from the build as a macro. An empty value, or one containing NOTFOUND,
  // fails the test rather than skipping it.
  const std::string srecCat = KORVAN_SREC_CAT;
  ASSERT_TRUE(!srecCat.empty() && srecCat.find("NOTFOUND") == std::string::npos)
      << "srec_cat (Debian package srecord) is needed: scripts/setup.sh installs it";
  struct Case {
    const char* name;
    // srec_cat may pick a wider address than this minimum but not a narrower one.
    int addressLength;  // the least srec_cat may use
    std::vector<std::pair<uint32_t, size_t>> pieces;  // offset, length
    const char* dataRecord;  // the type it must have written
    std::string options;
    const char* endRecord;  // the end record it must have written, if any
  };
  // In S37, the second piece starts at kLast - 0x100 and is 0x101 bytes long, so it ends exactly
  // on the buffer's last byte. The pieces of each case are listed in ascending order, which the
  // bound checks below rely on.
  const Case cases[] = {
      {"S19", 2, {{0x0010, 100}, {0x1000, 300}, {0xFF00, 0x100}}, "S1", "-obs=16", nullptr},
      {"S19CrLfWithEnd", 2, {{0x4321, 77}}, "S1", "-crlf -execution-start-address=0x4321", "S9"},
      {"S28", 3, {{0xFFF0, 0x40}, {0xABCDE0, 999}}, "S2", "-obs=250 -execution-start-address=0x10", "S8"},
      {"S37", 4, {{0x01000000, 1000}, {kLast - 0x100, 0x101}}, "S3", "-execution-start-address=0", "S7"},
      {"S37ManyRecordsCountedInS6", 4, {{0x100000, 0x210000}}, "S3", "", "S6"},
  };
  // A fixed seed makes the data the same on every run; each byte is taken from bits 16 to 23 of a
  // linear congruential step.
  uint32_t seed = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Segment> segments;
    // Paths are single-quoted for the shell that std::system runs.
    std::string command = "'" + srecCat + "'";
    for (const auto& [offset, length] : c.pieces) {
      Segment s{offset, std::vector<uint8_t>(length)};
      for (uint8_t& b : s.bytes) b = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
      const std::string piece = WriteTestFile(std::string(c.name) + std::to_string(segments.size()) + ".bin",
                                              std::string(s.bytes.begin(), s.bytes.end()));
      // Each binary piece is placed at its offset within the output.
      command += " '" + piece + "' -binary -offset " + std::to_string(offset);
      segments.push_back(std::move(s));
    }
    const std::string path = (TestScratchDir() / (std::string(c.name) + ".srec")).string();
    command += " -o '" + path + "' -motorola -address-length=" + std::to_string(c.addressLength) + " " + c.options;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string text = ReadTestFile(path);
    // Matching after a newline finds the record type at the start of a line other than the first.
    EXPECT_NE(text.find(std::string("\n") + c.dataRecord), std::string::npos);
    if (c.endRecord) {
      EXPECT_NE(text.find(std::string("\n") + c.endRecord), std::string::npos);
    }

    js_->LoadSum = 0;
    uint32_t lowest = 0, highest = 0;
    StagedImage image;
    ReadOutcome r = ReadSRecordFile(path, image, lowest, highest);
    EXPECT_TRUE(r.Ok()) << r.line << ": " << r.reason;
    Store(image);
    // Lowest is the first piece's offset and highest is the last byte of the last piece, for
    // example 0xABCDE0 + 999 - 1 for S28.
    EXPECT_EQ(lowest, c.pieces.front().first);
    EXPECT_EQ(highest, c.pieces.back().first + c.pieces.back().second - 1);
    EXPECT_EQ(js_->LoadSum, SumOf(segments));
    ExpectStoredOnly(segments);
  }
}

// Like HexCase, except the upper bound is the file's end address, not its highest byte.
struct TxtCase {
  const char* name;
  std::string text;
  ReadStatus status;
  uint32_t line;
  const char* reason;
  std::vector<Segment> stored;
  uint32_t start;
  uint32_t end;
};

std::vector<TxtCase> TxtCases() {
  // The end reported whenever every stored byte lies below 0x10000; only bytes above that raise
  // the end to the highest byte.
  constexpr uint32_t k64K = 0xFFFF;  // the end of a file whose data lie below 0x10000
  // An address line with no data after it raises neither bound, as AddressWithoutDataAbove64K
  // shows. Start stays 0xFFFFFFFF until an address is read, and it is 0x10 in DigitSplitByBlank
  // because "@10" came first. Only a lowercase q ends the file.
  return {
      {"SeveralSections", Lines({"@1000", "01 02 0304", "@0200", "AA BB", "  CC", "@2000", "FF 7e", "q"}),
       ReadStatus::Ok, 0, "", {{0x1000, {1, 2, 3, 4}}, {0x200, {0xAA, 0xBB, 0xCC}}, {0x2000, {0xFF, 0x7E}}}, 0x200, k64K},
      {"TrailingBlankAndCrLf", Lines({"@1000 ", "01 02 \t", "q"}, "\r\n"), ReadStatus::Ok, 0, "",
       {{0x1000, {1, 2}}}, 0x1000, k64K},
      {"QuitStopsReading", Lines({"@10", "01", "q", "@20", "02"}), ReadStatus::Ok, 0, "", {{0x10, {1}}}, 0x10, k64K},
      {"EmptyLinesSkipped", Lines({"", "@10", "", "01", ""}), ReadStatus::Ok, 0, "", {{0x10, {1}}}, 0x10, k64K},
      {"DataBeforeFirstAddress", Lines({"01 02", "@10", "03"}), ReadStatus::BadRecord, 1, "before", {}, 0xFFFFFFFF, k64K},
      {"OddTrailingDigit", Lines({"@10", "01", "02 0"}), ReadStatus::BadRecord, 3, "odd", {{0x10, {1}}}, 0x10, k64K},
      {"DigitSplitByBlank", Lines({"@10", "0 1"}), ReadStatus::BadRecord, 2, "odd", {}, 0x10, k64K},
      {"NonHexInData", Lines({"@10", "0G"}), ReadStatus::BadRecord, 2, "hex digit", {}, 0x10, k64K},
      {"NonHexInAddress", Lines({"@10x", "01"}), ReadStatus::BadRecord, 1, "hex digit", {}, 0xFFFFFFFF, k64K},
      {"AddressMissing", Lines({"@", "01"}), ReadStatus::BadRecord, 1, "missing", {}, 0xFFFFFFFF, k64K},
      {"LastByteOfTheBuffer", Lines({"@8200000", "5A", "q"}), ReadStatus::Ok, 0, "", {{kLast, {0x5A}}}, kLast, kLast},
      {"DataPastTheBuffer", Lines({"@8200000", "5A5B"}), ReadStatus::BadRecord, 2, "outside", {}, kLast, k64K},
      {"AddressPastTheBuffer", Lines({"@8200001", "5A"}), ReadStatus::BadRecord, 1, "outside", {}, 0xFFFFFFFF, k64K},
      {"HugeAddress", Lines({"@123456789ABCDEF0123", "5A"}), ReadStatus::BadRecord, 1, "outside", {}, 0xFFFFFFFF, k64K},
      {"UpperCaseQIsNoEnd", Lines({"@10", "Q"}), ReadStatus::BadRecord, 2, "hex digit", {}, 0x10, k64K},
      // The file's range: 0xFFFF while every byte lies below 0x10000, else
      // up to its highest byte.
      {"EndsAtTheLastByteBelow64K", Lines({"@FFFE", "01 02", "q"}), ReadStatus::Ok, 0, "", {{0xFFFE, {1, 2}}},
       0xFFFE, k64K},
      {"Above64K", Lines({"@10000", "01 02", "@20000", "03", "q"}), ReadStatus::Ok, 0, "",
       {{0x10000, {1, 2}}, {0x20000, {3}}}, 0x10000, 0x20000},
      {"Spanning64K", Lines({"@FFFE", "01 02 03 04", "q"}), ReadStatus::Ok, 0, "", {{0xFFFE, {1, 2, 3, 4}}},
       0xFFFE, 0x10001},
      {"HighestByteBelowAnEarlierSection", Lines({"@30000", "01", "@10000", "02 03", "q"}), ReadStatus::Ok, 0, "",
       {{0x30000, {1}}, {0x10000, {2, 3}}}, 0x10000, 0x30000},
      {"AddressWithoutDataAbove64K", Lines({"@20000", "@100", "01", "q"}), ReadStatus::Ok, 0, "", {{0x100, {1}}},
       0x100, k64K},
  };
}

// Both bounds start at 0 and are overwritten by the reader.
TEST_F(Readers, TxtFiles) {
  for (const auto& c : TxtCases()) {
    SCOPED_TRACE(c.name);
    std::string path = WriteTestFile(std::string(c.name) + ".txt", c.text);
    js_->LoadSum = 0;
    uint32_t start = 0, end = 0;
    StagedImage image;
    ReadOutcome r = ReadTxtFile(path, image, start, end);
    Store(image);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.line, c.line);
    EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(js_->LoadSum, SumOf(c.stored));
    ExpectStoredOnly(c.stored);
  }
}

// 300 bytes written as 900 characters on a single line, all of which must be read as data at 0x40
// to 0x16B.
TEST_F(Readers, LongTxtLineIsReadWhole) {
  std::string data;
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 300; ++i) {
    data += "5A ";
    bytes.push_back(0x5A);
  }
  std::string path = WriteTestFile("long.txt", Lines({"@40", data}));
  js_->LoadSum = 0;
  uint32_t start = 0, end = 0;
  StagedImage image;
  ASSERT_TRUE(ReadTxtFile(path, image, start, end).Ok());
  Store(image);
  ExpectStoredOnly({{0x40, bytes}});
}

TEST_F(Readers, BinFiles) {
  struct Case {
    const char* name;
    size_t fileSize;
    // lastIndexIn is the highest index the reader may store; lastIndexOut is the last index it did
    // store.
    uint32_t lastIndexIn, lastIndexOut;
  };
  // Only lastIndexIn + 1 bytes are taken from a larger file (20 bytes give 15). A 10-byte file
  // gives 9, and an empty one gives 0xFFFFFFFF, one below 0.
  const Case cases[] = {
      {"LargerThanChip", 20, 15, 15},
      {"SmallerThanChip", 10, 15, 9},
      {"SameAsChip", 16, 15, 15},
      {"Empty", 0, 15, 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string content;
    for (size_t i = 0; i < c.fileSize; ++i) content += static_cast<char>(0x10 + i);
    std::string path = WriteTestFile(std::string(c.name) + ".bin", content);
    js_->LoadSum = 0;
    uint32_t last = c.lastIndexIn;
    StagedImage image;
    ASSERT_TRUE(ReadBinFile(path, image, last).Ok());
    Store(image);
    EXPECT_EQ(last, c.lastIndexOut);
    Segment stored{0, {}};
    // Expected bytes are the file's contents cut at lastIndexIn + 1, starting at address 0.
    for (size_t i = 0; i < std::min<size_t>(c.fileSize, c.lastIndexIn + 1); ++i) stored.bytes.push_back(0x10 + i);
    EXPECT_EQ(js_->LoadSum, SumOf({stored}));
    ExpectStoredOnly({stored});
  }
}

// A missing file gives OpenFailed from each reader and leaves the binary reader's last index
// unchanged. The one image passed to all four must still hold nothing when stored.
TEST_F(Readers, MissingFilesAreReportedNotRead) {
  uint32_t last = 15, highest = 0, start = 0, end = 0;
  const std::string missing = (TestScratchDir() / "no-such-file").string();
  StagedImage image;
  EXPECT_EQ(ReadBinFile(missing, image, last).status, ReadStatus::OpenFailed);
  EXPECT_EQ(last, 15u);
  EXPECT_EQ(ReadHexFile(missing, image, start, highest).status, ReadStatus::OpenFailed);
  EXPECT_EQ(ReadTxtFile(missing, image, start, end).status, ReadStatus::OpenFailed);
  EXPECT_EQ(ReadSRecordFile(missing, image, start, highest).status, ReadStatus::OpenFailed);
  Store(image);
  ExpectStoredOnly({});
}

// The file always holds lastIndex + 1 bytes from the source's start, and a second write replaces
// it instead of appending.
TEST(WriteBinFile, WritesLastIndexPlusOneBytes) {
  const std::vector<uint8_t> src = {1, 2, 3, 4, 5};
  std::string path = (TestScratchDir() / "out.bin").string();
  ASSERT_TRUE(WriteBinFile(src, path, 0));
  EXPECT_EQ(ReadTestFile(path), std::string("\x01", 1));
  ASSERT_TRUE(WriteBinFile(src, path, 4));  // overwrites
  EXPECT_EQ(ReadTestFile(path), std::string("\x01\x02\x03\x04\x05", 5));
  // Index 5 would need a sixth byte from a five-byte source.
  EXPECT_FALSE(WriteBinFile(src, path, 5));  // past the source
  EXPECT_FALSE(WriteBinFile(src, (TestScratchDir() / "no-dir" / "x.bin").string(), 0));
}

// The kind comes from the last extension of the file name alone, compared without regard to case.
// Anything not recognised, including a directory name with an extension, a doubled extension or no
// extension, falls back to Bin.
TEST(DataFileKind, ChosenByUpperCasedExtension) {
  EXPECT_EQ(DataFileKindFor("/a/b/image.HEX"), DataFileKind::Hex);
  EXPECT_EQ(DataFileKindFor("image.hex"), DataFileKind::Hex);
  EXPECT_EQ(DataFileKindFor("image.Txt"), DataFileKind::Txt);
  EXPECT_EQ(DataFileKindFor("image.bin"), DataFileKind::Bin);
  for (const char* name : {"image.s19", "image.S19", "a.S28", "a.s37", "a.S1", "a.s2", "a.S3", "a.sx", "a.SX",
                           "a.srec", "a.SRec", "a.mot", "a.MOT"})
    EXPECT_EQ(DataFileKindFor(name), DataFileKind::SRecord) << name;
  for (const char* name : {"a.s4", "a.s", "a.s190", "a.s19.bak", "s19", "a.mott"})
    EXPECT_EQ(DataFileKindFor(name), DataFileKind::Bin) << name;
  EXPECT_EQ(DataFileKindFor("image"), DataFileKind::Bin);
  EXPECT_EQ(DataFileKindFor("dir.hex/image"), DataFileKind::Bin);
  EXPECT_EQ(DataFileKindFor("image.hex.bak"), DataFileKind::Bin);
}

}  // namespace

namespace {

TEST_F(Readers, ALineLongerThanABlockIsRefusedNotGrown) {
  std::string text = Lines({"@10", "01"}) + std::string(5u << 20, 'A');  // no line end at all
  std::string path = WriteTestFile("huge.txt", text);
  js_->LoadSum = 0;
  uint32_t start = 0, end = 0;
  StagedImage image;
  ReadOutcome r = ReadTxtFile(path, image, start, end);
  Store(image);
  EXPECT_EQ(r.status, ReadStatus::BadRecord);
  EXPECT_EQ(r.line, 3u);
  EXPECT_EQ(r.reason, "line too long");
  ExpectStoredOnly({{0x10, {1}}});

  // All ':' characters with no line end make one overlong first line; only the status and the line
  // are checked for the HEX reader.
  path = WriteTestFile("huge.hex", std::string(5u << 20, ':'));
  uint32_t highest = 0;
  StagedImage hexImage;
  r = ReadHexFile(path, hexImage, start, highest);
  Store(hexImage);
  EXPECT_EQ(r.status, ReadStatus::BadRecord);
  EXPECT_EQ(r.line, 1u);
  ExpectStoredOnly({});

  // The overlong S-record line is the second, after one good record at 0x20.
  path = WriteTestFile("huge.s19", Lines({SRec('1', 0x20, {3})}) + "S1" + std::string(5u << 20, '0'));
  StagedImage sImage;
  r = ReadSRecordFile(path, sImage, start, highest);
  Store(sImage);
  EXPECT_EQ(r.status, ReadStatus::BadRecord);
  EXPECT_EQ(r.line, 2u);
  EXPECT_EQ(r.reason, "line too long");
  ExpectStoredOnly({{0x20, {3}}});
}

}  // namespace

namespace {

// The staged image replaces the whole buffer: runs in the order read (a
// later one over an earlier one wins), the blank everywhere else, whatever
// the buffer held before.
TEST(StagedImage, WriteIntoMakesTheBufferTheImage) {
  StagedImage image;
  const uint8_t a[] = {1, 2, 3, 4}, b[] = {5, 6}, c[] = {9};
  // A run that starts where the previous one ends joins it (10 to 15 becomes one run). A write
  // over an existing run starts a run of its own, giving three runs.
  image.Add(10, a, 4);
  image.Add(14, b, 2);  // adjacent: one run
  image.Add(2, c, 1);
  image.Add(11, c, 1);  // over the first run
  EXPECT_EQ(image.Runs().size(), 3u);
  // The counts go by writes, not by distinct addresses: below 12 there are 2, 10, 11 and 11 again,
  // and from 12 there are 12 to 15.
  EXPECT_EQ(image.BytesBelow(12), 4u);  // 2, 10, 11 and 11 again
  EXPECT_EQ(image.BytesFrom(12), 4u);

  // Every 0xAA must be replaced: the runs are applied in order and every other byte gets the blank
  // value.
  std::vector<uint8_t> buffer(20, 0xAA);
  image.WriteInto(buffer, 0xFF);
  std::vector<uint8_t> expected(20, 0xFF);
  expected[2] = 9;
  const uint8_t run[] = {1, 9, 3, 4, 5, 6};
  std::copy(std::begin(run), std::end(run), expected.begin() + 10);
  EXPECT_EQ(buffer, expected);
}

// A direct image is its buffer as it is read: the same runs and counts, the
// bytes in place at once, nothing ever written past the buffer's end, and a
// discarded one blank again.
TEST(StagedImage, DirectImageStoresInPlaceAndStaysInsideItsBuffer) {
  std::vector<uint8_t> buffer(20, 0xAA);
  // A direct image blanks its whole buffer as soon as it is made.
  StagedImage image = StagedImage::Direct(buffer, 0xFF);
  EXPECT_EQ(buffer, std::vector<uint8_t>(20, 0xFF));
  const uint8_t a[] = {1, 2, 3, 4}, b[] = {5, 6}, c[] = {9};
  image.Add(10, a, 4);
  image.Add(14, b, 2);
  image.Add(2, c, 1);
  image.Add(11, c, 1);
  EXPECT_EQ(image.Runs().size(), 3u);
  EXPECT_EQ(image.BytesBelow(12), 4u);
  EXPECT_EQ(image.BytesFrom(12), 4u);
  std::vector<uint8_t> expected(20, 0xFF);
  expected[2] = 9;
  const uint8_t run[] = {1, 9, 3, 4, 5, 6};
  std::copy(std::begin(run), std::end(run), expected.begin() + 10);
  EXPECT_EQ(buffer, expected);
  // The runs are already in place, so writing the image into its own buffer changes nothing.
  image.WriteInto(buffer, 0xFF);  // already there
  EXPECT_EQ(buffer, expected);

  // Three bytes at 18 would reach index 20 of a 20-byte buffer; the call throws before writing
  // anything.
  EXPECT_THROW(image.Append(18, 3), std::logic_error);
  EXPECT_EQ(buffer, expected);
  // Discarding returns the buffer to the blank value everywhere.
  image.Discard(0xFF);
  EXPECT_EQ(buffer, std::vector<uint8_t>(20, 0xFF));
}

}  // namespace
