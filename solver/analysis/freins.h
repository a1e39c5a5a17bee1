// Brakes of a dynamic study: a brake load slips (a known force against the relative motion of
// its joint) until that motion stops, then sticks (its force an unknown holding the joint) until
// the force needed exceeds the brake value.
#pragma once

#include <cstdint>

#include "effort.h"
#include "module_state.h"

namespace vorta {

// Sub-mode of the step that follows a brake sticking.
constexpr uint8_t sous_mode_frein_bloque = 11;

// First position of a dynamic study: brakes whose joint does not move stick, and every brake
// takes its sense from the motion.
void prepare_freins(Tmecanisme& mecanisme, Tcalcul& calcul);
// The stick and release tests of the brakes: the number of brake events found.
int32_t evenements_freins(Tmecanisme& mecanisme, Tcalcul& calcul);
// Applies the pending brake events; the release's result when a brake was released, else 0.
int32_t applique_evenements_freins(Tmecanisme& mecanisme, Tcalcul& calcul);
// The zero-length step after a brake sticks, run by position_suivante as a position of its
// own at the sticking instant (sub-mode 11): the mechanism solved at rest on the brake, the
// sub-mode 12 for what follows and the next step back onto the positions' grid; 1.
int32_t pas_frein_bloque(Tmecanisme& mecanisme, Tcalcul& calcul);
// The brake's force law (load kinds 16 and 17): along its joint's x axis, of the brake value
// while it slips, a unit direction (the intensity an unknown) while it sticks.
void loi_frein(TEffort& effort, double pas);
// Whether a brake counts as a known load (slipping) or as an unknown one (stuck).
bool frein_connu(const TEffort& effort);
bool frein_inconnu(const TEffort& effort);
// Ties the brake e to the driven motion on its own coordinate, else to the free one that moves
// it; 1, or -1 (after the message when montre) when it has none. Without any free driven motion
// the brake is said unusable whatever montre, and becomes a constant brake of 1e8.
int32_t verifie_frein(Tmecanisme& mecanisme, TEffort& e, bool montre);
// verifie_frein for every brake, then the study's velocities solved again (the influence runs
// changed them); 1, or -1 when a brake has no motion. Run when a study's data are verified and
// after a driven motion moved to another joint when a contact opened.
int32_t verifie_freins(Tmecanisme& mecanisme, bool montre);

// A shock moves braked coordinates freely: every stuck brake is released before the impact is
// computed (libere_freins_choc); after it (reprend_freins_choc) a brake whose joint has stopped,
// within 1e-6, sticks again, and the others take their sense from the motion the impact gave.
void libere_freins_choc(Tmecanisme& mecanisme, Tcalcul& calcul);
void reprend_freins_choc(Tmecanisme& mecanisme, Tcalcul& calcul);

// The brake value of the load being examined by an event location (quantities 6 and 7); for a
// variable brake the target becomes the brake value plus the band.
double valeur_frein_examine(int32_t k, double& cible, double bande);

}  // namespace vorta
