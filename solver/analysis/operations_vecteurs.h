// Vector arithmetic by value for the acceleration compositions of the global system, of the
// parts' inertia and of the parts' absolute motion.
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

// Three components held apart, so that vectors carried along a walk stay in registers rather
// than going through memory in pieces of other sizes than they are read back in. The
// operations are those of the vector arithmetic above, in the same order.
struct trio {
    double x, y, z;
};

[[gnu::always_inline]] inline trio lu(const vecteur_3& v) { return {v.c[0], v.c[1], v.c[2]}; }
[[gnu::always_inline]] inline trio lu(const double* v) { return {v[0], v[1], v[2]}; }
[[gnu::always_inline]] inline vecteur_3 en_vecteur(trio a) { return {{a.x, a.y, a.z}}; }
[[gnu::always_inline]] inline trio plus(trio a, trio b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
[[gnu::always_inline]] inline trio moins(trio a, trio b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
[[gnu::always_inline]] inline trio fois(double s, trio a) { return {s * a.x, s * a.y, s * a.z}; }
[[gnu::always_inline]] inline trio vectoriel(trio a, trio b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
[[gnu::always_inline]] inline trio centripete(trio omega, trio r)
{
    return vectoriel(omega, vectoriel(omega, r));
}

}  // namespace vorta::operations
