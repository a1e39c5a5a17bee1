// Joint grouping: the standard joint equivalent to two joints acting in parallel between the
// same two parts, by a fixed table of pairs of kinds with geometric tests.
#pragma once

#include <cstdint>

#include "records.h"

namespace vorta {

// Writes into sortie the joint equivalent to the joints of records a and b (its host code,
// centre, x row, for some kinds the y row or the helix pitch, and the part names of the joint
// whose kind comes first): 1, or -1 when the pair has no equivalent (sortie then unchanged).
// The mechanism is not touched.
int32_t regroupe_liaisons(liaison_struct& sortie, const liaison_struct& a, const liaison_struct& b);

}  // namespace vorta
