// One position of a study in the ordinary calculation mode: the first position solved where
// the study starts, later ones reached by one integration step of the nominal length.
#pragma once

#include <cstdint>

#include "module_state.h"

namespace vorta {

// Computes the next position: -1 when it failed, else >= 0 (the force solution's rank at the
// first position, the integration result afterwards).
int32_t pas_position(Tmecanisme& mecanisme, Tcalcul& calcul);

// Advances the mechanism by the step h: the final solution at the end of the step (positions
// by prediction and loop closure, velocities, accelerations). -1 on failure, else 0.
int32_t pas_integration(Tmecanisme& mecanisme, Tcalcul& calcul, double h);

}  // namespace vorta
