// Inertia of the moving parts in a dynamic study: each part's acceleration written as the
// coordinate accelerations of the joints that lead to it from the frame plus what the velocities
// alone give, and the mass and inertia that turn it into the parts' equations of motion.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "composantes.h"
#include "liaison.h"
#include "operations_vecteurs.h"
#include "piece.h"
#include "vecteurs.h"

namespace vorta {

// Writes the inertia terms of part p's six equations, which start after row premiere_ligne:
// m·a_G and I_G·α + ω × I_G·ω, the coordinate accelerations of the joints on the part's path
// from the frame as unknowns (into their kinematic records), the velocity-dependent rest moved
// onto the right-hand side block being written (second_membre_bloc_travail).
void termes_inertie(int32_t p, int32_t premiere_ligne);

// Opens (true) or closes (false) a pass over the parts' equations at one state of the
// mechanism: while it is open, termes_inertie keeps the walk's state on each body it reaches
// and takes it up for the parts whose paths go through that body. Either way the states kept
// so far are forgotten.
void partage_parcours(bool partage);

// The joints from the frame to part p along the arrival joints, frame side first; empty when
// the arrival joints do not lead back to the frame.
std::vector<int32_t> chemin_depuis_bati(int32_t p);
// The same into joints, whose storage is reused from one call to the next.
void chemin_depuis_bati(int32_t p, std::vector<int32_t>& joints);

// Whether the sliding term of joint l (its translations and their rates turned by ω1 and W1)
// leaves the acceleration a as it is, bit for bit, whether added or taken away: with its
// translations and their rates all zero, the translation and its rate are +0.0 (a sum from
// +0.0 of zeros), the term is made of zeros of either sign when ω1 and W1 are finite, and
// adding or taking those away changes no component of a but a -0.0.
inline bool glissement_neutre(const Tlsn_liaison& l, const vecteur_3& omega_1, const vecteur_3& w_1,
                              const vecteur_3& a)
{
    // A zero of either sign has no bit set but its sign.
    uint64_t translations = 0;
    for (int i = 4; i <= 6; ++i)
        translations |=
            std::bit_cast<uint64_t>(l.q[courant][i]) | std::bit_cast<uint64_t>(l.qp[courant][i]);
    if ((translations << 1) != 0) return false;
    // 0·x is a zero when x is finite and NaN otherwise: the sum is a zero when all six are.
    const double finis = 0.0 * omega_1[1] + 0.0 * omega_1[2] + 0.0 * omega_1[3] + 0.0 * w_1[1] +
                         0.0 * w_1[2] + 0.0 * w_1[3];
    if (finis != 0.0) return false;
    constexpr uint64_t zero_negatif = uint64_t{1} << 63;
    return std::bit_cast<uint64_t>(a[1]) != zero_negatif &&
           std::bit_cast<uint64_t>(a[2]) != zero_negatif &&
           std::bit_cast<uint64_t>(a[3]) != zero_negatif;
}

// The unit twist of coordinate `code` of joint l crossed with sign s, reduced at a point P
// with bras = P − C2: a rotation about axis a gives (s·a ; s·a × bras), a translation along e
// gives (0 ; s·e).
inline void torseur_coordonnee(const Tlsn_liaison& l, int32_t code, int32_t s,
                               const vecteur_3& bras, vecteur_3& angulaire, vecteur_3& lineaire)
{
    if (est_rotation(code)) {
        angulaire = operations::fois(s, l.jacobien_rotation[code]);
        lineaire = operations::vectoriel(angulaire, bras);
    } else {
        angulaire = vecteur_3{};
        lineaire = operations::fois(s, l.axes[1][axe_translation(code)]);
    }
}

// The inertia matrix of part p at its centre of gravity on the global axes.
matrice_3 inertie_globale(const Tpiece& p);

}  // namespace vorta
