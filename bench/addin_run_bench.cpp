// The add-in's run beside the solver alone, in one process: the four-bar's kinematic study
// (the example's, one turn of the crank) with 10,000 and 100,000 positions, computed
//   - through the add-in: the bridge, the calculation window (offscreen, "Calcul" clicked and
//     the event loop run until the run ends) and the result file;
//   - through the add-in headless: the bridge and the result file driven by the window-free
//     run (kinomat::RunHeadless);
//   - by the solver alone on the same study, in the same module: the initial conditions read,
//     the run started and the same positions asked one after the other.
// Each is run --repetitions times (default 3); the fastest of each is kept. Printed: processor
// time (and its system part) and elapsed time per position, allocations per position, and the
// ratios add-in / solver.
#include "addin/bridge/analyze_condition.h"
#include "addin/bridge/vorta.h"
#include "addin/model/mechanism.h"
#include "addin/services/model_context.h"
#include "calcwindow/calcul/calc_cfg_page.h"
#include "calcwindow/calcul/calculation_run.h"
#include "calcwindow/controls/control_id.h"
#include "four_bar_builder.h"
#include "vorta64.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>

#include <dlfcn.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace torvik_10102006;

// Every allocation of the process is counted (glibc's allocator behind it); not in a sanitised
// build, whose allocator is the sanitiser's.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define TVK_COUNT_ALLOCATIONS 1
namespace {
std::atomic<long> g_allocations{0};
}
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* malloc(std::size_t size)
{
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size)
{
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size)
{
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(block, size);
}
}
#endif

namespace {

long Allocations()
{
#ifdef TVK_COUNT_ALLOCATIONS
  return g_allocations.load(std::memory_order_relaxed);
#else
  return -1;
#endif
}

/// Processor time of the process (of which in the system: the kernel's part, file writes
/// among it) and elapsed time, in seconds, and allocations.
struct Sample {
  double cpu = 0;
  double elapsed = 0;
  long allocations = 0;
  double system = 0;
};

class Stopwatch {
 public:
  Stopwatch()
      : m_cpu(CpuSeconds()), m_system(SystemSeconds()), m_start(std::chrono::steady_clock::now()),
        m_allocations(Allocations())
  {
  }
  Sample Read() const
  {
    Sample s;
    s.cpu = CpuSeconds() - m_cpu;
    s.system = SystemSeconds() - m_system;
    s.elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    s.allocations = m_allocations < 0 ? -1 : Allocations() - m_allocations;  // -1: not counted
    return s;
  }

 private:
  static double CpuSeconds()
  {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  }
  static double SystemSeconds()
  {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_stime.tv_usec) * 1e-6;
  }
  double m_cpu;
  double m_system;
  std::chrono::steady_clock::time_point m_start;
  long m_allocations;
};

/// The fastest of the repetitions, processor and elapsed time taken apart.
struct Best {
  Sample best{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), 0, 0};
  int positions = 0;
  void Add(const Sample& s, int computed)
  {
    if (s.cpu < best.cpu) best.system = s.system;
    best.cpu = std::min(best.cpu, s.cpu);
    best.elapsed = std::min(best.elapsed, s.elapsed);
    best.allocations = s.allocations;
    positions = computed;
  }
};

