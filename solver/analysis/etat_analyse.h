// The analysis layer's work record: the storage the loop closure, the placing of the chains,
// the kinematic and global systems and the inertia terms keep from one solution to the next (so
// that a step allocates nothing), and the caches they keep with the keys that tell when each
// still holds. One instance, `travail_analyse`, beside the module state's two
// records (`mecanisme`, `calcul`): the one mechanism of a loaded library has one of each.
//
// Each unit's part is declared in its own header with the types it needs; the unit's source
// names its fields through references bound here once, so its functions read as before.
#pragma once

#include "cinematique_etat.h"
#include "dynamique_etat.h"
#include "fermeture_etat.h"
#include "placement_chaines_etat.h"
#include "systeme_global_etat.h"

namespace vorta {

struct etat_analyse {
    etat_fermeture fermeture;
    etat_placement_chaines placement_chaines;
    etat_cinematique cinematique;
    etat_systeme_global systeme_global;
    etat_dynamique dynamique;
};

// Hidden, as everything but the exports: the layer's units reach it at its own address, as they
// reached their file-scope variables, rather than through the global offset table.
[[gnu::visibility("hidden")]] extern etat_analyse travail_analyse;

}  // namespace vorta
