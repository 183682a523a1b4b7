#pragma once
// The data files: raw binary, Intel HEX, Motorola S-record and TI-TXT
// readers, the raw binary writer, and the choice of reader by file extension.
//
// The readers store into a StagedImage, not into DataBuffer, and add every
// byte they store to its LoadSum; the caller copies it into the buffer only
// when the whole file was read. Every record is checked whole, and against
// the end of the data buffer, before anything of it is stored or the file
// range moves; the first bad record stops the reading and is reported with
// its line.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "files/HexDigits.h"
#include "files/StagedImage.h"

enum class ReadStatus {
  Ok,
  OpenFailed,  // the file cannot be opened
  ReadFailed,  // the platform reported a read error
  BadRecord,   // a line of a text file was refused: see line and reason
};

struct ReadOutcome {
  ReadStatus status = ReadStatus::Ok;
  uint32_t line = 0;   // 1-based line of a refused record
  std::string reason;  // why it was refused

  bool Ok() const { return status == ReadStatus::Ok; }
};

// Result codes of ParseHexLine.
enum HexLineResult : int {
  kHexAccepted = 0,      // stored, or a record that is passed over
  kHexNoColon = 1,       // the line does not begin with ':' (an empty line too)
  kHexAddressField = 3,  // extended address record whose address field is not 0000
  kHexChecksum = 4,      // checksum wrong
  kHexRecordType = 5,    // record type other than 0 to 5
  kHexOutside = 6,       // data would lie outside the buffer
  kHexLength = 7,        // the line is shorter or longer than its record
  kHexNotHexDigit = 8,   // a character that is not a hexadecimal digit
};

// The words that name a ParseHexLine result in a refusal.
std::string_view HexLineResultText(int result);

// Reads raw bytes from index 0. lastIndex: in, the highest index that may be
// filled; out, the last index filled (size - 1: 0xFFFFFFFF for an empty file,
// which is an empty range). The bytes past lastIndex are counted in LeftOut.
ReadOutcome ReadBinFile(const std::string& fileName, StagedImage& image, uint32_t& lastIndex);

// Reads an Intel HEX file; lowest := the lowest address stored, highest :=
// the highest (0xFFFFFFFF and 0 when nothing was stored).
ReadOutcome ReadHexFile(const std::string& fileName, StagedImage& image, uint32_t& lowest,
                        uint32_t& highest);

// One HEX record (a line without its line end). base, lowest and highest
// carry over between lines.
int ParseHexLine(std::string_view line, StagedImage& image, uint32_t& base, uint32_t offset,
                 uint32_t& lowest, uint32_t& highest);

// Reads a Motorola S-record file: S1, S2 and S3 data records at their 16-,
// 24- and 32-bit addresses, S0 passed over, S5 and S6 counts checked against
// the data records read, S7, S8 or S9 the end. Every line's byte count and
// checksum is checked. lowest := the lowest address stored, highest := the
// highest (0xFFFFFFFF and 0 when nothing was stored).
ReadOutcome ReadSRecordFile(const std::string& fileName, StagedImage& image, uint32_t& lowest,
                            uint32_t& highest);

// Reads a TI-TXT file. start := the lowest "@" address; end := 0xFFFF when
// every byte stored lies below 0x10000, else the highest address stored.
ReadOutcome ReadTxtFile(const std::string& fileName, StagedImage& image, uint32_t& start,
                        uint32_t& end);

// Writes source bytes 0 to lastIndex (lastIndex + 1 bytes); false when the
// file cannot be written or lastIndex lies outside source.
bool WriteBinFile(std::span<const uint8_t> source, const std::string& fileName, uint32_t lastIndex);

// Room in image for the data of a text file of hex digits: two characters a
// byte, so never more than half the file (up to the data buffer's size).
void ReserveForHexText(StagedImage& image, const std::string& fileName);

class LineReader;
// After the last line a text reader took: a sound outcome becomes a failed
// read when the reader failed, or a refused line when it stopped at one too
// long for a data file.
void EndLineRead(const LineReader& reader, ReadOutcome& outcome);

enum class DataFileKind { Hex, SRecord, Txt, Bin };

// By the upper-cased extension: ".HEX"; ".S19", ".S28", ".S37", ".S1", ".S2",
// ".S3", ".SX", ".SREC" and ".MOT" (the S-records the open dialog offers);
// ".TXT"; every other one is binary.
DataFileKind DataFileKindFor(std::string_view path);
