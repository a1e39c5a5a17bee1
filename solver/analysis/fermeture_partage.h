// What the loop closure (fermeture.cpp) and the placing of the frames along the chains
// (placement_chaines.cpp) share: the joints held for a solution, the validity of their walks,
// the derivatives each joint's rotation asks for, and small geometric helpers of both.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "coordonnees.h"
#include "echec.h"
#include "etat_analyse.h"
#include "liaison.h"
#include "vecteurs.h"

namespace vorta {

// The joints held, their derivatives and the walks' validity live in the analysis layer's work
// record (fermeture_etat.h); each name is bound to its field once here.

// The model's joints 1..nb_liaisons, found in its table once per solution instead of at every
// crossing and every pass (entry 0 unused), by tient_liaisons.
inline std::vector<Tlsn_liaison*>& liaisons_tenues = travail_analyse.fermeture.liaisons_tenues;
void tient_liaisons();

// Joint j of a table taken by tient_liaisons; a raised failure outside it.
inline Tlsn_liaison& tenue(std::span<Tlsn_liaison* const> tenues, int32_t j)
{
    if (j < 1 || static_cast<size_t>(j) >= tenues.size()) throw echec_calcul(message_hors_limites);
    return *tenues[static_cast<size_t>(j)];
}

// Joint j of the table taken by the last tient_liaisons.
inline Tlsn_liaison& tenue(int32_t j) { return tenue(liaisons_tenues, j); }

// By joint: the derivatives its rotation unknowns ask for.
inline std::vector<derivees_rotation>& derivees_par_liaison =
    travail_analyse.fermeture.derivees_par_liaison;
// The closed chains' walks of the closure, valid while the unknowns, the chains and their
// geometry stay.
inline bool& parcours_valide = travail_analyse.fermeture.parcours_valide;
// The placing's walks along the chains, valid while the chains, their geometry and the parts'
// arrival joints stay.
inline bool& placement_valide = travail_analyse.fermeture.placement_valide;

// Whether m is the identity, its zeros of either sign: the change of frame between two joints
// whose axes agree. A product by it leaves every entry that is not zero as it was, and a
// change of frame by it is passed over.
inline bool est_identite(const matrice_3& m)
{
    return m[1][1] == 1.0 && m[2][2] == 1.0 && m[3][3] == 1.0 && m[1][2] == 0.0 && m[1][3] == 0.0 &&
           m[2][1] == 0.0 && m[2][3] == 0.0 && m[3][1] == 0.0 && m[3][2] == 0.0;
}

inline vecteur_3 translation_liaison(const Tlsn_liaison& j)
{
    return vecteur_3{{j.q[courant][4], j.q[courant][5], j.q[courant][6]}};
}

// place_chaines over the joints taken by the last tient_liaisons.
void place_chaines_tenues(bool derivees);

}  // namespace vorta