/// The example's kinematic study with its position count replaced.
bool WriteStudy(const fs::path& to, int positions)
{
  const fs::path from = fs::path(TORVIK_SOURCE_DIR) / "examples" / "four-bar" / "four-bar-kinematic.vsc";
  std::ifstream in(from, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const std::string count = "\r\n36\r\n";
  const std::size_t at = text.find(count);
  if (at == std::string::npos) return false;
  text.replace(at, count.size(), "\r\n" + std::to_string(positions) + "\r\n");
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

/// The solver alone on the study the bridge handed it: the run started as the bridge starts
/// it, then `count` positions. False when the solver refuses.
bool SolverAlone(void* module, int count)
{
  auto read = reinterpret_cast<decltype(&lecture_conditions_initiales)>(::dlsym(module, "lecture_conditions_initiales"));
  auto start = reinterpret_cast<decltype(&init_calcul)>(::dlsym(module, "init_calcul"));
  auto verify = reinterpret_cast<decltype(&verification_donnees)>(::dlsym(module, "verification_donnees"));
  auto next = reinterpret_cast<decltype(&position_suivante)>(::dlsym(module, "position_suivante"));
  if (read == nullptr || start == nullptr || verify == nullptr || next == nullptr) return false;
  analyse_struct analysis{};
  read();
  start();
  if (verify(&analysis) != 0) return false;
  for (int i = 0; i < count; ++i) {
    if (next(i, nullptr) < 0) return false;
  }
  return true;
}

void Print(const char* what, const Best& b, const Best* solver)
{
  const double n = b.positions > 0 ? b.positions : 1;
  std::printf("  %-18s %7.3f s cpu (%.3f s system) %7.3f s elapsed  %6.3f us/position cpu %6.3f us/position elapsed",
              what, b.best.cpu, b.best.system, b.best.elapsed, b.best.cpu / n * 1e6, b.best.elapsed / n * 1e6);
  if (b.best.allocations >= 0) std::printf("  %.3f allocations/position", static_cast<double>(b.best.allocations) / n);
  if (solver != nullptr) {
    std::printf("  ratio cpu %.2f elapsed %.2f", b.best.cpu / solver->best.cpu, b.best.elapsed / solver->best.elapsed);
  }
  std::printf("\n");
}

constexpr const char* kUsage =
    "usage: addin_run_bench [--repetitions N] [--positions N]...\n"
    "  --repetitions N  runs of each path, the fastest kept (default 3)\n"
    "  --positions N    positions of the study (default 10000 and 100000); may be repeated\n";

}  // namespace

int main(int argc, char** argv)
{
  int repetitions = 3;
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--repetitions" && i + 1 < argc) {
      repetitions = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--positions" && i + 1 < argc) {
      const int n = std::atoi(argv[++i]);
      if (n < 1 || n > 100000) {
        std::fprintf(stderr, "addin_run_bench: positions from 1 to 100000\n%s", kUsage);
        return 2;
      }
      counts.push_back(n);
    } else {
      std::fputs(kUsage, arg == "--help" ? stdout : stderr);
      return arg == "--help" ? 0 : 2;
    }
  }
  if (counts.empty()) counts = {10000, 100000};

  // Headless, and the window's settings kept away from the user's.
  const fs::path work = fs::temp_directory_path() / ("addin-run-bench-" + std::to_string(::getpid()));
  std::error_code ignored;
  fs::create_directories(work / "config", ignored);
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (std::getenv("TORVIK_CONFIG_HOME") == nullptr) ::setenv("TORVIK_CONFIG_HOME", (work / "config").c_str(), 1);
  QApplication app(argc, argv);
  kinomat::CalcSeams seams;
  seams.runDialog = [](QDialog&) { return 1; };  // the start analysis: "Continuer"
  kinomat::SetCalcSeams(seams);

  ModelContext context;
  ModelContextScope scope(context);
  auto mechanism = std::make_unique<CMechanism>();
  context.mechanism = mechanism.get();
  tvk_four_bar::BuildFourBar(*mechanism);

  int status = 0;
  for (const int positions : counts) {
    const fs::path study = work / ("study-" + std::to_string(positions));
    fs::create_directories(study, ignored);
    if (!WriteStudy(study / "four-bar.vsc", positions)) {
      std::fprintf(stderr, "addin_run_bench: the example study cannot be copied\n");
      return 1;
    }
    CTvkVorta bridge(mechanism.get(), study.string(), L"four-bar");
    if (!bridge.IsReady() || !bridge.PrepareConditions(true)) {
      std::fprintf(stderr, "addin_run_bench: the four-bar does not reach the solver\n");
      return 1;
    }
    CTvkAnalyzeCondition* condition = bridge.GetCondition();
    QPointer<CCalculCfgPage> window =
        static_cast<CCalculCfgPage*>(DoCalculation(bridge.GetModule(), static_cast<CCondition*>(condition), nullptr));
    auto* calcul = window ? kinomat::FindControl<QPushButton>(window.data(), CCalculCfgPage::IDC_RUN) : nullptr;
    if (calcul == nullptr) {
      std::fprintf(stderr, "addin_run_bench: no calculation window\n");
      return 1;
    }
    Best windowRun, headless, solver;
    for (int r = 0; r < repetitions; ++r) {
      {
        Stopwatch watch;
        calcul->click();
        while (window->IsRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        windowRun.Add(watch.Read(), window->GetComputedPositions());
      }
      if (bridge.GetLastStatus() != 0 || !bridge.AreResultsAvailable()) status = 1;
      {
        Stopwatch watch;
        const int end = kinomat::RunHeadless(*condition);
        headless.Add(watch.Read(), windowRun.positions);
        if (end != 0) status = 1;
      }
      {
        Stopwatch watch;
        if (!SolverAlone(bridge.GetModule(), windowRun.positions)) status = 1;
        solver.Add(watch.Read(), windowRun.positions);
      }
    }
    std::printf("four-bar, kinematic study of %d positions (%d computed), fastest of %d:\n", positions,
                windowRun.positions, repetitions);
    Print("solver alone", solver, nullptr);
    Print("add-in, window", windowRun, &solver);
    Print("add-in, headless", headless, &solver);
    std::fflush(stdout);
    delete window.data();
  }
  mechanism.reset();
  fs::remove_all(work, ignored);
  if (status != 0) std::fprintf(stderr, "addin_run_bench: a run did not end well\n");
  return status;
}
