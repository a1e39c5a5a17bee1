// Joints that change nature during a dynamic study: unilateral contacts that open, close and
// bounce, one-way pivots and sliders that lock and free themselves, brakes that stick, and the
// location of such an event inside a time step.
#pragma once

#include <cstdint>

#include "liaison.h"
#include "module_state.h"

namespace vorta {

// The joint leaves contact (new state s): six free motions, a free driven motion on it moved to
// the joint that moves most simply. restaure brings the step back onto the grid. 0, or -1 when
// the joint already has a driven motion on component 4.
int32_t perte_contact(Tlsn_liaison& l, uint8_t s, bool restaure);
// The joint comes back into contact, taking one driven motion away. 1, or -1 when none could be
// removed consistently with the mobility.
int32_t reprise_contact(Tlsn_liaison& l);
// Whether an impact bounces, with the joint's restitution (mode 0) or 1 (mode 1).
bool test_rebond(const Tlsn_liaison& l, int32_t mode);
// State bookkeeping when a shock starts (first pass when premiere) and ends (1, or -1 when
// another pass is needed).
void debut_choc(Tlsn_liaison& l, bool premiere);
int32_t fin_choc(Tlsn_liaison& l);

// One-way joints: the component of their axis (1 the pivot's rotation, 4 the slider's
// translation) and of the wrench that holds them (4 the moment about x, 1 the force along x).
int32_t composante_anti_retour(const Tlsn_liaison& l);
int32_t composante_statique_anti_retour(const Tlsn_liaison& l);
bool est_anti_retour(const Tlsn_liaison& l);
int32_t bloque_anti_retour(Tlsn_liaison& l);
int32_t libere_anti_retour(Tlsn_liaison& l);
int32_t bloque_anti_retours();
int32_t evenement_anti_retour(Tlsn_liaison& l);

// Stick test of a brake on component c: 1 (state 11, sub-mode 11) when the braked relative
// velocity has reversed, else 0.
int32_t inversion_glissement(Tlsn_liaison& l, int32_t c);

// The quantities an event is located on.
enum Tgrandeur_evenement : int32_t {
    evenement_effort_anti_retour = 1,
    evenement_vitesse_anti_retour = 2,
    evenement_effort_normal = 3,
    evenement_distance = 4,
    evenement_vitesse = 5,
    evenement_frein_rotation = 6,
    evenement_frein_translation = 7,
};
// Most halvings of the step an event location makes before it gives up.
constexpr int32_t bissections_max = 24;
// Locates, by halving the step, the instant where quantity k (component c) of joint l crosses
// the target a, to within 1.1·b; the step found becomes the study's step and the state is
// recomputed at it. 1, or -1 after bissections_max halvings or when a step fails.
int32_t localise_evenement(Tlsn_liaison& l, int32_t k, int32_t c, double a, double b, double& pas);
// Release event of a contact kind: the instant its normal force vanishes (when localise), then
// the release is left pending for the next position. The location's result, or 1.
int32_t test_adherence(Tlsn_liaison& l, bool localise);

// Sliding-stop warning of a point contact after a step: 0, or -1 when the user stops.
int32_t test_arret_glissement(Tlsn_liaison& l);

}  // namespace vorta
