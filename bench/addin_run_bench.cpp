// The add-in's run beside the solver alone, in one process: the four-bar's kinematic study
// (the example's, one turn of the crank) with 10,000 and 100,000 positions, computed
//   - through the add-in: the bridge, the calculation window (offscreen, "Calcul" clicked and
//     the event loop run until the run ends) and the result file;
//   - through the add-in headless: the bridge and the result file driven by the window-free
//     run (as kinomat::RunHeadless makes it, its start, positions and end timed apart);
//   - by the solver alone on the same study, in the same module: the initial conditions read,
//     the run started and the same positions asked one after the other;
//   - by the solver with its results: the same, each position's part and link results then
//     asked as the bridge asks them, into records that go nowhere (the solver's own share of
//     a record).
// Each is run --repetitions times (default 3); the fastest of each is kept. Printed: processor
// time (and its system part) and elapsed time per position, allocations per position, and the
// ratios add-in / solver (and add-in / solver with its results).
#include "platform/ui/qt_translations.h"
#include "addin/bridge/analyze_condition.h"
#include "addin/bridge/vorta.h"
#include "addin/model/mechanism.h"
#include "addin/services/model_context.h"
#include "calcwindow/calcul/calc_cfg_page.h"
#include "calcwindow/calcul/calculation_run.h"
#include "numeric_controls/control_id.h"
#include "four_bar_builder.h"
#include "vorta64.h"

#include <QApplication>
#include <QElapsedTimer>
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
#include <thread>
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

/// The window-free run as kinomat::RunHeadless makes it, its start, positions and end timed
/// apart (elapsed seconds). The end status.
int TimedHeadlessRun(CCondition& condition, double phases[3])
{
  using Clock = std::chrono::steady_clock;
  const auto seconds = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); };
  const int positions = condition.GetPositionCount();
  const double span = kinomat::CCalculationRun::SpanOf(condition.GetStudyKind(), positions, condition.GetDuration());
  kinomat::CCalculationRun run(condition);
  const auto t0 = Clock::now();
  if (!run.Begin(positions, span, 0)) return -1;
  const auto t1 = Clock::now();
  while (run.Step()) {
  }
  const auto t2 = Clock::now();
  run.End();
  const auto t3 = Clock::now();
  phases[0] = seconds(t0, t1);
  phases[1] = seconds(t1, t2);
  phases[2] = seconds(t2, t3);
  return static_cast<int>(run.GetStatus());
}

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
/// it, then `count` positions. With `parts` and `links`, each position's results are then
/// asked as the bridge asks them (every active part, then every active link; a kinematic
/// study stores no loads) into records that go nowhere: the solver's own share of a record,
/// without the add-in's or the file's. False when the solver refuses.
bool SolverAlone(void* module, int count, int parts = 0, int links = 0)
{
  auto read = reinterpret_cast<decltype(&lecture_conditions_initiales)>(::dlsym(module, "lecture_conditions_initiales"));
  auto start = reinterpret_cast<decltype(&init_calcul)>(::dlsym(module, "init_calcul"));
  auto verify = reinterpret_cast<decltype(&verification_donnees)>(::dlsym(module, "verification_donnees"));
  auto next = reinterpret_cast<decltype(&position_suivante)>(::dlsym(module, "position_suivante"));
  auto partResults = reinterpret_cast<decltype(&resultats_piece)>(::dlsym(module, "resultats_piece"));
  auto linkResults = reinterpret_cast<decltype(&resultats_liaison)>(::dlsym(module, "resultats_liaison"));
  if (read == nullptr || start == nullptr || verify == nullptr || next == nullptr || partResults == nullptr ||
      linkResults == nullptr) {
    return false;
  }
  analyse_struct analysis{};
  read();
  start();
  if (verify(&analysis) != 0) return false;
  std::vector<res_piece_struct> partRecords(static_cast<std::size_t>(parts));
  std::vector<res_liaison_struct> linkRecords(static_cast<std::size_t>(links));
  for (int i = 0; i < count; ++i) {
    if (next(i, nullptr) < 0) return false;
    for (int k = 0; k < parts; ++k) partResults(k + 1, &partRecords[static_cast<std::size_t>(k)]);
    for (int k = 0; k < links; ++k) linkResults(k + 1, &linkRecords[static_cast<std::size_t>(k)]);
  }
  return true;
}

