// The loads' force laws: the current force and moment of every load, their share in the parts'
// equations of the global system, their power and their result record.
#pragma once

#include <cstdint>

#include "effort.h"
#include "records.h"

namespace vorta {

// Recomputes the force and moment of every load, in load order, for a step `pas` (s) ahead of
// the current time: anchors rebuilt from their joints, then the kind's law.
void calcule_efforts(double pas);

// Adds the load's share to the six equations of part p written from row `ligne` + 1: a known
// load adds its wrench about p's centre of gravity to the block's right-hand side (when
// `connu` is set), a load of unknown intensity writes its direction into its record of the
// unknown-load rows. False when no record is left for an unknown intensity.
bool contribution_effort(const TEffort& effort, int32_t p, int32_t ligne, bool connu);

// Power of the load at the current position, W: over its anchors, the force times the anchor's
// velocity as a point of its part plus the moment times the part's angular velocity; the
// second part receives the opposite wrench.
double puissance_effort(const TEffort& effort);

// Fills the load's result record: anchors, force, moment and power. 0, or -1 after a logged
// failure.
int32_t resultats_effort(const TEffort& effort, res_effort_struct& resultat);

}  // namespace vorta
