/*
 * Checks combine::UpdateCRC against fixed values, a zero count and splits of one buffer into
 * random pieces, then checks combine::FastCRC against UpdateCRC at every length and alignment up
 * to 1 KiB, around the lengths from 1000 to 2600 bytes and over buffers of up to 3 MiB. Each check
 * passes the running value from one call into the next, so a split anywhere must give the same
 * result as one call over the whole.
 */
#include "combine/crc32.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using combine::crc_32_tab;
using combine::UpdateCRC;

std::uint32_t CrcOf(const std::vector<unsigned char>& v) {
  // The count is 16 bits wide, so this helper serves only vectors of at most 65535 bytes.
  return UpdateCRC(v.data(), static_cast<std::uint16_t>(v.size()), 0);
}

TEST(Crc32, KnownValues) {
  EXPECT_EQ(CrcOf({}), 0u);
  EXPECT_EQ(CrcOf({'a', 'b', 'c'}), 0xCA6598D0u);
  // Zero bytes at the start of a part leave the value at 0.
  EXPECT_EQ(CrcOf(std::vector<unsigned char>(5000, 0)), 0u);
  // Not the zip CRC-32: "123456789" there is 0xCBF43926; here it differs.
  std::vector<unsigned char> digits = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_NE(CrcOf(digits), 0xCBF43926u);
  // Started at all ones and inverted at the end, the same table gives the zip value, so only the
  // start and the end differ.
  EXPECT_EQ(~UpdateCRC(digits.data(), 9, 0xFFFFFFFFu), 0xCBF43926u);
}

TEST(Crc32, CountZeroKeepsValue) {
  unsigned char b = 7;
  EXPECT_EQ(UpdateCRC(&b, 0, 0x12345678u), 0x12345678u);
}

TEST(Crc32, ByteAtATimeEqualsOneCall) {
  const unsigned char abc[] = {'a', 'b', 'c'};
  std::uint32_t crc = 0;
  // Each call passes its result on as the next call's start.
  for (unsigned char c : abc) crc = UpdateCRC(&c, 1, crc);
  EXPECT_EQ(crc, 0xCA6598D0u);
}

TEST(Crc32, RandomSplitsGiveTheSameValue) {
  std::mt19937 rng(42);
  std::vector<unsigned char> data(60000);
  for (auto& b : data) b = static_cast<unsigned char>(rng());
  std::uint32_t whole = 0;
  // The whole buffer goes in blocks of 16384, since a 16-bit count cannot take 60000 at once.
  for (std::size_t at = 0; at < data.size(); at += 16384)
    whole = UpdateCRC(data.data() + at, static_cast<std::uint16_t>(std::min<std::size_t>(16384, data.size() - at)), whole);
  for (int trial = 0; trial < 20; ++trial) {
    std::uint32_t crc = 0;
    for (std::size_t at = 0; at < data.size();) {
      // A draw of 0 makes an empty piece, which must leave the running value as it is.
      std::size_t n = std::min<std::size_t>(rng() % 9000, data.size() - at);
      crc = UpdateCRC(data.data() + at, static_cast<std::uint16_t>(n), crc);
      at += n;
    }
    EXPECT_EQ(crc, whole);
  }
}

}  // namespace

namespace {

using combine::FastCRC;

std::vector<unsigned char> RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<unsigned char> v(n);
  for (auto& b : v) b = static_cast<unsigned char>(rng());
  return v;
}

// The reference over any length, in blocks it can take.
std::uint32_t Reference(const unsigned char* p, std::size_t n, std::uint32_t crc) {
  while (n > 0) {
    // 65535 is the largest count the 16-bit parameter holds; for example, 70000 bytes go as 65535
    // and then 4535.
    auto k = static_cast<std::uint16_t>(std::min<std::size_t>(n, 65535));
    crc = UpdateCRC(p, k, crc);
    p += k;
    n -= k;
  }
  return crc;
}

TEST(FastCrc, MatchesTheReferenceAtEveryLengthAndAlignment) {
  auto data = RandomBytes(1024 + 64, 7);
  // 64 start offsets times 1025 lengths, so every tail length meets every misalignment.
  for (std::size_t align = 0; align < 64; align += 1) {
    for (std::size_t len = 0; len <= 1024; ++len) {
      const unsigned char* p = data.data() + align;
      ASSERT_EQ(FastCRC(p, len, 0), Reference(p, len, 0)) << "length " << len << " alignment " << align;
    }
  }
  // Running values other than 0 carry on alike.
  EXPECT_EQ(FastCRC(data.data(), 100, 0xDEADBEEFu), Reference(data.data(), 100, 0xDEADBEEFu));
}

// Around the lengths where the work goes to wider registers (1 KiB and up,
// 256 bytes a round): each length of a few rounds, with a running value.
TEST(FastCrc, MatchesTheReferenceAroundTheWideRounds) {
  auto data = RandomBytes(4096 + 64, 9);
  for (std::size_t align : {0u, 1u, 13u, 32u, 63u}) {
    for (std::size_t len = 1000; len <= 2600; ++len) {
      const unsigned char* p = data.data() + align;
      ASSERT_EQ(FastCRC(p, len, 0x12345678u), Reference(p, len, 0x12345678u)) << "length " << len << " alignment " << align;
    }
  }
}

TEST(FastCrc, MatchesTheReferenceOverLongBuffersAndRandomSplits) {
  std::mt19937 rng(11);
  for (int trial = 0; trial < 6; ++trial) {
    // n is below 3 << 20, or 3145728 bytes, and may be 0.
    std::size_t n = rng() % (3u << 20);
    auto data = RandomBytes(n, static_cast<unsigned>(trial));
    std::uint32_t want = Reference(data.data(), n, 0);
    ASSERT_EQ(FastCRC(data.data(), n, 0), want) << n;
    std::uint32_t crc = 0;
    for (std::size_t at = 0; at < n;) {
      // A zero step leaves crc unchanged, and the loop then draws again.
      std::size_t k = std::min<std::size_t>(n - at, rng() % 200000);
      crc = FastCRC(data.data() + at, k, crc);
      at += k;
    }
    EXPECT_EQ(crc, want) << n;
  }
  std::vector<unsigned char> zeros(1 << 20, 0);
  // From a start of 0, zero bytes never move the value, whatever their count.
  EXPECT_EQ(FastCRC(zeros.data(), zeros.size(), 0), 0u);
  const unsigned char abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(FastCRC(abc, 3, 0), 0xCA6598D0u);
}

}  // namespace
