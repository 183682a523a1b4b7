// The unit's commands on its chip and on its stored image.
#include <algorithm>
#include <cstring>

#include "SimUnit.h"

namespace unitsim {

namespace {

// Every chip command opens with a 48-byte block of chip parameters, which ChipParams::From
// decodes. Pages of the 528-byte family are 512 data bytes and 16 spare bytes, and one such block
// is 8 pages. Streams go in 32 KB blocks, and downloads in 64 KB rounds.
constexpr size_t kBlockSize = 48;  // chip-parameter block
constexpr size_t kPage = 512;
constexpr size_t kSpare = 16;
constexpr size_t kPages = 8;
constexpr uint64_t kStreamBlock = 32 * 1024;
constexpr uint64_t kRound = 64 * 1024;

// Little-endian reads. Le32 joins two 16-bit halves, the low half first.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | uint32_t{Le16(p + 2)} << 16; }

// A plain byte sum that wraps modulo 2^32.
uint32_t Sum(const uint8_t* p, size_t n) {
  uint32_t s = 0;
  for (size_t i = 0; i < n; ++i) s += p[i];
  return s;
}

// A block of 8 pages at `kb` (kilobytes of page data) that reaches past the
// last page of a chip with 528-byte pages; a size under one page tells none.
bool PastLastPage(const ChipParams& chip, uint64_t kb) {
  // The block's first page is kb × 1024 / 512 = 2 × kb. With 16 pages (ChipSize 8448), kb 4 starts
  // at page 8 and 8 + 8 = 16 still fits, while kb 5 starts at page 10 and 18 > 16 is refused.
  const uint64_t pages = chip.ChipSize / (kPage + kSpare);
  return pages != 0 && kb * 1024 / kPage + kPages > pages;
}

}  // namespace

// `b` must hold the full 48-byte block, since the last field read ends at byte 47. The callers
// check the payload length first.
ChipParams ChipParams::From(const uint8_t* b) {
  ChipParams c;
  c.Family = b[4];
  c.SubType = b[5];
  c.ChipSize = Le32(b + 16);
  c.DataSizeKB = Le16(b + 20);
  c.ChipId1 = b[30];
  c.ChipId2 = b[31];
  c.DataCRC16 = Le16(b + 26);
  c.DataSum16 = Le16(b + 28);
  c.ChipSum32 = Le32(b + 44);
  return c;
}

void SimUnit::ProgramByte(uint64_t address) {
  // This only acts with WeakChip set. Every address in weakBytes_ makes later completions report
  // kStatusVerifyError until an erase clears the list.
  if (!config_.WeakChip || address >= chip_.Capacity()) return;
  // The cell does not take the value: one bit stays wrong.
  uint8_t b = static_cast<uint8_t>(chip_.At(address) ^ 0x01);
  chip_.Write(address, &b, 1);
  weakBytes_.push_back(address);
}

namespace {

// The length of the piece of [address, address + length) up to the next edge
// of the image's spare window, and whether that piece lies inside it.
size_t ImagePiece(uint64_t address, size_t length, bool pages528, bool& inSpare) {
  // Without 528-byte pages the whole range is one chip piece. Before the window, the piece ends at
  // the window's start, and inside it, at its end. Past the window the edge is UINT64_MAX, so the
  // rest goes in one piece.
  inSpare = false;
  if (!pages528) return length;
  const uint64_t begin = kImageSpareOffset, end = kImageSpareOffset + kImageSpareSize;
  uint64_t edge = UINT64_MAX;
  if (address < begin) {
    edge = begin;
  } else if (address < end) {
    inSpare = true;
    edge = end;
  }
  return static_cast<size_t>(std::min<uint64_t>(length, edge - address));
}

}  // namespace

bool SimUnit::WriteImage(uint64_t address, const uint8_t* data, size_t length, bool pages528) {
  bool written = true;
  while (length > 0) {
    bool inSpare;
    size_t n = ImagePiece(address, length, pages528, inSpare);
    // The write comes before `&& written`, so later pieces are still written after one fails. The
    // result is false if any piece failed.
    written = (inSpare ? spare_.Write(address - kImageSpareOffset, data, n) : chip_.Write(address, data, n)) &&
              written;
    address += n;
    data += n;
    length -= n;
  }
  return written;
}

void SimUnit::ReadImage(uint64_t address, uint8_t* out, size_t length, bool pages528) const {
  while (length > 0) {
    bool inSpare;
    size_t n = ImagePiece(address, length, pages528, inSpare);
    // Spare pieces are addressed from the window's start, so image address kImageSpareOffset is
    // spare byte 0.
    if (inSpare) spare_.Read(address - kImageSpareOffset, out, n);
    else chip_.Read(address, out, n);
    address += n;
    out += n;
    length -= n;
  }
}

std::vector<uint8_t> SimUnit::ReadImage(uint64_t address, size_t length, bool pages528) const {
  std::vector<uint8_t> out(length);
  ReadImage(address, out.data(), length, pages528);
  return out;
}

// The image is read in SparseMemory::kPiece chunks. The CRC is chained by passing the previous
// value as the seed, and Sum32 wraps. A length of 0 returns the defaults of ImageChecks.
SimUnit::ImageChecks SimUnit::ChecksOf(uint64_t length, bool spareBehindPages) const {
  ImageChecks c;
  std::vector<uint8_t> piece(SparseMemory::kPiece);
  for (uint64_t at = 0; at < length; at += piece.size()) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(piece.size(), length - at));
    ReadImage(at, piece.data(), n, spareBehindPages);
    c.Crc16 = CheckValue(piece.data(), n, c.Crc16);
    c.Sum32 += Sum(piece.data(), n);
  }
  return c;
}

