// Parlux's reading of hostile workbooks (and of real recordings of 70,000 rows): each read in
// a child process, its elapsed time and peak resident size reported. Every one must be refused
// or read within a second and 300 MB in a Release build.
#include "child_run.h"
#include "hostile_workbooks.h"

#include "converter/sheet.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

void ReadHostileWorkbook(benchmark::State& state, const parlux_test::HostileCase* c) {
  const fs::path folder = fs::temp_directory_path() / ("parlux_bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string path = (folder / c->name).string();
  {
    std::ofstream out(path, std::ios::binary);
    out << c->bytes();
  }
  torvik_bench::ChildRun run;
  for (auto _ : state) {
    run = torvik_bench::RunInChild([&] {
      const parlux::SheetReading reading = parlux::ReadSheet(path, "Mesures");
      return reading.status == c->status && reading.limit == c->limit ? 0 : 1;
    });
    state.SetIterationTime(run.seconds);
  }
  state.counters["peak_MB"] = run.peakMb;
  state.counters["file_KB"] = static_cast<double>(fs::file_size(path)) / 1024.0;
  if (run.status != 0) state.SkipWithError("the reading did not end as expected");
  fs::remove_all(folder);
}

const bool kRegistered = [] {
  for (const parlux_test::HostileCase& c : parlux_test::HostileWorkbooks())
    benchmark::RegisterBenchmark(c.name, ReadHostileWorkbook, &c)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  return true;
}();

}  // namespace

// "--write-workbooks=FOLDER" writes every workbook there and ends, to time or profile the
// whole program on them ("/usr/bin/time -v parlux ...", "perf record").
int main(int argc, char** argv) {
  const std::string option = "--write-workbooks=";
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (!argument.starts_with(option)) continue;
    const fs::path folder = argument.substr(option.size());
    fs::create_directories(folder);
    for (const parlux_test::HostileCase& c : parlux_test::HostileWorkbooks()) {
      std::ofstream out(folder / c.name, std::ios::binary);
      out << c.bytes();
    }
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
