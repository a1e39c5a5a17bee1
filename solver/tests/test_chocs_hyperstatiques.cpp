// Impacts on a hyperstatic mechanism: a plate guided by two parallel vertical sliders (five
// hyperstatic components, imposed) falls onto one-way supports. The impulses the impact gives
// balance the plate's change of momentum, the imposed components take the impulses their values
// give, and each support sends the plate back with half its approach speed.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "choix.h"
#include "deroulement.h"
#include "dynamique_test.h"
#include "etats_contact.h"
#include "evenements.h"
#include "liaison.h"
#include "module_state.h"
#include "piece.h"

namespace {

using namespace dynamique_test;
using vorta::courant;

struct cas_appuis {
    const char* nom;
    std::vector<double> decalages;  // per support: the plane's distance below the plate's level
    int32_t impacts;                // supports hit at once on the first impact
};

void PrintTo(const cas_appuis& c, std::ostream* os) { *os << c.nom; }

class PlateauHyperstatique : public Dynamique, public ::testing::WithParamInterface<cas_appuis> {};

// A point contact of radius 0.1 m under the plate at x, the plane decalage below the plate.
std::string appui(const std::string& nom, double x, double decalage)
{
    std::string contact = bloc_liaison(nom, "Pt - plan", "Bati", "Plateau", vecteur(x, 1, 0),
                                       "0 1 0", "0 0 1", "1 0 0");
    contact.resize(contact.size() - 2);
    return contact + "Rayon de la sphère : 0.1\r\nDécalage : " + std::to_string(decalage) +
           "\r\nRestitution : 0.5\r\nVitesse limite de rebond : 0\r\n\r\n";
}

TEST_P(PlateauHyperstatique, ImpulsesBalanceTheMomentumWithTheImposedComponentsValues)
{
    const cas_appuis& c = GetParam();
    const double m = 5.0;
    const piece_dat bati{"Bati"}, plateau{"Plateau", m, 0.0, 1.0, 0.0, 0.2};
    std::vector<std::string> liaisons = {bloc_liaison("Guide1", "Glissière", "Bati", "Plateau",
                                                      "-0.5 1 0", "0 1 0", "0 0 1", "1 0 0"),
                                         bloc_liaison("Guide2", "Glissière", "Bati", "Plateau",
                                                      "0.5 1 0", "0 1 0", "0 0 1", "1 0 0")};
    for (size_t k = 0; k < c.decalages.size(); ++k)
        liaisons.push_back(
            appui("Appui" + std::to_string(k + 1), k == 0 ? -0.3 : 0.3, c.decalages[k]));
    charge(mecanisme_dat({bati, plateau}, liaisons, {bloc_poids(plateau)}));
    ASSERT_EQ(analyse.degre_hyperstaticite, 5);
    // The suggested components imposed, the first at a non-zero value.
    const double impose = 3.0;
    std::vector<hyper_struct> imposees;
    for (int32_t k = 1; k <= 5; ++k) {
        hyper_struct h{};
        ASSERT_EQ(info_hyperstaticite(k, &h), 0);
        h.valeur = k == 1 ? impose : 0.0;
        ASSERT_EQ(ajoute_hyperstaticite(k, &h), 0);
        imposees.push_back(h);
    }
    etude({{1, 4}}, 60, 0.6);

    int32_t chocs = 0;
    for (int32_t i = 0; i < 200 && temps_absolu() < 0.6 - 1e-9; ++i) {
        const bool choc = vorta::calcul.mode_calcul == vorta::mode_choc;
        const vorta::Tpiece& p = *vorta::mecanisme.pieces[2];
        const std::array<double, 6> avant = {p.vitesse[1], p.vitesse[2], p.vitesse[3],
                                             p.vitesse[4], p.vitesse[5], p.vitesse[6]};
        int32_t touches = 0;
        for (int32_t j = 3; j <= vorta::mecanisme.nb_liaisons; ++j)
            touches += vorta::mecanisme.liaisons[j]->etat == vorta::etat_impact ? 1 : 0;
        ASSERT_EQ(position_suivante(i, nullptr), 0) << i;
        if (!choc) continue;
        ++chocs;
        // How the supports hit together share the impulse is hyperstatic: only its sum and
        // moment are fixed.
        EXPECT_EQ(touches, c.impacts);
        // Newton's law: the plate leaves with half its approach speed, without turning.
        EXPECT_NEAR(p.vitesse[5], -0.5 * avant[4], 1e-9);
        for (const int k : {1, 2, 3, 4, 6}) EXPECT_NEAR(p.vitesse[k], 0.0, 1e-12) << k;
        // The impulses on the plate: the opposite of each joint's wrench impulse (the action
        // of the plate on the frame, at the joint's centre on the plate's side).
        double f[3] = {}, mg[3] = {};
        const double g_plateau[3] = {p.position[4], p.position[5], p.position[6]};
        for (int32_t j = 1; j <= vorta::mecanisme.nb_liaisons; ++j) {
            const vorta::Tlsn_liaison& l = *vorta::mecanisme.liaisons[j];
            double fj[3] = {}, mj[3] = {};
            for (int a = 1; a <= 3; ++a)
                for (int k = 0; k < 3; ++k) {
                    fj[k] += l.effort[courant][a] * l.axes[1][a][k + 1];
                    mj[k] += l.effort[courant][a + 3] * l.axes[1][a][k + 1];
                }
            const double r[3] = {l.centres[2][1] - g_plateau[0], l.centres[2][2] - g_plateau[1],
                                 l.centres[2][3] - g_plateau[2]};
            const double rf[3] = {r[1] * fj[2] - r[2] * fj[1], r[2] * fj[0] - r[0] * fj[2],
                                  r[0] * fj[1] - r[1] * fj[0]};
            for (int k = 0; k < 3; ++k) {
                f[k] -= fj[k];
                mg[k] -= mj[k] + rf[k];
            }
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(f[k], m * (p.vitesse[k + 4] - avant[k + 3]), 1e-9) << k;
            EXPECT_NEAR(mg[k], 0.0, 1e-9) << k;
        }
        // The imposed components' impulses are their values.
        for (const hyper_struct& h : imposees)
            EXPECT_EQ(vorta::mecanisme.liaisons[h.liaison]->effort[courant][h.composante], h.valeur)
                << h.liaison << " " << h.composante;
    }
    EXPECT_GE(chocs, 1);
}

INSTANTIATE_TEST_SUITE_P(Appuis, PlateauHyperstatique,
                         ::testing::Values(cas_appuis{"un_appui", {1.0, 3.0}, 1},
                                           cas_appuis{"deux_appuis_ensemble", {1.0, 1.0}, 2}),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
