/*
 * Reads a hex text data file into a StagedImage. An '@' line sets the address, the other lines
 * carry hex byte pairs stored from that address on, and a line starting with 'q' ends the file.
 * TxtParser decodes each data line whole before storing any of it, so a refused line stores
 * nothing, while earlier lines already sit in the image. The reader reports the lowest address
 * line as start and an end derived from the highest byte stored.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "files/DataFiles.h"
#include "files/LineReader.h"
#include "messages/Messages.h"
#include "protocol/JobState.h"

namespace {

// CR counts as space, so CRLF lines parse like LF ones.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

struct TxtParser {
  explicit TxtParser(StagedImage& i) : image(i) {}

  StagedImage& image;
  bool haveAddress = false;
  uint64_t address = 0;
  // Left at 0xFFFFFFFF when the file has no address line, and then reported as the start.
  uint32_t lowest = 0xFFFFFFFF;
  uint64_t highest = 0;  // the highest address a byte was stored at
  bool stored = false;
  std::vector<uint8_t> bytes;  // one data line, decoded before anything is stored

  // Empty string when the line is accepted, else the reason.
  std::string_view AddressLine(std::string_view digits) {
    // The bound is checked after every digit, so value never overflows. Spaces inside the address
    // are skipped: "@1 000" gives 0x1000.
    uint64_t value = 0;
    bool any = false;
    for (char c : digits) {
      if (IsSpace(c)) continue;
      uint8_t d = StrictHexValue(c);
      if (d == kNotHex) return msg::Text("character that is not a hex digit");
      value = value * 16 + d;
      if (value >= kDataBufferSize) return msg::Text("address outside the data buffer");
      any = true;
    }
    if (!any) return msg::Text("address missing");
    address = value;
    haveAddress = true;
    // The lowest address line counts for start even when no data follows it.
    if (value < lowest) lowest = static_cast<uint32_t>(value);
    return {};
  }

  std::string_view DataLine(std::string_view text) {
    if (!haveAddress) return msg::Text("data before the first address line");
    bytes.clear();
    for (size_t i = 0; i < text.size(); ++i) {
      if (IsSpace(text[i])) continue;
      uint8_t hi = StrictHexValue(text[i]);
      if (hi == kNotHex) return msg::Text("character that is not a hex digit");
      // A digit in the last position has no partner.
      if (i + 1 >= text.size()) return msg::Text("odd number of hex digits");
      uint8_t lo = StrictHexValue(text[i + 1]);
      if (lo == kNotHex)
        return IsSpace(text[i + 1]) ? msg::Text("odd number of hex digits")
                                    : msg::Text("character that is not a hex digit");
      bytes.push_back(static_cast<uint8_t>(hi << 4 | lo));
      // Pairs must be adjacent: "A B" stops at the space after A and is refused as odd.
      ++i;
    }
    // Checked before Add, so a line that crosses the buffer's end stores none of its bytes.
    if (address + bytes.size() > kDataBufferSize) return msg::Text("data outside the data buffer");
    image.Add(static_cast<uint32_t>(address), bytes.data(), bytes.size());
    uint32_t added = 0;
    // The 32-bit sum wraps silently on very large files.
    for (uint8_t b : bytes) added += b;
    image.LoadSum += added;
    if (!bytes.empty()) {
      highest = std::max(highest, address + bytes.size() - 1);
      stored = true;
    }
    // The next data line continues right after this one without a new '@'.
    address += bytes.size();
    return {};
  }
};

}  // namespace

ReadOutcome ReadTxtFile(const std::string& fileName, StagedImage& image, uint32_t& start,
                        uint32_t& end) {
  LineReader reader(fileName);
  if (!reader.IsOpen()) return {ReadStatus::OpenFailed, 0, {}};
  ReserveForHexText(image, fileName);

  TxtParser parser(image);
  ReadOutcome outcome;
  std::string_view line;
  while (reader.Next(line)) {
    size_t first = 0;
    while (first < line.size() && IsSpace(line[first])) ++first;
    if (first == line.size()) continue;  // empty line
    std::string_view rest = line.substr(first);
    // Only a lowercase 'q' after leading spaces ends the read; the rest of that line and of the
    // file is ignored.
    if (rest[0] == 'q') break;
    std::string_view refusal = rest[0] == '@' ? parser.AddressLine(rest.substr(1)) : parser.DataLine(rest);
    if (!refusal.empty()) {
      outcome = {ReadStatus::BadRecord, reader.LineNumber(), std::string(refusal)};
      break;
    }
  }
  EndLineRead(reader, outcome);
  // parser.lowest comes from address lines only, not from stored bytes.
  start = parser.lowest;
  // A file within the first 64 KB ends at 0xFFFF, as such files always
  // have; one with data above that ends at its highest byte, so that its
  // range and checksums cover its data.
  end = parser.stored && parser.highest > 0xFFFF ? static_cast<uint32_t>(parser.highest) : 0xFFFF;
  return outcome;
}
