// A stand-in solver library for the loader and run tests, built in several variants: with or
// without its version record, init_donnees and msg_callback. It records what the host gave it
// and computes positions whose results name the object and the position.
#include "vorta64.h"

#include <cstring>

extern "C" {

#ifndef FAKE_NO_VERSION
VORTA64_EXPORT extern const vorta64_version_struct vorta64_version;
const vorta64_version_struct vorta64_version = {FAKE_MAJOR, FAKE_MINOR, FAKE_PATCH, 0};
#endif

static char g_folder[256];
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
VORTA64_EXPORT int32_t R_a_Z() { return g_efforts = 0, 0; }
#ifndef FAKE_NO_MSG
VORTA64_EXPORT int32_t msg_callback(fonction_message) { return 1; }
#endif
VORTA64_EXPORT int32_t spl_callback(const fonction_courbe*) { return 0; }
VORTA64_EXPORT int32_t ajoute_piece(const piece_struct*) { return 0; }
VORTA64_EXPORT int32_t ajoute_liaison(const liaison_struct*) { return 0; }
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
VORTA64_EXPORT void fake_set_run(int32_t kind, int32_t failAt)
{
  g_kind = kind;
  g_fail_at = failAt;
  g_load_calls = 0;
}
VORTA64_EXPORT int fake_load_result_calls() { return g_load_calls; }
VORTA64_EXPORT int32_t analyse_preliminaire(analyse_struct* a)
{
  *a = analyse_struct{};
  a->degre_mobilite = 1;
  a->type_etude = g_kind;
  return 0;
}
VORTA64_EXPORT int32_t lecture_conditions_initiales() { return 0; }
VORTA64_EXPORT int32_t init_calcul() { return 0; }
VORTA64_EXPORT int32_t verification_donnees(analyse_struct* a)
{
  a->type_etude = g_kind;
  return 0;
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
