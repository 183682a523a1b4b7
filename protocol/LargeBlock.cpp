#include "protocol/LargeBlock.h"

#include <sys/mman.h>

#include <new>

namespace {

constexpr size_t kHugePageSize = size_t{2} << 20;

size_t MapSize(size_t size) { return (size + kHugePageSize - 1) / kHugePageSize * kHugePageSize; }

}  // namespace

// An anonymous map of whole huge pages, aligned to one (the slack before and
// after is given back).
uint8_t* MapLargeBlock(size_t size) {
  const size_t mapSize = MapSize(size);
  const size_t length = mapSize + kHugePageSize;
  void* map = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) throw std::bad_alloc();
  auto* base = static_cast<uint8_t*>(map);
  const size_t head = (kHugePageSize - reinterpret_cast<uintptr_t>(base) % kHugePageSize) % kHugePageSize;
  if (head > 0) munmap(base, head);
  munmap(base + head + mapSize, kHugePageSize - head);
  uint8_t* block = base + head;
  // Without transparent huge pages the advice fails and the block keeps
  // ordinary pages: slower to fill, the same otherwise.
  madvise(block, mapSize, MADV_HUGEPAGE);
  return block;
}

void UnmapLargeBlock(uint8_t* block, size_t size) {
  if (block) munmap(block, MapSize(size));
}
