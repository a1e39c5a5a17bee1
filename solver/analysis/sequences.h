// The analysis sequences behind the exports: the preliminary and secondary analyses and the
// geometry update, step by step, stopping at the first step that fails.
#pragma once

#include <cstdint>

#include "module_state.h"
#include "records.h"

namespace vorta {

// Structure graph, closure and kinematic set-up, frames and arrival joints, chain geometry,
// loads, degrees of mobility and hyperstatism and the suggested driven motions; fills the
// analysis record. 0, or -1 when a step fails (that step has shown its own message).
int32_t analyse_preliminaire(Tmecanisme& mecanisme, Tcalcul& calcul, analyse_struct& analyse);
// The analysis after a change of geometry: frames, arrival joints, chain geometry, loads,
// degrees and suggested driven motions again, on the chains already found; the hyperstatism
// degree stays. 0, or -1 when a step fails.
int32_t analyse_secondaire(Tmecanisme& mecanisme, Tcalcul& calcul);
// Frames, position-dependent terms, chain geometry and loads after the geometry changed; the
// first joint whose frame check fails ends it.
void evolution_mecanisme(Tmecanisme& mecanisme, Tcalcul& calcul);
// Gives every contact joint a free driven motion on its normal translation, in the places
// right after the driven motions, followed by the spare records of the other unilateral
// joints. Without a contact joint the records stay as they are. True.
bool ajoute_mobilites_contact(Tmecanisme& mecanisme);

}  // namespace vorta
