// The analysis sequences behind the exports: the preliminary analysis of a transferred
// mechanism, step by step, stopping at the first step that fails.
#pragma once

#include <cstdint>

#include "records.h"

namespace vorta {

// Structure graph, closure and kinematic set-up, frames and arrival joints, chain geometry,
// loads, degrees of mobility and hyperstatism and the suggested driven motions; fills the
// analysis record. 0, or -1 when a step fails (that step has shown its own message).
int32_t analyse_preliminaire(analyse_struct& analyse);
// Gives every contact joint a free driven motion on its normal translation, in the places
// right after the driven motions. True.
bool ajoute_mobilites_contact();

} // namespace vorta
