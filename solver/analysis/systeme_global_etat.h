// What systeme_global.cpp keeps from one solution to the next (part of the analysis layer's work
// record, etat_analyse.h).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "algebre.h"
#include "types_liaison.h"

namespace vorta {

struct etat_systeme_global {
    // What, beside the layout of the records, tells which equation entries a build writes: the
    // study, the counts of the model, the closed cycles and the system, and the changes made to
    // the model from outside. Relation rows, whose count a joint may change, let no build be
    // taken as the same as another.
    struct cle_ecriture {
        uint64_t modifications = 0;
        int32_t type_etude = -1;
        int32_t pieces = 0;
        int32_t liaisons = 0;
        int32_t efforts = 0;
        int32_t cycles = 0;
        int32_t equations = 0;
        bool relations = true;

        bool operator==(const cle_ecriture&) const = default;
    };

    // A kept layout's counts, and whether it is kept.
    struct disposition {
        bool valide = false;
        int32_t cinematiques = 0;
        int32_t statiques = 0;
        int32_t toutes = 0;
    };

    // Where the build of the global system wrote something else than +0.0 (every other equation
    // entry is a zero left by the clear), for the elimination's first search.
    entrees_ecrites ecrites_globales;

    // The first row of the parts' equations of the build under way (part p's six rows follow it
    // at 6·(p − 2)), or -1 when they are not written yet.
    int32_t premiere_ligne_pieces = -1;

    // Records 1..identites_ecrites may hold identity entries other than zero (those the last
    // layout wrote); the records after them hold zeros there.
    int32_t identites_ecrites = 0;

    // The key of the last build.
    cle_ecriture cle_derniere;

    // The records hold the last build's entries in its places and zeros everywhere else (the
    // elimination in the kept order wrote into its working copy only, and gave its records
    // back): the clear waits for the layout, and is left out when the build writes the same
    // entries, since it then writes every one of them again and finds zeros everywhere else.
    bool effacement_en_attente = false;
    // Whether the layout under way differs from the one kept.
    bool disposition_changee = true;

    // The joints' unknown lists and the loads' unknown counts the last layout kept, for the next
    // one to be compared with (their room is made when the system is sized, never in a step).
    std::vector<std::array<Tliste_inconnues, 2>> listes_gardees;
    std::vector<int32_t> efforts_gardes;
    // The kept layout's counts, and whether it is kept.
    disposition disposition_gardee;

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