/// How soon the window answers Pause and Stop pressed while it computes: each press comes
/// from another thread at a random instant of a slice of positions (as a user's press
/// reaches the queue whenever it comes) and is timed until the window has paused the run, or
/// has stopped computing and until the run has ended (its file put in place). A paused run
/// must compute nothing more.
struct Answers {
  std::vector<double> pause;  ///< seconds, one a press
  double stop = -1;           ///< seconds until the run computes no more; -1: the run ended first
  double stopEnded = -1;      ///< seconds until the run has ended
  bool frozen = true;         ///< no position computed while paused
};

Answers TimePauseAndStop(CCalculCfgPage& window, QPushButton& calcul, QPushButton& pause, QPushButton& stop, int presses)
{
  using Clock = std::chrono::steady_clock;
  Answers answers;
  std::atomic<Clock::rep> pressed{0};
  Clock::rep pauseAnswered = 0, stopAnswered = 0;
  const auto now = [] { return Clock::now().time_since_epoch().count(); };
  const auto seconds = [](Clock::rep ticks) { return std::chrono::duration<double>(Clock::duration(ticks)).count(); };
  const auto press = [&](QPushButton& button, int delayUs) {
    return std::thread([&button, &pressed, delayUs, now] {
      std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
      pressed = now();
      QMetaObject::invokeMethod(&button, "click", Qt::QueuedConnection);
    });
  };
  const auto serviceFor = [](int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
  };
  const QMetaObject::Connection paused = QObject::connect(&pause, &QPushButton::toggled, [&](bool on) {
    if (on) pauseAnswered = now();
  });
  const QMetaObject::Connection stopped = QObject::connect(&stop, &QPushButton::clicked, [&] { stopAnswered = now(); });
  std::srand(7);
  calcul.click();
  for (int k = 0; k < presses && window.IsRunning(); ++k) {
    serviceFor(15);  // the run goes on
    std::thread presser = press(pause, 1000 + std::rand() % 30000);
    while (!pause.isChecked() && window.IsRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    presser.join();
    if (!pause.isChecked()) break;
    answers.pause.push_back(seconds(pauseAnswered - pressed));
    const int at = window.GetComputedPositions();
    serviceFor(20);
    if (window.GetComputedPositions() != at) answers.frozen = false;
    pause.click();  // resumed
  }
  if (window.IsRunning()) {
    serviceFor(15);
    std::thread presser = press(stop, 1000 + std::rand() % 30000);
    while (window.IsRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const Clock::rep ended = now();
    presser.join();
    if (stopAnswered != 0 && stopAnswered >= pressed) {
      answers.stop = seconds(stopAnswered - pressed);
      answers.stopEnded = seconds(ended - pressed);
    }
  }
  // A press queued after the run ended is answered by a button no longer enabled.
  QCoreApplication::processEvents();
  QObject::disconnect(paused);
  QObject::disconnect(stopped);
  return answers;
}

void Print(const char* what, const Best& b, const Best* solver, const Best* withResults = nullptr)
{
  const double n = b.positions > 0 ? b.positions : 1;
  std::printf("  %-18s %7.3f s cpu (%.3f s system) %7.3f s elapsed  %6.3f us/position cpu %6.3f us/position elapsed",
              what, b.best.cpu, b.best.system, b.best.elapsed, b.best.cpu / n * 1e6, b.best.elapsed / n * 1e6);
  if (b.best.allocations >= 0) std::printf("  %.3f allocations/position", static_cast<double>(b.best.allocations) / n);
  if (solver != nullptr) {
    std::printf("  ratio cpu %.2f elapsed %.2f", b.best.cpu / solver->best.cpu, b.best.elapsed / solver->best.elapsed);
  }
  if (withResults != nullptr) {
    std::printf("  (to the solver with its results: cpu %.2f elapsed %.2f)", b.best.cpu / withResults->best.cpu,
                b.best.elapsed / withResults->best.elapsed);
  }
  std::printf("\n");
}

constexpr const char* kUsage =
    "usage: addin_run_bench [--repetitions N] [--positions N]... [--only window|headless|solver|results]\n"
    "  --repetitions N  runs of each path, the fastest kept (default 3)\n"
    "  --positions N    positions of the study (default 10000 and 100000); may be repeated\n"
    "  --only PATH      runs that path alone (to profile it); no ratio is printed\n";

}  // namespace

int main(int argc, char** argv)
{
  int repetitions = 3;
  std::vector<int> counts;
  std::string only;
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
    } else if (arg == "--only" && i + 1 < argc && (std::string(argv[i + 1]) == "window" ||
                                                   std::string(argv[i + 1]) == "headless" ||
                                                   std::string(argv[i + 1]) == "solver" ||
                                                   std::string(argv[i + 1]) == "results")) {
      only = argv[++i];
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
  tvk::ui::KeepPointDecimals();  // numbers with a point whatever the locale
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
    Best windowRun, headless, solver, results;
    // The records' parts and links: the active ones, as the bridge counts them.
    int parts = 0, links = 0;
    for (int i = 0; i < mechanism->GetParts().GetCount(); ++i) {
      CTvkObject* part = mechanism->GetParts().GetAt(i);
      parts += part != nullptr && part->IsActive() ? 1 : 0;
    }
    for (int i = 0; i < mechanism->GetLinks().GetCount(); ++i) {
      CTvkObject* link = mechanism->GetLinks().GetAt(i);
      links += link != nullptr && link->IsActive() ? 1 : 0;
    }
    double phases[3] = {0, 0, 0};  // of the headless run of least elapsed time
    const int computed = positions + 1;  // the position 0 and the study's positions
    for (int r = 0; r < repetitions; ++r) {
      if (only.empty() || only == "window") {
        Stopwatch watch;
        calcul->click();
        while (window->IsRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        windowRun.Add(watch.Read(), window->GetComputedPositions());
        if (window->GetComputedPositions() != computed) status = 1;
        if (bridge.GetLastStatus() != 0 || !bridge.AreResultsAvailable()) status = 1;
      }
      if (only.empty() || only == "headless") {
        Stopwatch watch;
        double times[3] = {0, 0, 0};  // left so when the run cannot begin
        const int end = TimedHeadlessRun(*condition, times);
        const Sample sample = watch.Read();
        if (sample.elapsed < headless.best.elapsed) std::copy(times, times + 3, phases);
        headless.Add(sample, computed);
        if (end != 0) status = 1;
      }
      if (only.empty() || only == "solver") {
        Stopwatch watch;
        if (!SolverAlone(bridge.GetModule(), computed)) status = 1;
        solver.Add(watch.Read(), computed);
      }
      if (only.empty() || only == "results") {
        Stopwatch watch;
        if (!SolverAlone(bridge.GetModule(), computed, parts, links)) status = 1;
        results.Add(watch.Read(), computed);
      }
    }
    std::printf("four-bar, kinematic study of %d positions (%d computed), fastest of %d:\n", positions, computed,
                repetitions);
    const Best* reference = only.empty() ? &solver : nullptr;
    const Best* withResults = only.empty() ? &results : nullptr;
    if (only.empty() || only == "solver") Print("solver alone", solver, nullptr);
    if (only.empty() || only == "results") Print("solver + results", results, reference);
    if (only.empty() || only == "window") Print("add-in, window", windowRun, reference, withResults);
    if (only.empty() || only == "headless") {
      Print("add-in, headless", headless, reference, withResults);
      std::printf("    of which: start %.4f s, positions %.4f s, end (the file completed, flushed and put in place) %.4f s\n",
                  phases[0], phases[1], phases[2]);
    }
    if (only.empty() || only == "window") {
      // The run's pause and stop, in the run of the longest study only.
      if (positions == *std::max_element(counts.begin(), counts.end())) {
        auto* pause = kinomat::FindControl<QPushButton>(window.data(), CCalculCfgPage::IDC_PAUSE);
        auto* stop = kinomat::FindControl<QPushButton>(window.data(), CCalculCfgPage::IDC_STOP);
        if (pause != nullptr && stop != nullptr) {
          Answers a = TimePauseAndStop(*window, *calcul, *pause, *stop, 4);
          std::sort(a.pause.begin(), a.pause.end());
          if (!a.frozen) status = 1;
          if (a.pause.empty()) {
            std::printf("  window answers: the run ended before a press could be timed\n");
          } else {
            std::printf("  window answers: pause %zu presses, longest %.1f ms, median %.1f ms, nothing computed while paused: %s",
                        a.pause.size(), a.pause.back() * 1e3, a.pause[a.pause.size() / 2] * 1e3,
                        a.frozen ? "yes" : "NO");
            if (a.stop >= 0) {
              std::printf("; stop %.1f ms, the run ended (file in place) %.1f ms after the press\n", a.stop * 1e3,
                          a.stopEnded * 1e3);
            } else {
              std::printf("; the run ended before stop was pressed\n");
            }
          }
        }
      }
    }
    std::fflush(stdout);
    delete window.data();
  }
  mechanism.reset();
  fs::remove_all(work, ignored);
  if (status != 0) std::fprintf(stderr, "addin_run_bench: a run did not end well\n");
  return status;
}
