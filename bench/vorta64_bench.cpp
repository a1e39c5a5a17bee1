// Positions per second of the bundled examples' studies (the dynamic ones: time per
// integration step), and how the cost of a position grows
// with the size of a mechanism: k parallelogram loops chained side by side, k = 1 .. 32.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>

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
bool start_study() {
  analyse_struct analysis{};
  return init_calcul() == 0 && verification_donnees(&analysis) == 0;
}

// Computes positions of the current study, starting it again (untimed) when it ends.
void run_positions(benchmark::State& state, int32_t positions) {
  int32_t next = 0;
  for (auto _ : state) {
    if (next > positions) {
      state.PauseTiming();
      if (!start_study()) state.SkipWithError("the study cannot start again");
      next = 0;
      state.ResumeTiming();
    }
    if (position_suivante(next++, nullptr) != 0) {
      state.SkipWithError("a position could not be reached");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Example(benchmark::State& state, const char* name) {
  reset_solver();
  const std::string path = std::string(TORVIK_SOURCE_DIR) + "/examples/" + name + "/" + name + ".DAT";
  analyse_struct analysis{};
  if (lecture_fichier_mecanisme(path.c_str()) != 0 || analyse_preliminaire(&analysis) != 0 ||
      lecture_conditions_initiales() != 0 || !start_study()) {
    state.SkipWithError("the example cannot be set up");
    return;
  }
  run_positions(state, analysis.nb_positions > 0 ? analysis.nb_positions : 1);
}
BENCHMARK_CAPTURE(BM_Example, slider_crank, "slider-crank");
BENCHMARK_CAPTURE(BM_Example, driven_slider, "driven-slider");
BENCHMARK_CAPTURE(BM_Example, four_bar, "four-bar");
// Dynamic studies: one position is one Runge-Kutta step (four stages and the final solution).
BENCHMARK_CAPTURE(BM_Example, pendulum, "pendulum");
BENCHMARK_CAPTURE(BM_Example, four_bar_gravity, "four-bar-gravity");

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

bool set_chain_study() {
  type_etude_struct study{chain_positions, etude_cinematique, 1.0};
  ajoute_type_etude(&study);
  mobilite_struct motion{};
  motion.liaison = 1;
  motion.composante = 1;
  motion.vitesse_initiale = 1.0;
  return ajoute_mobilite(1, &motion) == 0;
}

void BM_ChainedLoops(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  reset_solver();
  analyse_struct analysis{};
  if (!build_chain(k) || analyse_preliminaire(&analysis) != 0 || analysis.nb_cycles != k ||
      analysis.degre_mobilite != 1 || !set_chain_study() || !start_study()) {
    state.SkipWithError("the chain cannot be set up");
    return;
  }
  run_positions(state, chain_positions);
  state.counters["cycles"] = k;
}
BENCHMARK(BM_ChainedLoops)->RangeMultiplier(2)->Range(1, 32)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
