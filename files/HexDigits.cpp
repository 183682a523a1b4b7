/*
 * Builds the pair table on the first call. Each key is two characters copied from memory the same
 * way DecodeHexPairs copies them, so byte order never matters.
 */
#include "files/HexDigits.h"

#include <vector>

const uint16_t* HexPairTable() {
  static const std::vector<uint16_t> table = [] {
    std::vector<uint16_t> t(65536);
    for (unsigned a = 0; a < 256; ++a) {
      for (unsigned b = 0; b < 256; ++b) {
        const char pair[2] = {static_cast<char>(a), static_cast<char>(b)};
        uint16_t key;
        std::memcpy(&key, pair, 2);
        const uint8_t hi = kHexValue[a], lo = kHexValue[b];
        t[key] = ((hi | lo) & kNotHex) ? kBadHexPair : static_cast<uint16_t>(hi << 4 | lo);
      }
    }
    return t;
  }();
  return table.data();
}
