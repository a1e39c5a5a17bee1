// A stand-in solver library for the loader tests, built in several variants: with or without
// its version record, init_donnees and msg_callback. It records what the host gave it.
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
}
