// Tests of the calculation set-up and run sequences on the bundled slider-crank: driven motions
// into the joints, sizes of the global system, the model test's refusals, the step dispatch
// and the positions of a geometric study.
#include <cmath>
#include <cstring>
#include <string>

#include "choix.h"
#include "deroulement.h"
#include "liaison.h"
#include "messages.h"
#include "mise_en_calcul.h"
#include "mobilite.h"
#include "solveur_test.h"
#include "systeme_global.h"

namespace {

using namespace vorta;

class Calcul : public SolveurTest {
protected:
    void SetUp() override
    {
        SolveurTest::SetUp();
        const std::string fichier = TORVIK_SOURCE_DIR "/examples/slider-crank/slider-crank.DAT";
        ASSERT_EQ(lecture_fichier_mecanisme(fichier.c_str()), 0);
        ASSERT_EQ(analyse_preliminaire(&analyse), 0);
        ASSERT_EQ(vorta::mecanisme.degre_mobilite, 1);
    }

    // Chooses a uniform motion of the crank pivot (joint 1, rotation 1) for a study.
    void etude(int32_t type, int32_t positions, double duree, double initiale, double finale,
               double vitesse, int32_t composante = 1)
    {
        const type_etude_struct t{positions, type, duree};
        ajoute_type_etude(&t);
        mobilite_struct m{};
        m.liaison = 1;
        m.composante = composante;
        m.position_initiale = initiale;
        m.position_finale = finale;
        m.vitesse_initiale = vitesse;
        ASSERT_EQ(ajoute_mobilite(1, &m), 0);
    }

    Tlsn_liaison& liaison(int32_t j) { return *vorta::mecanisme.liaisons[static_cast<size_t>(j)]; }

