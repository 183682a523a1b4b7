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
  // An image stored straight into target, made blank first: for a load that
  // has no image to keep, where holding the bytes apart would only cost the
  // memory and time of a second image. Its bytes are in target as they are
  // read; WriteInto(target) then has nothing left to do.
  static StagedImage Direct(std::span<uint8_t> target, uint8_t blank);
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

  // A refused file: a direct image blanks again what it wrote of the file
  // into its target; an image held apart has nothing to undo.
  void Discard(uint8_t blank);

  const std::vector<Run>& Runs() const { return runs_; }

  uint32_t LoadSum = 0;  // the byte sum of every byte stored
  uint64_t LeftOut = 0;  // bytes of the file the reader did not take (past the room it had)

 private:
  uint8_t* bytes_ = nullptr;  // a large block: a 128 MiB image fills it without copies
  size_t size_ = 0;
  size_t capacity_ = 0;
  std::vector<Run> runs_;
  std::span<uint8_t> target_;  // a direct image's buffer; empty when held apart
};
