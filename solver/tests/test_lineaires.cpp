// Helical joint, belt, Hooke joint made of pivots, and the freedoms the ball, ring and line
// joints leave, against their closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engrenages_test.h"

namespace {

using namespace engrenages_test;

constexpr int32_t code_helicoidale = 8;
constexpr int32_t code_courroie = 35;

constexpr double r1 = 0.02, r2 = 0.05, entraxe = 0.3;

class Lineaires : public Mecanisme {
protected:
    // Two pulleys on frame pivots, parallel axes along global z, joined by an open belt.
    void construit_courroie()
    {
        const double L = std::sqrt(entraxe * entraxe - (r2 - r1) * (r2 - r1));
        pieces({"Bati", "Poulie1", "Poulie2"});
        ajoute(liaison(code_pivot, "A", {0, 0, 0}, "Bati", "Poulie1", gz, gx));
        ajoute(liaison(code_pivot, "B", {r2 - r1, L, 0}, "Bati", "Poulie2", gz, gx));
        liaison_struct c =
            liaison(code_courroie, "Courroie", {-r1, 0, 0}, "Poulie1", "Poulie2", gz, gx);
        c.parametres[0] = r1;
        c.parametres[1] = r2;
        c.parametres[3] = entraxe;
        ajoute(c);
    }
};

TEST_F(Lineaires, HelicoidaleAvanceDUnPasParTour)
{
    for (double pas : {0.004, -0.004}) {
        SCOPED_TRACE(pas);
        ASSERT_EQ(R_a_Z(), 0);
        pieces({"Bati", "Vis"});
        liaison_struct h = liaison(code_helicoidale, "H", {0, 0, 0}, "Bati", "Vis", gz, gx);
        h.parametres[3] = pas;
        ajoute(h);
        const analyse_struct a = analyse();
        EXPECT_EQ(a.degre_mobilite, 1);
        EXPECT_EQ(a.degre_hyperstaticite, 0);
        // Five positions whose last is one whole turn.
        etude(etude_cinematique, 5, 1, 1, 2.0 * pi * 5.0 / 4.0);
        for (int n = 1; n <= 5; ++n) {
            ASSERT_TRUE(suivante());
            EXPECT_NEAR(q(1, 4), pas * q(1, 1) / (2.0 * pi), 1e-12);
            EXPECT_NEAR(qp(1, 4), pas * qp(1, 1) / (2.0 * pi), 1e-12);
        }
        EXPECT_NEAR(q(1, 1), 2.0 * pi, 1e-12);
        EXPECT_NEAR(q(1, 4), pas, 1e-12);
    }
}

TEST_F(Lineaires, CourroieDonneLeRapportDesRayons)
{
    construit_courroie();
    const analyse_struct a = analyse();
    EXPECT_EQ(a.degre_mobilite, 1);
    etude(etude_cinematique, 20, 1, 1, 3.0);
    for (int n = 1; n <= 20; ++n) {
        ASSERT_TRUE(suivante()) << n;
        EXPECT_NEAR(q(2, 1), r1 / r2 * q(1, 1), 1e-9) << n;
        EXPECT_NEAR(qp(2, 1), r1 / r2 * qp(1, 1), 1e-9) << n;
    }
}

TEST_F(Lineaires, CourroieAccelerationsSuiventLesDeriveesSecondes)
{
    construit_courroie();
    analyse();
    etude(etude_cinematique, 400, 1, 1, 3.0);
    accelerations_comme_derivees_secondes(3, 400);
}

// The belt between pulleys turning at w1 and w2 = w1 r1 / r2 about global z, its x axis: the
// relative rotation w2 - w1 lies along the first span axis, so it reads zero on all three; a
// tension X along the span direction (0, -sin t, cos t) is -X on the third span axis
// (0, sin t, -cos t), reported negated: (0, 0, X). The reported point is the tangent point,
// at r1 from the first pulley's centre, the span axes tangent there.
TEST_F(Lineaires, CourroieRapporteSesResultatsSurLesAxesDuBrin)
{
    constexpr double w1 = 3.0, tension = 50.0;
    construit_courroie();
    analyse();
    etude(etude_cinematique, 10, 1, 1, w1);
    for (int n = 1; n <= 3; ++n) ASSERT_TRUE(suivante()) << n;
    ASSERT_NEAR(qp(3, 1), w1 * (r1 / r2 - 1.0), 1e-9);
    vorta::Tlsn_liaison& courroie = joint(3);
    courroie.effort[vorta::courant][1] = tension;
    courroie.mise_a_jour_pas(true);
    res_liaison_struct r{};
    ASSERT_EQ(resultats_liaison(3, &r), 0);
    const double attendues[3][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, tension}};
    const double* groupes[3] = {r.vitesse_angulaire, r.acceleration_angulaire, r.force};
    for (int g = 0; g < 3; ++g)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(groupes[g][k], attendues[g][k], 1e-9) << g << k;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(r.moment[k], 0.0);
    EXPECT_NEAR(std::abs(r.repere[0][2]), 1.0, 1e-12);
    EXPECT_NEAR(std::hypot(r.point[0], r.point[1]), r1, 1e-9);
    EXPECT_NEAR(r.point[0] * r.repere[2][0] + r.point[1] * r.repere[2][1], 0.0, 1e-9);
    // The velocities are the base results' coordinate rates: a rate about the second side-1
    // axis, which the belt's twist does not hold, reads on the second and third span axes.
    courroie.qp[vorta::courant][2] = 0.7;
    ASSERT_EQ(resultats_liaison(3, &r), 0);
    EXPECT_EQ(r.vitesse_angulaire[0], 0.0);
    EXPECT_NEAR(std::hypot(r.vitesse_angulaire[1], r.vitesse_angulaire[2]), 0.7, 1e-12);
}

