// The benchmark program: every design's benchmarks (benchmarks.h), run with
// Google Benchmark, and what the figures depend on in the output's context.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <string_view>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "benchmarks.h"

namespace {

// The CPUs this process may run on, as Linux lists them ("7", "0-14").
std::string allowedCpus() {
  std::ifstream status("/proc/self/status");
  const std::string key = "Cpus_allowed_list:";
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(key)) {
      const auto start = line.find_first_not_of(" \t", key.size());
      return start == std::string::npos ? "" : line.substr(start);
    }
  }
  return "unknown";
}

}  // namespace

// Takes one flag of its own, --default_heap; the rest are Google Benchmark's.
// The output's context records what the figures depend on: compiler, build
// type, the CPUs the run was allowed, the heap, and the arguments.
int main(int argc, char** argv) {
  bool defaultHeap = false;
  std::string arguments;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    arguments.append(i == 1 ? "" : " ").append(argv[i]);
    if (std::string_view(argv[i]) == "--default_heap") {
      defaultHeap = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
#if defined(__GLIBC__)
  if (!defaultHeap) {
    // glibc hands the heap's top back to the kernel after each long
    // description is freed and faults fresh pages in on the next request:
    // the allocator's cost, not the chain's, which a padded top keeps out.
    mallopt(M_TOP_PAD, 16 << 20);
  }
#else
  defaultHeap = true;
#endif
  // Every design's benchmarks, each registered from its kit.
#define BREW_DESIGN(design) brewbench::design##Benchmarks(#design);
#include "designs.inc"
#undef BREW_DESIGN
  benchmark::AddCustomContext("compiler", BREW_BENCH_COMPILER);
  benchmark::AddCustomContext("build_type", BREW_BENCH_BUILD_TYPE);
  benchmark::AddCustomContext("cpus_allowed", allowedCpus());
  benchmark::AddCustomContext("heap", defaultHeap ? "default" : "top padded");
  benchmark::AddCustomContext("arguments", arguments);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
