// Joint coordinates across a position step: relative rotation matrices with their partial
// derivatives, the previous/current slot copies, and the check of the joint frames.
#pragma once

#include "liaison.h"
#include "vecteurs.h"

namespace vorta {

// How q1, q2, q3 give the relative rotation: Cardan angles Rx(q1)·Ry(q2)·Rz(q3) for every kind
// but l_lien_3d, which uses Rx(q1)·Ry(q2)·Rx(q3).
enum class Tparametrage { cardan_xyz, angles_xyx };

Tparametrage parametrage(Ttype_liaison type);

// R(q1, q2, q3) in rotations[0] and, when derivees is set, ∂R/∂q1..∂R/∂q3 in rotations[1..3].
void remplit_rotations(Tparametrage choix, double q1, double q2, double q3, bool derivees,
                       matrice_3 (&rotations)[4]);
// The same from the cosines c[0..2] and sines s[0..2] of q1, q2, q3.
void remplit_rotations(Tparametrage choix, const double (&c)[3], const double (&s)[3],
                       bool derivees, matrice_3 (&rotations)[4]);

// A set of the derivatives ∂R/∂qk (k = 1..3): bit k stands for ∂R/∂qk.
using derivees_rotation = unsigned;
constexpr derivees_rotation aucune_derivee = 0;
constexpr derivees_rotation toutes_derivees = 0b1110;
constexpr derivees_rotation derivee_rotation(int32_t k) { return 1u << k; }

// R in rotations[0] and the derivatives of the set in theirs; the others are left as they were.
void remplit_rotations_choisies(Tparametrage choix, const double (&c)[3], const double (&s)[3],
                                derivees_rotation derivees, matrice_3 (&rotations)[4]);

// Fills the joint's rotation_derivee from its current q1..q3: R and the derivatives of the set
// (the others may hold older values); each filled matrix is transposed when direct is false (a
// chain crossing the joint from part 2 to part 1).
void matrices_rotation(Tlsn_liaison& liaison, derivees_rotation derivees, bool direct);

// Copies the state of slot source into slot destination: every part's velocity twist and
// every joint's q, qp, qpp, vitesse, effort, normal force and sliding speed.
void copie_etat(Tcreneau destination, Tcreneau source);

}  // namespace vorta
