// Vector arithmetic by value for the acceleration compositions of the global system and of
// the parts' inertia.
#pragma once

#include "vecteurs.h"

namespace vorta::operations {

inline vecteur_3 plus(const vecteur_3& a, const vecteur_3& b)
{
    return {{a[1] + b[1], a[2] + b[2], a[3] + b[3]}};
}
inline vecteur_3 moins(const vecteur_3& a, const vecteur_3& b)
{
    return {{a[1] - b[1], a[2] - b[2], a[3] - b[3]}};
}
inline vecteur_3 fois(double s, const vecteur_3& a) { return {{s * a[1], s * a[2], s * a[3]}}; }
using vorta::vectoriel;
// ω × (ω × r): the centripetal term of a lever r on a body turning at ω.
inline vecteur_3 centripete(const vecteur_3& omega, const vecteur_3& r)
{
    return vectoriel(omega, vectoriel(omega, r));
}

}  // namespace vorta::operations
