/*
 * Reads a file as raw bytes into a staged image from index 0, capped both by the caller's last
 * index and by the data buffer, and writes the start of a buffer back out as raw bytes.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <system_error>

#include "files/DataFiles.h"
#include "protocol/JobState.h"

namespace {
constexpr size_t kChunk = 0x10000;
}

ReadOutcome ReadBinFile(const std::string& fileName, StagedImage& image, uint32_t& lastIndex) {
  std::error_code ec;
  uint64_t size = std::filesystem::file_size(fileName, ec);
  std::FILE* f = ec ? nullptr : std::fopen(fileName.c_str(), "rb");
  if (!f) return {ReadStatus::OpenFailed, 0, {}};
  std::setvbuf(f, nullptr, _IONBF, 0);

  // Never more than the buffer holds, whatever the caller allows.
  uint64_t room = std::min<uint64_t>(uint64_t{lastIndex} + 1, kDataBufferSize);
  uint64_t toRead = std::min(size, room);

  // Bytes past the cap are counted, not read: with lastIndex 0x7FFF in and a 0x10000-byte file,
  // 0x8000 bytes are read and 0x8000 are left out.
  image.LeftOut = size - toRead;
  uint8_t* out = toRead ? image.Append(0, static_cast<size_t>(toRead)) : nullptr;
  uint32_t sum = image.LoadSum;
  uint64_t pos = 0;
  ReadOutcome outcome;
  while (pos < toRead) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(kChunk, toRead - pos));
    size_t got = std::fread(out + pos, 1, want, f);
    sum = std::accumulate(out + pos, out + pos + got, sum);
    pos += got;
    // A short read stops the loop. The sum keeps the bytes that did arrive, and lastIndex stays as
    // the caller gave it.
    if (got != want) {
      outcome.status = ReadStatus::ReadFailed;
      break;
    }
  }
  std::fclose(f);
  image.LoadSum = sum;
  if (outcome.Ok()) lastIndex = static_cast<uint32_t>(toRead - 1);
  return outcome;
}

bool WriteBinFile(std::span<const uint8_t> source, const std::string& fileName, uint32_t lastIndex) {
  if (uint64_t{lastIndex} >= source.size()) return false;
  std::FILE* f = std::fopen(fileName.c_str(), "wb");
  if (!f) return false;
  size_t n = size_t{lastIndex} + 1;
  bool ok = std::fwrite(source.data(), 1, n, f) == n;
  // fclose runs even when fwrite fell short, and a failed close also fails the write.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}
