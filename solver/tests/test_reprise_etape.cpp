// The final solution of an integration step taken again as the first stage of the next step:
// the same trajectory as when every stage solves (bit for bit without closed cycles, to the
// rounding of the loop closure with them), and never after anything moved in between.
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "dynamique_test.h"
#include "integration.h"
#include "liaison.h"
#include "module_state.h"

namespace {

using namespace dynamique_test;
using vorta::courant;

// A rigid pendulum released from 30° (no closed cycle).
std::string pendule_dat()
{
    const piece_dat p{"Pendule", 1.0, 0.25, -0.433012701892219, 0.0, 0.01};
    return mecanisme_dat(
        {{"Bati"}, p},
        {bloc_liaison("Pivot", "Pivot", "Bati", "Pendule", "0 0 0", "0 0 1", "1 0 0", "0 1 0")},
        {bloc_poids(p)});
}

class RepriseEtape : public Dynamique {
public:
    void TearDown() override
    {
        vorta::reprise_solution_finale(true);
        Dynamique::TearDown();
    }

    // A fresh model for the next run.
    void recommence()
    {
        Dynamique::TearDown();
        Dynamique::SetUp();
    }

    void pendule(int32_t positions)
    {
        charge(pendule_dat());
        etude({{1, 1}}, positions, 0.5);
    }

    // The example's crank-rocker released from rest under gravity (one closed cycle).
    void quadrilatere(int32_t positions)
    {
        charge_quadrilatere_pesant();
        etude({{1, 1}}, positions, 0.5);
    }

    // Every joint's coordinates, rates, accelerations and wrench after each position.
    std::vector<double> trajectoire(int32_t positions)
    {
        std::vector<double> valeurs;
        parcourt(positions, [&](int32_t) {
            for (int32_t j = 1; j <= vorta::mecanisme.nb_liaisons; ++j) {
                const auto& l = *vorta::mecanisme.liaisons[static_cast<size_t>(j)];
                for (int k = 1; k <= 6; ++k)
                    valeurs.insert(valeurs.end(), {l.q[courant][k], l.qp[courant][k],
                                                   l.qpp[courant][k], l.effort[courant][k]});
            }
        });
        return valeurs;
    }

    // The study set up by `etude_de` run with every stage solving, then again with the first
    // stages taken from the step before, which every step but the first then does.
    std::pair<std::vector<double>, std::vector<double>> deux_trajectoires(
        void (RepriseEtape::*etude_de)(int32_t), int32_t positions)
    {
        vorta::reprise_solution_finale(false);
        (this->*etude_de)(positions);
        std::vector<double> chaque_etape = trajectoire(positions);
        EXPECT_EQ(vorta::etapes_reprises(), 0);
        vorta::reprise_solution_finale(true);
        recommence();
        (this->*etude_de)(positions);
        std::vector<double> reprise = trajectoire(positions);
        EXPECT_EQ(vorta::etapes_reprises(), positions - 1);
        EXPECT_EQ(reprise.size(), chaque_etape.size());
        reprise.resize(chaque_etape.size());
        return {chaque_etape, reprise};
    }
};

TEST_F(RepriseEtape, PendulumFollowsTheSameTrajectoryBitForBit)
{
    const auto [chaque_etape, reprise] = deux_trajectoires(&RepriseEtape::pendule, 200);
    EXPECT_EQ(std::memcmp(reprise.data(), chaque_etape.data(), reprise.size() * sizeof(double)), 0);
}

TEST_F(RepriseEtape, FourBarFollowsTheSameTrajectoryToTheClosureRounding)
{
    const auto [chaque_etape, reprise] = deux_trajectoires(&RepriseEtape::quadrilatere, 300);
    double echelle = 0.0, ecart = 0.0;
    for (size_t i = 0; i < reprise.size(); ++i) {
        echelle = std::max(echelle, std::abs(chaque_etape[i]));
        ecart = std::max(ecart, std::abs(reprise[i] - chaque_etape[i]));
    }
    ASSERT_GT(echelle, 1.0);
    EXPECT_LT(ecart, 1e-10 * echelle);
}

struct changement {
    const char* nom;
    void (*applique)();
};

// Changes between two steps that leave no trace in the state, or no call through an export:
// either way the next step's first stage solves again.
const changement changements[] = {
    {"export rewriting the same rate",
     [] {
         const double w = vorta::mecanisme.liaisons[1]->qp[courant][1];
         set_valeur_prm(2, 2, 1, 1, w);
     }},
    {"state moved inside the solver",
     [] { vorta::mecanisme.liaisons[1]->qp[courant][1] *= 1.0 + 1e-15; }},
    {"export giving the curve service again",
     [] {
         const fonction_courbe service = vorta::mecanisme.courbe_hote;
         spl_callback(&service);
     }},
    {"export giving the message service again",
     [] { msg_callback(vorta::mecanisme.message_hote); }},
};

class RepriseApresChangement : public RepriseEtape,
                               public ::testing::WithParamInterface<changement> {};

TEST_P(RepriseApresChangement, NextStepSolvesItsFirstStage)
{
    pendule(10);
    for (int32_t i = 0; i <= 4; ++i) ASSERT_EQ(position_suivante(i, nullptr), 0);
    const int64_t avant = vorta::etapes_reprises();
    EXPECT_EQ(avant, 3);
    GetParam().applique();
    ASSERT_EQ(position_suivante(5, nullptr), 0);
    EXPECT_EQ(vorta::etapes_reprises(), avant);
    ASSERT_EQ(position_suivante(6, nullptr), 0);
    EXPECT_EQ(vorta::etapes_reprises(), avant + 1);
}

INSTANTIATE_TEST_SUITE_P(Changements, RepriseApresChangement, ::testing::ValuesIn(changements),
                         [](const auto& info) {
                             std::string nom;
                             for (const char c : std::string(info.param.nom))
                                 if (std::isalnum(static_cast<unsigned char>(c))) nom += c;
                             return nom;
                         });

}  // namespace
