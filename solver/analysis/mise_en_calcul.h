// Before a study runs: the driven motions put into their joints, the global system sized, and
// the tests that the chosen motions and hyperstatic components let the study be computed.
#pragma once

#include <cstdint>

#include "module_state.h"

namespace vorta {

// Steps, speeds of uniform motions in geometric and static studies, and every driven motion's
// position, rate and acceleration written into its joint component.
void prepare_mouvements_pilotes(Tmecanisme& mecanisme, Tcalcul& calcul);

// Sizes the global system for the model with `degre_hyperstatisme` reserved equations; true.
bool alloue_systeme_global(const Tmecanisme& mecanisme, Tcalcul& calcul,
                           int32_t degre_hyperstatisme);

// 0 when the study can run with the chosen motions (and, for force studies, components);
// otherwise -1 after the message that says why.
int32_t test_modele_dynamique(Tmecanisme& mecanisme, Tcalcul& calcul);

// 0 when the force study is possible in the reference position, -1 otherwise; the findings
// are shown when `montre` is set.
int32_t test_modele_statique(Tmecanisme& mecanisme, Tcalcul& calcul, bool montre);

// pas_calcul := the time left to the next position of the grid.
void pas_jusqu_a_position();

}  // namespace vorta
