// What placement_chaines.cpp keeps from one solution to the next (part of the analysis layer's work
// record, etat_analyse.h).
#pragma once

#include <cstdint>
#include <vector>

namespace vorta {

struct etat_placement_chaines {
    // One crossing of the placing's walk along a chain: the joint, the part reached, whether the
    // chain crosses it from part 1 to part 2, whether the walk writes its frames (the first one
    // to meet it does) and whether the change of frame on the part is the identity.
    struct pas_placement {
        int32_t numero = 0;
        int32_t piece = 0;
        bool direct = true;
        bool ecrit = false;
        bool c_identite = true;
    };

    // A chain the placing walks, in walking order, and its crossings in pas_placements.
    struct chaine_placee {
        int32_t chaine = 0;
        int32_t premier = 0, fin = 0;
    };

    std::vector<pas_placement> pas_placements;
    std::vector<chaine_placee> chaines_placees;
};

}  // namespace vorta
