/*
 * Helpers that the readers share: the words for each ParseHexLine result, room reserved before a
 * hex text is read, the closing check on a LineReader, and the choice of reader by extension.
 */
#include "files/DataFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

#include "files/LineReader.h"
#include "messages/Messages.h"
#include "protocol/JobState.h"

std::string_view HexLineResultText(int result) {
  switch (result) {
    case kHexAccepted: return msg::Text("record accepted");
    case kHexNoColon: return msg::Text("line does not begin with ':'");
    case kHexAddressField: return msg::Text("extended address record with an address field other than 0000");
    case kHexChecksum: return msg::Text("checksum wrong");
    case kHexRecordType: return msg::Text("unknown record type");
    case kHexOutside: return msg::Text("data outside the data buffer");
    case kHexLength: return msg::Text("line length does not match the record");
    case kHexNotHexDigit: return msg::Text("character that is not a hex digit");
    // Any code without its own case, such as 2, ends here.
    default: return msg::Text("bad record");
  }
}

void ReserveForHexText(StagedImage& image, const std::string& fileName) {
  std::error_code ec;
  const uint64_t fileSize = std::filesystem::file_size(fileName, ec);
  // Nothing is reserved when the size cannot be had. A 1000-character file reserves 500 bytes.
  if (!ec) image.Reserve(static_cast<size_t>(std::min<uint64_t>(fileSize / 2, kDataBufferSize)));
}

void EndLineRead(const LineReader& reader, ReadOutcome& outcome) {
  // Only a sound outcome changes, so a record refused earlier keeps its line and reason.
  if (outcome.Ok() && reader.Failed()) outcome.status = ReadStatus::ReadFailed;
  // The line too long is the one after the last line taken, hence LineNumber() + 1.
  if (outcome.Ok() && reader.LineTooLong())
    outcome = {ReadStatus::BadRecord, reader.LineNumber() + 1, msg::Text("line too long")};
}

DataFileKind DataFileKindFor(std::string_view path) {
  size_t slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  // Only the last path part is searched, so "dir.v2/image" has no extension and counts as binary,
  // while "a.tar.hex" is HEX.
  if (dot == std::string_view::npos) return DataFileKind::Bin;
  std::string ext(name.substr(dot));
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (ext == ".HEX") return DataFileKind::Hex;
  if (ext == ".TXT") return DataFileKind::Txt;
  for (std::string_view s : {".S19", ".S28", ".S37", ".S1", ".S2", ".S3", ".SX", ".SREC", ".MOT"})
    if (ext == s) return DataFileKind::SRecord;
  return DataFileKind::Bin;
}
