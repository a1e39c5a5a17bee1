// The 3×3 total-pivoting solver, the Newton recovery of Cardan angles from a rotation matrix,
// the refinement of those angles against the whole matrix, and their closed form away from the
// lock.
#include <cmath>
#include <limits>
#include <numbers>

#include "algebre.h"
#include "echec.h"

namespace vorta {

namespace {

// Newton iteration of angles_cardan: converged when both the step and the residual sum
// below this (radians, and entries of a rotation matrix); otherwise it stops after the
// update that brings the counter above the limit.
constexpr double tolerance_cardan = 1e-4;
constexpr int compteur_cardan_max = 50;

// The refinement of affine_angles_cardan is first order in the rotation left over: beyond this
// (rad, the norm of that rotation) it would not bring the angles closer, and the angles are
// then those of another solution of the three matched entries, or of a failed iteration.
constexpr double reste_affinable = 1e-2;
// Below this |cos a2| the rates of a1 and a3 turn about nearly the same axis (the Cardan lock)
// and a1's correction, divided by cos a2, would be mostly rounding.
constexpr double cosinus_verrou = 1e-2;
// Each step squares the error left: 1e-4 rad goes below rounding in two; a third for the
// rounding of the steps themselves.
constexpr int pas_affinage_max = 3;
// A rotation left over below this (rad) is the rounding of the products that measure it: a
// step would move the angles by no more, so the refinement ends there.
constexpr double reste_arrondi = 4 * std::numeric_limits<double>::epsilon();
// A step that turned the angles by less than this (rad) leaves a rotation of about its square,
// below reste_arrondi: the refinement ends without measuring it again.
constexpr double pas_dernier = 1.5e-8;

}  // namespace

bool gauss_pivot_total(vecteur_3& x, vecteur_3& b, systeme_3& s)
{
    for (int k = 1; k <= 3; ++k) {
        double grandeur = 0.0;
        int ligne = k, colonne = k;
        for (int i = k; i <= 3; ++i)
            for (int j = k; j <= 3; ++j)
                if (std::fabs(s[i][j]) > grandeur) {
                    grandeur = std::fabs(s[i][j]);
                    ligne = i;
                    colonne = j;
                }
        if (!(grandeur >= seuil_pivot_3)) return false;
        for (int j = k; j <= 3; ++j) echange(s[ligne][j], s[k][j]);
        echange(b[ligne], b[k]);
        // The columns are exchanged in every row, the rows already pivoted included, so that
        // back-substitution pairs each coefficient with the unknown its label names.
        for (int i = 1; i <= 4; ++i) echange(s[i][colonne], s[i][k]);
        for (int i = k + 1; i <= 3; ++i) {
            if (s[i][k] == 0.0) continue;
            const double f = s[i][k] / s[k][k];
            for (int j = k; j <= 3; ++j) s[i][j] -= f * s[k][j];
            b[i] -= f * b[k];
        }
    }
    vecteur_3 y;
    for (int i = 3; i >= 1; --i) {
        double somme = b[i];
        for (int j = i + 1; j <= 3; ++j) somme -= y[j] * s[i][j];
        y[i] = somme / s[i][i];
    }
    for (int i = 1; i <= 3; ++i) {
        const int etiquette = static_cast<int>(s[4][i]);
        if (etiquette < 1 || etiquette > 3) throw echec_calcul(message_hors_limites);
        x[etiquette] = y[i];
    }
    return true;
}

namespace {

// The 3×3 total pivoting of gauss_pivot_total on a matrix whose column labels are 1, 2, 3: the
// same pivots and the same operations, so the same x and the same reduced b (in pivot order),
// on a local copy whose rows and columns are exchanged with constant indices (each step's
// exchanges spelled out for each row and column the pivot may lie in), so that the entries may
// stay in registers. a is left as it was; x is untouched when a pivot falls below
// seuil_pivot_3.
bool resout_3(vecteur_3& x, vecteur_3& b, const double a[3][3])
{
    double m[3][3] = {
        {a[0][0], a[0][1], a[0][2]}, {a[1][0], a[1][1], a[1][2]}, {a[2][0], a[2][1], a[2][2]}};
    double second[3] = {b[1], b[2], b[3]};
    int colonne[3] = {0, 1, 2};
    auto echange_lignes = [&](int i, int k) {
#pragma GCC unroll 3
        for (int j = 0; j < 3; ++j) std::swap(m[i][j], m[k][j]);
        std::swap(second[i], second[k]);
    };
    auto echange_colonnes = [&](int j, int k) {
#pragma GCC unroll 3
        for (int i = 0; i < 3; ++i) std::swap(m[i][j], m[i][k]);
        std::swap(colonne[j], colonne[k]);
    };
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) {
        double grandeur = 0.0;
        int li = k, co = k;
#pragma GCC unroll 3
        for (int i = k; i < 3; ++i)
#pragma GCC unroll 3
            for (int j = k; j < 3; ++j) {
                const double v = std::fabs(m[i][j]);
                if (v > grandeur) {
                    grandeur = v;
                    li = i;
                    co = j;
                }
            }
        if (!(grandeur >= seuil_pivot_3)) {
#pragma GCC unroll 3
            for (int i = 0; i < 3; ++i) b[i + 1] = second[i];
            return false;
        }
        if (k + 1 < 3 && li == k + 1) echange_lignes(k + 1, k);
        if (k + 2 < 3 && li == k + 2) echange_lignes(k + 2, k);
        if (k + 1 < 3 && co == k + 1) echange_colonnes(k + 1, k);
        if (k + 2 < 3 && co == k + 2) echange_colonnes(k + 2, k);
#pragma GCC unroll 3
        for (int i = k + 1; i < 3; ++i) {
            if (m[i][k] == 0.0) continue;
            const double f = m[i][k] / m[k][k];
#pragma GCC unroll 3
            for (int j = k + 1; j < 3; ++j) m[i][j] -= f * m[k][j];
            second[i] -= f * second[k];
        }
    }
    double y[3];
#pragma GCC unroll 3
    for (int i = 2; i >= 0; --i) {
        double somme = second[i];
#pragma GCC unroll 3
        for (int j = i + 1; j < 3; ++j) somme -= y[j] * m[i][j];
        y[i] = somme / m[i][i];
    }
    // Each unknown's value picked from the row its column ended in, rather than stored
    // through the column's label: the values then stay in registers for the caller, which
    // would otherwise read two of them at once across two separate writes.
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) {
        b[i + 1] = second[i];
        x[i + 1] = colonne[0] == i ? y[0] : colonne[1] == i ? y[1] : y[2];
    }
    return true;
}

}  // namespace