    analyse_struct analyse{};
};

TEST_F(Calcul, GeometricStudyTakesOneTimeUnitPerPosition)
{
    etude(0, 10, 3.0, 0.0, 1.0, 0.0);
    ASSERT_EQ(init_calcul(), 0);
    ASSERT_EQ(verification_donnees(&analyse), 0);
    EXPECT_EQ(vorta::mecanisme.duree_etude, 10.0);
    EXPECT_DOUBLE_EQ(vorta::mecanisme.mobilites[1]->vitesse_initiale, 0.1);
    EXPECT_EQ(vorta::calcul.pas_nominal, 1.0);
    EXPECT_EQ(analyse.duree, 10.0);
    etude(0, 0, 3.0, 0.0, 1.0, 0.0);
    prepare_mouvements_pilotes(mecanisme, calcul);
    EXPECT_EQ(vorta::mecanisme.duree_etude, 1.0);
}

TEST_F(Calcul, KinematicStudyStepsByDurationOverPositions)
{
    etude(1, 8, 2.0, 0.0, 0.0, 3.0);
    prepare_mouvements_pilotes(mecanisme, calcul);
    EXPECT_EQ(vorta::calcul.pas_calcul, 0.25);
    EXPECT_EQ(vorta::calcul.pas_nominal, 0.25);
    EXPECT_EQ(liaison(1).qp[courant][1], 3.0);
    EXPECT_EQ(liaison(1).vitesse[courant][1], 3.0);
}

TEST_F(Calcul, GlobalSystemIsSizedFromTheModel)
{
    // One cycle, three moving parts, no relation rows, three reserved rows; four kinematic
    // unknowns (three pivots and a slider) and five static unknowns per joint. The rank is
    // that of the cycle (3) and of the eighteen equilibrium equations but the one the driving
    // torque would balance (17).
    EXPECT_EQ(vorta::calcul.nb_equations_globales, 6 + 18 + 3);
    EXPECT_EQ(vorta::calcul.nb_inconnues_reservees, 4 + 20);
    EXPECT_EQ(vorta::calcul.rang_global_reference, 3 + 17);
}

TEST_F(Calcul, StartSelectsTheOrdinaryStepAtTimeZero)
{
    vorta::calcul.temps_courant = 5.0;
    ASSERT_EQ(init_calcul(), 0);
    EXPECT_EQ(vorta::calcul.mode_calcul, 14);
    EXPECT_EQ(vorta::calcul.sous_mode_calcul, 6);
    EXPECT_EQ(vorta::calcul.temps_courant, 0.0);
}

TEST_F(Calcul, WrongDrivenMotionIsRefusedWithItsMessage)
{
    etude(1, 10, 1.0, 0.0, 0.0, 1.0, 2);
    ASSERT_EQ(init_calcul(), 0);
    analyse.type_etude = -7;
    EXPECT_EQ(verification_donnees(&analyse), -1);
    EXPECT_EQ(vorta::calcul.numero_position, 0);
    EXPECT_EQ(analyse.type_etude, -7);
    ASSERT_FALSE(hote_test::messages.empty());
    EXPECT_EQ(hote_test::messages.back().texte, "Choix des mouvements pilotes incorrect.");
    EXPECT_EQ(hote_test::messages.back().boutons, 64);
    EXPECT_EQ(hote_test::messages.back().aide, 701);
}

TEST_F(Calcul, ForceStudyWithoutAnUnknownLoadIsRefused)
{
    // A static study whose driven motion has no motor to hold it against the crank's weight,
    // whose moment about the crank's pivot (0.05 m × 9.81 N) is left unbalanced.
    effort_struct poids{};
    poids.point_1[0] = 0.05;
    poids.force[1] = -9.81;
    std::strcpy(poids.nom_piece_1, "Manivelle");
    std::strcpy(poids.nom, "Poids");
    ASSERT_EQ(ajoute_effort(&poids), 0);
    ASSERT_EQ(analyse_preliminaire(&analyse), 0);
    etude(2, 10, 1.0, 0.0, 1.0, 0.0);
    ASSERT_EQ(init_calcul(), 0);
    hote_test::messages.clear();
    EXPECT_EQ(verification_donnees(&analyse), -1);
    ASSERT_EQ(hote_test::messages.size(), 1u);
    // Texts reach the host in Windows-1252.
    EXPECT_EQ(hote_test::messages.back().texte,
              "Il manque un effort inconnu associ\xE9 \xE0 un mouvement d'entr\xE9"
              "e impos\xE9.\rL'\xE9tude ne sera pas effectu\xE9"
              "e.");
    EXPECT_EQ(hote_test::messages.back().boutons, 1 + 4);
    EXPECT_EQ(hote_test::messages.back().aide, 701);
}

TEST_F(Calcul, ForceStudyWithNothingToHoldNeedsNoUnknownLoad)
{
    // Without any load every force is nil: the driven motion needs no motor.
    etude(2, 10, 1.0, 0.0, 1.0, 0.0);
    ASSERT_EQ(init_calcul(), 0);
    hote_test::messages.clear();
    EXPECT_EQ(verification_donnees(&analyse), 0)
        << (hote_test::messages.empty() ? "" : hote_test::messages.back().texte);
    EXPECT_TRUE(vorta::calcul.statique_possible);
    for (int32_t i = 0; i <= 10; ++i) ASSERT_EQ(position_suivante(i, nullptr), 0) << i;
    for (int32_t j = 1; j <= 4; ++j)
        for (int k = 1; k <= 6; ++k) EXPECT_EQ(liaison(j).effort[courant][k], 0.0) << j << k;
}

TEST_F(Calcul, KinematicStudyCountsNoFriction)
{
    liaison(2).frottement[1] = 0.2;
    etude(1, 10, 1.0, 0.0, 0.0, 1.0);
    ASSERT_EQ(init_calcul(), 0);
    vorta::calcul.nb_liaisons_frottement = 4;
    ASSERT_EQ(verification_donnees(&analyse), 0);
    EXPECT_EQ(vorta::calcul.nb_liaisons_frottement, 0);
}

TEST_F(Calcul, PositionsAdvanceTheCounterAndAnUnknownModeFails)
{
    etude(0, 10, 1.0, 0.5, 1.5, 0.0);
    ASSERT_EQ(init_calcul(), 0);
    ASSERT_EQ(verification_donnees(&analyse), 0);
    for (int32_t i = 0; i < 3; ++i) ASSERT_EQ(position_suivante(i, nullptr), 0);
    EXPECT_EQ(vorta::calcul.numero_position, 3);
    // Position 0 closes the mechanism where the motion starts; each later one moves 0.1 rad.
    EXPECT_NEAR(liaison(1).q[courant][1], 0.7, 1e-12);
    EXPECT_EQ(vorta::calcul.temps_courant, 2.0);
    vorta::calcul.sous_mode_calcul = 3;
    EXPECT_EQ(position_suivante(3, nullptr), -1);
    EXPECT_EQ(vorta::calcul.numero_position, 3);
}

TEST_F(Calcul, KinematicPositionSolvesTheAccelerationsOfTheCycle)
{
    etude(1, 4, 1.0, 0.0, 0.0, 2.0);
    ASSERT_EQ(init_calcul(), 0);
    ASSERT_EQ(verification_donnees(&analyse), 0);
    ASSERT_EQ(position_suivante(0, nullptr), 0);
    // Four kinematic unknowns, the driven one imposed: the cycle determines the other three;
    // the static unknowns have no equation in a kinematic study.
    EXPECT_EQ(vorta::calcul.nb_inconnues_cin_globales, 4);
    EXPECT_EQ(vorta::calcul.nb_inconnues_stat_globales, 20);
    EXPECT_EQ(vorta::calcul.rang_global, 3);
    for (int32_t u = vorta::calcul.rang_global + 1; u <= vorta::calcul.nb_inconnues_globales; ++u) {
        const identite_globale inconnue = identite_inconnue_globale(u);
        if (type_inconnue(u) == inconnue_cinematique) {
            EXPECT_EQ(inconnue.numero, 1);
        }
    }
    // Crank at θ = 0 turning at ω: the piston accelerates at −ω²·r·(1 + r/l) towards the crank.
    const double omega = 2.0, r = 0.1, l = 0.4;
    EXPECT_NEAR(liaison(4).qpp[courant][4], -omega * omega * r * (1 + r / l), 1e-12);
    EXPECT_NEAR(liaison(2).qpp[courant][1], 0.0, 1e-12);
    for (int32_t j = 1; j <= vorta::mecanisme.nb_liaisons; ++j)
        for (int c = 1; c <= 6; ++c) EXPECT_EQ(liaison(j).effort[courant][c], 0.0);
}

TEST_F(Calcul, StepBackOntoTheGridIsAFullStepOnAGridTime)
{
    vorta::calcul.pas_nominal = 0.25;
    vorta::calcul.temps_courant = 0.75;
    pas_jusqu_a_position();
    EXPECT_EQ(vorta::calcul.pas_calcul, 0.25);
    vorta::calcul.temps_courant = 0.8;
    pas_jusqu_a_position();
    EXPECT_NEAR(vorta::calcul.pas_calcul, 0.2, 1e-15);
}

// A host that cannot load a curve answers 0, with its reason in place of the file name, or
// without one: the study of a motion driven by that curve is refused with a message naming
// the curve and the reason, and no position is computed.
int32_t courbe_illisible(courbe_struct* bloc)
{
    if (bloc->requete != 0) return 1;
    if (std::string(bloc->fichier) == "y.crb")
        std::strcpy(bloc->fichier, texte_ansi("l'unité \"y\" est inconnue").c_str());
    return 0;
}

TEST_F(Calcul, StudyDrivenByACurveThatCannotBeLoadedIsRefused)
{
    const fonction_courbe service = courbe_illisible;
    spl_callback(&service);
    for (const char* fichier : {"y.crb", "absente.crb"}) {
        const type_etude_struct t{10, 1, 1.0};
        ajoute_type_etude(&t);
        mobilite_struct m{};
        m.liaison = 1;
        m.composante = 1;
        m.type_mouvement = mouvement_courbe_position;
        std::strcpy(m.fichier_courbe, fichier);
        ASSERT_EQ(ajoute_mobilite(1, &m), 0);
        ASSERT_EQ(init_calcul(), 0);
        hote_test::messages.clear();
        EXPECT_EQ(verification_donnees(&analyse), -1) << fichier;
        ASSERT_EQ(hote_test::messages.size(), 1u) << fichier;
        const std::string texte = hote_test::messages[0].texte;
        EXPECT_NE(texte.find(texte_ansi(std::string("« ") + fichier + " »")), std::string::npos)
            << texte;
        EXPECT_NE(texte.find(std::string(fichier) == "y.crb" ? "\"y\" est inconnue"
                                                             : "ne peut pas la lire"),
                  std::string::npos)
            << texte;
    }
}

// A crank driven by a curve q(t) = A·sin(ωt), given as a position curve ("Variable P") or as a
// velocity curve ("Variable V", whose host integrates it): at every position the crank's
// angle, rate and acceleration are the curve's value and derivatives at the position's time.
constexpr double amplitude = 0.8, pulsation = 3.0;

int32_t courbe_sinus(courbe_struct* bloc)
{
    if (bloc->requete != 1) return 1;
    const double t = bloc->abscisse, w = pulsation;
    const double q = amplitude * std::sin(w * t), v = amplitude * w * std::cos(w * t);
    const double a = -amplitude * w * w * std::sin(w * t);
    // A position curve gives its value and two derivatives; a velocity curve its integral, its
    // value and its derivative.
    bloc->valeur_1 = q;
    bloc->valeur_2 = v;
    bloc->valeur_3 = a;
    return 1;
}

class CalculCourbe : public Calcul, public ::testing::WithParamInterface<int32_t> {};

TEST_P(CalculCourbe, CurveDrivenCrankHasTheCurvesRateAndAcceleration)
{
    const fonction_courbe service = courbe_sinus;
    spl_callback(&service);
    const type_etude_struct t{20, 1, 1.0};
    ajoute_type_etude(&t);
    mobilite_struct m{};
    m.liaison = 1;
    m.composante = 1;
    m.type_mouvement = GetParam();
    std::strcpy(m.fichier_courbe, "sinus.crb");
    ASSERT_EQ(ajoute_mobilite(1, &m), 0);
    ASSERT_EQ(init_calcul(), 0);
    ASSERT_EQ(verification_donnees(&analyse), 0);
    const double w = pulsation;
    for (int32_t i = 0; i <= 20; ++i) {
        ASSERT_EQ(position_suivante(i, nullptr), 0) << i;
        const double t = temps_absolu();
        EXPECT_NEAR(t, i / 20.0, 1e-12);
        EXPECT_NEAR(liaison(1).q[courant][1], amplitude * std::sin(w * t), 1e-12) << t;
        EXPECT_NEAR(liaison(1).qp[courant][1], amplitude * w * std::cos(w * t), 1e-12) << t;
        EXPECT_NEAR(liaison(1).qpp[courant][1], -amplitude * w * w * std::sin(w * t), 1e-12) << t;
    }
}

INSTANTIATE_TEST_SUITE_P(Courbes, CalculCourbe,
                         ::testing::Values(mouvement_courbe_position, mouvement_courbe_vitesse));

}  // namespace

