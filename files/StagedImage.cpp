/*
 * Keeps a data file's bytes out of the buffer until the caller accepts them. Add and Append record
 * bytes as address runs. A held-apart image stores them in a large block that Reserve grows; a
 * direct image writes them straight into its target at their addresses. WriteInto then copies the
 * runs into the buffer, or Discard blanks a direct image's writes.
 */
#include "files/StagedImage.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "protocol/LargeBlock.h"

StagedImage::~StagedImage() { UnmapLargeBlock(bytes_, capacity_); }

// The members start from their defaults before the swap, so the moved-from object is left empty.
StagedImage::StagedImage(StagedImage&& other) noexcept { *this = std::move(other); }

// The old contents go to other by swap and are freed when other is destroyed.
StagedImage& StagedImage::operator=(StagedImage&& other) noexcept {
  std::swap(bytes_, other.bytes_);
  std::swap(size_, other.size_);
  std::swap(capacity_, other.capacity_);
  std::swap(runs_, other.runs_);
  std::swap(target_, other.target_);
  std::swap(LoadSum, other.LoadSum);
  std::swap(LeftOut, other.LeftOut);
  return *this;
}

StagedImage StagedImage::Direct(std::span<uint8_t> target, uint8_t blank) {
  StagedImage image;
  // The target is blanked before any byte is read, so bytes the file never names stay blank.
  std::memset(target.data(), blank, target.size());
  image.target_ = target;
  return image;
}

void StagedImage::Reserve(size_t n) {
  // A direct image needs no block, and the block never shrinks.
  if (!target_.empty() || n <= capacity_) return;
  uint8_t* block = MapLargeBlock(n);
  if (size_ != 0) std::memcpy(block, bytes_, size_);
  UnmapLargeBlock(bytes_, capacity_);
  bytes_ = block;
  capacity_ = n;
}

uint8_t* StagedImage::Append(uint32_t address, size_t n) {
  // The readers keep every byte inside the data buffer; a direct image
  // checks it again rather than write past its target.
  if (!target_.empty() && uint64_t{address} + n > target_.size())
    throw std::logic_error("data file bytes beyond the data buffer");
  // Growth is at least double and at least 1 MiB. For example, an empty image's first 16 bytes
  // reserve max(0, 16, 1 MiB) = 1 MiB.
  if (target_.empty() && size_ + n > capacity_) Reserve(std::max({2 * capacity_, size_ + n, size_t{1} << 20}));
  const size_t at = size_;
  // The last run's bytes end the storage, so extending it keeps its offsets consecutive. A run at
  // 0x100 of 0x10 bytes, followed by bytes at 0x110, becomes one run of 0x10 + n.
  if (!runs_.empty() && uint64_t{runs_.back().address} + runs_.back().length == address) {
    runs_.back().length += n;
  } else {
    runs_.push_back({address, at, n});
  }
  size_ += n;
  // A direct image places bytes by address; a held-apart one places them by storage order.
  return target_.empty() ? bytes_ + at : target_.data() + address;
}

void StagedImage::Add(uint32_t address, const uint8_t* data, size_t n) {
  if (n != 0) std::memcpy(Append(address, n), data, n);
}

uint64_t StagedImage::BytesBelow(uint32_t address) const {
  uint64_t below = 0;
  for (const Run& r : runs_) {
    // A run that straddles the address counts only its lower part: a run at 0xF0 of 0x20 bytes,
    // measured below 0x100, adds 0x10.
    if (r.address < address) below += std::min<uint64_t>(r.length, uint64_t{address} - r.address);
  }
  return below;
}

uint64_t StagedImage::BytesFrom(uint32_t address) const { return size_ - BytesBelow(address); }

void StagedImage::WriteInto(std::span<uint8_t> buffer, uint8_t blank) const {
  if (!target_.empty()) {
    if (buffer.data() != target_.data() || buffer.size() != target_.size())
      throw std::logic_error("a direct image is in its own buffer only");
    return;
  }
  std::vector<std::pair<uint64_t, uint64_t>> covered;  // [begin, end) of the runs that fit
  covered.reserve(runs_.size());
  for (const Run& r : runs_) {
    // A run that reaches past the buffer is skipped whole, both here and in the copy below.
    if (uint64_t{r.address} + r.length <= buffer.size()) covered.emplace_back(r.address, r.address + r.length);
  }
  std::sort(covered.begin(), covered.end());
  uint64_t at = 0;
  for (const auto& [begin, end] : covered) {
    // The intervals are sorted by start, so only the gaps between them and the tail get blanked.
    if (begin > at) std::memset(buffer.data() + at, blank, begin - at);
    at = std::max(at, end);
  }
  if (at < buffer.size()) std::memset(buffer.data() + at, blank, buffer.size() - at);
  // Runs are copied in read order, so a later record overwrites an earlier one at the same
  // address.
  for (const Run& r : runs_) {
    if (uint64_t{r.address} + r.length > buffer.size()) continue;  // never past the buffer
    std::memcpy(buffer.data() + r.address, bytes_ + r.offset, r.length);
  }
}

void StagedImage::Discard(uint8_t blank) {
  for (const Run& r : runs_) {
    // Only a direct image has bytes in a target to blank. LoadSum and LeftOut keep their values.
    if (!target_.empty()) std::memset(target_.data() + r.address, blank, r.length);
  }
  runs_.clear();
  size_ = 0;
}
