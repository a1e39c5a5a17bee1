// One position of a study in the ordinary calculation mode: the first position solved where
// the study starts, later ones reached by one integration step; in a dynamic study the events
// of the step (contacts, one-way joints, brakes) are watched and located.
#pragma once

#include <cstdint>

#include "integration.h"
#include "module_state.h"

namespace vorta {

// Computes the next position: -1 when it failed, else >= 0 (the force solution's rank at the
// first position, the integration result afterwards).
int32_t pas_position(Tmecanisme& mecanisme, Tcalcul& calcul);

}  // namespace vorta
