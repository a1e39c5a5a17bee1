// The integration step of a study: the free motions of a dynamic study advanced by the
// classical fourth-order Runge-Kutta scheme, each stage a full velocity and force solution.
#pragma once

#include <cstdint>

#include "module_state.h"

namespace vorta {

// Advances the mechanism by the step h from the state saved at the start of the step (the
// previous slot): the free coordinates by four Runge-Kutta stages, then the final solution at
// the end of the step (positions by prediction and loop closure, velocities, accelerations,
// forces). -1 on failure or when the user stops the study at a sliding-stop warning, else 0.
int32_t pas_integration(Tmecanisme& mecanisme, Tcalcul& calcul, double h);

// One stage (1..4, or 0 for the final solution) evaluated at time offset `decalage` from the
// start of the step; c is the fraction of the stage's increments that sets the state of the next
// stage. The force solution's result, or -1.
int32_t etape_integration(Tmecanisme& mecanisme, Tcalcul& calcul, int32_t etape, double decalage,
                          double h, double c);

// Counts the changes made to the model from outside a step: called by the exports' entry
// (cadre.h) for every export that can change the mechanism, its loads, its study, its state or
// the host callbacks, and nowhere else. The final solution of a step is taken again as the
// first stage of the next one only when the counter has not moved in between.
void modele_modifie();
uint64_t compteur_modifications();

// Forgets the final solution kept for the next step's first stage.
void oublie_solution_finale();

// Whether a step's first stage may take the final solution of the step before (on by default;
// off, every stage solves).
void reprise_solution_finale(bool permise);

// Number of first stages taken from the step before since the study started.
int64_t etapes_reprises();

}  // namespace vorta
