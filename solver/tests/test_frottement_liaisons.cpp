// Dry friction of the ball and ring joints: the trial contact direction is accepted when the
// solved force lies along it and corrected otherwise, a ring pass whose normal force pulls
// is not converged, and a ball joint at rest keeps its true sliding speed.
#include <gtest/gtest.h>

#include <cmath>

#include "assemblage.h"
#include "engrenages_test.h"
#include "reduction_hyperstatique.h"

namespace {

using namespace engrenages_test;

class FrottementSec : public Mecanisme {
protected:
    vorta::Tlsn_liaison& avec_frottement(int32_t code, double mu, double rayon)
    {
        pieces({"Bati", "Piece"});
        liaison_struct l = liaison(code, "F", {0, 0, 0}, "Bati", "Piece", gz, gx);
        l.frottement = mu;
        l.rayon_portee = rayon;
        EXPECT_EQ(vorta::nouvelle_liaison(l), 0);
        return joint(1);
    }
    // Sets the solved components and lets the joint complete its wrench: converged or not.
    static bool passe(vorta::Tlsn_liaison& l, double f1, double f2, double f3)
    {
        double* e = l.effort[vorta::courant];
        e[1] = f1;
        e[2] = f2;
        e[3] = f3;
        vorta::calcul.efforts_convergents = true;
        l.mise_a_jour_pas(false);
        return vorta::calcul.efforts_convergents;
    }
};

TEST_F(FrottementSec, RotuleAccepteUneForceSurLaDirectionDEssai)
{
    constexpr double mu = 0.2, rb = 0.01;
    vorta::Tlsn_liaison& l = avec_frottement(1, mu, rb);
    vorta::vecteur_3 d;
    l.axe_effort(1, d);  // sets the sliding direction for the trial direction (1, 0, 0)
    ASSERT_TRUE(passe(l, 5.0, 1e-4, -1e-4));
    // The force lies on the friction cone: its normal part F1 / √(1 + μ²) along x.
    const double fn = 5.0 / std::sqrt(1.0 + mu * mu);
    EXPECT_NEAR(l.effort[vorta::courant][1], fn, 1e-12);
    const double* f = l.effort[vorta::courant];
    EXPECT_NEAR(std::hypot(f[1], f[2], f[3]), 5.0, 1e-12);
    // A transverse force moves the trial direction and asks for another pass.
    EXPECT_FALSE(passe(l, 5.0, 1.0, 0.0));
    EXPECT_GT(l.angles_aux[1], 0.0);
}

TEST_F(FrottementSec, AnneauDontLaForceNormaleTireNEstPasConverge)
{
    vorta::Tlsn_liaison& l = avec_frottement(5, 0.1, 0.02);
    vorta::vecteur_3 d;
    l.axe_effort(2, d);
    EXPECT_FALSE(passe(l, 0.0, -3.0, 0.0));
    EXPECT_TRUE(passe(l, 0.0, 3.0, 1e-5));
    EXPECT_NEAR(l.effort[vorta::courant][2], 3.0 / std::sqrt(1.01) * std::cos(l.angles_aux[1]),
                1e-3);
}

}  // namespace

namespace {

TEST_F(FrottementSec, AnneauCorrigeSaDirectionDEssaiParLaSecante)
{
    // First pass: the trial angle turns by the angle of (Fn, F3); the next ones take the secant
    // through the two last passes' (angle, F3), the root of F3 if it is linear in the angle.
    constexpr double mu = 0.1;
    vorta::Tlsn_liaison& l = avec_frottement(5, mu, 0.02);
    vorta::vecteur_3 d;
    l.axe_effort(2, d);
    ASSERT_EQ(l.angles_aux[1], 0.0);
    const double fn = 3.0 / std::sqrt(1.0 + mu * mu);
    EXPECT_FALSE(passe(l, 0.0, 3.0, 0.3));
    const double theta_1 = std::atan2(0.3, fn);
    EXPECT_NEAR(l.angles_aux[1], theta_1, 1e-15);
    EXPECT_FALSE(passe(l, 0.0, 3.0, -0.1));
    EXPECT_NEAR(l.angles_aux[1], theta_1 * 0.3 / (0.3 + 0.1), 1e-15);
    // Settled: the force is rebuilt on the trial direction, the next solution starts afresh.
    EXPECT_TRUE(passe(l, 0.0, 3.0, 1e-6));
}

}  // namespace

namespace {

TEST_F(FrottementSec, LaMatriceStatiquePrendLesAxesDeLAnneauSansSonFrottement)
{
    // A ring sliding along its x axis with friction in force: its two force columns in the
    // static matrix are its side-1 y and z axes, as without friction.
    vorta::Tlsn_liaison& l = avec_frottement(5, 0.3, 0.02);
    l.vitesse[vorta::courant][4] = 1.0;
    ASSERT_EQ(l.frottement[2], 0.3);
    vorta::rang_statique();
    const vorta::Tmatrice_statique& m = vorta::calcul.hyperstatisme.matrice;
    for (int32_t c = 2; c <= 3; ++c) {
        SCOPED_TRACE(c);
        size_t k = 0;
        while (k < m.etiquettes.size() && m.etiquettes[k] != std::pair{1, c}) ++k;
        ASSERT_LT(k, m.etiquettes.size());
        // Part 2's equations: the ring's action on part 1 taken with the opposite sign.
        for (int i = 1; i <= 3; ++i)
            EXPECT_NEAR(m.colonnes[k][static_cast<size_t>(i)], -l.axes[1][c][i], 1e-15);
    }
    EXPECT_EQ(l.frottement[2], 0.3);
}

}  // namespace

namespace {

// The ball joint's spin w (side-1 axes) slides its friction point, at rb along the trial
// direction x, at |w × rb·x|: a joint at rest reports that speed (a speed below 1e-8 reads as
// 0), not the length of the unit direction it falls back to, about 1.4 here.
constexpr double rayon_rotule = 0.01;

struct rotation {
    double wx, wy, wz;
    double glissement;
};

class RotuleAuRepos : public FrottementSec, public ::testing::WithParamInterface<rotation> {};

TEST_P(RotuleAuRepos, KeepsItsTrueSlidingSpeedAndAUnitDirection)
{
    const rotation& c = GetParam();
    vorta::Tlsn_liaison& l = avec_frottement(1, 0.2, rayon_rotule);
    double* w = l.vitesse[vorta::courant];
    w[1] = c.wx;
    w[2] = c.wy;
    w[3] = c.wz;
    vorta::vecteur_3 d;
    l.axe_effort(1, d);
    EXPECT_NEAR(l.vitesse_glissement[vorta::courant], c.glissement, 1e-15);
    const vorta::vecteur_3& u = l.direction_glissement;
    EXPECT_NEAR(std::hypot(u[1], u[2], u[3]), 1.0, 1e-12);
    EXPECT_NEAR(std::hypot(d[1], d[2], d[3]), 1.0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Rotations, RotuleAuRepos,
                         ::testing::Values(rotation{0.0, 0.0, 0.0, 0.0},
                                           // A spin about the radius does not slide the point.
                                           rotation{1e-3, 0.0, 0.0, 0.0},
                                           // 5e-9 m/s: at rest.
                                           rotation{0.0, 0.0, 5e-7, 0.0},
                                           rotation{0.0, -3e-7, 4e-7, 0.0},
                                           // Sliding: |w|·rb.
                                           rotation{0.0, -3.0, 4.0, 5.0 * rayon_rotule}));

}  // namespace