namespace {

// The sine and cosine of an angle; those of an exact zero (of either sign) are the zero itself
// and 1, without a call (the angles a planar motion leaves at zero).
struct sinus_cosinus {
    double sinus;
    double cosinus;

    explicit sinus_cosinus(double angle)
        : sinus(angle == 0.0 ? angle : std::sin(angle)),
          cosinus(angle == 0.0 ? 1.0 : std::cos(angle))
    {}
};

// Whether the step of a planar rotation (first two angles exact zeros of either sign: their sines
// the zeros themselves, their cosines 1) can be taken by pas_plan: the third angle's cosine and
// sine within [-1, 1], and the cosine not below the pivot threshold.
bool pas_plan_possible(double c3, double s3)
{
    const double c = std::fabs(c3);
    return c >= seuil_pivot_3 && c <= 1.0 && std::fabs(s3) <= 1.0;
}

// resout_3 on the step's matrix of a planar rotation, whose entries are then
//   0  1  0        z = c1·s2·c3 - s1·s3 and s1·c2·c3 are zeros, and c1·c3 - s1·s2·s3,
//   z  0  c3       c1·c2·s3 are c3 and s3 exactly:
//   c3 s3 z
// with its pivots written out. The first is the 1 (no entry is larger, none as large before
// it), which exchanges columns 1 and 2; the row of z, 0 is left as it is (a zero factor), the
// third row takes the factor s3 when it is not zero (its second entry then c3 - s3·(+0), c3
// exactly; its third a zero). The second pivot is the c3 of the second row (the first strict
// maximum of zero, c3, c3, zero), which exchanges the last two columns and leaves the third row
// as it is (a zero factor); the third pivot is c3. The same operations on the same values, so the
// same step and reduced residual bit for bit.
void pas_plan(vecteur_3& x, vecteur_3& b, double z, double s3, double c3)
{
    const double r0 = b[1], r1 = b[2];
    double r2 = b[3];
    if (s3 != 0.0) r2 -= s3 * r0;
    const double y2 = r2 / c3;
    const double y1 = (r1 - y2 * z) / c3;
    const double y0 = ((r0 - y1 * 0.0) - y2 * 0.0) / 1.0;
    b[3] = r2;
    x[1] = y2;
    x[2] = y0;
    x[3] = y1;
}

}  // namespace

void angles_cardan(double t13, double t21, double t32, vecteur_3& angles)
{
    // The angles are worked on in a local copy, held in registers, and written once at the end.
    vecteur_3 x = angles;
    for (int compteur = 0;;) {
        const sinus_cosinus a1(x[1]), a2(x[2]), a3(x[3]);
        const double s1 = a1.sinus, c1 = a1.cosinus, s2 = a2.sinus, c2 = a2.cosinus, s3 = a3.sinus,
                     c3 = a3.cosinus;
        vecteur_3 residu{{s2 - t13, s1 * s2 * c3 + c1 * s3 - t21, c1 * s2 * s3 + s1 * c3 - t32}};
        vecteur_3 pas;
        if (x[1] == 0.0 && x[2] == 0.0 && pas_plan_possible(c3, s3)) {
            pas_plan(pas, residu, c1 * s2 * c3 - s1 * s3, s3, c3);
        } else {
            double s[3][3] = {{0.0, c2, 0.0},
                              {c1 * s2 * c3 - s1 * s3, s1 * c2 * c3, c1 * c3 - s1 * s2 * s3},
                              {c1 * c3 - s1 * s2 * s3, c1 * c2 * s3, c1 * s2 * c3 - s1 * s3}};
            if (!resout_3(pas, residu, s)) break;
        }
        for (int i = 1; i <= 3; ++i) x[i] -= pas[i];
        ++compteur;
        const double somme_pas = std::fabs(pas[1]) + std::fabs(pas[2]) + std::fabs(pas[3]);
        const double somme_residu =
            std::fabs(residu[1]) + std::fabs(residu[2]) + std::fabs(residu[3]);
        if ((somme_pas < tolerance_cardan && somme_residu < tolerance_cardan) ||
            compteur > compteur_cardan_max)
            break;
    }
    angles = x;
}

