// What elimination_etapes.cpp keeps from one solution to the next (part of the analysis layer's
// work record, etat_analyse.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "algebre.h"

namespace vorta {

struct etat_elimination_etapes {
    // A pivot of the plan: its record's place in the copy and its entry there, the equations
    // under it that may hold something else than zero, sous[debut_sous .. debut_sous + n_sous),
    // and the unknowns after it whose entry in its equation may be nonzero,
    // colonnes[debut_colonnes .. fin_colonnes).
    struct pivot_plan {
        int32_t record;
        int32_t position;
        int32_t debut_sous;
        int32_t n_sous;
        int32_t debut_colonnes;
        int32_t fin_colonnes;
    };

    // The order of the last total pivoting and the working space of the eliminations that reuse
    // it; the vectors keep their storage from one step to the next.
    struct ordre_pivots {
        bool valide = false;
        int32_t ne = 0;
        int32_t nu = 0;
        int32_t rang = 0;
        std::vector<int32_t> equations;  // equation i of the eliminated system, as built
        std::vector<int32_t> inconnues;  // record k of the eliminated system, as built
        std::vector<const Mc_bloc_struct*> records_avant;
        std::vector<const double*> sources;  // the entries of record k of the kept order
        std::vector<double> record_0;
        // The exchanges that put the records, and record 0's entries, in the kept order.
        std::vector<std::pair<int32_t, int32_t>> echanges_records;
        std::vector<std::pair<int32_t, int32_t>> echanges_equations;
        int32_t n_echanges_records = 0;
        int32_t n_echanges_equations = 0;
        std::vector<int32_t> place;  // working space of the exchanges' reckoning
        std::vector<int32_t> occupant;
        // The pivots' records: record k of the kept order at systeme[k·(ne+1) + e], e the
        // equation as built; the right-hand side at systeme[e], as a record 0.
        std::vector<double> systeme;
        std::vector<double> facteurs;
        // The pattern of the block in the kept order, filled in (motif[k·(rang+1) + e] is 1 when
        // entry e of record k may be nonzero).
        std::vector<uint8_t> motif;
        // The plan: pivot r is pivots[r]; sous holds equations as built (the copy's), sous_ordre
        // the same in the kept order.
        std::vector<pivot_plan> pivots;
        std::vector<int32_t> sous;
        std::vector<int32_t> sous_ordre;
        // The unknowns after each pivot r whose entry in its equation may be nonzero: unknown
        // colonnes[j], its record's place in the copy colonnes_record[j], and its entry in the
        // pivot's equation there colonnes_position[j].
        std::vector<int32_t> colonnes;
        std::vector<int32_t> colonnes_record;
        std::vector<int32_t> colonnes_position;
        // Where the entries of the pivots' equations outside the pattern lie in the copy.
        std::vector<int32_t> verifiees;
        int32_t n_verifiees = 0;
    };

    // The entries the last build that noted them wrote (runs per record, as entrees_ecrites),
    // and whether the next elimination's system was built over them alone.
    struct ecritures_construction {
        bool valides = false;
        std::vector<std::array<entrees_ecrites::plage, entrees_ecrites::plages_max>> plages;
        std::vector<int32_t> nombre;
        size_t records = 0;
        bool annoncees = false;
        // The entries of ordre.verifiees inside the runs, and whether they are those of the plan
        // and the runs kept.
        std::vector<int32_t> verifiees;
        int32_t n_verifiees = 0;
        bool a_jour = false;
    };

    // The solver's state is module state, one caller at a time; so is this.
    ordre_pivots ordre;
    ecritures_construction ecritures;
    // Whether the records the last elimination in the kept order left in the system may still
    // be given back (rend_records_construits), and whether record 0's entries were exchanged
    // with the equations.
    bool records_a_rendre = false;
    const matrice_systeme* systeme_laisse = nullptr;
    bool record_0_echange = false;
    // The last elimination ran in the kept order. Not beside records_a_rendre: the two are
    // cleared together, and a single store for both leads the compiler to other, slower loops
    // in the elimination in the kept order.
    bool dans_l_ordre = false;
};

}  // namespace vorta
