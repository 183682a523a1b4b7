#include <string_view>

#include "files/DataFiles.h"
#include "files/LineReader.h"
#include "messages/Messages.h"
#include "protocol/JobState.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Address bytes of each record type; 0 for a type that does not exist.
constexpr size_t AddressBytes(char type) {
  switch (type) {
    case '0': case '1': case '5': case '9': return 2;
    case '2': case '6': case '8': return 3;
    case '3': case '7': return 4;
    default: return 0;
  }
}

struct SRecordParser {
  explicit SRecordParser(StagedImage& i) : image(i) {}

  StagedImage& image;
  uint32_t lowest = 0xFFFFFFFF;
  uint32_t highest = 0;
  uint64_t dataRecords = 0;  // S1, S2 and S3 records read, for the S5 and S6 counts
  bool ended = false;        // an S7, S8 or S9 record was read

  // Empty when the line is accepted, else why it was refused. Nothing of a
  // refused line is stored.
  std::string_view Line(std::string_view line) {
    if (line.empty() || line[0] != 'S') return msg::Text("line does not begin with 'S'");
    size_t len = line.size();
    while (len > 1 && IsBlank(line[len - 1])) --len;  // trailing blanks carry nothing
    if (len < 4) return msg::Text("line length does not match the record");
    const char type = line[1];
    const size_t addressBytes = AddressBytes(type);
    if (addressBytes == 0) return msg::Text("unknown record type");

    // Count, then address, data and checksum: the count covers all but itself.
    uint8_t rec[1 + 255];
    uint32_t sum = 0;
    if (!DecodeHexPairs(line.data() + 2, 1, rec, sum)) return msg::Text("character that is not a hex digit");
    const size_t count = rec[0];
    if (len != 4 + 2 * count) return msg::Text("line length does not match the record");
    if (count < addressBytes + 1) return msg::Text("byte count too small for the record type");
    if (!DecodeHexPairs(line.data() + 4, count, rec + 1, sum)) return msg::Text("character that is not a hex digit");
    // The checksum is the ones' complement of the sum of the other bytes.
    if (static_cast<uint8_t>(sum) != 0xFF) return msg::Text("checksum wrong");
    const size_t dataBytes = count - addressBytes - 1;
    uint32_t address = 0, headerSum = count;
    for (size_t i = 1; i <= addressBytes; ++i) {
      address = address << 8 | rec[i];
      headerSum += rec[i];
    }
    const uint32_t dataSum = sum - headerSum - rec[count];

    switch (type) {
      case '1': case '2': case '3': {
        if (dataBytes != 0 && uint64_t{address} + dataBytes > kDataBufferSize)
          return msg::Text("data outside the data buffer");
        ++dataRecords;
        if (dataBytes == 0) return {};  // stores nothing, wherever it points
        if (address < lowest) lowest = address;
        const uint32_t last = address + static_cast<uint32_t>(dataBytes) - 1;
        if (last > highest) highest = last;
        image.Add(address, rec + 1 + addressBytes, dataBytes);
        image.LoadSum += dataSum;
        return {};
      }
      case '5': case '6':
        if (address != dataRecords) return msg::Text("record count does not match the data records read");
        return {};
      case '7': case '8': case '9':
        ended = true;
        return {};
      default:  // S0: the header, passed over
        return {};
    }
  }
};

}  // namespace

ReadOutcome ReadSRecordFile(const std::string& fileName, StagedImage& image, uint32_t& lowest,
                            uint32_t& highest) {
  LineReader reader(fileName);
  if (!reader.IsOpen()) return {ReadStatus::OpenFailed, 0, {}};
  ReserveForHexText(image, fileName);

  SRecordParser parser(image);
  uint32_t blankLine = 0;  // an empty line is only harmless at the end of the file
  ReadOutcome outcome;
  std::string_view line;
  while (!parser.ended && reader.Next(line)) {
    if (line.find_first_not_of(" \t") == std::string_view::npos) {
      if (blankLine == 0) blankLine = reader.LineNumber();
      continue;
    }
    if (blankLine != 0) {
      outcome = {ReadStatus::BadRecord, blankLine, msg::Text("line does not begin with 'S'")};
      break;
    }
    std::string_view refusal = parser.Line(line);
    if (!refusal.empty()) {
      outcome = {ReadStatus::BadRecord, reader.LineNumber(), std::string(refusal)};
      break;
    }
  }
  EndLineRead(reader, outcome);
  lowest = parser.lowest;
  highest = parser.highest;
  return outcome;
}
