// Interference tests per second (body operation 15901) between the parts of the example
// assemblies, and how the cost grows with the document's mesh: copies moved to their
// components, every pair of components tested once per iteration.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/cad/interfaces.h"

namespace {

std::shared_ptr<tvk::cad::Body> PlacedCopy(const std::shared_ptr<tvk::cad::Application>& app,
                                           const std::shared_ptr<tvk::cad::Component>& c) {
  auto body = c->GetBody();
  if (!body) return nullptr;
  auto copy = body->Copy();
  const tvk::cad::Placement p = c->GetPlacement();
  copy->ApplyTransform(app->GetMathUtility()->CreateTransform(p.data(), p.size()));
  return copy;
}

void BM_ExamplePairs(benchmark::State& state, const std::string& name) {
  auto app = tvk::cad::CreateApplication();
  std::string error;
  auto doc = app->OpenDoc(std::string(TORVIK_SOURCE_DIR) + "/examples/assemblies/" + name + ".tvkasm", &error);
  if (!doc) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<std::shared_ptr<tvk::cad::Body>> bodies;
  for (const auto& c : tvk::cad::As<tvk::cad::AssemblyDoc>(doc)->GetComponents(true)) {
    if (auto b = PlacedCopy(app, c)) bodies.push_back(b);
  }
  int pairs = 0;
  for (auto _ : state) {
    int found = 0;
    for (size_t i = 0; i < bodies.size(); ++i) {
      for (size_t j = i + 1; j < bodies.size(); ++j) {
        found += bodies[i]->Operations(tvk::cad::kBodyOperationInterference, bodies[j]);
        ++pairs;
      }
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["pairs/s"] = benchmark::Counter(pairs, benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(BM_ExamplePairs, four_bar, std::string("four-bar"));
BENCHMARK_CAPTURE(BM_ExamplePairs, slider_crank, std::string("slider-crank"));
BENCHMARK_CAPTURE(BM_ExamplePairs, cam, std::string("cam"));
BENCHMARK_CAPTURE(BM_ExamplePairs, gear_pair, std::string("gear-pair"));

}  // namespace

BENCHMARK_MAIN();
