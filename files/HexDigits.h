#pragma once
// Hex digits of the text data files.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The strict digit table the readers use: 0..15 for 0-9, A-F, a-f and
// kNotHex for every other character, so a bad digit shows in the high bits.
inline constexpr uint8_t kNotHex = 0xF0;

inline constexpr std::array<uint8_t, 256> kHexValue = [] {
  std::array<uint8_t, 256> t{};
  t.fill(kNotHex);
  for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<uint8_t>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) t[c] = static_cast<uint8_t>(c - 'A' + 10);
  for (int c = 'a'; c <= 'f'; ++c) t[c] = static_cast<uint8_t>(c - 'a' + 10);
  return t;
}();

inline uint8_t StrictHexValue(char c) { return kHexValue[static_cast<unsigned char>(c)]; }

// Byte value of every pair of characters, as the two bytes lie in memory;
// kBadHexPair marks a pair that is not two hex digits. One look-up a byte
// keeps the record readers fast.
inline constexpr uint16_t kBadHexPair = 0x100;
const uint16_t* HexPairTable();

// Decodes n bytes from 2n hex characters and adds them to sum; false on any
// non-hex character.
inline bool DecodeHexPairs(const char* text, size_t n, uint8_t* out, uint32_t& sum) {
  const uint16_t* table = HexPairTable();
  uint16_t bad = 0;
  uint32_t s = 0;
  for (size_t i = 0; i < n; ++i) {
    uint16_t key;
    std::memcpy(&key, text + 2 * i, 2);
    const uint16_t v = table[key];
    bad |= v;
    s += v;
    out[i] = static_cast<uint8_t>(v);
  }
  sum += s;
  return (bad & kBadHexPair) == 0;
}