void SimUnit::ReportCompletion(uint8_t step, uint8_t status, uint64_t length) {
  // The length is capped at the chip capacity. Step 0xF2 carries the 32-bit sum as low and high
  // halves, while other steps carry the CRC and the sum's low half.
  ImageChecks c = ChecksOf(std::min(length, chip_.Capacity()), pages528_);
  if (step == 0xF2) Report(step, status, static_cast<uint16_t>(c.Sum32), static_cast<uint16_t>(c.Sum32 >> 16));
  else Report(step, status, c.Crc16, static_cast<uint16_t>(c.Sum32));
}

void SimUnit::ReportHostCompletion(uint8_t step, uint8_t status, uint64_t length) {
  if (config_.CompletionsAfterVerify) return;  // the verify closes the chip
  // With CompletionsAfterVerify nothing is sent here, because the verify sends its own completions
  // through ReportClosing. With BothCompletions both 0xF0 and 0xF2 go out, whatever step was asked
  // for.
  if (!config_.BothCompletions) return ReportCompletion(step, status, length);
  ReportCompletion(0xF0, status, length);
  ReportCompletion(0xF2, status, length);
}

void SimUnit::ReportClosing(uint8_t status, uint64_t length) {
  ReportCompletion(0xF0, status, length);
  if (config_.CompletionsAfterVerify) ReportCompletion(0xF2, status, length);
}

void SimUnit::ReportHostFailure(uint8_t step, uint8_t status) {
  // Failures carry zero check values, in the same one-step or two-step pattern as
  // ReportHostCompletion.
  if (!config_.BothCompletions) return Report(step, status, 0, 0);
  Report(0xF0, status, 0, 0);
  Report(0xF2, status, 0, 0);
}

