// Shocks of a dynamic study: when a unilateral joint closes, the velocities just after the
// impact from the impulse-momentum equations of every part, the velocity closure of the
// mechanism and Newton's restitution law at every rebounding contact; then which contacts stay
// closed.
#pragma once

#include <cstdint>

#include "module_state.h"

namespace vorta {

// Most passes of one shock: a contact that keeps rebounding within the impact asks for another
// pass; past this many the shock ends with a message and the velocities of the last pass.
constexpr int32_t passes_choc_max = 50;

// The shock (calculation mode 16); 1, or -1 when it failed.
int32_t traitement_choc(Tmecanisme& mecanisme, Tcalcul& calcul);
// The release after the shock (mode 17): contacts whose force pulls leave contact. 1.
int32_t relache_apres_choc(Tmecanisme& mecanisme, Tcalcul& calcul);

}  // namespace vorta
