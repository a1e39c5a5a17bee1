// Loop-closure position solver: per-chain geometry, the Newton iteration on the closure
// equations of every cycle with exact derivatives, and the placing of joint frames and parts.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "module_state.h"

namespace vorta {

// Newton passes allowed before the closure is declared impossible.
constexpr int passes_fermeture = 12;
// Below this pivot the closure equations are taken as dependent: the unknowns past the rank
// keep their predicted values. Two orders under the position tolerance, so that a pivot that
// still moves a coordinate by a visible amount is kept.
constexpr double pivot_fermeture = 1e-9;

// Sizes the closure solver for the analysed model; false when it cannot.
bool alloue_fermeture(const Tmecanisme& mecanisme, const Tcalcul& calcul);
// Relative rotation (matrices) and offset (vecteurs) between the two joints of every chain
// that meet on each crossed part, from the joints' current frames.
void geometrie_chaines(Tmecanisme& mecanisme, const Tcalcul& calcul);
void decalages_chaines(Tmecanisme& mecanisme, const Tcalcul& calcul);
// Newton iteration on the closure equations of the closed chains and the joints' own
// position rows, correcting the coordinates of the determined unknowns. True when the
// cycles closed; otherwise the joints and parts are put back where they were at the call.
bool newton_fermeture();
// Writes every joint's frames on both sides from the frame outwards along the chains; with
// derivees the joints' rotation matrices are kept with their derivatives.
void place_chaines(bool derivees = false);
// Predicts every joint's coordinates over the step h, closes the cycles and places the
// parts; true on convergence.
bool position_geometrique(double h);
// Writes row ligne of the closure system for joint liaison: the coefficient of component c
// for its unknowns whose component is in composantes, 0 for every other unknown. The joint
// kinds call it from their position rows.
void remplit_ligne_formule(int32_t ligne, int32_t liaison, const std::set<int32_t>& composantes,
                           const double coefficients[7]);

// Whether the small closure elimination keeps to the rows the loops wrote something in (on by
// default; off, it reads every row).
void lignes_fermeture_suivies(bool permises);

// Whether a Newton pass eliminates a contiguous copy of the closure system (on by default; off,
// it eliminates the records, with the same results bit for bit), and how many passes did since
// the program started.
void elimination_fermeture_plate(bool permise);
int64_t passes_fermeture_plates();

// A closure unknown: a joint and the component code it corrects (0 for the extra unknown
// of the flexible link).
struct inconnue_fermeture {
    int32_t liaison = 0;
    int32_t composante = 0;
};
// The closure unknowns of the current kinematic reduction, in order.
std::vector<inconnue_fermeture> inconnues_de_fermeture();
// The closure rows at the current coordinates, without correcting them: the residual of each
// row and its derivative with respect to each closure unknown ([row][unknown], 0-based).
// False when a joint's rows fail.
bool equations_fermeture(std::vector<double>& residus, std::vector<std::vector<double>>& derivees);

}  // namespace vorta
