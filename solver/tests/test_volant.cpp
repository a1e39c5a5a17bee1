// A flywheel turned at a steady speed by an imposed motion, with no motor: its study is
// accepted whenever the mechanism balances without a load holding the motion (the disc on its
// axis, or off it with gravity along the axis), and refused when gravity needs a torque about
// the axis that nothing gives.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "dynamique_test.h"
#include "liaison.h"
#include "messages.h"
#include "module_state.h"

namespace {

using namespace dynamique_test;
using vorta::courant;

constexpr double masse = 4.0;
constexpr double inertie = 0.02;            // about any axis through the centre of gravity
constexpr double omega = std::numbers::pi;  // rad/s, half a turn a second
constexpr double duree = 2.0;
constexpr int32_t positions = 100;

struct cas_volant {
    const char* nom;
    double centre[3];     // the disc's centre of gravity; the axis is global x through 0
    double pesanteur[3];  // gravity
};

void PrintTo(const cas_volant& c, std::ostream* os) { *os << c.nom; }

class Volant : public Dynamique, public ::testing::WithParamInterface<cas_volant> {
protected:
    // The disc on a pivot about global x, with its weight when gravity is given.
    void charge_volant(const cas_volant& c)
    {
        const piece_dat bati{"Bati"},
            volant{"Volant", masse, c.centre[0], c.centre[1], c.centre[2], inertie};
        const bool pesant = c.pesanteur[0] != 0.0 || c.pesanteur[1] != 0.0 || c.pesanteur[2] != 0.0;
        std::vector<std::string> efforts;
        if (pesant)
            efforts.push_back(bloc_poids(volant, c.pesanteur[0], c.pesanteur[1], c.pesanteur[2]));
        charge(mecanisme_dat(
            {bati, volant},
            {bloc_liaison("Axe", "Pivot", "Bati", "Volant", "0 0 0", "1 0 0", "0 1 0", "0 0 1")},
            efforts));
        ASSERT_EQ(analyse.degre_mobilite, 1);
        ASSERT_EQ(analyse.degre_hyperstaticite, 0);
    }

    // A dynamic study of the pivot turned uniformly at omega from 0; the model test's result.
    int32_t etude_uniforme()
    {
        const type_etude_struct t{positions, etude_dynamique, duree};
        ajoute_type_etude(&t);
        mobilite_struct m{};
        m.liaison = 1;
        m.composante = 1;
        m.type_mouvement = 0;
        m.vitesse_initiale = omega;
        m.position_finale = omega * duree;
        EXPECT_EQ(ajoute_mobilite(1, &m), 0);
        EXPECT_EQ(init_calcul(), 0);
        hote_test::messages.clear();
        return verification_donnees(&analyse);
    }
};

// Accepted without a motor and computed at every position. The disc, its centre of gravity
// at G = (0, e·cos θ, e·sin θ) turning at ω, needs from the pivot m·(a_G − gravity), the
// centripetal m·a_G = −m·ω²·(G − O); with gravity along the axis (or none, or across the axis
// through a centred disc) the moment about G of that force has no component along the axis, so
// no torque is needed there; the pivot gives the rest as its moments about y and z. The
// reported wrench is the action of the disc (part 2) on the frame (part 1).
TEST_P(Volant, TurnsAtASteadySpeedWithoutAMotor)
{
    const cas_volant& c = GetParam();
    charge_volant(c);
    ASSERT_EQ(etude_uniforme(), 0)
        << (hote_test::messages.empty() ? "" : hote_test::messages.back().texte);
    EXPECT_TRUE(hote_test::messages.empty());
    const double e = std::hypot(c.centre[1], c.centre[2]);
    const double phi0 = std::atan2(c.centre[2], c.centre[1]);
    int32_t calculees = 0;
    parcourt(positions, [&](int32_t i) {
        ++calculees;
        const vorta::Tlsn_liaison& axe = *vorta::mecanisme.liaisons[1];
        const double theta = axe.q[courant][1];
        EXPECT_NEAR(theta, omega * temps_absolu(), 1e-9) << i;
        EXPECT_NEAR(axe.qp[courant][1], omega, 1e-12) << i;
        const double g_o[3] = {0.0, e * std::cos(phi0 + theta), e * std::sin(phi0 + theta)};
        double sur_volant[3], attendu[3];
        for (int k = 0; k < 3; ++k) {
            sur_volant[k] = masse * (-omega * omega * g_o[k] - c.pesanteur[k]);
            attendu[k] = -sur_volant[k];
        }
        // The frame's couple on the disc balances the moment about G of its force: M = −(O − G)
        // × F = (G − O) × F; the disc's couple on the frame is its opposite.
        const double couple[3] = {-(g_o[1] * sur_volant[2] - g_o[2] * sur_volant[1]),
                                  -(g_o[2] * sur_volant[0] - g_o[0] * sur_volant[2]),
                                  -(g_o[0] * sur_volant[1] - g_o[1] * sur_volant[0])};
        ASSERT_NEAR(couple[0], 0.0, 1e-12);
        res_liaison_struct r{};
        ASSERT_EQ(resultats_liaison(1, &r), 0);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(r.force[k], attendu[k], 1e-9) << i << " force " << k;
            EXPECT_NEAR(r.moment[k], couple[k], 1e-9) << i << " moment " << k;
        }
        // No power goes through the pivot: the torque about its axis is nil.
        EXPECT_NEAR(r.puissance, 0.0, 1e-9) << i;
    });
    EXPECT_EQ(calculees, positions + 1);
    EXPECT_NEAR(temps_absolu(), duree, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Volants, Volant,
    ::testing::Values(cas_volant{"centre_sans_charge", {0, 0, 0}, {0, 0, 0}},
                      cas_volant{"centre_pesant", {0, 0, 0}, {0, -g, 0}},
                      cas_volant{"decentre_pesanteur_axiale", {0, 0.05, 0}, {-g, 0, 0}}),
    [](const auto& info) { return std::string(info.param.nom); });

// The disc's centre of gravity off the axis and gravity across it: the weight has a moment
// m·g·e about the axis that no load can hold while the motion is imposed, so the force
// solution leaves an equation unbalanced and the study is refused.
TEST_F(Volant, AnUnbalancedDiscIsRefused)
{
    charge_volant(cas_volant{"decentre_pesant", {0, 0, 0.05}, {0, -g, 0}});
    EXPECT_EQ(etude_uniforme(), -1);
    ASSERT_EQ(hote_test::messages.size(), 1u);
    EXPECT_EQ(hote_test::messages[0].texte,
              vorta::texte_ansi("Il manque un effort inconnu associé à un mouvement d'entrée "
                                "imposé.\rL'étude ne sera pas effectuée."));
    EXPECT_EQ(hote_test::messages[0].boutons, 1 + 4);
    EXPECT_EQ(hote_test::messages[0].aide, 701);
    EXPECT_FALSE(vorta::calcul.statique_possible);
}

}  // namespace
