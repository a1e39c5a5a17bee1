// The suggested imposed hyperstatic components: the joint force components that the global
// system of the reference position leaves undetermined.
#pragma once

#include <cstdint>

#include "module_state.h"

namespace vorta {

// Creates hyperstatic component record `index` on (liaison, composante); 0, or -1 when it
// could not be created.
int32_t cree_hyperstaticite(int32_t index, int32_t liaison, int32_t composante);

// Records 1..degre_hyperstaticite from the undetermined static unknowns of the last global
// solve (completed on joint 1 when too few), presented with the last one first. True.
bool cree_hyperstaticites(Tmecanisme& mecanisme, const Tcalcul& calcul);

}  // namespace vorta
