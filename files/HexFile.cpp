/*
 * Reads Intel HEX text line by line. ReadHexFile stops at the exact end record and hands every
 * other non-blank line to ParseHexLine. ParseHexLine checks the record whole, moves the
 * extended-address base that carries between lines, and stores data records while widening the
 * lowest and highest addresses.
 */
#include "files/DataFiles.h"
#include "files/LineReader.h"
#include "protocol/JobState.h"

namespace {

// Only this exact text ends the reading. An end record written any other way is passed over as
// type 01, and reading goes on.
constexpr std::string_view kEndRecord = ":00000001FF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int ParseHexLine(std::string_view line, StagedImage& image, uint32_t& base, uint32_t offset,
                 uint32_t& lowest, uint32_t& highest) {
  if (line.empty() || line[0] != ':') return kHexNoColon;
  size_t len = line.size();
  while (len > 1 && IsBlank(line[len - 1])) --len;  // trailing blanks carry nothing

  // Header: count, address, type.
  if (len < 9) return kHexLength;
  uint8_t rec[4 + 255 + 1];
  uint32_t headerSum = 0;
  if (!DecodeHexPairs(line.data() + 1, 4, rec, headerSum)) return kHexNotHexDigit;
  const uint8_t count = rec[0];
  const uint32_t address = (uint32_t{rec[1]} << 8) | rec[2];
  const uint8_t type = rec[3];
  // These types are accepted on their header alone, with no check of length or checksum.
  if (type == 0x01 || type == 0x03 || type == 0x05) return kHexAccepted;  // passed over
  if (type > 0x05) return kHexRecordType;

  // The whole record: data and checksum, nothing more, nothing less.
  if (len != 11 + 2 * size_t{count}) return kHexLength;
  uint32_t dataSum = 0;
  if (!DecodeHexPairs(line.data() + 9, count, rec + 4, dataSum)) return kHexNotHexDigit;
  uint32_t checksum = 0;
  if (!DecodeHexPairs(line.data() + 9 + 2 * size_t{count}, 1, rec + 4 + count, checksum)) return kHexNotHexDigit;
  // Every byte of a sound record, checksum included, sums to 0 modulo 256.
  const uint8_t sum = static_cast<uint8_t>(headerSum + dataSum + checksum);

  if (type == 0x02 || type == 0x04) {
    if (address != 0) return kHexAddressField;
    if (count != 2) return kHexLength;
    if (sum != 0) return kHexChecksum;
    uint32_t value = (uint32_t{rec[4]} << 8) | rec[5];
    // ":020000040001F9" sets base 0x10000, and type 02 with value 0x1000 gives 0x10000 too.
    base = type == 0x02 ? value * 16 : value * 65536;
    return kHexAccepted;
  }

  // Data record.
  if (sum != 0) return kHexChecksum;
  if (count == 0) return kHexAccepted;
  const uint32_t addr = base + address;
  const uint64_t index = uint64_t{addr} - offset;
  // Checked before any byte is stored or the bounds move, so a refused record leaves the image and
  // the range untouched.
  if (uint64_t{addr} < offset || index + count > kDataBufferSize) return kHexOutside;
  if (addr < lowest) lowest = addr;
  if (addr + count - 1 > highest) highest = addr + count - 1;
  image.Add(static_cast<uint32_t>(index), rec + 4, count);
  // LoadSum takes the data bytes only, not the count, address or checksum.
  image.LoadSum += dataSum;
  return kHexAccepted;
}

ReadOutcome ReadHexFile(const std::string& fileName, StagedImage& image, uint32_t& lowest,
                        uint32_t& highest) {
  LineReader reader(fileName);
  if (!reader.IsOpen()) return {ReadStatus::OpenFailed, 0, {}};
  ReserveForHexText(image, fileName);

  uint32_t base = 0, low = 0xFFFFFFFF, high = 0;
  uint32_t blankLine = 0;  // an empty line is only harmless at the end of the file
  ReadOutcome outcome;
  std::string_view line;
  while (reader.Next(line)) {
    if (line == kEndRecord) break;
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
      if (blankLine == 0) blankLine = reader.LineNumber();
      continue;
    }
    if (blankLine != 0) {
      outcome = {ReadStatus::BadRecord, blankLine, std::string(HexLineResultText(kHexNoColon))};
      break;
    }
    int result = ParseHexLine(line, image, base, 0, low, high);
    if (result != kHexAccepted) {
      outcome = {ReadStatus::BadRecord, reader.LineNumber(), std::string(HexLineResultText(result))};
      break;
    }
  }
  EndLineRead(reader, outcome);
  lowest = low;
  highest = high;
  return outcome;
}
