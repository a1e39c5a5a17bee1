// Routines on the solver's vecteur_3 and matrice_3: products, norms, normalisation,
// rotations about an axis, polar angle and guarded tangent.
#include "vecteurs.h"

#include <cmath>
#include <numbers>

#include "echec.h"

namespace vorta {

int32_t signe_tolerance(double x, double tol)
{
    const double t = std::fabs(tol);
    // Tested first, so with tol = 0 an x of 0 gives 1, not 0.
    if (x >= t) return 1;
    if (x <= -t) return -1;
    return 0;
}

double normalise(vecteur_3& a)
{
    const double n = norme(a);
    // A NaN length fails this comparison too, so such a vector also comes back as zeros with
    // length 0.
    if (std::fabs(n) > seuil_nul) {
        for (int i = 1; i <= 3; ++i) a[i] /= n;
        return n;
    }
    a = vecteur_3{};
    return 0.0;
}

void transpose_matrice_3(matrice_3& m)
{
    // Starting j at i + 1 swaps each off-diagonal pair once; a full sweep would swap them back.
    for (int i = 1; i <= 3; ++i)
        for (int j = i + 1; j <= 3; ++j) echange(m[i][j], m[j][i]);
}

matrice_3 matrice_cardan(double a1, double a2, double a3)
{
    return matrice_cardan(std::cos(a1), std::sin(a1), std::cos(a2), std::sin(a2), std::cos(a3),
                          std::sin(a3));
}

matrice_3 matrice_cardan(double c1, double s1, double c2, double s2, double c3, double s3)
{
    matrice_3 m;
    m[1] = {{c2 * c3, -c2 * s3, s2}};
    // With a1 = a2 = 0 this row is (s3, c3, 0): the turned axes are the columns, whereas frame
    // matrices hold them as rows.
    m[2] = {{s1 * s2 * c3 + c1 * s3, c1 * c3 - s1 * s2 * s3, -s1 * c2}};
    m[3] = {{s1 * s3 - c1 * s2 * c3, c1 * s2 * s3 + s1 * c3, c1 * c2}};
    return m;
}

void matrice_rotation_axe(double angle, int32_t axe, matrice_3& m)
{
    // Checked before axe indexes the array; on a throw m is left untouched.
    if (axe < 1 || axe > 3) throw echec_calcul(message_hors_limites);
    double a[3] = {0.0, 0.0, 0.0};
    a[axe - 1] = angle;
    m = matrice_cardan(a[0], a[1], a[2]);
}

double angle_polaire(double x, double y)
{
    constexpr double pi = std::numbers::pi;
    // atan only covers the right half-plane, hence the added π: (-1, -1) gives π/4 + π = 5π/4.
    if (x < -seuil_nul) return std::atan(y / x) + pi;
    if (x > seuil_nul) return std::atan(y / x);
    if (y > seuil_nul) return pi / 2.0;
    if (y < -seuil_nul) return 3.0 * pi / 2.0;
    return 0.0;
}

double tangente(double a)
{
    const double c = std::cos(a);
    // At a = π/2 the rounded cosine is about 6e-17, so the result is the fixed bound, not the
    // quotient.
    if (std::fabs(c) >= seuil_nul) return std::sin(a) / c;
    return c >= 0.0 ? tangente_infinie : -tangente_infinie;
}

}  // namespace vorta
