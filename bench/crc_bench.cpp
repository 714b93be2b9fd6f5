// The check value kernels side by side with memcpy of the same buffer (1 MiB,
// in the cache, as mendrix checks each chunk right after its copy).
#include <benchmark/benchmark.h>

#include <libdeflate.h>

#include <cstring>
#include <vector>

#include "combine/crc32.h"

namespace {

constexpr std::size_t kBuf = 1 << 20;

std::vector<unsigned char> Buffer() {
  std::vector<unsigned char> v(kBuf);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<unsigned char>(i * 131 + 7);
  return v;
}

void BM_ReferenceCRC(benchmark::State& state) {
  auto buf = Buffer();
  for (auto _ : state) {
    std::uint32_t crc = 0;
    for (std::size_t at = 0; at < buf.size(); at += 16384) crc = combine::UpdateCRC(buf.data() + at, 16384, crc);
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBuf));
}

void BM_FastCRC(benchmark::State& state) {
  auto buf = Buffer();
  for (auto _ : state) benchmark::DoNotOptimize(combine::FastCRC(buf.data(), buf.size(), 0));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBuf));
}

// libdeflate's own, which FastCRC uses where the wide registers are missing.
void BM_LibdeflateCRC(benchmark::State& state) {
  auto buf = Buffer();
  for (auto _ : state) benchmark::DoNotOptimize(~libdeflate_crc32(~0u, buf.data(), buf.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBuf));
}

void BM_Memcpy(benchmark::State& state) {
  auto buf = Buffer();
  std::vector<unsigned char> out(kBuf);
  for (auto _ : state) {
    std::memcpy(out.data(), buf.data(), buf.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBuf));
}

BENCHMARK(BM_ReferenceCRC);
BENCHMARK(BM_FastCRC);
BENCHMARK(BM_LibdeflateCRC);
BENCHMARK(BM_Memcpy);

}  // namespace

BENCHMARK_MAIN();
