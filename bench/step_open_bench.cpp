// STEP assemblies of 20, 200 and 2,000 parts (each a plate with two holes and a pin), and
// roller chains of 200 and 2,000 links (two parts placed again and again), written by
// tvkstepgen, opened in the CAD stand-in until every face is ready to pick: the elapsed time
// and the peak resident size of the opening (the program or its reader helper, the larger).
#include "child_run.h"

#include "platform/cad/interfaces.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Opens the file and tessellates every face of every component, as the view does before the
// first picking; its exit status is 0 when all went well.
int OpenUntilPickable(const std::string& path) {
  auto app = tvk::cad::CreateApplication();
  std::string error;
  auto doc = app ? app->OpenDoc(path, &error) : nullptr;
  auto assembly = tvk::cad::As<tvk::cad::AssemblyDoc>(doc);
  if (!assembly) return 1;
  std::vector<double> corners, normals;
  for (const auto& component : assembly->GetComponents(false)) {
    for (const auto& body : component->GetBodies()) {
      for (const auto& face : body->GetFaces()) face->GetTessellation(corners, normals);
    }
  }
  return corners.empty() ? 1 : 0;
}

// Writes the assembly tvkstepgen makes of `kind` ("plates", "chain") and `count`, then opens
// it until pickable, timed.
void OpenGenerated(benchmark::State& state, const std::string& kind) {
  const int parts = static_cast<int>(state.range(0));
  const fs::path folder = fs::temp_directory_path() / ("step_open_bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string path = (folder / (kind + "-" + std::to_string(parts) + ".step")).string();
  if (torvik_bench::RunProgram({TORVIK_STEPGEN, kind, std::to_string(parts), path}).status != 0) {
    state.SkipWithError("tvkstepgen could not write the assembly");
    return;
  }
  torvik_bench::ChildRun run;
  for (auto _ : state) {
    run = torvik_bench::RunInChild([&] { return OpenUntilPickable(path); });
    state.SetIterationTime(run.seconds);
  }
  state.counters["peak_MB"] = run.peakMb;
  state.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / (1 << 20);
  if (run.status != 0) state.SkipWithError("the assembly did not open");
  fs::remove_all(folder);
}

// N plates, each a part of its own.
void OpenStepAssembly(benchmark::State& state) { OpenGenerated(state, "plates"); }
// A roller chain of N links and N - 1 pins: two parts, each placed hundreds or thousands of
// times, as real assemblies place their screws and links.
void OpenStepChain(benchmark::State& state) { OpenGenerated(state, "chain"); }

BENCHMARK(OpenStepAssembly)->Arg(20)->Arg(200)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(OpenStepChain)->Arg(200)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
