#include "combine/crc32.h"

#include <libdeflate.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define COMBINE_WIDE_CRC 1
#endif

namespace combine {

std::uint32_t UpdateCRC(const unsigned char* buf, std::uint16_t count, std::uint32_t crc) {
  for (std::uint16_t i = 0; i < count; ++i) crc = crc_32_tab[(crc ^ buf[i]) & 0xFFu] ^ (crc >> 8);
  return crc;
}

namespace {

std::uint32_t DeflateCRC(const unsigned char* buf, std::size_t count, std::uint32_t crc) {
  return ~libdeflate_crc32(~crc, buf, count);
}

#ifdef COMBINE_WIDE_CRC

// Folding, as in the carry-less multiplication CRC of Intel's white paper,
// 64 bytes a register at a time with four registers under way.  A 128-bit
// lane folded forward over D bits is its low half times x^(D+32) mod P plus
// its high half times x^(D-32) mod P (P the polynomial, all bit-reflected,
// shifted left once), XOR-ed into the data D bits later; the check value of
// what is left in the last lane is then taken the plain way.  Since the
// value starts from 0 and is never inverted, a running value is carried in
// by XOR-ing it into the first four bytes.
constexpr long long kFold2048Lo = 0x11542778a, kFold2048Hi = 0x1322d1430;
constexpr long long kFold512Lo = 0x154442bd4, kFold512Hi = 0x1c6e41596;
constexpr long long kFold128Lo = 0x1751997d0, kFold128Hi = 0x0ccaa009e;

#define WIDE_FOLD(x, k, data) \
  _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(x, k, 0x00), _mm512_clmulepi64_epi128(x, k, 0x11), data, 0x96)
#define LANE_FOLD(x, k, data) \
  _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), data)

// count at least 256.
__attribute__((target("avx512f,avx512vl,vpclmulqdq,pclmul"))) std::uint32_t WideCRC(const unsigned char* p,
                                                                                     std::size_t count,
                                                                                     std::uint32_t crc) {
  __m512i x0 = _mm512_loadu_si512(p), x1 = _mm512_loadu_si512(p + 64);
  __m512i x2 = _mm512_loadu_si512(p + 128), x3 = _mm512_loadu_si512(p + 192);
  x0 = _mm512_xor_si512(x0, _mm512_inserti32x4(_mm512_setzero_si512(), _mm_cvtsi32_si128(static_cast<int>(crc)), 0));
  p += 256;
  count -= 256;
  const __m512i k2048 = _mm512_set_epi64(kFold2048Hi, kFold2048Lo, kFold2048Hi, kFold2048Lo,
                                                        kFold2048Hi, kFold2048Lo, kFold2048Hi, kFold2048Lo);
  while (count >= 256) {
    x0 = WIDE_FOLD(x0, k2048, _mm512_loadu_si512(p));
    x1 = WIDE_FOLD(x1, k2048, _mm512_loadu_si512(p + 64));
    x2 = WIDE_FOLD(x2, k2048, _mm512_loadu_si512(p + 128));
    x3 = WIDE_FOLD(x3, k2048, _mm512_loadu_si512(p + 192));
    p += 256;
    count -= 256;
  }
  const __m512i k512 = _mm512_set_epi64(kFold512Hi, kFold512Lo, kFold512Hi, kFold512Lo,
                                                      kFold512Hi, kFold512Lo, kFold512Hi, kFold512Lo);
  x1 = WIDE_FOLD(x0, k512, x1);
  x2 = WIDE_FOLD(x1, k512, x2);
  x3 = WIDE_FOLD(x2, k512, x3);
  const __m128i k128 = _mm_set_epi64x(kFold128Hi, kFold128Lo);
  // (The masked extract: GCC 12 warns about the unmasked one's own code.)
  __m128i lane = _mm512_maskz_extracti32x4_epi32(0xF, x3, 0);
  lane = LANE_FOLD(lane, k128, _mm512_maskz_extracti32x4_epi32(0xF, x3, 1));
  lane = LANE_FOLD(lane, k128, _mm512_maskz_extracti32x4_epi32(0xF, x3, 2));
  lane = LANE_FOLD(lane, k128, _mm512_maskz_extracti32x4_epi32(0xF, x3, 3));
  alignas(16) unsigned char rest[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(rest), lane);
  return DeflateCRC(p, count, UpdateCRC(rest, sizeof rest, 0));
}

#undef WIDE_FOLD
#undef LANE_FOLD

bool HasWideCRC() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
         __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("pclmul");
}

#endif

}  // namespace

std::uint32_t FastCRC(const unsigned char* buf, std::size_t count, std::uint32_t crc) {
#ifdef COMBINE_WIDE_CRC
  static const bool wide = HasWideCRC();
  if (wide && count >= 1024) return WideCRC(buf, count, crc);
#endif
  return DeflateCRC(buf, count, crc);
}

}  // namespace combine