TEST_F(Lineaires, JointDeCardanEnPivots)
{
    // Shaft 1 along x, shaft 2 in the x-y plane at β; the cross's first arm starts along y.
    const double beta = 0.5;
    const axe arbre2{std::cos(beta), std::sin(beta), 0};
    pieces({"Bati", "Arbre1", "Croisillon", "Arbre2"});
    ajoute(liaison(code_pivot, "A", {0, 0, 0}, "Bati", "Arbre1", gx, gy));
    ajoute(liaison(code_pivot, "B", {0, 0, 0}, "Arbre1", "Croisillon", gy, gz));
    ajoute(liaison(code_pivot, "C", {0, 0, 0}, "Croisillon", "Arbre2", gz, gx));
    ajoute(liaison(code_pivot, "D", {0, 0, 0}, "Bati", "Arbre2", arbre2, gz));
    const analyse_struct a = analyse();
    EXPECT_EQ(a.degre_mobilite, 1);
    etude(etude_cinematique, 30, 1, 1, 1.2);
    for (int n = 1; n <= 30; ++n) {
        ASSERT_TRUE(suivante()) << n;
        EXPECT_NEAR(q(4, 1), std::atan(std::tan(q(1, 1)) / std::cos(beta)), 1e-9) << n;
    }
}

struct CasLibertes {
    const char* nom;
    int32_t code;
    int32_t mobilite;
};

class Libertes : public Mecanisme, public ::testing::WithParamInterface<CasLibertes> {};

TEST_P(Libertes, LaissentLesMobilitesDeLaTable)
{
    pieces({"Bati", "Piece"});
    ajoute(liaison(GetParam().code, "L", {0, 0, 0}, "Bati", "Piece", gz, gx));
    const analyse_struct a = analyse();
    EXPECT_EQ(a.degre_mobilite, GetParam().mobilite);
    EXPECT_EQ(a.degre_hyperstaticite, 0);
}

INSTANTIATE_TEST_SUITE_P(Liaisons, Libertes,
                         ::testing::Values(CasLibertes{"rotule", 1, 3},
                                           CasLibertes{"lineaire_annulaire", 5, 4},
                                           // Five motions less the rotation that would lift
                                           // one end of the line.
                                           CasLibertes{"lineaire_rectiligne", 4, 4}),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
