// Dry friction of the ball and ring joints: the trial contact direction is accepted when the
// solved force lies along it and corrected otherwise, and a ring pass whose normal force pulls
// is not converged.
#include <gtest/gtest.h>

#include <cmath>

#include "assemblage.h"
#include "engrenages_test.h"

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
