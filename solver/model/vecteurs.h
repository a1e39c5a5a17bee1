// The solver's geometric types vecteur_3 and matrice_3 (indexed from 1) and the small routines
// on them, whose 1e-8 guards decide what joint and part code does in degenerate positions.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>

namespace vorta {

// Below this length a vector is null and does not give a direction; the same value decides
// when a coordinate is zero for polar angles and a cosine for tangents. It is the kinematic
// pivot threshold, so that what counts as zero agrees across the solver's routines; parts
// measured in millimetres still lie four orders above it.
constexpr double seuil_nul = 1e-8;
// The tangent given for a cosine within seuil_nul of zero: about the inverse of a double's
// rounding unit, as large as a finite tangent can honestly get.
constexpr double tangente_infinie = 1e16;

// Three doubles indexed 1..3 (x, y, z).
struct vecteur_3 {
    double c[3] = {0.0, 0.0, 0.0};

    double& operator[](int i) { return c[i - 1]; }
    double operator[](int i) const { return c[i - 1]; }
};

// Three rows indexed 1..3; a frame matrix holds one axis per row.
struct matrice_3 {
    vecteur_3 l[3];

    vecteur_3& operator[](int i) { return l[i - 1]; }
    const vecteur_3& operator[](int i) const { return l[i - 1]; }
};

static_assert(sizeof(vecteur_3) == 3 * sizeof(double));
static_assert(sizeof(matrice_3) == 9 * sizeof(double));

inline void echange(double& a, double& b) { std::swap(a, b); }

template <class P>
void echange_pointeurs(P& a, P& b)
{
    std::swap(a, b);
}

inline int32_t min_entier(int32_t a, int32_t b) { return a < b ? a : b; }

// 1 when x >= |tol|, -1 when x <= -|tol|, 0 in between.
int32_t signe_tolerance(double x, double tol);

// r = a × b; r may be a or b.
inline void produit_vectoriel(const vecteur_3& a, const vecteur_3& b, vecteur_3& r)
{
    const vecteur_3 u = a;
    const vecteur_3 v = b;
    r[1] = u[2] * v[3] - u[3] * v[2];
    r[2] = u[3] * v[1] - u[1] * v[3];
    r[3] = u[1] * v[2] - u[2] * v[1];
}
// a × b by value.
inline vecteur_3 vectoriel(const vecteur_3& a, const vecteur_3& b)
{
    vecteur_3 r;
    produit_vectoriel(a, b, r);
    return r;
}
inline double produit_scalaire(const vecteur_3& a, const vecteur_3& b)
{
    return a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}
inline double norme(const vecteur_3& a) { return std::sqrt(produit_scalaire(a, a)); }
// The components of a vector that was just written through memory (one at a time, or two and
// one), read one at a time: read two at a time across the stores that wrote them, the reads
// would wait for those stores to complete.
inline vecteur_3 lu_par_composantes(const vecteur_3& v)
{
    const volatile double* c = v.c;
    return {{c[0], c[1], c[2]}};
}
// Divides a by its length and returns the length; a vector not longer than seuil_nul becomes
// (0, 0, 0) and the result is 0.
double normalise(vecteur_3& a);

void transpose_matrice_3(matrice_3& m);
// c = op(a)·op(b), op the transpose when its flag is set; c may be a or b.
inline void produit_matrices_3(const matrice_3& a, const matrice_3& b, matrice_3& c,
                               bool transpose_a, bool transpose_b)
{
    matrice_3 r;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            const double a1 = transpose_a ? a[1][i] : a[i][1];
            const double a2 = transpose_a ? a[2][i] : a[i][2];
            const double a3 = transpose_a ? a[3][i] : a[i][3];
            const double b1 = transpose_b ? b[j][1] : b[1][j];
            const double b2 = transpose_b ? b[j][2] : b[2][j];
            const double b3 = transpose_b ? b[j][3] : b[3][j];
            r[i][j] = a1 * b1 + a2 * b2 + a3 * b3;
        }
    c = r;
}
// v := m·v, or mᵀ·v when transpose is set (with axes as rows, mᵀ·v turns frame components
// into global ones).
inline void produit_matrice_vecteur(vecteur_3& v, const matrice_3& m, bool transpose)
{
    const vecteur_3 u = v;
    for (int i = 1; i <= 3; ++i)
        v[i] = transpose ? m[1][i] * u[1] + m[2][i] * u[2] + m[3][i] * u[3]
                         : m[i][1] * u[1] + m[i][2] * u[2] + m[i][3] * u[3];
}
// The global components of v given on the axes (rows) of a frame.
inline vecteur_3 vers_global(const matrice_3& axes, vecteur_3 v)
{
    produit_matrice_vecteur(v, axes, true);
    return v;
}
// The components on the axes (rows) of a frame of the global vector v.
inline vecteur_3 vers_local(const matrice_3& axes, vecteur_3 v)
{
    produit_matrice_vecteur(v, axes, false);
    return v;
}

// Cardan rotation Rx(a1)·Ry(a2)·Rz(a3) with the three angles (rad).
matrice_3 matrice_cardan(double a1, double a2, double a3);
// The same from the cosines and sines of the three angles.
matrice_3 matrice_cardan(double c1, double s1, double c2, double s2, double c3, double s3);
// Rotation by angle (rad) about axis 1, 2 or 3, built from the Cardan product with that angle
// on the given axis and 0 on the others.
void matrice_rotation_axe(double angle, int32_t axe, matrice_3& m);

// Polar angle of (x, y) in (-π/2, 3π/2]; 0 when both are within seuil_nul of zero.
double angle_polaire(double x, double y);
// sin a / cos a, or ±tangente_infinie when |cos a| < seuil_nul (sign of the cosine).
double tangente(double a);

}  // namespace vorta
