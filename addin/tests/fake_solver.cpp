// A stand-in solver library for the loader, run and hyperstatism tests, built in several
// variants: with or without its version record, init_donnees, msg_callback and the reduction
// search. It records what the host gave it, computes positions whose results name the object
// and the position, and answers the reduction search with solutions a test scripts.
#include "vorta64.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

extern "C" {

#ifndef FAKE_NO_VERSION
VORTA64_EXPORT extern const vorta64_version_struct vorta64_version;
const vorta64_version_struct vorta64_version = {FAKE_MAJOR, FAKE_MINOR, FAKE_PATCH, 0};
#endif

static char g_folder[256];
static int32_t g_hyper_degree = 0;  // the degree the analysis reports
static int g_ends = 0;
static int g_efforts = 0;

VORTA64_EXPORT const char* fake_solver_folder() { return g_folder; }
VORTA64_EXPORT int fake_end_count() { return g_ends; }

#ifndef FAKE_NO_INIT
VORTA64_EXPORT int32_t init_donnees(const donnees_init_struct* data)
{
  std::memcpy(g_folder, data->repertoire_solveur, sizeof g_folder);
  return 0;
}
#endif
VORTA64_EXPORT int32_t end_donnees() { return ++g_ends, 0; }
static std::vector<int32_t> g_link_codes;  // the joint codes sent, in order
VORTA64_EXPORT int32_t R_a_Z()
{
  g_link_codes.clear();
  return g_efforts = 0, 0;
}
static fonction_message g_message = nullptr;
#ifndef FAKE_NO_MSG
VORTA64_EXPORT int32_t msg_callback(fonction_message f)
{
  g_message = f;
  return 1;
}
#endif
VORTA64_EXPORT int32_t spl_callback(const fonction_courbe*) { return 0; }
VORTA64_EXPORT int32_t ajoute_piece(const piece_struct*) { return 0; }
VORTA64_EXPORT int32_t ajoute_liaison(const liaison_struct* link)
{
  g_link_codes.push_back(link->code_liaison_hote);
  return 0;
}
static effort_struct g_last_effort;
VORTA64_EXPORT const effort_struct* fake_last_effort() { return &g_last_effort; }
VORTA64_EXPORT int fake_effort_count() { return g_efforts; }
VORTA64_EXPORT int32_t ajoute_effort(const effort_struct* effort)
{
  g_last_effort = *effort;
  ++g_efforts;
  return 0;
}

// ---- runs: the study kind and the failing position are set by the test ----
static int32_t g_kind = 0;
static int32_t g_fail_at = -1;
static int32_t g_position = -1;
static int g_load_calls = 0;
// The verification's refusal set by the test: its result and the message shown first (none
// when empty).
static int32_t g_verification = 0;
static char g_refusal[128];
VORTA64_EXPORT void fake_set_run(int32_t kind, int32_t failAt)
{
  g_kind = kind;
  g_fail_at = failAt;
  g_verification = 0;
  g_refusal[0] = '\0';
  g_load_calls = 0;
}
VORTA64_EXPORT int fake_load_result_calls() { return g_load_calls; }

// ---- the reduction search: degree, solution count and solutions set by the test ----
struct FakeSolution {
  int32_t unknowns;
  int32_t rank;
  std::vector<int32_t> codes;  // empty: the codes sent
  bool readable;
};
static int32_t g_solution_count = 0;
static std::map<int32_t, FakeSolution> g_solutions;
static std::vector<int32_t> g_parameters;
static int32_t g_maximum = -1;
static int g_searches = 0;
VORTA64_EXPORT void fake_set_hyperstatism(int32_t degree, int32_t solutions)
{
  g_hyper_degree = degree;
  g_solution_count = solutions;
  g_solutions.clear();
  g_parameters.clear();
  g_maximum = -1;
  g_searches = 0;
}
// Solution n: its unknowns and rank, and its codes (count -1: the solution cannot be read,
// 0: the codes sent).
VORTA64_EXPORT void fake_script_solution(int32_t n, int32_t unknowns, int32_t rank, const int32_t* codes, int32_t count)
{
  FakeSolution s{unknowns, rank, {}, count >= 0};
  if (count > 0) s.codes.assign(codes, codes + count);
  g_solutions[n] = s;
}
VORTA64_EXPORT int fake_search_count() { return g_searches; }
VORTA64_EXPORT int32_t fake_search_maximum() { return g_maximum; }
VORTA64_EXPORT int32_t fake_parameter_count() { return static_cast<int32_t>(g_parameters.size()); }
VORTA64_EXPORT const int32_t* fake_parameters() { return g_parameters.data(); }
#ifndef FAKE_NO_HYPER
// The block holds the unused entry 0, then one entry per joint sent.
VORTA64_EXPORT int32_t analyse_hyperstaticite(const int32_t* parametres, int32_t degre_max)
{
  ++g_searches;
  g_parameters.assign(parametres, parametres + g_link_codes.size() + 1);
  g_maximum = degre_max;
  return g_solution_count;
}
VORTA64_EXPORT int32_t resultat_hyperstaticite(int32_t n, solution_hyper_struct* solution)
{
  if (n < 1 || n > g_solution_count) return 0;
  FakeSolution s{20, 20, {}, true};  // by default h = 0, nothing changed
  if (auto found = g_solutions.find(n); found != g_solutions.end()) s = found->second;
  if (!s.readable) return 0;
  if (s.codes.empty()) s.codes = g_link_codes;
  s.codes.resize(g_link_codes.size(), -1);
  const int32_t counts[5] = {18, s.unknowns, s.rank, s.unknowns - s.rank, n};
  auto* bytes = reinterpret_cast<unsigned char*>(solution);
  std::memcpy(bytes, counts, sizeof counts);
  if (!s.codes.empty()) std::memcpy(bytes + sizeof counts, s.codes.data(), s.codes.size() * sizeof(int32_t));
  return 1;
}
#endif
VORTA64_EXPORT int32_t analyse_preliminaire(analyse_struct* a)
{
  *a = analyse_struct{};
  a->degre_mobilite = 1;
  a->degre_hyperstaticite = g_hyper_degree;
  a->type_etude = g_kind;
  return 0;
}
static int32_t g_study_read = 0;  // what lecture_conditions_initiales answers
VORTA64_EXPORT void fake_set_study_read(int32_t result) { g_study_read = result; }
VORTA64_EXPORT int32_t lecture_conditions_initiales() { return g_study_read; }
VORTA64_EXPORT int32_t init_calcul() { return 0; }
VORTA64_EXPORT void fake_set_verification(int32_t result, const char* message)
{
  g_verification = result;
  std::strncpy(g_refusal, message, sizeof g_refusal - 1);
}
VORTA64_EXPORT int32_t verification_donnees(analyse_struct* a)
{
  a->type_etude = g_kind;
  if (g_refusal[0] != '\0' && g_message != nullptr) g_message(g_refusal, message_avertissement, bouton_ok, 0);
  return g_verification;
}
VORTA64_EXPORT int32_t position_suivante(int32_t index, void*)
{
  if (index == g_fail_at) return -1;
  g_position = index;
  return 0;
}
VORTA64_EXPORT double temps_absolu() { return 0.125 * g_position + 0.01; }
VORTA64_EXPORT int32_t resultats_piece(int32_t n, res_piece_struct* r)
{
  r->angles[0] = n;
  r->angles[1] = g_position;
  return 0;
}
VORTA64_EXPORT int32_t resultats_liaison(int32_t n, res_liaison_struct* r)
{
  r->angles[0] = n;
  r->angles[1] = g_position;
  return 0;
}
VORTA64_EXPORT int32_t resultats_effort(int32_t n, res_effort_struct* r)
{
  ++g_load_calls;
  r->point_1[0] = n;
  r->point_1[1] = g_position;
  return 0;
}
}
