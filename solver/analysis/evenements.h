// Events of a dynamic study's step: which joints change state (a contact closing or opening, a
// one-way joint locking or freeing itself), the step shortened onto the earliest, and the
// switches of state.
#pragma once

#include <cstdint>

#include "module_state.h"

namespace vorta {

// Detects the events of the position just computed and applies them, after locating them in
// the step when `localise` is set. 0 when there was none; -1 on a failure or when events were
// applied; positive otherwise.
int32_t etats_contact(Tmecanisme& mecanisme, Tcalcul& calcul, bool localise, double& pas);

// Keeps the earliest of several pending events: each is located, those later than the earliest
// (beyond a thousandth of the nominal step) are withdrawn, and the step is recomputed at the
// earliest instant. The integration result.
int32_t pas_evenement(Tmecanisme& mecanisme, Tcalcul& calcul, double& pas);

// Switches the states of the pending events: an impact makes the next position a shock, a
// release is left pending for the next position, a one-way joint locks or frees itself. -1.
int32_t applique_evenements(Tmecanisme& mecanisme, Tcalcul& calcul, double pas);

// Calculation modes of the shock and of the release after it.
constexpr uint8_t mode_choc = 16;
constexpr uint8_t mode_apres_choc = 17;

}  // namespace vorta