void SimUnit::HandleChipCommand(const Packet& p) {
  if (p.PayloadLength() < kBlockSize) {
    AnswerStatus(p, kStatusPacketDataError);
    return;
  }
  // The data size and the page family are kept even for a subcommand that turns out unknown. Later
  // streams and reads use them.
  ChipParams chip = ChipParams::From(p.Payload());
  lastDataSizeKB_ = chip.DataSizeKB;
  pages528_ = chip.Family == kFamilyPages528;
  switch (p.Argument()) {
    case kSubErase: HandleErase(p); break;
    case kSubBlankCheck: HandleBlankCheck(p, chip); break;
    case kSubVerify: HandleVerify(p, chip); break;
    case kSubReadId: HandleReadId(p, chip); break;
    case kSubAddressWrite: HandleAddressWrite(p); break;
    default: AnswerStatus(p, kStatusUnknownCommand); break;
  }
}

// Clearing weakBytes_ along with both memories lets the next completion report done again.
void SimUnit::HandleErase(const Packet& p) {
  if (config_.SequenceReports) Report(0x30, 0, 0, 0);
  chip_.Erase();
  spare_.Erase();
  weakBytes_.clear();
  AnswerStatus(p, kStatusOk);
}

void SimUnit::HandleBlankCheck(const Packet& p, const ChipParams& chip) {
  if (config_.SequenceReports) Report(0x20, 0, 0, 0);
  // The checked size is the data size if one is given, else the chip size, else the whole
  // capacity. With 528-byte pages the spare bytes must be blank too: 4096 bytes are 8 pages, so 8
  // × 16 = 128 spare bytes.
  uint64_t n = chip.DataSizeKB != 0 ? uint64_t{chip.DataSizeKB} * 1024 : chip.ChipSize;
  if (n == 0) n = chip_.Capacity();
  bool blank = chip_.IsErased(0, n);
  if (chip.Family == kFamilyPages528) blank = blank && spare_.IsErased(0, n / kPage * kSpare);
  AnswerStatus(p, blank ? kStatusOk : kStatusNotBlank);
}

void SimUnit::HandleVerify(const Packet& p, const ChipParams& chip) {
  if (config_.SequenceReports) Report(0x70, 0, 0, 0);
  // The chip against the host's check values of its image, over the size
  // the block gives; an image larger than the chip cannot be on it.
  bool same = false;
  // All three must match: the CRC, the low 16 bits of the sum, and the full 32-bit sum. The answer
  // goes out before any closing report.
  if (chip.ChipSize <= chip_.Capacity()) {
    ImageChecks c = ChecksOf(chip.ChipSize, chip.Family == kFamilyPages528);
    same = c.Crc16 == chip.DataCRC16 && static_cast<uint16_t>(c.Sum32) == chip.DataSum16 &&
           c.Sum32 == chip.ChipSum32;
  }
  AnswerStatus(p, same ? kStatusOk : kStatusVerifyError);
  if (config_.CompletionsAfterVerify) ReportClosing(same ? kStatusDone : kStatusVerifyError, chip.ChipSize);
}

void SimUnit::HandleReadId(const Packet& p, const ChipParams& chip) {
  // A configured IdAnswer replaces both default layouts.
  std::vector<uint8_t> id = config_.IdAnswer;
  if (id.empty() && chip.Family == kFamilySpiEeprom) {
    // Status register, a spare byte, then the 128-byte identification page.
    id.assign(130, 0xFF);
    id[0] = 0x00;
    id[1] = 0x00;
    id[2] = chip.ChipId1;
    id[3] = chip.ChipId2;
  } else if (id.empty()) {
    // The identification (device byte first), two spare bytes, the status register.
    id = {chip.ChipId2, chip.ChipId1, 0x00, 0x00, 0x00, 0x00};
  }
  AnswerData(p, id.data(), id.size());
}

