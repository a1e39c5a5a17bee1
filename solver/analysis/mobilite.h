// Mobility analysis: the velocity solution with the current driven motions, the degrees of
// mobility and hyperstatism read from its rank, and the suggested driven-motion records.
#pragma once

#include <cstdint>

#include "module_state.h"

namespace vorta {

// Builds and reduces the kinematic system with the current driven motions; when resout,
// also solves it and composes the absolute velocities. NU − rank, or minus the number of
// driven motions that name no unknown.
int32_t resolution_cinematique(double pas, bool resout);
// Closes the cycles when positions is set, then solves the kinematic system: the result of
// resolution_cinematique, or -1 when the cycles did not close.
int32_t analyse_mobilite(Tmecanisme& mecanisme, Tcalcul& calcul, double pas, bool positions);
// Rank, mobility (NU − rank) and hyperstatism (NE − rank) of the last reduction.
void degres_structure(const Tcalcul& calcul, int32_t& rang, int32_t& mobilite,
                      int32_t& hyperstatisme);
// Creates driven-motion record index on (liaison, composante); 0, or -1 when it could not.
int32_t cree_mobilite(int32_t index, int32_t liaison, int32_t composante);
// Creates the suggested driven motions (the undetermined unknowns, the last one first) and
// one spare record per unilateral joint. True.
bool cree_mobilites(Tmecanisme& mecanisme, const Tcalcul& calcul);
// Velocities caused by driven motion m alone, moving at a marker rate. 1.
int32_t influence_mobilite(int32_t m);
// Moves the last driven motion (the one the contact logic has just appended on a joint that
// left contact) to the joint that moves most simply under it: the joint with the fewest
// kinematic unknowns that moves, a rotation preferred, never a unilateral, gear or roller
// joint nor a component another motion drives. The motion takes that joint's current rate as
// its initial speed; every brake is tied again to its motion (verifie_freins, without its
// message); joint liaison_liberee gets back its restitution; with ajuste_pas the time step
// becomes what is left of the nominal step. 1.
int32_t transfere_mobilite(int32_t liaison_liberee, bool ajuste_pas);
// The chosen driven motions checked against the reference rank: 0 when independent, k > 0
// when k name no unknown, otherwise minus the number of dependent choices.
int32_t verifie_mobilites();

}  // namespace vorta
