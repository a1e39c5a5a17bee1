// Hyperstatism of planar mechanisms: the suggested components are out of the plane of motion,
// the check accepts them and refuses in-plane ones, and the reduction search relaxes the
// selected joints without adding a mobility and gives every joint its kind back.
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "choix.h"
#include "liaison.h"
#include "module_state.h"
#include "solveur_test.h"

namespace {

using namespace vorta;

// A planar ring of n pivots about global z joining the frame and n - 1 bars, centres on a
// circle: n - 3 degrees of mobility, hyperstatism 3.
std::string anneau(int n)
{
    // The literals are cut after some hexadecimal escapes because such an escape takes in all the
    // hexadecimal digits that follow it: without the cut, the c and e of "ces" would be read as
    // part of \xE8.
    std::string t =
        "Anneau\r\n\r\nNombre des pi\xE8"
        "ces: " +
        std::to_string(n) + "\r\nNombre des liaisons: " + std::to_string(n) +
        "\r\nNombre des efforts: 0\r\n\r\n--- Pi\xE8"
        "ces ---\r\n\r\n";
    for (int p = 1; p <= n; ++p)
        t += "Nom : P" + std::to_string(p) +
             "\r\nCentre de gravit\xE9 : 0 0 0 ( m )\r\nMasse : 1 ( kg )\r\n"
             "Inerties ( kg.m\xB2 ) :\r\nIxx : 1  Ixy : 0  Ixz : 0\r\nIyx : 0  Iyy : 1  Iyz : 0\r\n"
             "Izx : 0  Izy : 0  Izz : 1\r\nRep\xE8re de base :\r\nOrigine : 0 0 0\r\n"
             "Axe X : 1 0 0\r\nAxe Y : 0 1 0\r\nAxe Z : 0 0 1\r\n\r\n";
    t += "--- Liaisons ---\r\n\r\n";
    // Joint j links part j to part j + 1 and the modulo closes the ring: for n = 13, joint 13
    // links P13 to 13 % 13 + 1 = P1.
    for (int j = 1; j <= n; ++j) {
        const double a = 2.0 * 3.141592653589793 * j / n;
        // The local x axis written for each joint is global z, the axis the pivots turn about.
        // std::to_string writes the centres with six decimals.
        t += "Nom : J" + std::to_string(j) +
             "\r\nType : Pivot\r\nEntre les pi\xE8"
             "ces : P" +
             std::to_string(j) + " et P" + std::to_string(j % n + 1) +
             "\r\nRep\xE8re id\xE9"
             "al :\r\nCentre : " +
             std::to_string(std::cos(a)) + " " + std::to_string(std::sin(a)) +
             " 0\r\nAxe X : 0 0 1\r\nAxe Y : 1 0 0\r\nAxe Z : 0 1 0\r\n\r\n";
    }
    return t;
}

class Hyperstatisme : public SolveurTest {
protected:
    // Reads a mechanism and runs the preliminary analysis, which the hyperstatism calls below
    // build on. A failed ASSERT leaves only this helper, not the test that called it.
    void charge_fichier(const std::string& chemin)
    {
        ASSERT_EQ(lecture_fichier_mecanisme(chemin.c_str()), 0);
        ASSERT_EQ(analyse_preliminaire(&analyse), 0);
    }
    void charge_texte(const std::string& texte)
    {
        const std::string chemin = dossier + "anneau.DAT";
        // Binary mode keeps the CR LF and the Windows-1252 bytes as they are. The temporary stream
        // is closed at the end of the statement, so the file is complete before it is read.
        std::ofstream(chemin, std::ios::binary) << texte;
        charge_fichier(chemin);
    }
    // A copy of the joint kinds in joint order, taken before a search and compared after it to
    // show that the search put them back.
    std::vector<int32_t> types() const
    {
        std::vector<int32_t> t;
        for (int32_t j = 1; j <= vorta::mecanisme.nb_liaisons; ++j)
            t.push_back(vorta::mecanisme.liaisons[static_cast<size_t>(j)]->type_liaison);
        return t;
    }
    analyse_struct analyse{};
};

struct cas_exemple {
    const char* nom;
    const char* fichier;
};

// Takes the loading helpers from the fixture and the example from the parameter interface, so one
// test body runs on each example.
class Suggestions : public Hyperstatisme, public ::testing::WithParamInterface<cas_exemple> {};

TEST_P(Suggestions, AreOutOfPlaneComponentsThatTheCheckAccepts)
{
    charge_fichier(std::string(TORVIK_SOURCE_DIR "/examples/") + GetParam().fichier);
    // The loop below asks for exactly three suggestions, one for each degree.
    ASSERT_EQ(vorta::mecanisme.degre_hyperstaticite, 3);
    for (int32_t h = 1; h <= 3; ++h) {
        hyper_struct s{};
        ASSERT_EQ(info_hyperstaticite(h, &s), 0);
        const Tlsn_liaison& l = *vorta::mecanisme.liaisons[static_cast<size_t>(s.liaison)];
        // The plane of motion is global xy: a suggested force is along global z, a suggested
        // moment about an axis in the plane.
        const vecteur_3& axe = l.axes[1][s.composante <= 3 ? s.composante : s.composante - 3];
        if (s.composante <= 3) {
            // The absolute value accepts an axis pointing either way along global z.
            EXPECT_NEAR(std::fabs(axe[3]), 1.0, 1e-12) << "component " << s.composante;
        } else {
            EXPECT_NEAR(axe[3], 0.0, 1e-12) << "component " << s.composante;
        }
    }
    // The test chooses no component itself, so the check judges the ones already in place after
    // the analysis, and 0 means they are accepted.
    EXPECT_EQ(test_hyperstaticite(), 0);
}

INSTANTIATE_TEST_SUITE_P(Exemples, Suggestions,
                         ::testing::Values(cas_exemple{"four_bar", "four-bar/four-bar.DAT"},
                                           cas_exemple{"slider_crank",
                                                       "slider-crank/slider-crank.DAT"}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Hyperstatisme, SuggestedComponentsMakeTheFourBarStaticStudySolvable)
{
    // A constant torque of 10 N·m on the rocker pivot, held by an unknown motor on the crank
    // pivot: at every position the two powers cancel.
    std::ifstream f(TORVIK_SOURCE_DIR "/examples/four-bar/four-bar.DAT", std::ios::binary);
    std::string texte{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    const std::size_t compte = texte.find("Nombre des efforts: 0");
    ASSERT_NE(compte, std::string::npos);
    // 21 is the length of the text searched for. The new count must equal the number of load
    // blocks appended below.
    texte.replace(compte, 21, "Nombre des efforts: 2");
    texte +=
        "\r\n--- Efforts ---\r\n\r\nNom : Rappel\r\nType : Couple moteur\r\n"
        "Appliqu\xE9 sur la liaison : Pivot D\r\nCouple : 10\r\n\r\n"
        "Nom : Moteur\r\nType : Couple moteur inconnu\r\n"
        "Appliqu\xE9 sur la liaison : Pivot A\r\n\r\n";
    charge_texte(texte);
    // No component is chosen here either: the static study runs on the suggested ones.
    EXPECT_EQ(test_hyperstaticite(), 0);
    // The 12 goes with the loop below, which visits positions 0 to 12, thirteen in all. Change
    // both together.
    const type_etude_struct t{12, etude_statique, 1.0};
    ajoute_type_etude(&t);
    mobilite_struct m{};
    m.liaison = 1;
    m.composante = 1;
    // The crank makes one full turn, so the balance is checked all round the cycle and not at one
    // favourable position.
    m.position_finale = 2.0 * 3.141592653589793;
    ASSERT_EQ(ajoute_mobilite(1, &m), 0);
    // The study and the mobility are set before the calculation starts, and the data are verified
    // before the first position is asked for.
    ASSERT_EQ(init_calcul(), 0);
    ASSERT_EQ(verification_donnees(&analyse), 0);
    for (int32_t i = 0; i <= 12; ++i) {
        ASSERT_EQ(position_suivante(i, nullptr), 0) << i;
        res_effort_struct rappel{}, moteur{};
        ASSERT_EQ(resultats_effort(1, &rappel), 0);
        ASSERT_EQ(resultats_effort(2, &moteur), 0);
        // Without this check, two powers of zero would satisfy the balance below and prove
        // nothing.
        EXPECT_GT(std::fabs(rappel.puissance), 1e-3) << i;
        EXPECT_NEAR(rappel.puissance + moteur.puissance, 0.0, 1e-9) << i;
    }
}

TEST_F(Hyperstatisme, InPlaneComponentsAreRefused)
{
    charge_fichier(TORVIK_SOURCE_DIR "/examples/four-bar/four-bar.DAT");
    // The pivots turn about their frame's x axis (global z): forces along y and z lie in the
    // plane of motion, which statics determines.
    const hyper_struct choix[3] = {{1, 2, 0.0}, {1, 3, 0.0}, {2, 2, 0.0}};
    // Choices are numbered from 1 and the array from 0.
    for (int32_t h = 1; h <= 3; ++h) ASSERT_EQ(ajoute_hyperstaticite(h, &choix[h - 1]), 0);
    // The result is minus the number of unknowns left undetermined. None of these choices helps,
    // so all three remain.
    EXPECT_EQ(test_hyperstaticite(), -3);
}

TEST_F(Hyperstatisme, FourBarSearchKeepsTheRankAndRestoresTheKinds)
{
    charge_fichier(TORVIK_SOURCE_DIR "/examples/four-bar/four-bar.DAT");
    const std::vector<int32_t> avant = types();
    // Slot 0 is not a joint: slots 1 to 4 select the four joints of the mechanism.
    const int32_t parametres[5] = {0, 1, 1, 1, 1};
    // The second argument is the highest degree of hyperstatism a solution may keep, and the
    // result is the number of solutions found.
    const int32_t n = analyse_hyperstaticite(parametres, 3);
    // With no solution the loop below would check nothing and still pass.
    ASSERT_GT(n, 0);
    EXPECT_EQ(types(), avant);
    // The record has a variable length, so it is laid over a buffer of integers with room for the
    // four joints. The buffer must not be resized while solution points into it.
    std::vector<int32_t> tampon(5 + 4, -1);
    auto* solution = reinterpret_cast<solution_hyper_struct*>(tampon.data());
    // Index 0 gives the state before any joint is relaxed, the reference for the solutions
    // numbered from 1.
    ASSERT_EQ(resultat_hyperstaticite(0, solution), 1);
    EXPECT_EQ(solution->degre, 3);
    // The rank is copied out because the following calls write into the same record.
    const int32_t rang_initial = solution->rang;
    for (int32_t i = 1; i <= n; ++i) {
        ASSERT_EQ(resultat_hyperstaticite(i, solution), 1);
        EXPECT_LE(solution->degre, 3);
        EXPECT_LT(solution->degre, 3) << "a solution lowers the hyperstatism";
        // An equal rank shows that the relaxed joints removed redundant constraints only; a lower
        // one would mean that the mechanism gained a motion.
        EXPECT_EQ(solution->rang, rang_initial) << "no mobility added";
    }
    // Only isostatic results.
    const int32_t isostatiques = analyse_hyperstaticite(parametres, 0);
    // The second search replaces the results of the first, so these indexes refer to the new list.
    for (int32_t i = 1; i <= isostatiques; ++i) {
        ASSERT_EQ(resultat_hyperstaticite(i, solution), 1);
        EXPECT_EQ(solution->degre, 0);
    }
    EXPECT_EQ(types(), avant);
}

TEST_F(Hyperstatisme, MoreThanTwelveSelectedJointsAreRefused)
{
    // A ring of 13 is the smallest that goes over the limit when all its joints are selected.
    charge_texte(anneau(13));
    const std::vector<int32_t> avant = types();
    // 14 entries: the unused slot 0 and one for each of the 13 joints.
    std::vector<int32_t> parametres(14, 1);
    // Clears what loading may have left, so that the count below concerns the search alone.
    hote_test::reinitialise();
    EXPECT_EQ(analyse_hyperstaticite(parametres.data(), 3), -1);
    ASSERT_EQ(hote_test::messages.size(), 1u);
    EXPECT_NE(hote_test::messages.back().texte.find("12"), std::string::npos);
    EXPECT_NE(journal().find("Reduire_hyperstaticite"), std::string::npos);
    EXPECT_NE(journal().find("13 joints selected, at most 12"), std::string::npos);
    // A refused search must leave the joint kinds as they were, just as a completed one does.
    EXPECT_EQ(types(), avant);
}

TEST_F(Hyperstatisme, AComponentChosenTwiceImposesItOnce)
{
    // The four-bar's three out-of-plane components of joint 4, one of them chosen twice in
    // place of another: one unknown stays undetermined.
    charge_fichier(TORVIK_SOURCE_DIR "/examples/four-bar/four-bar.DAT");
    // The expected value is the number of distinct components minus 3: two distinct ones give 2 -
    // 3 = -1, a single one gives 1 - 3 = -2.
    const struct {
        const char* quoi;
        hyper_struct choix[3];
        int32_t attendu;
    } cas[] = {
        {"all three", {{4, 6, 0.0}, {4, 1, 0.0}, {4, 5, 0.0}}, 0},
        {"one twice", {{4, 6, 0.0}, {4, 6, 0.0}, {4, 1, 0.0}}, -1},
        {"one three times", {{4, 5, 0.0}, {4, 5, 0.0}, {4, 5, 0.0}}, -2},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        // Each case fills choices 1 to 3 again, so nothing of the case before it remains.
        for (int32_t h = 1; h <= 3; ++h) ASSERT_EQ(ajoute_hyperstaticite(h, &c.choix[h - 1]), 0);
        EXPECT_EQ(test_hyperstaticite(), c.attendu);
    }
}

TEST_F(Hyperstatisme, SearchWithoutSelectionFailsAndKeepsTheKinds)
{
    charge_fichier(TORVIK_SOURCE_DIR "/examples/four-bar/four-bar.DAT");
    const std::vector<int32_t> avant = types();
    // An empty selection fails with the same -1 as one that is too large.
    const int32_t parametres[5] = {0, 0, 0, 0, 0};
    EXPECT_EQ(analyse_hyperstaticite(parametres, 3), -1);
    EXPECT_EQ(types(), avant);
}

}  // namespace
