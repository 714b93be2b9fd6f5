// The appender on its own: what lands in the target, the check value, and
// parts that change under it, for both ways of copying.
#include "combine/append.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "combine/crc32.h"
#include "fixture.h"
#include "platform/changehook.h"
#include "platform/copy.h"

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
  // Around the kernel's chunk and the memory copy's buffer.
  constexpr std::size_t chunk = PartAppender::kChunk, block = PartAppender::kBuffer;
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

// What a test hook does the first time bytes are taken from a part: write
// new bytes over it, or cut a file short.
struct Meddling {
  std::string path;      // the file to change
  std::string bytes;     // written over it from its start, when not cutting
  std::int64_t cut = -1; // or the length to cut it to
  int times = 0;         // how often the hook was called
};
Meddling* g_meddling = nullptr;

void Meddle(int) {
  if (g_meddling->times++ > 0) return;
  if (g_meddling->cut >= 0) {
    std::error_code ec;
    std::filesystem::resize_file(g_meddling->path, static_cast<std::uintmax_t>(g_meddling->cut), ec);
    ASSERT_FALSE(ec) << ec.message();
    return;
  }
  std::fstream f(g_meddling->path, std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(f.is_open());
  f.write(g_meddling->bytes.data(), static_cast<std::streamsize>(g_meddling->bytes.size()));
  ASSERT_TRUE(f.flush());
}

// Sets a meddling hook for a scope.
class MeddleScope {
 public:
  explicit MeddleScope(Meddling& m) {
    g_meddling = &m;
    plat::SetTakenHook(Meddle);
  }
  ~MeddleScope() {
    plat::SetTakenHook(nullptr);
    g_meddling = nullptr;
  }
};

// A part that changes between its copy and its check: the value is that of
// the bytes the target holds, never that of the part as it is afterwards.
// The first case is a downloader finishing a pre-allocated part: the copy
// takes its zeros, then the real bytes arrive; the check must fail.
TEST_P(Append, APartChangedAfterItsCopyIsCheckedAsTheTargetHoldsIt) {
  const struct {
    const char* what;
    std::size_t size;
    bool arrives;  // true: zeros that become the right bytes; false: right bytes that become wrong
  } cases[] = {
      {"bytes arrive in a short part", PartAppender::kBuffer + PartAppender::kBuffer / 2, true},
      {"bytes arrive in a part of two chunks", PartAppender::kChunk + 3, true},
      {"bytes spoilt after their copy", PartAppender::kBuffer + 7, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch dir;
    plat::File Out;
    ASSERT_EQ(plat::CreateEmpty((dir / "T").string(), Out), 0);
    PartAppender appender(Out, GetParam());
    std::string right = fixture::Pattern(c.size, 4);
    std::string wrong = right;
    std::fill(wrong.begin() + 100, wrong.begin() + 4196, '\0');  // in the first chunk and buffer
    WriteFile(dir / "P", c.arrives ? wrong : right);
    Meddling m{(dir / "P").string(), c.arrives ? right : wrong};
    AppendResult r;
    {
      MeddleScope hook(m);
      plat::File In2 = Open(dir / "P");
      r = appender.Append(In2, static_cast<std::int64_t>(c.size));
    }
    ASSERT_EQ(r.kind, AppendResult::kOk);
    ASSERT_GT(m.times, 0);
    ASSERT_EQ(ReadFile(dir / "P"), c.arrives ? right : wrong);  // the part did change
    std::string held = ReadFile(dir / "T");
    EXPECT_EQ(held, c.arrives ? wrong : right);
    EXPECT_EQ(r.crc, Crc(held));
    EXPECT_EQ(r.crc == Crc(right), !c.arrives);  // the recorded value passes only what is right
  }
}

// Progress comes every 16 MiB and at the end, rising to the part's length.
TEST_P(Append, ReportsProgressUpToTheLength) {
  Scratch dir;
  plat::File Out;
  ASSERT_EQ(plat::CreateEmpty((dir / "T").string(), Out), 0);
  PartAppender appender(Out, GetParam());
  std::vector<std::pair<std::int64_t, std::int64_t>> calls;
  appender.OnProgress([&](std::int64_t done, std::int64_t length) {
    calls.emplace_back(done, length);
    return true;
  });
  const std::int64_t length = PartAppender::kReportEvery + 5;
  WriteFile(dir / "P", fixture::Pattern(static_cast<std::size_t>(length), 6));
  plat::File In2 = Open(dir / "P");
  ASSERT_EQ(appender.Append(In2, length).kind, AppendResult::kOk);
  ASSERT_FALSE(calls.empty());
  EXPECT_LE(calls.size(), 2u);
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].second, length);
    if (i > 0) {
      EXPECT_GT(calls[i].first, calls[i - 1].first);
    }
  }
  EXPECT_EQ(calls.back().first, length);
  calls.clear();
  WriteFile(dir / "E", "");
  plat::File Empty = Open(dir / "E");
  ASSERT_EQ(appender.Append(Empty, 0).kind, AppendResult::kOk);
  EXPECT_TRUE(calls.empty());
}

