// Parts and loads tied to the joints: arrival joints of the parts and their placement from
// them, the loads' anchors tied to joints and prepared for a calculation.
#pragma once

#include <cstdint>

#include "effort.h"
#include "liaison.h"
#include "piece.h"

namespace vorta {

// The joint through which the chains reach the part.
Tlsn_liaison& liaison_d_arrivee(const Tpiece& piece);

// The part's own operations, given its arrival joint: the inertia moved into that joint's
// frame, the orientation and the centre of gravity from the joint's side cote (1 or 2).
void actualise_inertie(Tpiece& piece);
void oriente(Tpiece& piece, int32_t cote);
void place_centre(Tpiece& piece, int32_t cote);

// Gives every part its arrival joint by walking the chains from the frame, then its frame
// relative to that joint; true when every part was reached.
bool rattache_pieces();

// Ties anchor i (1 or 2) of the load to the first joint of its part and expresses the anchor
// in that joint's frame; false after a warning when the part has no joint.
bool associe_liaison(TEffort& effort, int32_t i, int32_t& liaison_trouvee);
// Rebuilds the absolute anchor i of the load from its joint's current frame.
void position_point(TEffort& effort, int32_t i);
// Restores the load's set-up points and values, then ties and turns them for a calculation.
bool prepare_effort(TEffort& effort);
// Prepares every load in number order; false at the first load that cannot be tied.
bool prepare_efforts();

}  // namespace vorta
