// Point contacts in dynamic studies: a ball resting on a plane, a cylinder or a sphere stays on
// it over many steps (the contact's position row in the loop closure), a ball sliding on a
// plane or resting off the surface's top reports its results on the contact frame with the
// joint's own sign, a lubricated contact slows a sliding ball by its viscous law, and a contact
// taken back with no driven motion to give up leaves the study's motions as they were.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "deroulement.h"
#include "dynamique_test.h"
#include "etats_contact.h"
#include "liaison.h"
#include "module_state.h"

namespace {

using namespace dynamique_test;
using vorta::courant;

constexpr double rayon_balle = 0.1;

// A 1 kg ball of radius 0.1 m on a vertical slider along global y, its centre at (0, 1, 0),
// above the surface of a point contact of the given type whose normal at the top is global y;
// the gap between ball and surface is ecart. surface_rayon is the cylinder's or sphere's radius.
std::string balle_posee_dat(const std::string& type, double surface_rayon, double ecart)
{
    const piece_dat bati{"Bati"}, balle{"Balle", 1.0, 0.0, 1.0, 0.0, 0.004};
    std::string contact =
        bloc_liaison("Sol", type, "Bati", "Balle", "0 1 0", "0 1 0", "0 0 1", "1 0 0");
    contact.resize(contact.size() - 2);
    contact += "Rayon de la surface : " + std::to_string(surface_rayon) +
               "\r\nRayon de la sphère : " + std::to_string(rayon_balle) +
               "\r\nDécalage : " + std::to_string(rayon_balle + ecart) +
               "\r\nRestitution : 0\r\n\r\n";
    return mecanisme_dat(
        {bati, balle},
        {bloc_liaison("Guide", "Glissière", "Bati", "Balle", "0 1 0", "0 1 0", "0 0 1", "1 0 0"),
         contact},
        {bloc_poids(balle)});
}

struct surface_posee {
    const char* type;
    double rayon;
};

class BallePosee : public Dynamique, public ::testing::WithParamInterface<surface_posee> {};

// The ball drops 1 cm, stops on the surface (no restitution) and rests there under its weight
// for 10,000 steps: its height is held by the contact's position row, not only by its velocity
// and acceleration rows, so it does not drift.
TEST_P(BallePosee, StaysOnTheSurfaceOverTenThousandSteps)
{
    constexpr double ecart = 0.01;
    constexpr int32_t pas = 10000;
    charge(balle_posee_dat(GetParam().type, GetParam().rayon, ecart));
    vorta::Tlsn_liaison& guide = *vorta::mecanisme.liaisons[1];
    vorta::Tlsn_liaison& sol = *vorta::mecanisme.liaisons[2];
    ASSERT_EQ(sol.etat, vorta::etat_separe);
    etude({{1, 4}}, pas, pas * 1e-3);
    int32_t posees = 0;
    double ecart_max = 0.0;
    for (int32_t i = 0; i < pas + 100 && temps_absolu() < pas * 1e-3 - 1e-9; ++i) {
        // Only ordinary steps taken in contact: the impact is located within the position
        // tolerance, and the shock and release positions do not move the ball.
        const bool pas_ordinaire = sol.etat == vorta::etat_en_contact &&
                                   vorta::calcul.mode_calcul == vorta::mode_positions;
        ASSERT_EQ(position_suivante(i, nullptr), 0) << i;
        if (!pas_ordinaire) continue;
        ++posees;
        ecart_max = std::max(ecart_max, std::abs(guide.q[courant][4] + ecart));
        EXPECT_NEAR(sol.distance_contact(0), 0.0, 1e-10) << temps_absolu();
    }
    EXPECT_GT(posees, pas - 100);
    EXPECT_LT(ecart_max, 1e-10);
    // At rest the surface carries the weight.
    EXPECT_NEAR(std::abs(sol.effort_normal_hist[courant]), g, 1e-8);
}

INSTANTIATE_TEST_SUITE_P(Surfaces, BallePosee,
                         ::testing::Values(surface_posee{"Pt - plan", 0.0},
                                           surface_posee{"Pt - cylindre", 0.5},
                                           surface_posee{"Pt - sphère", 0.5}));

// A ball of mass m resting on a plane whose normal x1 is global +z, under gravity along −z,
// guided by a horizontal slider along x and launched at v0 (no friction). The contact frame of
// a plane is its side-1 axes (n = z, t1 = x, t2 = y), and the results keep the joint's sign:
// the force is the action of the ball (part 2) on the plane (part 1), −m·g along n, with no
// tangential component and no moment; the velocity is the ball's relative to the plane, v0
// along t1.
TEST_F(Dynamique, APlaneReportsTheActionOfTheBallWithItsOwnSign)
{
    constexpr double m = 2.5, v0 = 1.5, duree = 2.0;
    constexpr int32_t positions = 200;
    const piece_dat bati{"Bati"}, balle{"Balle", m, 0.0, 0.0, rayon_balle, 0.01};
    const std::string centre = vecteur(0.0, 0.0, rayon_balle);
    std::string contact =
        bloc_liaison("Sol", "Pt - plan", "Bati", "Balle", centre, "0 0 1", "1 0 0", "0 1 0");
    contact.resize(contact.size() - 2);
    contact += "Rayon de la sphère : " + std::to_string(rayon_balle) +
               "\r\nDécalage : " + std::to_string(rayon_balle) + "\r\n\r\n";
    charge(mecanisme_dat(
        {bati, balle},
        {bloc_liaison("Guide", "Glissière", "Bati", "Balle", centre, "1 0 0", "0 1 0", "0 0 1"),
         contact},
        {bloc_poids(balle, 0.0, 0.0, -g)}));
    ASSERT_EQ(vorta::mecanisme.liaisons[2]->etat, vorta::etat_en_contact);
    // The slider's force along z and the contact's normal force carry the same weight.
    ASSERT_EQ(analyse.degre_hyperstaticite, 1);
    hyper_struct h{};
    h.liaison = 1;
    h.composante = 3;
    ASSERT_EQ(ajoute_hyperstaticite(1, &h), 0);
    etude({{1, 4, v0}}, positions, duree);
    int32_t vues = 0;
    parcourt(positions, [&](int32_t i) {
        res_liaison_struct r{};
        ASSERT_EQ(resultats_liaison(2, &r), 0);
        ++vues;
        EXPECT_NEAR(r.force[0] / (-m * g), 1.0, 1e-9) << i;
        EXPECT_NEAR(r.force[1], 0.0, 1e-9 * m * g) << i;
        EXPECT_NEAR(r.force[2], 0.0, 1e-9 * m * g) << i;
        const double repere[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
        const double vitesse[3] = {0.0, v0, 0.0};
        const double contact_point[3] = {v0 * temps_absolu(), 0.0, 0.0};
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(r.moment[k], 0.0, 1e-12) << i;
            EXPECT_NEAR(r.vitesse[k], vitesse[k], 1e-9) << i;
            EXPECT_NEAR(r.acceleration[k], 0.0, 1e-9) << i;
            EXPECT_NEAR(r.centre[k], contact_point[k], 1e-9) << i;
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(r.repere[k][c], repere[k][c], 1e-12) << i;
        }
    });
    EXPECT_EQ(vues, positions + 1);
    EXPECT_NEAR(temps_absolu(), duree, 1e-12);
}

// The ball of radius r2 on a vertical guide at rest on a cylinder or a sphere of radius r1
// whose centre lies off the guide's line: the contact frame's x axis leans by beta from the
// vertical in the (y, z) plane, the surface's centre at L = r1 + r2 + gap along −x1 from the
// ball's starting centre (0, 1, 0). At rest the ball's centre is at height
// y = 1 − L·cos(beta) + s, s = √((r1 + r2)² − (L·sin(beta))²), the normal is
// n = (0, s, L·sin(beta)) / (r1 + r2), and the surface holds the weight m·g with the normal
// reaction N = m·g / n_y, the guide taking the rest.
class BalleDecentree : public BallePosee {};

TEST_P(BalleDecentree, ReportsItsNormalForceAlongTheContactNormal)
{
    const double r1 = GetParam().rayon, r2 = rayon_balle, ecart = 0.01, beta = 0.3, m = 1.0;
    const double c = std::cos(beta), s = std::sin(beta);
    const piece_dat bati{"Bati"}, balle{"Balle", m, 0.0, 1.0, 0.0, 0.004};
    std::string contact = bloc_liaison("Sol", GetParam().type, "Bati", "Balle", "0 1 0",
                                       vecteur(0, c, s), vecteur(0, -s, c), "1 0 0");
    contact.resize(contact.size() - 2);
    contact += "Rayon de la surface : " + std::to_string(r1) +
               "\r\nRayon de la sphère : " + std::to_string(r2) +
               "\r\nDécalage : " + std::to_string(r2 + ecart) + "\r\nRestitution : 0\r\n\r\n";
    charge(mecanisme_dat(
        {bati, balle},
        {bloc_liaison("Guide", "Glissière", "Bati", "Balle", "0 1 0", "0 1 0", "0 0 1", "1 0 0"),
         contact},
        {bloc_poids(balle)}));
    vorta::Tlsn_liaison& guide = *vorta::mecanisme.liaisons[1];
    vorta::Tlsn_liaison& sol = *vorta::mecanisme.liaisons[2];
    ASSERT_EQ(sol.etat, vorta::etat_separe);
    etude({{1, 4}}, 400, 0.4);
    for (int32_t i = 0; i < 500 && temps_absolu() < 0.4 - 1e-9; ++i)
        ASSERT_EQ(position_suivante(i, nullptr), 0) << i;
    ASSERT_EQ(sol.etat, vorta::etat_en_contact);
    const double l = r1 + r2 + ecart, d = std::sqrt((r1 + r2) * (r1 + r2) - l * l * s * s);
    EXPECT_NEAR(1.0 + guide.q[courant][4], 1.0 - l * c + d, 1e-9);
    const double n[3] = {0.0, d / (r1 + r2), l * s / (r1 + r2)};
    res_liaison_struct r{};
    ASSERT_EQ(resultats_liaison(2, &r), 0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(r.repere[0][k], n[k], 1e-9) << k;
        EXPECT_NEAR(r.moment[k], 0.0, 1e-12) << k;
    }
    // The frame's rows are square to each other and to n.
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            double p = 0.0;
            for (int k = 0; k < 3; ++k) p += r.repere[a][k] * r.repere[b][k];
            EXPECT_NEAR(p, a == b ? 1.0 : 0.0, 1e-12) << a << b;
        }
    // The action of the ball (part 2) on the surface (part 1): N against the normal.
    EXPECT_NEAR(r.force[0], -m * g / n[1], 1e-9);
    EXPECT_NEAR(r.force[1], 0.0, 1e-9);
    EXPECT_NEAR(r.force[2], 0.0, 1e-9);
    // At rest: no velocity on any axis of the frame; the point reported is the contact point.
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(r.vitesse[k], 0.0, 1e-9) << k;
        const double centre = k == 1 ? 1.0 + guide.q[courant][4] : 0.0;
        EXPECT_NEAR(r.centre[k], centre - r2 * n[k], 1e-9) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Surfaces, BalleDecentree,
                         ::testing::Values(surface_posee{"Pt - cylindre", 0.5},
                                           surface_posee{"Pt - sphère", 0.5}));