// A progress callback that answers no stops the part there: nothing of it
// stays in the target, and the next part goes in where it would have.
TEST_P(Append, StoppedByTheProgressCallback) {
  Scratch dir;
  plat::File Out;
  ASSERT_EQ(plat::CreateEmpty((dir / "T").string(), Out), 0);
  PartAppender appender(Out, GetParam());
  std::string first = fixture::Pattern(1000, 1);
  WriteFile(dir / "P1", first);
  plat::File In1 = Open(dir / "P1");
  ASSERT_EQ(appender.Append(In1, 1000).kind, AppendResult::kOk);
  bool stop = true;
  appender.OnProgress([&](std::int64_t, std::int64_t) { return !stop; });
  const std::int64_t length = PartAppender::kReportEvery + 5;
  WriteFile(dir / "P2", fixture::Pattern(static_cast<std::size_t>(length), 2));
  plat::File In2 = Open(dir / "P2");
  EXPECT_EQ(appender.Append(In2, length).kind, AppendResult::kStopped);
  EXPECT_EQ(ReadFile(dir / "T"), first);
  stop = false;
  std::string third = fixture::Pattern(3000, 3);
  WriteFile(dir / "P3", third);
  plat::File In3 = Open(dir / "P3");
  ASSERT_EQ(appender.Append(In3, 3000).kind, AppendResult::kOk);
  EXPECT_EQ(ReadFile(dir / "T"), first + third);
}

INSTANTIATE_TEST_SUITE_P(KernelAndMemoryCopy, Append, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "kernel" : "memory"; });

// The target cut short by someone else while a part goes in: the check
// notices (a fault in the mapped range, or a cut inside its last page) and
// the target is put back to the earlier parts, or left as it is when it
// was cut shorter than them.
TEST(AppendInKernel, ATargetCutShortUnderTheCheckFails) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no copy inside the kernel: every part goes through memory, and the check of the "
                  "target's bytes belongs to the kernel copy";
#endif
  for (std::int64_t cut : {std::int64_t{0}, std::int64_t{777 + 5000}}) {
    SCOPED_TRACE(cut);
    Scratch dir;
    plat::File Out;
    ASSERT_EQ(plat::CreateEmpty((dir / "T").string(), Out), 0);
    PartAppender appender(Out, true);
    std::string first = fixture::Pattern(777, 1);
    WriteFile(dir / "P1", first);
    plat::File In1 = Open(dir / "P1");
    ASSERT_EQ(appender.Append(In1, 777).kind, AppendResult::kOk);
    std::string second = fixture::Pattern(3 * 4096 + 10, 2);
    WriteFile(dir / "P2", second);
    Meddling m{(dir / "T").string(), "", cut};
    AppendResult r;
    {
      MeddleScope hook(m);
      plat::File In2 = Open(dir / "P2");
      r = appender.Append(In2, static_cast<std::int64_t>(second.size()));
    }
    EXPECT_EQ(r.kind, AppendResult::kTargetChanged);
    ASSERT_EQ(Out.Close(), 0);
    // Cut back to the first part when it is longer; what someone else cut
    // away is not ours to restore, and never filled with zeros.
    EXPECT_EQ(ReadFile(dir / "T"), first.substr(0, static_cast<std::size_t>(std::min<std::int64_t>(cut, 777))));
  }
}

