// Vector and matrix routines of the solver: guards at 1e-8, products with aliased outputs,
// polar angles, guarded tangent and rotations about one axis.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "vecteurs.h"

using namespace vorta;

namespace {

constexpr double pi = std::numbers::pi;
// The routines under test do a few operations on values of order 1: their rounding stays
// within a few units of 1e-16, far inside this.
constexpr double tol = 1e-12;

vecteur_3 v(double x, double y, double z) { return vecteur_3{{x, y, z}}; }

void attend_vecteur(const vecteur_3& a, const vecteur_3& b)
{
    // Components of a vecteur_3 are indexed from 1 to 3, although its braces fill them in plain
    // order.
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << "component " << i;
}

}  // namespace

TEST(Vecteurs, NormaliseGuardsNullVectors)
{
    // Below the guard the vector is also set to zero, not merely reported as having length 0.
    vecteur_3 a = v(1e-9, 0, 0);
    EXPECT_EQ(normalise(a), 0.0);
    attend_vecteur(a, v(0, 0, 0));
    vecteur_3 b = v(3, 4, 0);
    EXPECT_EQ(normalise(b), 5.0);
    attend_vecteur(b, v(0.6, 0.8, 0));
    vecteur_3 c = v(1e-8, 0, 0);
    EXPECT_EQ(normalise(c), 0.0) << "exactly 1e-8 is null";
}

TEST(Vecteurs, PolarAngle)
{
    // Angles run from -π/2 up to 3π/2, unlike atan2: (-1, -1) gives 5π/4 rather than -3π/4. When
    // both coordinates are tiny the angle is 0, not π/4.
    const struct {
        double x, y, angle;
    } cas[] = {{0, 0, 0},          {0, 1, pi / 2}, {0, -1, 3 * pi / 2},  {-1, 0, pi},
               {1, -1, -pi / 4},   {1, 1, pi / 4}, {-1, -1, 5 * pi / 4}, {1e-9, 1e-9, 0},
               {-1, 1, 3 * pi / 4}};
    for (const auto& c : cas)
        EXPECT_NEAR(angle_polaire(c.x, c.y), c.angle, tol) << c.x << " " << c.y;
}

TEST(Vecteurs, TangentIsBoundedNearRightAngles)
{
    // The bound takes the sign of the computed cosine. Cosine is even, so π/2 and -π/2 get the
    // same bound.
    EXPECT_EQ(tangente(pi / 2), std::cos(pi / 2) >= 0 ? 1e16 : -1e16);
    EXPECT_EQ(tangente(-pi / 2), std::cos(-pi / 2) >= 0 ? 1e16 : -1e16);
    EXPECT_NEAR(tangente(pi / 4), 1.0, tol);
    // The tangent is about 1e6 here, so a tolerance of 1.0 is one part in a million.
    EXPECT_NEAR(tangente(pi / 2 - 1e-6), std::tan(pi / 2 - 1e-6), 1.0);
}

TEST(Vecteurs, SignWithTolerance)
{
    // The limit itself is not null here, unlike in normalise: -1e-8 with tolerance 1e-8 gives -1.
    // With no tolerance, zero counts as positive.
    EXPECT_EQ(signe_tolerance(1e-9, 1e-8), 0);
    EXPECT_EQ(signe_tolerance(-1e-8, 1e-8), -1);
    EXPECT_EQ(signe_tolerance(1e-8, -1e-8), 1);
    EXPECT_EQ(signe_tolerance(0.0, 0.0), 1);
    EXPECT_EQ(min_entier(3, -2), -2);
}

TEST(Vecteurs, CrossProductIntoAnArgument)
{
    vecteur_3 a = v(1, 0, 0);
    const vecteur_3 b = v(0, 1, 0);
    produit_vectoriel(a, b, a);
    attend_vecteur(a, v(0, 0, 1));
    vecteur_3 c = v(2, 3, 4);
    // The result must be complete before it is stored: (1, 1, 1) × (2, 3, 4) = (1, -2, 1), but
    // storing the first component early would make the second 1 - 4 = -3.
    produit_vectoriel(v(1, 1, 1), c, c);
    attend_vecteur(c, v(1, -2, 1));
    EXPECT_NEAR(produit_scalaire(v(1, 2, 3), v(4, -5, 6)), 12.0, tol);
    EXPECT_NEAR(norme(v(2, 3, 6)), 7.0, tol);
}

TEST(Vecteurs, MatrixProductsAndTransposes)
{
    const matrice_3 a = matrice_cardan(0.3, -0.2, 1.1);
    matrice_3 c;
    // The two flags transpose the first and second operand; here the product is aᵀ·a.
    produit_matrices_3(a, a, c, true, false);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            EXPECT_NEAR(c[i][j], i == j ? 1.0 : 0.0, tol) << "a rotation is orthogonal";
    matrice_3 b = a;
    produit_matrices_3(b, a, b, false, true);
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(b[i][i], 1.0, tol);
    matrice_3 t = a;
    transpose_matrice_3(t);
    EXPECT_EQ(t[1][3], a[3][1]);
    vecteur_3 x = v(1, 2, 3);
    // Applying the matrix and then its transpose, each time in place, must bring x back.
    produit_matrice_vecteur(x, a, false);
    produit_matrice_vecteur(x, a, true);
    attend_vecteur(x, v(1, 2, 3));
}

TEST(Vecteurs, RotationAboutOneAxis)
{
    const double angle = 0.7;
    const double c = std::cos(angle), s = std::sin(angle);
    const matrice_3 attendu[] = {
        {{v(1, 0, 0), v(0, c, -s), v(0, s, c)}},
        {{v(c, 0, s), v(0, 1, 0), v(-s, 0, c)}},
        {{v(c, -s, 0), v(s, c, 0), v(0, 0, 1)}},
    };
    for (int axe = 1; axe <= 3; ++axe) {
        matrice_3 m;
        matrice_rotation_axe(angle, axe, m);
        // Each m[i] is a row, counted from 1, while the array of expected matrices starts at 0.
        for (int i = 1; i <= 3; ++i) attend_vecteur(m[i], attendu[axe - 1][i]);
    }
    matrice_3 m;
    EXPECT_ANY_THROW(matrice_rotation_axe(angle, 4, m));
}

TEST(Vecteurs, Exchanges)
{
    double a = 1, b = 2;
    echange(a, b);
    EXPECT_EQ(a, 2);
    int x = 1, y = 2;
    int* p = &x;
    int* q = &y;
    // Only the pointers change places: p now points to y, and x still holds 1.
    echange_pointeurs(p, q);
    EXPECT_EQ(*p, 2);
}