void SimUnit::HandleAddressWrite(const Packet& p) {
  const uint8_t* b = p.bytes.data();
  // This reads offsets in the whole packet, not the payload: the 16-bit address at byte 56, the
  // length at 58 and the data from 60. The payload must be exactly block + 4 + length, so a length
  // of 10 needs 62.
  uint16_t length = Le16(b + 58);
  if (p.PayloadLength() < kBlockSize + 4 || p.PayloadLength() != length + kBlockSize + 4) {
    AnswerStatus(p, kStatusPacketDataError);
    return;
  }
  bool written = chip_.Write(Le16(b + 56), b + 60, length);
  AnswerStatus(p, written ? kStatusOk : kStatusWriteError);
}

void SimUnit::HandleProgramPages(const Packet& p) {
  // The payload is exactly 48 + 8 × 528 = 4272 bytes with 528-byte pages, or 48 + 4096 = 4144
  // otherwise. The argument is the offset in KB.
  bool pages528 = p.Family() == kFamilyPages528;
  size_t want = kBlockSize + (pages528 ? kPages * (kPage + kSpare) : 4096);
  if (p.PayloadLength() != want) {
    AnswerStatus(p, kStatusPacketDataError);
    return;
  }
  ChipParams chip = ChipParams::From(p.Payload());
  lastDataSizeKB_ = chip.DataSizeKB;
  pages528_ = pages528;
  uint64_t kb = p.Argument();
  if (pages528 && PastLastPage(chip, kb)) {
    AnswerStatus(p, kStatusCommandError);
    return;
  }
  const uint8_t* data = p.Payload() + kBlockSize;
  bool written = true;
  if (pages528) {
    for (size_t i = 0; i < kPages; ++i) {
      // Page i goes to kb × 1024 + i × 512 and its spare to (2 × kb + i) × 16. For kb 4 that is
      // data from 4096 and spare from 128.
      written = chip_.Write(kb * 1024 + i * kPage, data + i * (kPage + kSpare), kPage) && written;
      written = spare_.Write((2 * kb + i) * kSpare, data + i * (kPage + kSpare) + kPage, kSpare) && written;
    }
  } else {
    written = chip_.Write(kb * 1024, data, 4096);
  }
  // Only the block's first byte is made weak.
  if (written) ProgramByte(kb * 1024);
  if (config_.SequenceReports) {
    // Progress counts 4 KB steps, and the completion comes on the last one. With a total of 10 KB,
    // kb 0, 4 and 8 report steps 0, 1 and 2 of 3. At kb 8, 8 + 4 ≥ 10 closes.
    uint32_t total = std::max<uint32_t>(chip.DataSizeKB, 1);
    if (kb == 0) Report(0x10, 0, static_cast<uint16_t>(total), static_cast<uint16_t>(total >> 16));
    Report(0x40, 0, static_cast<uint16_t>(kb / 4), static_cast<uint16_t>((total + 3) / 4));
    if (!written || kb + 4 >= total) {
      uint8_t status = !written ? kStatusWriteError : weakBytes_.empty() ? kStatusDone : kStatusVerifyError;
      ReportHostCompletion(0xF0, status, chip.DataSizeKB != 0 ? uint64_t{total} * 1024 : chip.ChipSize);
    }
  }
  AnswerStatus(p, written ? kStatusOk : kStatusWriteError);
}

