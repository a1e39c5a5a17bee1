// Gear and roller pairs on frame pivots (a slider for the racks), driven by the first pivot:
// the degrees of the structure, the ratio of each kind against its closed form, and the
// acceleration rows against the second differences of the coordinates along the study.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engrenages_test.h"

namespace {

using namespace engrenages_test;

constexpr double r1 = 0.03;
constexpr double r2 = 0.05;
constexpr double pression = 20.0 * pi / 180.0;
constexpr double helice_vis = 80.0 * pi / 180.0;

enum class montage { paralleles, cremaillere, concourants, croises };

struct CasEngrenage {
    const char* nom;
    int32_t code;
    double rayon_1, rayon_2;  // as the host gives them
    double angle_pression;
    double angle_helice;
    montage geometrie;
    int32_t mobilite, hyperstatisme;
    // Driven coordinate of the second element (pivot 2 angle, or slider 2 travel) per radian
    // of the first pivot.
    double rapport;
};

// The pinion on frame pivot A (joint 1), the wheel on frame pivot B or slider B (joint 2), the
// pair between them (joint 3).
class Paire : public Mecanisme {
protected:
    void monte(const CasEngrenage& cas)
    {
        pieces({"Bati", "Pignon", "Roue"});
        ajoute(liaison(code_pivot, "A", {0, 0, 0}, "Bati", "Pignon", gz, gx));
        liaison_struct paire =
            liaison(cas.code, "Paire", {cas.rayon_1, 0, 0}, "Pignon", "Roue", gz, gx);
        paire.parametres[0] = cas.rayon_1;
        paire.parametres[1] = cas.rayon_2;
        paire.parametres[5] = cas.angle_pression;
        paire.parametres[6] = cas.angle_helice;
        // Radii as the joint keeps them: an internal pair has the wheel's radius negative.
        const double a = std::abs(cas.rayon_1), b = cas.rayon_1 < 0 ? -cas.rayon_2 : cas.rayon_2;
        switch (cas.geometrie) {
        case montage::paralleles:
            ajoute(liaison(code_pivot, "B", {a + b, 0, 0}, "Bati", "Roue", gz, gx));
            paire.centre[0] = a;
            break;
        case montage::cremaillere:
            ajoute(liaison(code_glissiere, "B", {a, 0, 0}, "Bati", "Roue", gy, gz));
            break;
        case montage::concourants:
            // Both axes through the origin; the pitch cones touch along the origin → contact.
            ajoute(liaison(code_pivot, "B", {0, 0, 0}, "Bati", "Roue", gx, gy));
            paire.centre[2] = -b;
            break;
        case montage::croises:
            // Worm along global z at the origin, wheel along global y at distance r1 + r2.
            ajoute(liaison(code_pivot, "B", {a + b, 0, 0}, "Bati", "Roue", gy, gz));
            break;
        }
        ajoute(paire);
    }
};

class Engrenages : public Paire, public ::testing::WithParamInterface<CasEngrenage> {
protected:
    void SetUp() override
    {
        Paire::SetUp();
        monte(GetParam());
    }
};

TEST_P(Engrenages, DegresEtRapportEnFormeFermee)
{
    const CasEngrenage& cas = GetParam();
    const analyse_struct a = analyse();
    EXPECT_EQ(a.degre_mobilite, cas.mobilite);
    EXPECT_EQ(a.degre_hyperstaticite, cas.hyperstatisme);
    etude(etude_cinematique, 40, 1, 1, 2.0);
    const int c = cas.geometrie == montage::cremaillere ? 4 : 1;
    for (int n = 1; n <= 40; ++n) {
        ASSERT_TRUE(suivante()) << n;
        EXPECT_NEAR(q(2, c), cas.rapport * q(1, 1), 1e-9) << n;
        EXPECT_NEAR(qp(2, c), cas.rapport * qp(1, 1), 1e-9) << n;
    }
}

TEST_P(Engrenages, AccelerationsSuiventLesDeriveesSecondes)
{
    analyse();
    etude(etude_cinematique, 400, 1, 1, 2.0);
    accelerations_comme_derivees_secondes(3, 400);
}

TEST_F(Paire, LaCremaillereReprendSaPositionAvecLesSinusDeSonDernierPlacement)
{
    // The rack's position update recomputes q5 and q6 from what the pair holds from its last
    // placing: the sines of q1 then and the travel h·cos δ (δ its auxiliary angle), not from
    // the angle the step has just integrated.
    for (const double helice : {0.0, 0.3}) {
        SCOPED_TRACE(helice);
        ASSERT_EQ(R_a_Z(), 0);
        monte(CasEngrenage{"pignon_cremaillere", 12, r1, 0.0, pression, helice,
                           montage::cremaillere, 1, 0, r1});
        analyse();
        etude(etude_cinematique, 40, 1, 1, 2.0);
        for (int n = 1; n <= 10; ++n) ASSERT_TRUE(suivante()) << n;
        vorta::Tlsn_liaison& paire = joint(3);
        const double s1 = paire.sin_q[1], c1 = paire.cos_q[1];
        const double course = paire.terme_auxiliaire * std::cos(paire.angle_aux);
        const double avant = paire.q[vorta::courant][1];
        paire.qp[vorta::courant][1] = 1.0;
        paire.integre_position(0.1);
        // The step moved the angle and its sine.
        ASSERT_GT(std::abs(q(3, 1) - avant), 1e-3);
        ASSERT_GT(std::abs(std::sin(q(3, 1)) - s1), 1e-3);
        EXPECT_NEAR(q(3, 5), (c1 - 1.0) * r1 - course * s1, 1e-15);
        EXPECT_NEAR(q(3, 6), course * c1 + r1 * s1, 1e-15);
    }
}

// A motor torque on joint j between the frame and part `piece`: known (mode 0) or unknown (2).
effort_struct couple(int32_t j, const char* piece, int32_t mode, double valeur = 0.0)
{
    effort_struct e{};
    e.type_hote = 3;
    e.mode_hote = mode;
    e.liaison = j;
    e.couple = valeur;
    std::strcpy(e.nom_piece_1, "Bati");
    std::strcpy(e.nom_piece_2, piece);
    std::strcpy(e.nom, mode == 2 ? "Moteur" : "Charge");
    return e;
}

class EngrenageStatique : public Mecanisme {};

// A torque on the wheel balanced by the unknown torque of the pinion: the torques are in the
// ratio of the radii, the loads' powers cancel and the tooth force is C / (r2·cos α), at the
// pitch point.
TEST_F(EngrenageStatique, CouplesDansLeRapportDesRayons)
{
    constexpr double charge = 10.0;
    pieces({"Bati", "Pignon", "Roue"});
    ajoute(liaison(code_pivot, "A", {0, 0, 0}, "Bati", "Pignon", gz, gx));
    ajoute(liaison(code_pivot, "B", {r1 + r2, 0, 0}, "Bati", "Roue", gz, gx));
    liaison_struct paire = liaison(9, "Paire", {r1, 0, 0}, "Pignon", "Roue", gz, gx);
    paire.parametres[0] = r1;
    paire.parametres[1] = r2;
    paire.parametres[5] = pression;
    ajoute(paire);
    const effort_struct connu = couple(2, "Roue", 0, charge);
    ASSERT_EQ(ajoute_effort(&connu), 0);
    const effort_struct inconnu = couple(1, "Pignon", 2);
    ASSERT_EQ(ajoute_effort(&inconnu), 0);
    ASSERT_EQ(analyse().degre_hyperstaticite, 0);
    etude(etude_statique, 12, 1, 1, 1.0);
    for (int n = 1; n <= 12; ++n) {
        ASSERT_TRUE(suivante()) << n;
        res_effort_struct roue{}, pignon{};
        ASSERT_EQ(resultats_effort(1, &roue), 0);
        ASSERT_EQ(resultats_effort(2, &pignon), 0);
        EXPECT_NEAR(std::abs(pignon.moment[2]), charge * r1 / r2, 1e-9) << n;
        EXPECT_NEAR(roue.puissance + pignon.puissance, 0.0, 1e-9) << n;
        res_liaison_struct dent{};
        ASSERT_EQ(resultats_liaison(3, &dent), 0);
        const double force = std::hypot(dent.force[0], dent.force[1], dent.force[2]);
        EXPECT_NEAR(force, charge / (r2 * std::cos(pression)), 1e-6) << n;
        // The teeth meet at the pitch point, fixed between the two pivots.
        EXPECT_NEAR(dent.point[0], r1, 1e-9) << n;
        EXPECT_NEAR(dent.point[1], 0.0, 1e-9) << n;
    }
}

// The conical roller driven by its own first coordinate (the wheel's turn about the pinion's
// axis, relative to the pinion) at 2 rad/s: that coordinate keeps the driven rate at every
// position, the pinion turns back by as much (the wheel's axis is square to the pinion's) and
// the wheel by r1/r2 of it. The kinematic system reads the first twist component of the pair as
// its turn about the pinion's axis, the component its column moves.
TEST_F(Paire, GaletConiquePiloteParSaPropreRotation)
{
    monte({"friction_conique", 14, r1, r2, 0.0, 0.0, montage::concourants, 1, 4, r1 / r2});
    analyse();
    constexpr double vitesse = 2.0;
    constexpr int n = 40;
    etude(etude_cinematique, n, 3, 1, vitesse);
    for (int k = 1; k <= n; ++k) {
        ASSERT_TRUE(suivante()) << k;
        const double t = (k - 1) / double(n);
        EXPECT_NEAR(q(3, 1), vitesse * t, 1e-9) << k;
        EXPECT_NEAR(qp(3, 1), vitesse, 1e-9) << k;
        EXPECT_NEAR(q(1, 1), -vitesse * t, 1e-9) << k;
        EXPECT_NEAR(qp(1, 1), -vitesse, 1e-9) << k;
        EXPECT_NEAR(qp(2, 1), -r1 / r2 * vitesse, 1e-9) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paires, Engrenages,
    ::testing::Values(
        CasEngrenage{"pignon_roue", 9, r1, r2, pression, 0.0, montage::paralleles, 1, 0, -r1 / r2},
        CasEngrenage{"pignon_roue_helicoidal", 9, r1, r2, pression, 0.3, montage::paralleles, 1, 0,
                     -r1 / r2},
        CasEngrenage{"engrenage_interieur", 9, -r1, r2, pression, 0.0, montage::paralleles, 1, 0,
                     r1 / r2},
        CasEngrenage{"pignon_cremaillere", 12, r1, 0.0, pression, 0.0, montage::cremaillere, 1, 0,
                     r1},
        CasEngrenage{"conique", 10, r1, r2, pression, 0.0, montage::concourants, 1, 0, r1 / r2},
        CasEngrenage{"roue_et_vis", 11, r1, r2, pression, helice_vis, montage::croises, 1, 0,
                     r1 / (r2 * std::tan(helice_vis))},
        CasEngrenage{"friction_cylindrique", 13, r1, r2, 0.0, 0.0, montage::paralleles, 1, 4,
                     -r1 / r2},
        CasEngrenage{"friction_par_angle_droit", 9, r1, r2, pi / 2, 0.0, montage::paralleles, 1, 4,
                     -r1 / r2},
        CasEngrenage{"friction_conique", 14, r1, r2, 0.0, 0.0, montage::concourants, 1, 4, r1 / r2},
        CasEngrenage{"friction_sur_plan", 16, r1, 0.0, 0.0, 0.0, montage::cremaillere, 1, 4, r1}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
