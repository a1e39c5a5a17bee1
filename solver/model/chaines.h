// Chains of the structure graph (closed chains are the independent cycles, open chains reach
// the remaining parts) and the paths from the frame, as the structure analysis stores them.
#pragma once

#include <cstdint>
#include <vector>

#include "vecteurs.h"

namespace vorta {

// Direction in which a chain crosses a joint.
enum type_sens : uint8_t {
    direct = 0,    // from the joint's part 1 to its part 2
    indirect = 1,  // from part 2 to part 1
};

struct chn_struct {
    bool fermee = false;              // a cycle
    int32_t n = 0;                    // number of joints
    std::vector<vecteur_3> vecteurs;  // nb_pieces + 2 entries, per crossed part (loop closure)
    std::vector<matrice_3> matrices;  // nb_pieces + 2 entries, per crossed part (loop closure)
    std::vector<int32_t> liaisons;    // nb_liaisons + 2 entries: 0 the start part, 1..n joints
    std::vector<int32_t> pieces;      // nb_pieces + 2 entries: 0 the start part, m after joint m
    std::vector<type_sens> sens;      // nb_liaisons + 2 entries: entry m for joint m
    bool traitee = false;             // scratch flag of the chain traversals
};

struct chm_struct {
    int32_t n = 0;                  // number of joints
    std::vector<int32_t> liaisons;  // nb_liaisons + 1 entries, joints in 1..n
    std::vector<int32_t> pieces;    // nb_pieces + 1 entries: 1 the frame, m + 1 after joint m
    std::vector<type_sens> sens;    // nb_liaisons + 1 entries: entry m for joint m
};

}  // namespace vorta