void SimUnit::HandleProgramStream(const Packet& p) {
  pages528_ = p.Family() == kFamilyPages528;
  uint64_t size;
  // There are two forms: the 48-byte block plus a 32-bit size at byte 48, or a bare count of 64 KB
  // rounds.
  if (p.PayloadLength() == kBlockSize + 16) {
    ChipParams chip = ChipParams::From(p.Payload());
    lastDataSizeKB_ = chip.DataSizeKB;
    size = Le32(p.Payload() + kBlockSize);
  } else if (p.PayloadLength() == 16) {
    // Only the count of 64 KB blocks. The data size of an earlier chip
    // command tells where the image ends inside the last block, but only
    // if it lies there: one left from a smaller job must not cut the stream.
    size = Le16(p.Payload()) * kRound;
    // With 3 rounds the size is 196,608. A kept data size of 150 KB is 153,600, which lies in the
    // last round and becomes the size. A kept 64 KB is 65,536, and 65,536 + 65,536 ≤ 196,608, so
    // it is ignored.
    if (lastDataSizeKB_ && *lastDataSizeKB_ != 0) {
      uint64_t known = uint64_t{*lastDataSizeKB_} * 1024;
      if (known <= size && known + kRound > size) size = known;
    }
  } else {
    AnswerStatus(p, kStatusPacketDataError);
    return;
  }
  if (config_.SequenceReports) {
    uint64_t kb = size / 1024;
    Report(0x10, 0, static_cast<uint16_t>(kb), static_cast<uint16_t>(kb >> 16));
    Report(0x48, 0, 0, 0);
  }
  AnswerStatus(p, kStatusOk);
  // The host sends whole 32 KB blocks; the chip takes the data size of them.
  uint64_t stream = (size + kStreamBlock - 1) / kStreamBlock * kStreamBlock;
  if (stream == 0) return;
  StartRaw(RawMode::ProgramStream, stream, p);
  rawDataSize_ = std::min(size, chip_.Capacity());
}

void SimUnit::TakeProgramStream(const uint8_t* data, size_t length) {
  // Only the first rawDataSize_ bytes reach the image. Padding up to the block edge, and
  // everything after a failure, is counted but dropped.
  if (!rawFailed_ && rawDone_ < rawDataSize_) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(length, rawDataSize_ - rawDone_));
    WriteImage(rawDone_, data, n, pages528_);
  }
  rawDone_ += length;
  // Fault injection and progress are checked only when a call leaves rawDone_ exactly on a 32 KB
  // edge. A negative StreamErrorAfterBlocks turns the fault off.
  if (rawDone_ % kStreamBlock != 0 || rawFailed_) return;
  uint64_t blocks = rawDone_ / kStreamBlock;
  if (config_.StreamErrorAfterBlocks >= 0 && blocks >= uint64_t(config_.StreamErrorAfterBlocks)) {
    // The unit gives up; the rest of the stream goes nowhere.
    rawFailed_ = true;
    if (config_.SequenceReports) ReportHostFailure(0xF2, config_.StreamErrorStatus);
    AnswerStatus(Packet{rawRequest_}, config_.StreamErrorStatus);
    return;
  }
  if (config_.SequenceReports) {
    uint64_t total = (rawDataSize_ + kStreamBlock - 1) / kStreamBlock;
    Report(0x40, 0, static_cast<uint16_t>(blocks), static_cast<uint16_t>(total));
  }
}

void SimUnit::TakeDownloadRound(const uint8_t* data, size_t length) {
  // The write is capped at the stored memory's capacity, but the sum and the count take every
  // byte.
  stored_.Write(rawDone_, data, std::min<uint64_t>(length, stored_.Capacity() - std::min(rawDone_, stored_.Capacity())));
  rawSum_ += Sum(data, length);
  rawDone_ += length;
  if (rawDone_ % kRound != 0) return;
  uint64_t round = rawDone_ / kRound;
  uint32_t sum = rawSum_;
  // BadRoundSum names a 1-based round whose sum is sent off by one. The sum restarts for each
  // round.
  if (config_.BadRoundSum > 0 && round == uint64_t(config_.BadRoundSum)) sum += 1;
  rawSum_ = 0;
  // Only the first rounds after nothing was stored set the size. Once valid, the size is no longer
  // grown.
  if (storedSize_ < rawDone_ && !storedValid_) storedSize_ = rawDone_;
  storedValid_ = true;
  // Each round is answered with its 4-byte sum, least significant byte first.
  uint8_t answer[4] = {static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 8),
                       static_cast<uint8_t>(sum >> 16), static_cast<uint8_t>(sum >> 24)};
  AnswerData(Packet{rawRequest_}, answer, sizeof answer);
}

