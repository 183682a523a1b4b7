/*
 * Writes the same pseudo-random image four ways: raw binary, Intel HEX, S-records with 32-bit
 * addresses, and a hex text dump that opens with "@0000" and closes with "q". The image is made
 * and written in 64 KiB chunks, each filled by one Image whose state carries from chunk to chunk,
 * so the bytes depend only on how many chunks are made. Every file takes each chunk before the
 * next is filled, and Out throws when a file cannot be opened.
 */
#include "ImageFiles.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

class Image {
 public:
  // The same bytes every time: xorshift from a fixed seed.
  void Fill(uint8_t* out, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      state_ ^= state_ << 13;
      state_ ^= state_ >> 7;
      state_ ^= state_ << 17;
      // Each output byte is bits 24 to 31 of the state after one xorshift step.
      out[i] = static_cast<uint8_t>(state_ >> 24);
    }
  }

 private:
  uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

struct Out {
  explicit Out(const std::string& path) : f(std::fopen(path.c_str(), "wb")) {
    if (!f) throw std::runtime_error("cannot write " + path);
  }
  ~Out() { std::fclose(f); }
  void Put(const std::string& s) { std::fwrite(s.data(), 1, s.size(), f); }
  std::FILE* f;
};

void AppendHex(std::string& s, uint8_t b) {
  s += kDigits[b >> 4];
  s += kDigits[b & 15];
}

std::string HexRecord(uint8_t type, uint16_t address, const uint8_t* data, size_t n) {
  std::string s = ":";
  // Worked case: count 2, address 0, type 4 gives 6; with data 00 00 the record is ":02000004"
  // "0000" "FA".
  uint8_t sum = static_cast<uint8_t>(n + (address >> 8) + address + type);
  AppendHex(s, static_cast<uint8_t>(n));
  AppendHex(s, static_cast<uint8_t>(address >> 8));
  AppendHex(s, static_cast<uint8_t>(address));
  AppendHex(s, type);
  for (size_t i = 0; i < n; ++i) {
    AppendHex(s, data[i]);
    sum = static_cast<uint8_t>(sum + data[i]);
  }
  // Two's complement: every byte of the record, checksum included, sums to zero modulo 256.
  AppendHex(s, static_cast<uint8_t>(-sum));
  s += '\n';
  return s;
}

// An S-record with a 2-, 3- or 4-byte address field (S1 to S9 by type).
std::string SRecord(char type, size_t addressBytes, uint32_t address, const uint8_t* data, size_t n) {
  std::string s = "S";
  s += type;
  // The count byte covers the address, the data and the checksum byte: an S5 with a 2-byte address
  // has count 3.
  uint8_t sum = static_cast<uint8_t>(addressBytes + n + 1);
  AppendHex(s, sum);
  // The address goes most significant byte first.
  for (size_t i = addressBytes; i-- > 0;) {
    const uint8_t b = static_cast<uint8_t>(address >> (8 * i));
    AppendHex(s, b);
    sum = static_cast<uint8_t>(sum + b);
  }
  for (size_t i = 0; i < n; ++i) {
    AppendHex(s, data[i]);
    sum = static_cast<uint8_t>(sum + data[i]);
  }
  // One's complement: an S7 with address 0 has count 5, checksum FA.
  AppendHex(s, static_cast<uint8_t>(~sum));
  s += '\n';
  return s;
}

}  // namespace

ImageFiles WriteImageFiles(const std::string& folder, uint32_t size) {
  ImageFiles files{folder + "/image.hex", folder + "/image.s37", folder + "/image.txt", folder + "/image.bin"};
  // If a later open throws, the files already opened are closed by their destructors.
  Out hex(files.hex), srec(files.srec), txt(files.txt), bin(files.bin);
  const uint8_t header[] = {'b', 'e', 'n', 'c', 'h'};
  srec.Put(SRecord('0', 2, 0, header, sizeof header));
  uint32_t records = 0;
  Image image;
  std::vector<uint8_t> chunk(0x10000);
  // Because txtText is cleared after each chunk, "@0000" appears only once, at the top.
  std::string hexText, srecText, txtText = "@0000\n";
  // Only whole chunks are written, so a size that is not a multiple of 64 KiB is rounded up.
  for (uint32_t at = 0; at < size; at += chunk.size()) {
    image.Fill(chunk.data(), chunk.size());
    std::fwrite(chunk.data(), 1, chunk.size(), bin.f);

    uint8_t upper[2] = {static_cast<uint8_t>(at >> 24), static_cast<uint8_t>(at >> 16)};
    // Each chunk starts with a type-04 record holding bits 16 to 31 of its address, so the data
    // records need only the low 16 bits.
    hexText = HexRecord(0x04, 0, upper, 2);
    for (size_t i = 0; i < chunk.size(); i += 32) hexText += HexRecord(0x00, static_cast<uint16_t>(i), &chunk[i], 32);
    hex.Put(hexText);

    srecText.clear();
    // records counts the S3 lines: 2048 per chunk, so 128 MiB gives 4,194,304, which is more than
    // 0xFFFF and selects the S6 form.
    for (size_t i = 0; i < chunk.size(); i += 32, ++records)
      srecText += SRecord('3', 4, at + static_cast<uint32_t>(i), &chunk[i], 32);
    srec.Put(srecText);

    for (size_t i = 0; i < chunk.size(); i += 16) {
      for (size_t k = 0; k < 16; ++k) {
        AppendHex(txtText, chunk[i + k]);
        txtText += k == 15 ? '\n' : ' ';
      }
    }
    txt.Put(txtText);
    txtText.clear();
  }
  hex.Put(":00000001FF\n");
  // The count of data records, in an S6 when it needs 24 bits.
  srec.Put(records > 0xFFFF ? SRecord('6', 3, records, nullptr, 0) : SRecord('5', 2, records, nullptr, 0));
  srec.Put(SRecord('7', 4, 0, nullptr, 0));
  txt.Put("q\n");
  return files;
}
