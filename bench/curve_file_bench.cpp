// Curve files of 1,000,000 points (read, and drawn by torvik-chart-picture) and of 10,000,000
// points (refused, past the point cap): elapsed time and peak resident size of each, the work
// done in a child process.
#include "child_run.h"

#include "shared/splines/curvefile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

fs::path Folder() {
  static const fs::path folder = [] {
    const fs::path f = fs::temp_directory_path() / ("curve_file_bench-" + std::to_string(getpid()));
    fs::create_directories(f);
    return f;
  }();
  return folder;
}

// A curve file of `points` points of a sine, written once per run of the program.
std::string CurveFile(long long points) {
  const fs::path path = Folder() / ("sine-" + std::to_string(points) + ".crb");
  if (fs::exists(path)) return path.string();
  std::FILE* out = std::fopen(path.c_str(), "wb");
  std::fprintf(out, "20020704\r\n1\r\n0\r\n%lld\r\n", points);
  for (long long i = 0; i < points; ++i) std::fprintf(out, "%.6f %.6f\r\n", i * 0.001, std::sin(i * 0.001));
  std::fprintf(out, "mm\r\n");
  std::fclose(out);
  return path.string();
}

void Report(benchmark::State& state, const torvik_bench::ChildRun& run, int expectedStatus) {
  state.counters["peak_MB"] = run.peakMb;
  if (run.status != expectedStatus) state.SkipWithError("unexpected exit status");
}

void BM_ReadCurveFile(benchmark::State& state) {
  const long long points = state.range(0);
  const std::wstring path = fs::path(CurveFile(points)).wstring();
  const int expected = points <= stavelo::kMaxCurvePoints ? 0 : 1;
  torvik_bench::ChildRun run;
  for (auto _ : state) {
    run = torvik_bench::RunInChild([&] {
      stavelo::CurveFileData curve;
      return stavelo::ReadCurveFile(path, curve) ? 0 : 1;
    });
    state.SetIterationTime(run.seconds);
  }
  Report(state, run, expected);
}
BENCHMARK(BM_ReadCurveFile)->Arg(1'000'000)->Arg(10'000'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The chart window of the curve drawn and saved as a picture by the program itself.
void BM_ChartPicture(benchmark::State& state) {
  const long long points = state.range(0);
  const std::string path = CurveFile(points);
  const std::string picture = (Folder() / "chart.png").string();
  const int expected = points <= stavelo::kMaxCurvePoints ? 0 : 1;
  torvik_bench::ChildRun run;
  for (auto _ : state) {
    run = torvik_bench::RunProgram({TORVIK_CHART_PICTURE, "--picture", picture, path});
    state.SetIterationTime(run.seconds);
  }
  Report(state, run, expected);
}
BENCHMARK(BM_ChartPicture)->Arg(1'000'000)->Arg(10'000'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);  // the program draws without a display
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(Folder(), ignored);
  return 0;
}