// The range visit on its own: a file cut short while its mapping is read
// ends the visit with EFAULT instead of SIGBUS, and the program goes on.
TEST(VisitRange, AFileCutShortUnderTheVisitIsAnError) {
  Scratch dir;
  const std::string bytes = fixture::Pattern(8 * 4096, 7);
  const struct {
    const char* what;
    std::int64_t cut;
  } cases[] = {{"cut to nothing", 0}, {"cut inside the last page", 8 * 4096 - 100}, {"not cut", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir / "F", bytes);
    plat::File f;
    ASSERT_EQ(plat::OpenExisting((dir / "F").string(), f), 0);
    struct Seen {
      std::string path;
      std::int64_t cut;
      std::uint32_t crc = 0;
    } seen{(dir / "F").string(), c.cut};
    int err = plat::VisitRange(
        f, 0, static_cast<std::int64_t>(bytes.size()),
        [](void* context, const unsigned char* p, std::size_t n) {
          auto* s = static_cast<Seen*>(context);
          std::error_code ec;
          if (s->cut >= 0) std::filesystem::resize_file(s->path, static_cast<std::uintmax_t>(s->cut), ec);
          if (ec) std::abort();
          s->crc = combine::FastCRC(p, n, s->crc);
        },
        &seen);
    if (c.cut < 0) {
      EXPECT_EQ(err, 0);
      EXPECT_EQ(seen.crc, Crc(bytes));
    } else {
      EXPECT_EQ(err, EFAULT);
    }
  }
}

// One view, range after range, as the appender uses it: every range comes
// back whole and in order whether it lies inside one mapped stretch,
// straddles two, is longer than a stretch or goes back before the current
// one; a range past the end is an error and the view goes on working.
TEST(RangeView, HandsOverEachRangeWholeAcrossItsStretches) {
  Scratch dir;
  constexpr std::int64_t kPage = 4096;
  const std::string bytes = fixture::Pattern(40 * kPage + 123, 11);
  WriteFile(dir / "F", bytes);
  plat::File f;
  ASSERT_EQ(plat::OpenExisting((dir / "F").string(), f), 0);
  plat::RangeView view(f, 3 * kPage);
  const std::int64_t size = static_cast<std::int64_t>(bytes.size());
  const struct {
    std::int64_t offset, len;
  } ranges[] = {
      {0, 1},                        // the first byte
      {1, kPage - 1},                // the rest of the first page
      {kPage, 2 * kPage},            // up to the end of the first stretch exactly
      {3 * kPage - 5, 10},           // straddling two stretches
      {4 * kPage + 7, 7 * kPage},    // longer than a stretch
      {kPage / 2, 100},              // back before the current stretch
      {20 * kPage, 20 * kPage + 123},  // to the file's last byte
  };
  for (const auto& r : ranges) {
    SCOPED_TRACE(::testing::Message() << r.offset << "+" << r.len);
    std::string seen;
    int err = view.Visit(
        r.offset, r.len,
        [](void* context, const unsigned char* p, std::size_t n) {
          static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(p), n);
        },
        &seen);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(seen, bytes.substr(static_cast<std::size_t>(r.offset), static_cast<std::size_t>(r.len)));
  }
  std::uint32_t ignored = 0;
  auto add = [](void* context, const unsigned char* p, std::size_t n) {
    auto* crc = static_cast<std::uint32_t*>(context);
    *crc = combine::FastCRC(p, n, *crc);
  };
  EXPECT_EQ(view.Visit(size - 10, 11, add, &ignored), EFAULT);
  EXPECT_EQ(view.Visit(size + kPage, 1, add, &ignored), EFAULT);
  std::uint32_t crc = 0;
  EXPECT_EQ(view.Visit(0, size, add, &crc), 0);
  EXPECT_EQ(crc, Crc(bytes));
}

