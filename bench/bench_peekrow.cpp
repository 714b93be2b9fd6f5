// What a lookup costs beside starting the program at all.  The splitter runs
// peekrow once per lookup, so a lookup in a full index (65535 names) should
// cost about as much as a run that only prints the usage note; the
// LookupOverUsage benchmark reports that ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "index_builder.h"
#include "lookup/index.h"

namespace fs = std::filesystem;

namespace {

struct Scratch {
  fs::path dir;
  std::string program;
  std::string even_index;   // 65535 names spread over 'A' to 'Z'
  std::string widest_index; // 65535 names, 32767 of them under 'M'

  Scratch() {
    std::string tmpl = (fs::temp_directory_path() / "peekrow-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    dir = tmpl;
    program = (dir / "peekrow").string();
    fs::copy_file(PEEKROW_PROGRAM, program);
    even_index = Write("EVEN.IDX", [](int letter) { return letter < 15 ? 2521 : 2520; });
    widest_index = Write("WIDE.IDX", [](int letter) { return letter == 12 ? 32767 : (letter < 19 ? 1311 : 1310); });
  }
  ~Scratch() { fs::remove_all(dir); }

  // An index whose letter k (0 for 'A') holds per_letter(k) names "K0000000"
  // and up; together they must come to 65535.
  template <class PerLetter>
  std::string Write(const char* name, PerLetter per_letter) {
    lookup_test::IndexBuilder b;
    int total = 0;
    for (int k = 0; k < 26; ++k) {
      for (int i = 0; i < per_letter(k); ++i, ++total) {
        char field[9];
        std::snprintf(field, sizeof field, "%c%07d", 'A' + k, i);
        b.Name(field, "ZIP", static_cast<std::uint16_t>(total % 1000));
      }
    }
    if (total != 65535) std::abort();
    for (int p = 0; p < 1000; ++p) {
      char text[24];
      std::snprintf(text, sizeof text, "D:\\FILES%d\\", p);
      b.Path(text);
    }
    std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << b.Bytes();
    return path;
  }
};

Scratch& Files() {
  static Scratch s;
  return s;
}

// Runs the program with args, output thrown away; its exit status or -1.
int RunProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int err = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), nullptr);
  posix_spawn_file_actions_destroy(&actions);
  int wstatus = 0;
  if (err != 0 || waitpid(pid, &wstatus, 0) != pid || !WIFEXITED(wstatus)) return -1;
  return WEXITSTATUS(wstatus);
}

void Run(benchmark::State& state, const std::vector<std::string>& args) {
  for (auto _ : state) {
    if (RunProgram(args) != 0) {
      state.SkipWithError("peekrow failed");
      break;
    }
  }
}

void UsageNote(benchmark::State& state) { Run(state, {Files().program}); }

void LookupLastOfLetter(benchmark::State& state) {
  Run(state, {Files().program, Files().even_index, "Z0002519.ZIP"});
}

void LookupMissingInWidestRange(benchmark::State& state) {
  Run(state, {Files().program, Files().widest_index, "MISSING.ZIP"});
}

// Both runs in every iteration, so that the ratio compares like with like on
// a machine whose load changes.
void LookupOverUsage(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::vector<std::string> usage{Files().program};
  const std::vector<std::string> lookup{Files().program, Files().widest_index, "MISSING.ZIP"};
  Clock::duration usage_time{}, lookup_time{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    int a = RunProgram(usage);
    auto t1 = Clock::now();
    int b = RunProgram(lookup);
    auto t2 = Clock::now();
    if (a != 0 || b != 0) {
      state.SkipWithError("peekrow failed");
      break;
    }
    usage_time += t1 - t0;
    lookup_time += t2 - t1;
  }
  if (usage_time.count() > 0) {
    state.counters["ratio"] = std::chrono::duration<double>(lookup_time) / std::chrono::duration<double>(usage_time);
  }
}

// The lookup alone, in process: open, header, range, path.
void FindFilePathInProcess(benchmark::State& state, const std::string& index, const char* name) {
  for (auto _ : state) {
    auto in = lookup::OpenIndex(index);
    if (!in) {
      state.SkipWithError("cannot open the index");
      break;
    }
    benchmark::DoNotOptimize(lookup::FindFilePath(*in, name));
  }
}

void FindLastOfLetter(benchmark::State& state) { FindFilePathInProcess(state, Files().even_index, "Z0002519.ZIP"); }
void FindMissingInWidestRange(benchmark::State& state) {
  FindFilePathInProcess(state, Files().widest_index, "MISSING.ZIP");
}

}  // namespace

BENCHMARK(UsageNote)->Unit(benchmark::kMicrosecond);
BENCHMARK(LookupLastOfLetter)->Unit(benchmark::kMicrosecond);
BENCHMARK(LookupMissingInWidestRange)->Unit(benchmark::kMicrosecond);
BENCHMARK(LookupOverUsage)->Unit(benchmark::kMicrosecond);
BENCHMARK(FindLastOfLetter)->Unit(benchmark::kMicrosecond);
BENCHMARK(FindMissingInWidestRange)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
