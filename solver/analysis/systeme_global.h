// The global system of a position: joint coordinate accelerations, joint wrench components and
// unknown load intensities as unknowns; cycle acceleration closure and joint relation rows.
#pragma once

#include <cstdint>
#include <vector>

#include "algebre.h"
#include "module_state.h"

namespace vorta {

class TEffort;
class Tlsn_liaison;

// What a force solution is for: an analysis in place (the preliminary analysis, the static
// test) leaves the joints' step state as it is; the solution at the end of a position step
// moves the mechanism on, and every joint then updates its step state (contact and sliding
// histories) from it.
enum class Tsolution : bool {
    sur_place = false,
    avance = true,
};

// Unknown types of the global system (identity entry NE+3 of a record).
enum type_inconnue_globale : int32_t {
    inconnue_cinematique = 1,  // coordinate acceleration of a joint
    inconnue_statique = 2,     // wrench component of a joint
    inconnue_effort = 3,       // intensity of a load
};

// Marks of a driven unknown (identity entry NE+4): its acceleration is imposed and moves to
// the right-hand side, or the motion is free and its acceleration stays unknown.
constexpr double marque_mouvement_impose = 1.0;
constexpr double marque_mouvement_libre = -1.0;

// Sizes the global system: `equations` rows, `inconnues` unknown records (1..inconnues, and
// record 0), one load row per unknown load intensity, each NE + 5 entries long.
void dimensionne_systeme_global(int32_t equations, int32_t inconnues, int32_t inconnues_efforts);

// Back-substitutes the eliminated system and writes every solved value where its unknown
// belongs (mode of a position); then sets the contact signs of the unilateral joints and lets
// every joint update its step state when the solution moves the mechanism on.
void resout_global(Tsolution solution);

// What follows the distribution of a solution, a shock's too: the contact signs of the
// unilateral joints from their component 1, then every joint's own completion of its wrench.
void acheve_solution(Tsolution solution);

// A direction shorter than this is no direction: its load gets no unknown, in the global system
// as in a shock's. A given direction is a unit vector; what is left of a zero one after turns
// through frames is rounding, far below.
constexpr double direction_effort_nulle = 1e-6;

// Unknowns a load brings into the global system: the force and moment parts of a load of
// unknown magnitude (each when its direction is not null), the thrust or torque of an unknown
// actuator or motor, a brake while it is stuck (or always, when `tous_freins`).
int32_t inconnues_d_effort(const TEffort& effort, bool tous_freins);

// Type of unknown record u of the last build (type_inconnue_globale).
int32_t type_inconnue(int32_t u);

// Joint (or load) number and component code of unknown record u of the last build.
struct identite_globale {
    int32_t numero = 0;
    int32_t code = 0;
};
identite_globale identite_inconnue_globale(int32_t u);

// Clears the system, the joints' blocks and wrenches, the load rows and the row counter; resets
// the contact signs of the unilateral joints on the first outer pass and of the gear and roller
// joints on the first inner pass.
void raz_systeme_global(int32_t passe_externe, int32_t passe_interne);

// Lays out the unknown records: kinematic unknowns of every joint, then static ones, then the
// load unknowns, each with its identity.
void inconnues_globales();

// Appends one unknown record after `compteur`: identity written, mark 0; its equations are
// the zeros raz_systeme_global left there.
void ajoute_inconnue(int32_t& compteur, int32_t numero, int32_t type, int32_t code);

// Refreshes every joint's Cardan rotation axes (global coordinates) from its frame and angles.
void axes_cardan();

// Six acceleration closure equations per cycle: coefficients of the coordinate accelerations
// and the velocity-dependent terms on the right-hand side.
void equations_cycles();

// The acceleration relation rows of the joints that have them.
void equations_relations();

// Copies every joint's kinematic block into its unknown records at equations
// premiere_ligne+1..premiere_ligne+6, and marks the driven unknowns.
void Matrice_inc_cin(int32_t premiere_ligne);
// The same for the given joints only (the other joints' entries in those equations are the
// zeros the clear left), the driven unknowns marked once per layout of the records.
void Matrice_inc_cin(const std::vector<int32_t>& joints, int32_t premiere_ligne);

// Joint l's kinematic unknown records, in the order of its list, for a block the caller writes
// into them at equations premiere_ligne+1..+6 (noted as written); the driven unknowns are
// marked once per layout.
const Mc_bloc_ptr* records_cinematiques(const Tlsn_liaison& l, int32_t premiere_ligne);

// Six equilibrium equations per moving part: the joints' static unknowns and the loads of
// unknown intensity as unknowns, the known loads on the right-hand side.
void equations_pieces();

// Copies the unknown-load rows, negated, into the load unknown records.
void inconnues_efforts();

// Substitutes the imposed hyperstatic components: each one's value times its record moves to
// the right-hand side, and the record's equation entries are cleared.
void composantes_imposees();

// Moves the known accelerations of imposed motions to the right-hand side.
void mouvements_imposes();

// One build and solve of the global system for the current state.
void calcul_efforts(Tsolution solution, double pas);

// Builds and solves until the friction states settle; the global rank, or -1 when the user
// abandons after non-convergence.
int32_t calcul_efforts_iteratif(Tmecanisme& mecanisme, Tcalcul& calcul, Tsolution solution,
                                double pas);

}  // namespace vorta
