// The check value of a part: CRC-32 with the polynomial of IEEE 802.3
// (reflected, 0xEDB88320), started from 0 and not inverted at the end, the
// way the splitter records it.  That is not the zip CRC-32, which starts from
// and ends with 0xFFFFFFFF.
//
// UpdateCRC is the reference: one table step a byte, about 0.3 GB/s.
// FastCRC gives the same values many times faster.  It hands the work to
// libdeflate, whose CRC-32 is the zip variant over the same polynomial, and
// undoes that variant's inversions: the zip CRC keeps its running value
// inverted, so starting it from ~crc and inverting what it returns continues
// our uninverted running value exactly.  libdeflate picks carry-less
// multiplication (PCLMULQDQ / PMULL) where the processor has it, and a
// sliced table elsewhere.  Where the processor has AVX-512 with VPCLMULQDQ,
// buffers of 1 KiB and more are folded 256 bytes a round in 512-bit
// registers instead, about twice as fast again; the tail goes to libdeflate.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace combine {

// Entry n: n shifted right eight times, 0xEDB88320 folded in after every
// shift that drops a 1.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    table[n] = c;
  }
  return table;
}

inline constexpr std::array<std::uint32_t, 256> crc_32_tab = MakeCrcTable();

static_assert(crc_32_tab[0] == 0);
static_assert(crc_32_tab[1] == 0x77073096u);
static_assert(crc_32_tab[128] == 0xEDB88320u);
static_assert(crc_32_tab[255] == 0x2D02EF8Du);

// Adds count bytes at buf to the running check value crc and gives the new
// one; one table step a byte.  Blocks may be fed in any sizes.
std::uint32_t UpdateCRC(const unsigned char* buf, std::uint16_t count, std::uint32_t crc);

// The same running value as UpdateCRC, for any length.
std::uint32_t FastCRC(const unsigned char* buf, std::size_t count, std::uint32_t crc);

}  // namespace combine
