#pragma once
// A data file's bytes as the reader found them, held apart from DataBuffer
// until the whole file proved sound: a refused file leaves the image loaded
// before untouched. The bytes are kept as runs of consecutive addresses in
// the order they were read, so a later record over an earlier one still wins
// when they are written into the buffer.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class StagedImage {
 public:
  struct Run {
    uint32_t address;
    size_t offset;  // into the bytes
    size_t length;
  };

  StagedImage() = default;
  ~StagedImage();
  StagedImage(StagedImage&& other) noexcept;
  StagedImage& operator=(StagedImage&& other) noexcept;
  StagedImage(const StagedImage&) = delete;
  StagedImage& operator=(const StagedImage&) = delete;

  // Room for n bytes, taken before the reading; more grows it. The room is
  // address space: only the bytes stored take memory.
  void Reserve(size_t n);

  // Space for n bytes at address, appended to the last run when it ends
  // there. The caller has checked that they fit the data buffer.
  uint8_t* Append(uint32_t address, size_t n);
  void Add(uint32_t address, const uint8_t* data, size_t n);

  // Bytes below address, and at or beyond it (a byte stored twice counts twice).
  uint64_t BytesBelow(uint32_t address) const;
  uint64_t BytesFrom(uint32_t address) const;

  // Makes buffer the image: every run at its address, in the order read,
  // and blank in every byte no run covers (only those are filled first).
  void WriteInto(std::span<uint8_t> buffer, uint8_t blank) const;

  const std::vector<Run>& Runs() const { return runs_; }

  uint32_t LoadSum = 0;  // the byte sum of every byte stored
  uint64_t LeftOut = 0;  // bytes of the file the reader did not take (past the room it had)

 private:
  uint8_t* bytes_ = nullptr;  // a large block: a 128 MiB image fills it without copies
  size_t size_ = 0;
  size_t capacity_ = 0;
  std::vector<Run> runs_;
};
