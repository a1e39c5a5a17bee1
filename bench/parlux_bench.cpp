// Parlux's reading of hostile workbooks (and of real recordings of 70,000 rows): each read by
// a process of its own (this program started again with "--read", as a user's Parlux starts
// fresh), its elapsed time and peak resident size reported. Every one must be refused or read
// within a second and 300 MB in a Release build.
#include "child_run.h"
#include "hostile_workbooks.h"

#include "converter/sheet.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The exit status that tells how a reading ended.
int ReadingCode(parlux::ReadStatus status, parlux::SheetLimit limit) {
  return 10 + static_cast<int>(status) * 10 + static_cast<int>(limit);
}

void ReadHostileWorkbook(benchmark::State& state, const parlux_test::HostileCase* c) {
  const fs::path folder = fs::temp_directory_path() / ("parlux_bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string path = (folder / c->name).string();
  {
    std::ofstream out(path, std::ios::binary);
    out << c->bytes();
  }
  torvik_bench::ChildRun run;
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string peakFile = (folder / "peak").string();
  for (auto _ : state) {
    run = torvik_bench::RunProgram({self, "--read=" + path, "--peak=" + peakFile});
    state.SetIterationTime(run.seconds);
  }
  // The reader's own peak: what the system tells of a started program counts the starting one.
  double peakKb = 0.0;
  std::ifstream(peakFile) >> peakKb;
  state.counters["peak_MB"] = peakKb / 1024.0;
  state.counters["file_KB"] = static_cast<double>(fs::file_size(path)) / 1024.0;
  if (run.status != ReadingCode(c->status, c->limit)) state.SkipWithError("the reading did not end as expected");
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
// whole program on them ("/usr/bin/time -v parlux ...", "perf record"); "--read=FILE" reads
// one (sheet "Mesures") and ends with the status that tells how.
int main(int argc, char** argv) {
  const std::string option = "--write-workbooks=";
  const std::string read = "--read=";
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.starts_with(read)) {
      const parlux::SheetReading reading = parlux::ReadSheet(argument.substr(read.size()), "Mesures");
      // "--peak=FILE": the process's peak resident size (kB) written there.
      if (i + 1 < argc && std::string(argv[i + 1]).starts_with("--peak=")) {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
          if (line.starts_with("VmHWM:")) std::ofstream(std::string(argv[i + 1]).substr(7)) << line.substr(6);
      }
      return ReadingCode(reading.status, reading.limit);
    }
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