void SimUnit::EndRaw() {
  // A completion goes out only for a program stream that neither failed nor was abandoned. All raw
  // state is reset in every case.
  if (raw_ == RawMode::ProgramStream && !rawFailed_) {
    if (rawDataSize_ > 0) ProgramByte(0);
    if (config_.SequenceReports) {
      ReportHostCompletion(0xF2, weakBytes_.empty() ? kStatusDone : kStatusVerifyError, rawDataSize_);
    }
  }
  raw_ = RawMode::None;
  rawLeft_ = 0;
  padSkip_ = 0;
  peek_.clear();
  reader_.Reset();
}

void SimUnit::RunStandAlone() {
  // The size is reported in KB rounded up.
  uint64_t size = storedValid_ ? storedSize_ : 0;
  uint64_t kb = (size + 1023) / 1024;
  Report(0x10, 0, static_cast<uint16_t>(kb), static_cast<uint16_t>(kb >> 16));
  if (!storedValid_) {
    Report(0xF0, kStatusCommandError, 0, 0);  // nothing to burn
    if (config_.CompletionsAfterVerify) Report(0xF2, kStatusCommandError, 0, 0);
    return;
  }
  Report(0x30, 0, 0, 0);
  chip_.Erase();
  spare_.Erase();
  weakBytes_.clear();
  pages528_ = storedPages528_;
  // There is at least one step, so an empty image still reports one. With a size of 100,000, step
  // 1 copies 100,000 − 65,536 = 34,464 bytes and reports step 1 of 2.
  uint64_t steps = std::max<uint64_t>(1, (size + kRound - 1) / kRound);
  std::vector<uint8_t> piece(kRound);
  for (uint64_t i = 0; i < steps; ++i) {
    uint64_t at = i * kRound;
    size_t n = static_cast<size_t>(std::min<uint64_t>(kRound, size - std::min(size, at)));
    stored_.Read(at, piece.data(), n);
    WriteImage(at, piece.data(), n, pages528_);
    Report(0x40, 0, static_cast<uint16_t>(i), static_cast<uint16_t>(steps));
  }
  if (size > 0) ProgramByte(0);
  // Verification from position 0 to the end.
  Report(0x78, 0, 0, 0);
  Report(0x78, 0, static_cast<uint16_t>(kb), static_cast<uint16_t>(kb >> 16));
  ReportClosing(weakBytes_.empty() ? kStatusDone : kStatusVerifyError, size);
}

void SimUnit::AbandonRaw() {
  // With no raw mode this does nothing. Otherwise rawFailed_ makes EndRaw skip the completion.
  if (raw_ == RawMode::None) return;
  rawFailed_ = true;  // no completion to report
  EndRaw();
}

void SimUnit::HandleReadStream(const Packet& p) {
  if (p.PayloadLength() != kBlockSize + 16) {
    AnswerStatus(p, kStatusPacketDataError);
    return;
  }
  ChipParams chip = ChipParams::From(p.Payload());
  lastDataSizeKB_ = chip.DataSizeKB;
  // A size of 0 falls back to the chip size. The stream is capped at the capacity and stays
  // inactive if both are 0.
  uint64_t size = Le32(p.Payload() + kBlockSize);
  if (size == 0) size = chip.ChipSize;
  AnswerStatus(p, kStatusOk);
  stream_ = OutStream{};
  stream_.active = size > 0;
  stream_.end = std::min(size, chip_.Capacity());
}