// A 1 kg ball of radius 0.1 m on the floor, guided by a horizontal slider along x (it cannot
// roll), launched at v0 with no friction. A lubricated contact of viscosity mu over the radius
// R drags it with c·v, c = mu·π·R², so that v = v0·exp(−c·t/m); the energy it loses is what
// the contact's power dissipates.
class BalleVisqueuse : public Dynamique, public ::testing::WithParamInterface<double> {};

TEST_P(BalleVisqueuse, SlowsDownByItsViscousLawAndLosesWhatTheContactDissipates)
{
    const double mu = GetParam(), rayon_palier = 0.05, v0 = 2.0, m = 1.0;
    constexpr int32_t positions = 200;
    constexpr double duree = 2.0;
    charge_balle_glissante("");
    vorta::Tlsn_liaison& guide = *vorta::mecanisme.liaisons[1];
    vorta::Tlsn_liaison& sol = *vorta::mecanisme.liaisons[2];
    sol.viscosite[1] = mu;
    sol.rayon_palier = rayon_palier;
    etude({{1, 4, v0}}, positions, duree);
    const double c = mu * std::numbers::pi * rayon_palier * rayon_palier;
    std::vector<double> puissances;
    parcourt(positions, [&](int32_t) {
        const double t = temps_absolu();
        EXPECT_NEAR(guide.qp[courant][4], v0 * std::exp(-c * t / m), 1e-9) << t;
        res_liaison_struct r{};
        ASSERT_EQ(resultats_liaison(2, &r), 0);
        puissances.push_back(r.puissance);
    });
    ASSERT_EQ(puissances.size(), static_cast<size_t>(positions) + 1);
    // Simpson's rule over the positions' grid.
    const double pas = duree / positions;
    double dissipee = puissances.front() + puissances.back();
    for (int32_t i = 1; i < positions; ++i) dissipee += (i % 2 == 1 ? 4.0 : 2.0) * puissances[i];
    dissipee *= pas / 3.0;
    const double v = guide.qp[courant][4];
    const double perdue = 0.5 * m * (v0 * v0 - v * v);
    if (mu == 0.0) {
        EXPECT_EQ(perdue, 0.0);
        EXPECT_EQ(dissipee, 0.0);
    } else {
        EXPECT_NEAR(dissipee / perdue, 1.0, 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(Viscosites, BalleVisqueuse, ::testing::Values(0.0, 40.0));

// The sliding ball launched at v0 along its guide, whose floor contact separated without a
// driven motion of its own (the guide already holds the ball off and onto the floor). Taking
// the contact back finds no motion it may give up: the guide's free motion is the only one,
// and without it the ball would be undriven. The count and the motion stay as they were, and
// the ball goes on at v0.
TEST_F(Dynamique, AContactTakenBackWithNoMotionToGiveUpKeepsTheDrivenMotions)
{
    constexpr double v0 = 0.5;
    charge_balle_glissante("");
    vorta::Tlsn_liaison& sol = *vorta::mecanisme.liaisons[2];
    etude({{1, 4, v0}}, 10, 1.0);
    parcourt(2, [](int32_t) {});
    ASSERT_EQ(vorta::mecanisme.degre_mobilite, 1);
    const auto guidee = vorta::mecanisme.mobilites[1];
    // Separated as a loss of contact leaves it, without the motion that loss would add.
    sol.etat = vorta::etat_separe;
    sol.fixe_inconnues(vorta::l_came, vorta::l_libre);

    EXPECT_EQ(vorta::reprise_contact(sol), -1);
    EXPECT_EQ(sol.etat, vorta::etat_en_contact);
    garde_le_mouvement(guidee, 4, v0, 3, 10);
}

}  // namespace
