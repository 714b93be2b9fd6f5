// The appender on its own: what lands in the target, the check value, and
// parts that change under it, for both ways of copying.
#include "combine/append.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include "combine/crc32.h"
#include "fixture.h"

namespace {

using combine::AppendResult;
using combine::PartAppender;
using fixture::ReadFile;
using fixture::Scratch;
using fixture::WriteFile;

std::uint32_t Crc(const std::string& s) {
  return combine::FastCRC(reinterpret_cast<const unsigned char*>(s.data()), s.size(), 0);
}

plat::File Open(const std::filesystem::path& p) {
  plat::File f;
  EXPECT_EQ(plat::OpenExisting(p.string(), f), 0);
  return f;
}

class Append : public ::testing::TestWithParam<bool> {};

TEST_P(Append, PartsLandInOrderWithTheirCheckValues) {
  Scratch dir;
  plat::File Out;
  ASSERT_EQ(plat::CreateEmpty((dir / "T").string(), Out), 0);
  PartAppender appender(Out, GetParam());
  // Around the kernel's chunk and the check's block.
  constexpr std::size_t chunk = PartAppender::kChunk, block = PartAppender::kCheckBlock;
  const std::size_t sizes[] = {1, chunk - 1, chunk, chunk + 1, 2 * chunk + block + 3, block - 1, block + 1, 0, 5};
  std::string all;
  unsigned seed = 0;
  for (std::size_t n : sizes) {
    std::string part = fixture::Pattern(n, ++seed);
    WriteFile(dir / "P", part);
    plat::File In2 = Open(dir / "P");
    AppendResult r = appender.Append(In2, static_cast<std::int64_t>(n));
    ASSERT_EQ(r.kind, AppendResult::kOk) << n;
    EXPECT_EQ(r.crc, Crc(part)) << n;
    all += part;
  }
  ASSERT_EQ(Out.Close(), 0);
  EXPECT_EQ(ReadFile(dir / "T"), all);
}

TEST_P(Append, APartOfTheWrongLengthLeavesOnlyTheEarlierParts) {
  const struct {
    std::size_t actual, recorded;
    AppendResult::Kind kind;
  } cases[] = {
      {1000, 1500, AppendResult::kShortPart},
      {PartAppender::kChunk + 10, 2 * PartAppender::kChunk, AppendResult::kShortPart},
      {2000, 1500, AppendResult::kGrewPart},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.actual);
    Scratch dir;
    plat::File Out;
    ASSERT_EQ(plat::CreateEmpty((dir / "T").string(), Out), 0);
    PartAppender appender(Out, GetParam());
    std::string first = fixture::Pattern(777, 1);
    WriteFile(dir / "P1", first);
    plat::File In1 = Open(dir / "P1");
    ASSERT_EQ(appender.Append(In1, 777).kind, AppendResult::kOk);
    WriteFile(dir / "P2", fixture::Pattern(c.actual, 2));
    plat::File In2 = Open(dir / "P2");
    EXPECT_EQ(appender.Append(In2, static_cast<std::int64_t>(c.recorded)).kind, c.kind);
    // The target goes on from the end of the first part.
    std::string third = fixture::Pattern(99, 3);
    WriteFile(dir / "P3", third);
    plat::File In3 = Open(dir / "P3");
    ASSERT_EQ(appender.Append(In3, 99).kind, AppendResult::kOk);
    ASSERT_EQ(Out.Close(), 0);
    EXPECT_EQ(ReadFile(dir / "T"), first + third);
  }
}

INSTANTIATE_TEST_SUITE_P(KernelAndMemoryCopy, Append, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "kernel" : "memory"; });

}  // namespace