void SimUnit::HandleReadBlock(const Packet& p) {
  if (p.PayloadLength() < kBlockSize) {
    AnswerStatus(p, kStatusPacketDataError);
    return;
  }
  ChipParams chip = ChipParams::From(p.Payload());
  lastDataSizeKB_ = chip.DataSizeKB;
  // The payload needs at least the block, not an exact length. The page layout mirrors
  // HandleProgramPages.
  pages528_ = p.Family() == kFamilyPages528;
  uint64_t kb = p.Argument();
  if (pages528_ && PastLastPage(chip, kb)) {
    AnswerStatus(p, kStatusCommandError);
    return;
  }
  std::vector<uint8_t> data;
  if (pages528_) {
    data.resize(kPages * (kPage + kSpare));
    for (size_t i = 0; i < kPages; ++i) {
      chip_.Read(kb * 1024 + i * kPage, data.data() + i * (kPage + kSpare), kPage);
      spare_.Read((2 * kb + i) * kSpare, data.data() + i * (kPage + kSpare) + kPage, kSpare);
    }
  } else {
    data = chip_.Read(kb * 1024, 4096);
  }
  AnswerData(p, data.data(), data.size());
}

void SimUnit::HandleConfig(const Packet& p) {
  const uint8_t* b = p.bytes.data();
  // The packet bytes from 8 on hold a four-byte tag, which must match, and 256 bytes checked by
  // CheckValue against the value at 264. The 16-bit sum covers 258 bytes, so it includes the two
  // CRC bytes at 264–265, and it is compared with 266.
  if (p.PayloadLength() != 260) {
    AnswerStatus(p, kStatusPacketDataError);
    return;
  }
  if (std::memcmp(b + 8, "QJVB", 4) != 0) {
    AnswerStatus(p, kStatusCommandError);
    return;
  }
  uint16_t sum = static_cast<uint16_t>(Sum(b + 8, 258));
  if (CheckValue(b + 8, 256) != Le16(b + 264) || sum != Le16(b + 266)) {
    AnswerStatus(p, kStatusCheckSumError);
    return;
  }
  ChipParams chip = ChipParams::From(b + 12);
  lastDataSizeKB_ = chip.DataSizeKB;
  storedPages528_ = p.Family() == kFamilyPages528;
  stored_.Erase();
  // A new configuration discards the stored image and fixes its size from the data size, capped at
  // capacity.
  storedSize_ = std::min<uint64_t>(uint64_t{chip.DataSizeKB} * 1024, stored_.Capacity());
  storedValid_ = true;
  AnswerStatus(p, kStatusOk);
}

void SimUnit::HandleStorePage(const Packet& p) {
  if (p.PayloadLength() != 4096) {
    AnswerStatus(p, kStatusPacketDataError);
    return;
  }
  uint64_t at = uint64_t{p.Argument()} * 1024;
  if (!stored_.Write(at, p.Payload(), 4096)) {
    AnswerStatus(p, kStatusWriteError);
    return;
  }
  // Only the first page stored after nothing was valid sets the size, to its end. Later pages fill
  // in without growing it.
  if (!storedValid_) storedSize_ = std::max(storedSize_, at + 4096);
  storedValid_ = true;
  AnswerStatus(p, kStatusOk);
}

void SimUnit::HandleStoreRounds(const Packet& p) {
  if (p.PayloadLength() != 16) {
    AnswerStatus(p, kStatusPacketDataError);
    return;
  }
  uint64_t rounds = Le16(p.Payload());
  AnswerStatus(p, kStatusOk);
  // The answer goes first, then the raw mode takes rounds × 64 KB. A count of 0 starts nothing.
  if (rounds > 0) StartRaw(RawMode::DownloadRounds, rounds * kRound, p);
}

void SimUnit::HandleReadStored(const Packet& p) {
  if (!storedValid_) {
    AnswerStatus(p, kStatusCommandError);  // nothing was downloaded
    return;
  }
  stream_ = OutStream{};
  stream_.active = true;
  stream_.frames = true;
  // The stream ends at the stored size rounded up to 4096, never less than 4096: 5000 bytes give
  // 8192. It is framed with the request's first 6 bytes.
  stream_.end = std::max<uint64_t>(1, (storedSize_ + 4095) / 4096) * 4096;
  stream_.header.assign(p.bytes.begin(), p.bytes.begin() + 6);
}

}  // namespace unitsim