namespace {

using SansModele = SolveurTest;

// A static study of the four-bar under gravity whose crank is left free: nothing holds it, so
// its motion is a kinematic unknown the force solution cannot give. The refusal clears the
// module's kinematic flag, the one the analysis record reports.
TEST_F(SansModele, AFreeMotionOfAStaticStudyLeavesTheKinematicsUndetermined)
{
    const std::string fichier = TORVIK_SOURCE_DIR "/examples/four-bar-gravity/four-bar-gravity.DAT";
    ASSERT_EQ(lecture_fichier_mecanisme(fichier.c_str()), 0);
    analyse_struct analyse{};
    ASSERT_EQ(analyse_preliminaire(&analyse), 0);
    const type_etude_struct t{5, etude_statique, 2.0};
    ajoute_type_etude(&t);
    mobilite_struct m{};
    m.liaison = 1;
    m.composante = 1;
    m.type_mouvement = 3;
    ASSERT_EQ(ajoute_mobilite(1, &m), 0);
    int32_t k = 0;
    for (const int32_t c : {6, 1, 5}) {
        hyper_struct h{};
        h.liaison = 4;
        h.composante = c;
        ASSERT_EQ(ajoute_hyperstaticite(++k, &h), 0);
    }
    ASSERT_EQ(init_calcul(), 0);
    hote_test::messages.clear();
    EXPECT_EQ(verification_donnees(&analyse), -1);
    EXPECT_FALSE(vorta::calcul.cinematique_determinee);
    ASSERT_EQ(hote_test::messages.size(), 1u);
    EXPECT_EQ(hote_test::messages.back().texte,
              "La composante cin\xE9matique n\xB0 1 de la liaison n\xB0 2 n'est pas "
              "calculable...\rL'\xE9tude ne sera pas effectu\xE9"
              "e.");
}

}  // namespace
