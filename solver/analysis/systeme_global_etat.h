// What systeme_global.cpp keeps from one solution to the next (part of the analysis layer's work
// record, etat_analyse.h).
#pragma once

#include <cstdint>
#include <vector>

#include "algebre.h"
#include "types_liaison.h"

namespace vorta {

struct etat_systeme_global {
    // Where the build of the global system wrote something else than +0.0 (every other equation
    // entry is a zero left by the clear), for the elimination's first search.
    entrees_ecrites ecrites_globales;

    // The first row of the parts' equations of the build under way (part p's six rows follow it
    // at 6·(p − 2)), or -1 when they are not written yet.
    int32_t premiere_ligne_pieces = -1;

    // Records 1..identites_ecrites may hold identity entries other than zero (those the last
    // layout wrote); the records after them hold zeros there.
    int32_t identites_ecrites = 0;

    // First kinematic record of each joint in the current layout (index by joint number).
    std::vector<int32_t> premiere_inconnue_cinematique;
    // First static record of each joint in the current layout.
    std::vector<int32_t> premiere_inconnue_statique;

    // Whether the driven unknowns of the current layout are marked (the layout clears the
    // marks).
    bool mouvements_marques = false;

    // The global solution's values, kept from one solve to the next.
    std::vector<double> valeurs_globales;
};

}  // namespace vorta
