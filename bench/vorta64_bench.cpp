// Positions per second of the bundled examples' studies (the dynamic ones: time per
// fourth-order integration step), the four-bar driven through one turn in 10,000 positions (per position,
// geometric and kinematic, and the whole study with its set-up), and how the cost of a
// position grows with the size of a mechanism: k parallelogram loops chained side by side,
// k = 1 .. 32, in kinematics and in statics, with the exponent of a power law fitted to them.
// Run with --benchmark_repetitions=N: the fit takes the fastest repetition of each k.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include <unistd.h>

#include "vorta64.h"

namespace {

constexpr double pi = std::numbers::pi;

int32_t accept_message(const char*, int32_t, int32_t, int32_t) { return 1; }
int32_t no_curve(courbe_struct*) { return 0; }

template <std::size_t N>
void copy_text(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// A fresh solver state with the host callbacks of a silent host.
void reset_solver() {
  donnees_init_struct data{};
  copy_text(data.repertoire_travail, std::filesystem::temp_directory_path().string());
  copy_text(data.nom_mecanisme, "bench");
  init_donnees(&data);
  R_a_Z();
  static const fonction_courbe curves = &no_curve;
  msg_callback(&accept_message);
  spl_callback(&curves);
}

// Starts the study that is in the module state; false when the solver refuses it.
bool start_study(analyse_struct* summary = nullptr) {
  analyse_struct analysis{};
  if (init_calcul() != 0 || verification_donnees(&analysis) != 0) return false;
  if (summary != nullptr) *summary = analysis;
  return true;
}

// Computes positions of the current study, starting it again (untimed) when it ends. When
// steps_only, the study's first position (its set-up solution, no integration step) is
// computed untimed too, so that each timed position is one integration step.
void run_positions(benchmark::State& state, int32_t positions, bool steps_only = false) {
  int32_t next = 0;
  for (auto _ : state) {
    if (next > positions || (steps_only && next == 0)) {
      state.PauseTiming();
      if (next > positions && !start_study()) state.SkipWithError("the study cannot start again");
      next = 0;
      if (steps_only && position_suivante(next++, nullptr) != 0)
        state.SkipWithError("the first position could not be reached");
      state.ResumeTiming();
    }
    if (position_suivante(next++, nullptr) != 0) {
      state.SkipWithError("a position could not be reached");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

// Reads an example and starts its study as the host does.
bool set_example(const char* name, analyse_struct& analysis) {
  reset_solver();
  const std::string path = std::string(TORVIK_SOURCE_DIR) + "/examples/" + name + "/" + name + ".DAT";
  return lecture_fichier_mecanisme(path.c_str()) == 0 && analyse_preliminaire(&analysis) == 0 &&
         lecture_conditions_initiales() == 0 && start_study(&analysis);
}

void BM_Example(benchmark::State& state, const char* name) {
  analyse_struct analysis{};
  if (!set_example(name, analysis)) {
    state.SkipWithError("the example cannot be set up");
    return;
  }
  run_positions(state, analysis.nb_positions > 0 ? analysis.nb_positions : 1);
}
BENCHMARK_CAPTURE(BM_Example, slider_crank, "slider-crank");
BENCHMARK_CAPTURE(BM_Example, driven_slider, "driven-slider");
BENCHMARK_CAPTURE(BM_Example, four_bar, "four-bar");

// Dynamic studies: time per fourth-order step (the four Runge-Kutta stages and the final
// solution at the end of the step), the first position of each study left untimed.
void BM_RungeKuttaStep(benchmark::State& state, const char* name) {
  analyse_struct analysis{};
  if (!set_example(name, analysis) || analysis.type_etude != etude_dynamique) {
    state.SkipWithError("the dynamic example cannot be set up");
    return;
  }
  state.SetLabel("time per fourth-order step");
  run_positions(state, analysis.nb_positions > 0 ? analysis.nb_positions : 1, true);
}
BENCHMARK_CAPTURE(BM_RungeKuttaStep, pendulum, "pendulum");
BENCHMARK_CAPTURE(BM_RungeKuttaStep, four_bar_gravity, "four-bar-gravity");

// The four-bar example with its crank driven uniformly through one turn in 10,000 positions.
constexpr int32_t turn_positions = 10000;

bool set_four_bar_turn(int32_t kind) {
  reset_solver();
  const std::string path = std::string(TORVIK_SOURCE_DIR) + "/examples/four-bar/four-bar.DAT";
  analyse_struct analysis{};
  if (lecture_fichier_mecanisme(path.c_str()) != 0 || analyse_preliminaire(&analysis) != 0 ||
      analysis.degre_mobilite != 1)
    return false;
  type_etude_struct study{turn_positions, kind, 1.0};
  ajoute_type_etude(&study);
  mobilite_struct motion{};
  motion.liaison = 1;
  motion.composante = 1;
  motion.vitesse_initiale = 2 * pi;
  // A geometric study takes its uniform speed from the travel over the study, one position
  // per time unit: the same turn.
  motion.position_finale = 2 * pi;
  return ajoute_mobilite(1, &motion) == 0 && start_study();
}

void BM_FourBarTurn(benchmark::State& state, int32_t kind) {
  if (!set_four_bar_turn(kind)) {
    state.SkipWithError("the four-bar cannot be set up");
    return;
  }
  run_positions(state, turn_positions);
}
BENCHMARK_CAPTURE(BM_FourBarTurn, geometric, etude_geometrique);
BENCHMARK_CAPTURE(BM_FourBarTurn, kinematic, etude_cinematique);

// The whole kinematic study of one turn: model set-up, study start and the 10,000 positions.
void BM_FourBarTurnStudy(benchmark::State& state) {
  for (auto _ : state) {
    if (!set_four_bar_turn(etude_cinematique)) {
      state.SkipWithError("the four-bar cannot be set up");
      break;
    }
    for (int32_t n = 0; n <= turn_positions; ++n)
      if (position_suivante(n, nullptr) != 0) {
        state.SkipWithError("a position could not be reached");
        return;
      }
  }
}
BENCHMARK(BM_FourBarTurnStudy)->Unit(benchmark::kMillisecond);

// Chain of k parallelogram loops: cranks of length a pivoted on the frame at x = i·d
// (i = 0..k), the tips of neighbouring cranks joined by couplers of length d. Every loop adds
// one crank, one coupler and three pivots, hence one cycle; the mobility stays 1.
constexpr double chain_crank = 0.1;
constexpr double chain_spacing = 0.3;
constexpr double chain_start = pi / 3;  // cranks at 60°, well away from the folded positions

piece_struct part(const std::string& name, double x, double y) {
  piece_struct p{};
  copy_text(p.nom, name);
  p.masse = 1.0;
  p.centre_gravite[0] = x;
  p.centre_gravite[1] = y;
  for (int i = 0; i < 3; ++i) {
    p.inertie[i][i] = 1e-3;
    p.axes[i][i] = 1.0;
  }
  return p;
}

// A pivot about global z (its frame's x axis) between two named parts.
liaison_struct pivot(const std::string& name, const std::string& first, const std::string& second,
                     double x, double y) {
  liaison_struct l{};
  l.code_liaison_hote = 0;
  l.centre[0] = x;
  l.centre[1] = y;
  const double axes[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
  std::memcpy(l.axes, axes, sizeof axes);
  copy_text(l.nom, name);
  copy_text(l.nom_piece_1, first);
  copy_text(l.nom_piece_2, second);
  return l;
}

// A name made of a prefix and a number, built by appending.
std::string numbered(const char* prefix, int number) {
  std::string name = prefix;
  name += std::to_string(number);
  return name;
}

bool build_chain(int k) {
  const double tip_x = chain_crank * std::cos(chain_start);
  const double tip_y = chain_crank * std::sin(chain_start);
  const piece_struct frame = part("Bati", 0, 0);
  if (ajoute_piece(&frame) < 0) return false;
  for (int i = 0; i <= k; ++i) {
    const piece_struct crank = part(numbered("Manivelle ", i), i * chain_spacing + tip_x / 2, tip_y / 2);
    if (ajoute_piece(&crank) < 0) return false;
  }
  for (int i = 0; i < k; ++i) {
    const piece_struct coupler = part(numbered("Bielle ", i), (i + 0.5) * chain_spacing + tip_x, tip_y);
    if (ajoute_piece(&coupler) < 0) return false;
  }
  for (int i = 0; i <= k; ++i) {
    const liaison_struct ground = pivot(numbered("O", i), "Bati", numbered("Manivelle ", i), i * chain_spacing, 0);
    if (ajoute_liaison(&ground) < 0) return false;
  }
  for (int i = 0; i < k; ++i) {
    const std::string coupler = numbered("Bielle ", i);
    const liaison_struct left = pivot(numbered("A", i), numbered("Manivelle ", i), coupler, i * chain_spacing + tip_x, tip_y);
    const liaison_struct right = pivot(numbered("B", i), coupler, numbered("Manivelle ", i + 1), (i + 1) * chain_spacing + tip_x, tip_y);
    if (ajoute_liaison(&left) < 0 || ajoute_liaison(&right) < 0) return false;
  }
  return true;
}

// Kinematic study: the first crank turns at 1 rad/s over 1000 positions of 1 ms (one radian,
// staying between 60° and 120°).
constexpr int32_t chain_positions = 1000;

bool set_chain_study(int32_t kind) {
  type_etude_struct study{chain_positions, kind, 1.0};
  ajoute_type_etude(&study);
  mobilite_struct motion{};
  motion.liaison = 1;
  motion.composante = 1;
  motion.vitesse_initiale = 1.0;
  return ajoute_mobilite(1, &motion) == 0;
}

// A motor torque of unknown magnitude on the driven pivot, solved for by the static study.
bool add_unknown_torque() {
  effort_struct torque{};
  torque.type_hote = effort_hote_moteur;
  torque.mode_hote = mode_effort_inconnu;
  torque.liaison = 1;
  copy_text(torque.nom, "Moteur");
  copy_text(torque.nom_piece_1, "Bati");
  copy_text(torque.nom_piece_2, "Manivelle 0");
  return ajoute_effort(&torque) >= 0;
}

// Fixes every hyperstatic component at the suggested joint and component, with value 0.
bool impose_suggested_hyperstatism(int32_t degree) {
  for (int32_t n = 1; n <= degree; ++n) {
    hyper_struct hyper{};
    if (info_hyperstaticite(n, &hyper) != 0 || ajoute_hyperstaticite(n, &hyper) != 0) return false;
  }
  return true;
}

// A seven-body planar mechanism in dynamics: three four-bar loops in series, each rocker
// driving the next loop through a ternary link (7 moving parts, 10 pivots, 3 closed cycles,
// mobility 1). The crank turns freely under a constant motor torque, held back by a spring
// between the last rocker and the frame; the 9 out-of-plane hyperstatic components the
// analysis suggests are imposed at 0. 0.03 s in 1,200 steps.
constexpr int32_t seven_body_steps = 1200;
constexpr double seven_body_duration = 0.03;  // s

struct point_2 {
  double x, y;
};

// A moving part between pivots a and b (and c, for a ternary link): centre of gravity at the
// middle of its pivots, mass 1 kg, inertia 1e-3 kg·m².
piece_struct link_part(const char* name, std::initializer_list<point_2> pivots) {
  double x = 0, y = 0;
  for (const point_2& p : pivots) {
    x += p.x / pivots.size();
    y += p.y / pivots.size();
  }
  return part(name, x, y);
}

bool build_seven_body() {
  const point_2 o1{0, 0}, o2{0.30, 0}, o3{0.60, 0.05}, o4{0.90, 0};
  const point_2 b1{0.05, 0.0866}, c1{0.32, 0.22}, d1{0.36, 0.12};
  const point_2 e2{0.62, 0.25}, f2{0.66, 0.15}, g3{0.95, 0.22};
  const piece_struct parts[] = {
      part("Bati", 0, 0),
      link_part("Manivelle", {o1, b1}),
      link_part("Bielle 1", {b1, c1}),
      link_part("Balancier 1", {c1, o2, d1}),
      link_part("Bielle 2", {d1, e2}),
      link_part("Balancier 2", {e2, o3, f2}),
      link_part("Bielle 3", {f2, g3}),
      link_part("Balancier 3", {g3, o4}),
  };
  for (const piece_struct& p : parts)
    if (ajoute_piece(&p) < 0) return false;
  struct pivot_data {
    const char *name, *first, *second;
    point_2 at;
  };
  const pivot_data pivots[] = {
      {"O1", "Bati", "Manivelle", o1},   {"B1", "Manivelle", "Bielle 1", b1},   {"C1", "Bielle 1", "Balancier 1", c1},
      {"O2", "Balancier 1", "Bati", o2}, {"D1", "Balancier 1", "Bielle 2", d1}, {"E2", "Bielle 2", "Balancier 2", e2},
      {"O3", "Balancier 2", "Bati", o3}, {"F2", "Balancier 2", "Bielle 3", f2}, {"G3", "Bielle 3", "Balancier 3", g3},
      {"O4", "Balancier 3", "Bati", o4},
  };
  for (const pivot_data& p : pivots) {
    const liaison_struct l = pivot(p.name, p.first, p.second, p.at.x, p.at.y);
    if (ajoute_liaison(&l) < 0) return false;
  }
  effort_struct motor{};
  motor.type_hote = effort_hote_moteur;
  motor.mode_hote = mode_effort_constant;
  motor.liaison = 1;
  motor.couple = 5.0;  // N·m
  copy_text(motor.nom, "Moteur");
  copy_text(motor.nom_piece_1, "Bati");
  copy_text(motor.nom_piece_2, "Manivelle");
  effort_struct spring{};
  spring.type_hote = effort_hote_ressort;
  spring.mode_hote = mode_effort_constant;
  spring.raideur = 2000.0;      // N/m
  spring.longueur_libre = 0.2;  // m, stretched by 34 mm at the start
  spring.point_1[0] = 1.1;      // on the frame
  spring.point_1[1] = 0.4;
  spring.point_2[0] = g3.x;  // on the last rocker
  spring.point_2[1] = g3.y;
  copy_text(spring.nom, "Ressort");
  copy_text(spring.nom_piece_1, "Bati");
  copy_text(spring.nom_piece_2, "Balancier 3");
  return ajoute_effort(&motor) >= 0 && ajoute_effort(&spring) >= 0;
}

bool set_seven_body() {
  reset_solver();
  analyse_struct analysis{};
  if (!build_seven_body() || analyse_preliminaire(&analysis) != 0 || analysis.nb_cycles != 3 ||
      analysis.degre_mobilite != 1)
    return false;
  type_etude_struct study{seven_body_steps, etude_dynamique, seven_body_duration};
  ajoute_type_etude(&study);
  mobilite_struct motion{};
  motion.liaison = 1;
  motion.composante = 1;
  motion.type_mouvement = 3;  // free
  return ajoute_mobilite(1, &motion) == 0 && impose_suggested_hyperstatism(analysis.degre_hyperstaticite) &&
         start_study();
}

void BM_SevenBodyStep(benchmark::State& state) {
  if (!set_seven_body()) {
    state.SkipWithError("the seven-body mechanism cannot be set up");
    return;
  }
  state.SetLabel("time per fourth-order step");
  run_positions(state, seven_body_steps, true);
}
BENCHMARK(BM_SevenBodyStep);

void BM_ChainedLoops(benchmark::State& state, int32_t kind) {
  const int k = static_cast<int>(state.range(0));
  reset_solver();
  analyse_struct analysis{};
  if (!build_chain(k) || (kind == etude_statique && !add_unknown_torque()) ||
      analyse_preliminaire(&analysis) != 0 || analysis.nb_cycles != k ||
      analysis.degre_mobilite != 1 || !set_chain_study(kind) ||
      !impose_suggested_hyperstatism(analysis.degre_hyperstaticite) || !start_study()) {
    state.SkipWithError("the chain cannot be set up");
    return;
  }
  run_positions(state, chain_positions);
  state.counters["cycles"] = k;
}
BENCHMARK_CAPTURE(BM_ChainedLoops, kinematic, etude_cinematique)
    ->RangeMultiplier(2)
    ->Range(1, 32)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ChainedLoops, static, etude_statique)
    ->RangeMultiplier(2)
    ->Range(1, 32)
    ->Unit(benchmark::kMicrosecond);

// The console report, followed for each chained-loop series by the exponent b of t = a·k^b
// fitted by least squares on the logarithms of the fastest CPU time of each k (the CPU time
// suffers less than the elapsed time from other work on a shared machine).
class ExponentReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that the report can be read by scripts.
  ExponentReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const std::string name = run.benchmark_name();
      const auto slash = name.rfind('/');
      if (name.rfind("BM_ChainedLoops", 0) != 0 || slash == std::string::npos) continue;
      const double k = std::stod(name.substr(slash + 1));
      const double t = run.GetAdjustedCPUTime();
      auto& fastest = series_[name.substr(0, slash)][k];
      if (fastest == 0.0 || t < fastest) fastest = t;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [series, times] : series_) {
      double sx = 0, sy = 0, sxx = 0, sxy = 0;
      const double n = static_cast<double>(times.size());
      for (const auto& [k, t] : times) {
        const double x = std::log(k), y = std::log(t);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
      }
      if (times.size() < 2) continue;
      const double exponent = (n * sxy - sx * sy) / (n * sxx - sx * sx);
      std::cout << series << ": time per position ~ k^" << exponent << " (k = "
                << times.begin()->first << " .. " << times.rbegin()->first << ")\n";
    }
  }

 private:
  std::map<std::string, std::map<double, double>> series_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ExponentReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