// What the program holds of the file stays at a few MiB, however much of the
// file a view goes through: the pages visited are let go.  On the scratch
// folder's file system and on a tmpfs, whose pages are taken in
// differently.
TEST(RangeView, KeepsTheProgramsMemoryAtAFewMiB) {
#ifndef __linux__
  GTEST_SKIP() << "the resident memory is read from Linux's /proc (Windows reads the range into a buffer anyway)";
#else
  auto resident_kib = [] {
    std::ifstream status("/proc/self/status");
    std::string line;
    long total = 0;
    while (std::getline(status, line))
      if (line.rfind("RssFile:", 0) == 0 || line.rfind("RssShmem:", 0) == 0) total += std::stol(line.substr(9));
    return total;
  };
  Scratch dir;
  std::vector<std::filesystem::path> files = {dir / "F"};
  char shm[] = "/dev/shm/range-view-XXXXXX";
  int fd = ::mkstemp(shm);
  struct Remove {
    std::string path;
    ~Remove() {
      if (!path.empty()) ::unlink(path.c_str());
    }
  } remove_shm;
  if (fd >= 0) {
    ::close(fd);
    remove_shm.path = shm;
    files.emplace_back(shm);
  }
  constexpr std::int64_t kSize = std::int64_t{48} << 20, kRange = 256 << 10;
  const std::string bytes = fixture::Pattern(static_cast<std::size_t>(kSize), 3);
  for (const auto& path : files) {
    SCOPED_TRACE(path.string());
    // The file grows range by range under the view, as the target does.
    WriteFile(path, "");
    std::ofstream grow(path, std::ios::binary | std::ios::app);
    plat::File f;
    ASSERT_EQ(plat::OpenExisting(path.string(), f), 0);
    const long before = resident_kib();
    struct Seen {
      std::uint32_t crc = 0;
      long most = 0;
      decltype(resident_kib)* read;
    } seen{0, 0, &resident_kib};
    {
      plat::RangeView view(f);
      for (std::int64_t at = 0; at < kSize; at += kRange) {
        grow.write(bytes.data() + at, kRange);
        ASSERT_TRUE(grow.flush());
        ASSERT_EQ(view.Visit(
                      at, kRange,
                      [](void* context, const unsigned char* p, std::size_t n) {
                        auto* s = static_cast<Seen*>(context);
                        s->crc = combine::FastCRC(p, n, s->crc);
                        s->most = std::max(s->most, (*s->read)());
                      },
                      &seen),
                  0);
      }
    }
    EXPECT_EQ(seen.crc, Crc(bytes));
    // Some slack for the program's own code, read in as it first runs.
    EXPECT_LE(seen.most - before, 6 * 1024) << "KiB held at the most";
    EXPECT_LT(resident_kib() - before, 1024) << "KiB still held after the view";
  }
#endif
}

TEST(SyncToDisk, FlushesAFileAndReportsAFailedFlush) {
  Scratch dir;
  WriteFile(dir / "DATA.ZIP", "abc");
  EXPECT_EQ(plat::SyncToDisk((dir / "DATA.ZIP").string()), 0);
  EXPECT_EQ(plat::SyncToDisk((dir / "NONE.ZIP").string()), ENOENT);
#ifndef _WIN32
  // A device that cannot be flushed: the failure is reported, not passed
  // over.  (Windows flushes no folder, and its null device is no file.)
  EXPECT_EQ(plat::SyncToDisk("/dev/null"), EINVAL);
#endif
}

#ifdef __linux__
// What the process has open at each flush, as Linux lists it in
// /proc/self/fd: the file, the folder, both or neither.
std::filesystem::path g_file, g_folder;
std::vector<std::string> g_open_at_sync;

void NoteWhatIsOpen(plat::Change what) {
  if (what != plat::Change::Sync) return;
  bool file = false, folder = false;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    auto to = std::filesystem::read_symlink(e.path(), ec);
    if (ec) continue;
    file = file || to == g_file;
    folder = folder || to == g_folder;
  }
  g_open_at_sync.push_back(file && folder ? "both" : file ? "file" : folder ? "folder" : "neither");
}
#endif

// The file is flushed first, then its folder (whose entry names it), each on
// its own.
TEST(SyncToDisk, FlushesTheFileAndThenItsFolder) {
#ifndef __linux__
  GTEST_SKIP() << "what is open at each flush is read from Linux's /proc (Windows flushes no folder)";
#else
  Scratch dir;
  WriteFile(dir / "DATA.ZIP", "abc");
  g_folder = std::filesystem::canonical(dir.path());
  g_file = g_folder / "DATA.ZIP";
  g_open_at_sync.clear();
  plat::SetChangeHook(NoteWhatIsOpen);
  int err = plat::SyncToDisk((dir / "DATA.ZIP").string());
  plat::SetChangeHook(nullptr);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(g_open_at_sync, (std::vector<std::string>{"file", "folder"}));
#endif
}

}  // namespace
