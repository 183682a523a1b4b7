#pragma once
// Anonymous memory for the large image buffers: zeroed, aligned to a 2 MB
// page and advised onto 2 MB pages where the system offers them, so filling
// it touches one page per 2 MB instead of 512.
#include <cstddef>
#include <cstdint>

// At least size bytes; throws std::bad_alloc when no memory is left.
uint8_t* MapLargeBlock(size_t size);
// Gives back a block of MapLargeBlock(size).
void UnmapLargeBlock(uint8_t* block, size_t size);
