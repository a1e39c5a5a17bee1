// The run sequences behind the exports that start a calculation, verify its data and step it
// position after position.
#pragma once

#include <cstdint>

#include "module_state.h"
#include "records.h"

namespace vorta {

// Calculation modes and sub-modes that choose the step routine of position_suivante.
constexpr uint8_t mode_positions = 14;   // the ordinary positions of a study
constexpr uint8_t sous_mode_depart = 6;  // set by init_calcul
constexpr uint8_t sous_mode_suite = 12;  // the ordinary step after a brake step

// Puts every joint and part back at the reference with cleared motion and selects the
// ordinary position step at time 0. 0, or -1 when a cam joint's structure cannot be built.
int32_t lance_calcul(Tmecanisme& mecanisme, Tcalcul& calcul);

// Tests the study (test_modele_dynamique), sets the position counter to 0 and, when the study
// can run, fills the analysis record and counts the joints with friction. The test's result.
int32_t verifie_donnees(Tmecanisme& mecanisme, Tcalcul& calcul, analyse_struct& analyse);

// Computes the next position with the step routine of the calculation mode; 0 with the
// position counter raised, or -1 with it unchanged.
int32_t position_suivante_calcul(Tmecanisme& mecanisme, Tcalcul& calcul);

}  // namespace vorta