void angles_cardan(std::array<double, 9> cible, vecteur_3& angles)
{
    angles_cardan(cible[2], cible[3], cible[7], angles);
}

void affine_angles_cardan(const matrice_3& cible, vecteur_3& angles)
{
    for (int pas = 0; pas < pas_affinage_max; ++pas) {
        // A planar motion leaves its first two angles at exact zeros: no call for them.
        const sinus_cosinus a1(angles[1]), a2(angles[2]), a3(angles[3]);
        const double c2 = a2.cosinus, s2 = a2.sinus, c3 = a3.cosinus, s3 = a3.sinus;
        const matrice_3 r = matrice_cardan(a1.cosinus, a1.sinus, c2, s2, c3, s3);
        // The rotation left over, rᵀ·cible = I + [δ]× to first order: δ on the rotated axes.
        auto reste = [&](int i, int j) {
            return r[1][i] * cible[1][j] + r[2][i] * cible[2][j] + r[3][i] * cible[3][j];
        };
        const vecteur_3 delta{{(reste(3, 2) - reste(2, 3)) / 2.0, (reste(1, 3) - reste(3, 1)) / 2.0,
                               (reste(2, 1) - reste(1, 2)) / 2.0}};
        // Compared squared: the bounds need no square root.
        const double reste_carre = delta[1] * delta[1] + delta[2] * delta[2] + delta[3] * delta[3];
        if (std::fabs(c2) < cosinus_verrou || reste_carre > reste_affinable * reste_affinable ||
            reste_carre <= reste_arrondi * reste_arrondi)
            return;
        // The rates' directions on the rotated axes: (c2·c3, −c2·s3, s2) for a1, (s3, c3, 0) for
        // a2, (0, 0, 1) for a3; δ = Σ Δai times those, solved for the Δai.
        const double d1 = (c3 * delta[1] - s3 * delta[2]) / c2;
        angles[1] += d1;
        angles[2] += s3 * delta[1] + c3 * delta[2];
        angles[3] += delta[3] - s2 * d1;
        if (reste_carre < pas_dernier * pas_dernier) return;
    }
}

namespace {

// The value of angle a, up to whole turns, nearest to reference, and its distance to it.
double tour_le_plus_proche(double a, double reference, double& ecart)
{
    constexpr double tour = 2.0 * std::numbers::pi;
    // Most often within half a turn already: no rounding call then.
    const double tours = (reference - a) / tour;
    const double r = std::fabs(tours) < 0.5 ? a : a + tour * std::round(tours);
    ecart += std::fabs(r - reference);
    return r;
}

}  // namespace

bool angles_cardan_directs(const matrice_3& cible, vecteur_3& angles)
{
    // Rx·Ry·Rz has s2 in entry 13, −s1·c2 and c1·c2 in 23 and 33, c2·c3 and −c2·s3 in 11 and
    // 12: with c2 ≥ 0 the angles are those atan2 gives; the other solution, c2 < 0, turns a1
    // and a3 by a half-turn and takes π − a2.
    const double c2 = std::sqrt(cible[1][1] * cible[1][1] + cible[1][2] * cible[1][2]);
    if (c2 < cosinus_verrou) return false;
    const double a1 = std::atan2(-cible[2][3], cible[3][3]);
    const double a2 = std::atan2(cible[1][3], c2);
    const double a3 = std::atan2(-cible[1][2], cible[1][1]);
    constexpr double demi_tour = std::numbers::pi;
    double ecart_direct = 0.0, ecart_oppose = 0.0;
    const vecteur_3 direct{{tour_le_plus_proche(a1, angles[1], ecart_direct),
                            tour_le_plus_proche(a2, angles[2], ecart_direct),
                            tour_le_plus_proche(a3, angles[3], ecart_direct)}};
    const vecteur_3 oppose{{tour_le_plus_proche(a1 + demi_tour, angles[1], ecart_oppose),
                            tour_le_plus_proche(demi_tour - a2, angles[2], ecart_oppose),
                            tour_le_plus_proche(a3 + demi_tour, angles[3], ecart_oppose)}};
    angles = ecart_oppose < ecart_direct ? oppose : direct;
    return true;
}

}  // namespace vorta
