// The force-directed layout of the structure graph on rings of n parts, each joined to the
// next: the cost of one Arrange grows about as n^4 (n steps of up to 100 (n + 1) rounds of
// n^2 / 2 pair forces). The jitter is a fixed sequence, so every run lays out the same graph.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "graph/engine.h"

namespace {

void ring(Graph& graph, int n) {
  for (int i = 0; i < n; ++i) graph.AddNode(std::to_string(i).c_str());
  for (int i = 0; i < n; ++i) {
    graph.FindNode(std::to_string(i).c_str());
    graph.SelectPair(std::to_string((i + 1) % n).c_str());
    graph.SetEdge("r0", 3.0);
  }
}

void BM_ArrangeRing(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  int failures = 0;
  for (auto _ : state) {
    std::uint32_t seed = 12345;
    Graph graph(720, 480, [&seed] {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int>((seed >> 16) & 0x7FFF);
    });
    ring(graph, n);
    failures += graph.Arrange() != 0;
    benchmark::DoNotOptimize(graph.GetHead());
  }
  state.counters["failed"] = failures;
}
BENCHMARK(BM_ArrangeRing)->DenseRange(5, 40, 5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
