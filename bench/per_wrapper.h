// The benchmarks' per-wrapper counter, shared by the chains of every design.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

namespace brewbench {

// Reports the time of one request divided by the chain's depth.
inline void countPerWrapper(benchmark::State& state, std::int64_t depth) {
  state.counters["per_wrapper"] =
      benchmark::Counter(static_cast<double>(depth),
                         benchmark::Counter::kIsIterationInvariantRate |
                             benchmark::Counter::kInvert);
}

// Registers brewtype's chains, typeChainDescription/N and typeChainCost/N
// for N = 1, 2, 4, ..., 256 (type_chain_benchmark.cpp).
void registerTypeChains();

}  // namespace brewbench
