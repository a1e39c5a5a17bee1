// Tests of the structure analysis of whole mechanisms built through the exports: degrees of
// mobility and hyperstatism, suggested and chosen driven motions, loop closure against the
// closed form of the four-bar linkage, and velocities.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "assemblage.h"
#include "choix.h"
#include "cinematique.h"
#include "coordonnees.h"
#include "fermeture.h"
#include "liaison.h"
#include "mobilite.h"
#include "module_state.h"
#include "piece.h"
#include "solveur_test.h"
#include "vorta64.h"

namespace {

using vorta::courant;

// Host codes of the joints used here.
constexpr int32_t code_pivot = 0;
constexpr int32_t code_rotule = 1;
constexpr int32_t code_glissiere = 2;

struct point {
    double x, y;
};

piece_struct piece(const char* nom, point g)
{
    piece_struct p{};
    std::strncpy(p.nom, nom, sizeof p.nom - 1);
    p.masse = 1.0;
    p.centre_gravite[0] = g.x;
    p.centre_gravite[1] = g.y;
    for (int k = 0; k < 3; ++k) {
        p.inertie[k][k] = 0.01;
        p.axes[k][k] = 1.0;
    }
    return p;
}

// A joint whose x axis is ax (the pivot axis or the slide direction), the other two axes
// completing a direct frame.
liaison_struct liaison(int32_t code, const char* nom, point c, const char* p1, const char* p2,
                       bool axe_z = true)
{
    liaison_struct l{};
    l.code_liaison_hote = code;
    std::strncpy(l.nom, nom, sizeof l.nom - 1);
    std::strncpy(l.nom_piece_1, p1, sizeof l.nom_piece_1 - 1);
    std::strncpy(l.nom_piece_2, p2, sizeof l.nom_piece_2 - 1);
    l.centre[0] = c.x;
    l.centre[1] = c.y;
    const double z_axes[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    const double x_axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::memcpy(l.axes, axe_z ? z_axes : x_axes, sizeof l.axes);
    return l;
}

// The four-bar linkage: ground pivots A = (0, 0) and D = (d, 0), crank AB = a, coupler BC = b,
// rocker CD = c, assembled at crank angle 0 with C above the ground line.
struct quadrilatere {
    double a, b, c, d;

    point B(double theta) const { return {a * std::cos(theta), a * std::sin(theta)}; }
    // C: the intersection of the circle of radius b about B and of radius c about D on the
    // left of B → D (the assembly branch).
    point C(double theta) const
    {
        const point b_ = B(theta);
        const double dx = d - b_.x, dy = -b_.y;
        const double l = std::hypot(dx, dy);
        const double m = (b * b - c * c + l * l) / (2 * l);
        const double h = std::sqrt(b * b - m * m);
        return {b_.x + (m * dx - h * dy) / l, b_.y + (m * dy + h * dx) / l};
    }
    double phi(double theta) const
    {
        const point c_ = C(theta);
        return std::atan2(c_.y, c_.x - d);
    }
    double coupleur(double theta) const
    {
        const point b_ = B(theta), c_ = C(theta);
        return std::atan2(c_.y - b_.y, c_.x - b_.x);
    }
};

const quadrilatere manivelle_balancier{0.1, 0.35, 0.25, 0.3};

// A name made of a prefix and a number, built by appending.
std::string numerote(const char* prefixe, int numero)
{
    std::string nom = prefixe;
    nom += std::to_string(numero);
    return nom;
}

class Mecanisme : public SolveurTest {
protected:
    void pieces(const std::vector<std::pair<const char*, point>>& liste)
    {
        for (const auto& [nom, g] : liste) {
            const piece_struct p = piece(nom, g);
            ASSERT_EQ(ajoute_piece(&p), 0);
        }
    }
    void ajoute(const liaison_struct& l) { ASSERT_EQ(ajoute_liaison(&l), 0); }

    // Four pivots, or ball joints at B and C when rotules.
    void construit_quadrilatere(const quadrilatere& q, bool rotules = false)
    {
        const point b = q.B(0), c = q.C(0);
        pieces({{"Bati", {0, 0}},
                {"Manivelle", {b.x / 2, 0}},
                {"Bielle", {(b.x + c.x) / 2, c.y / 2}},
                {"Balancier", {(c.x + q.d) / 2, c.y / 2}}});
        ajoute(liaison(code_pivot, "A", {0, 0}, "Bati", "Manivelle"));
        ajoute(liaison(rotules ? code_rotule : code_pivot, "B", b, "Manivelle", "Bielle"));
        ajoute(liaison(rotules ? code_rotule : code_pivot, "C", c, "Bielle", "Balancier"));
        ajoute(liaison(code_pivot, "D", {q.d, 0}, "Balancier", "Bati"));
    }

    void construit_bielle_manivelle()
    {
        pieces({{"Bati", {0, 0}},
                {"Manivelle", {0.05, 0}},
                {"Bielle", {0.3, 0}},
                {"Piston", {0.5, 0}}});
        ajoute(liaison(code_pivot, "A", {0, 0}, "Bati", "Manivelle"));
        ajoute(liaison(code_pivot, "B", {0.1, 0}, "Manivelle", "Bielle"));
        ajoute(liaison(code_pivot, "C", {0.5, 0}, "Bielle", "Piston"));
        ajoute(liaison(code_glissiere, "D", {0.5, 0}, "Piston", "Bati", false));
    }

    // k parallelogram loops side by side: cranks of length 0.1 pivoted on the frame 0.3
    // apart (O0..Ok, joints 1..k+1), at 60°, their tips joined by couplers (Ai, Bi).
    void construit_chaine(int k)
    {
        constexpr double a = 0.1, d = 0.3, depart = std::numbers::pi / 3;
        const point bout{a * std::cos(depart), a * std::sin(depart)};
        std::vector<std::string> noms = {"Bati"};
        for (int i = 0; i <= k; ++i) noms.push_back(numerote("Manivelle ", i));
        for (int i = 0; i < k; ++i) noms.push_back(numerote("Bielle ", i));
        std::vector<std::pair<const char*, point>> liste;
        for (const std::string& nom : noms) liste.push_back({nom.c_str(), {0.0, 0.0}});
        pieces(liste);
        for (int i = 0; i <= k; ++i)
            ajoute(liaison(code_pivot, numerote("O", i).c_str(), {i * d, 0}, "Bati",
                           noms[1 + i].c_str()));
        for (int i = 0; i < k; ++i) {
            ajoute(liaison(code_pivot, numerote("A", i).c_str(), {i * d + bout.x, bout.y},
                           noms[1 + i].c_str(), noms[2 + k + i].c_str()));
            ajoute(liaison(code_pivot, numerote("B", i).c_str(), {(i + 1) * d + bout.x, bout.y},
                           noms[2 + k + i].c_str(), noms[2 + i].c_str()));
        }
    }

    analyse_struct analyse()
    {
        analyse_struct a{};
        EXPECT_EQ(analyse_preliminaire(&a), 0);
        return a;
    }

    // A kinematic study of k chained loops over 1 s in the given positions, the first crank
    // driven at 1 rad/s, started.
    void demarre_etude_chaine(int k, int32_t positions)
    {
        construit_chaine(k);
        const analyse_struct analyse_ = analyse();
        ASSERT_EQ(analyse_.nb_cycles, k);
        type_etude_struct etude{positions, etude_cinematique, 1.0};
        ajoute_type_etude(&etude);
        mobilite_struct m{};
        m.liaison = 1;
        m.composante = 1;
        m.vitesse_initiale = 1.0;
        ASSERT_EQ(ajoute_mobilite(1, &m), 0);
        analyse_struct verification{};
        ASSERT_EQ(init_calcul(), 0);
        ASSERT_EQ(verification_donnees(&verification), 0);
    }

    void choisit(int32_t n, int32_t liaison_choisie, int32_t composante)
    {
        mobilite_struct m{};
        m.liaison = liaison_choisie;
        m.composante = composante;
        ASSERT_EQ(ajoute_mobilite(n, &m), 0);
    }

    static vorta::Tlsn_liaison& joint(int32_t j) { return *vorta::mecanisme.liaisons[j]; }

    // The closure rows' derivatives f and derivees, written at the current coordinates,
    // against central differences (errors of order h² ≈ 1e-12 on smooth residuals).
    static void compare_aux_differences(const std::vector<double>& f,
                                        const std::vector<std::vector<double>>& derivees)
    {
        const auto inconnues = vorta::inconnues_de_fermeture();
        constexpr double h = 1e-6;
        for (std::size_t u = 0; u < inconnues.size(); ++u) {
            double& q = joint(inconnues[u].liaison).q[courant][inconnues[u].composante];
            const double q0 = q;
            std::vector<double> plus, moins;
            std::vector<std::vector<double>> ignore;
            q = q0 + h;
            vorta::equations_fermeture(plus, ignore);
            q = q0 - h;
            vorta::equations_fermeture(moins, ignore);
            q = q0;
            for (std::size_t e = 0; e < f.size(); ++e)
                EXPECT_NEAR(derivees[e][u], (plus[e] - moins[e]) / (2 * h), 1e-8) << e << " " << u;
        }
    }
};

struct CasDegres {
    const char* nom;
    bool rotules;
    bool bielle_manivelle;
    int32_t ne, nu, rang, mobilite, hyperstatisme;
};

class DegresDesMecanismes : public Mecanisme, public ::testing::WithParamInterface<CasDegres> {};

TEST_P(DegresDesMecanismes, RangMobiliteHyperstatisme)
{
    const CasDegres& cas = GetParam();
    if (cas.bielle_manivelle)
        construit_bielle_manivelle();
    else
        construit_quadrilatere(manivelle_balancier, cas.rotules);
    const analyse_struct a = analyse();
    EXPECT_EQ(vorta::calcul.nb_equations_cinematiques, cas.ne);
    EXPECT_EQ(vorta::calcul.nb_inconnues_cinematiques, cas.nu);
    EXPECT_EQ(vorta::calcul.rang_reference, cas.rang);
    EXPECT_EQ(a.nb_cycles, 1);
    EXPECT_EQ(a.degre_mobilite, cas.mobilite);
    EXPECT_EQ(a.degre_hyperstaticite, cas.hyperstatisme);
    EXPECT_EQ(a.nb_inconnues_cinematiques, 6 + cas.mobilite - cas.hyperstatisme);
    EXPECT_EQ(nombre_chaines_fermees(), 1);
    EXPECT_EQ(nombre_chaines_ouvertes(), 0);
}

INSTANTIATE_TEST_SUITE_P(Mecanismes, DegresDesMecanismes,
                         ::testing::Values(CasDegres{"quadrilatere", false, false, 6, 4, 3, 1, 3},
                                           CasDegres{"deux_rotules", true, false, 6, 8, 6, 2, 0},
                                           CasDegres{"bielle_manivelle", false, true, 6, 4, 3, 1,
                                                     3}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Mecanisme, MouvementsSuggeresTournesDUnRang)
{
    // A serial arm of three pivots: no cycle, every unknown free, in joint order a, b, c.
    pieces({{"Bati", {0, 0}}, {"P2", {0.1, 0}}, {"P3", {0.3, 0}}, {"P4", {0.5, 0}}});
    ajoute(liaison(code_pivot, "A", {0, 0}, "Bati", "P2"));
    ajoute(liaison(code_pivot, "B", {0.2, 0}, "P2", "P3"));
    ajoute(liaison(code_pivot, "C", {0.4, 0}, "P3", "P4"));
    const analyse_struct a = analyse();
    ASSERT_EQ(a.degre_mobilite, 3);
    EXPECT_EQ(a.degre_hyperstaticite, 0);
    const int32_t attendues[] = {3, 1, 2};
    for (int32_t n = 1; n <= 3; ++n) {
        mobilite_struct m{};
        ASSERT_EQ(info_mobilite(n, &m), 0);
        EXPECT_EQ(m.liaison, attendues[n - 1]) << n;
        EXPECT_EQ(m.composante, 1);
    }
}

struct CasChoix {
    const char* nom;
    std::vector<std::pair<int32_t, int32_t>> choix;  // (joint, component) per driven motion
    int32_t attendu;
};

class ChoixDesMouvements : public Mecanisme, public ::testing::WithParamInterface<CasChoix> {};

TEST_P(ChoixDesMouvements, TestMobilite)
{
    construit_quadrilatere(manivelle_balancier, true);
    const analyse_struct a = analyse();
    ASSERT_EQ(a.degre_mobilite, 2);
    const auto& choix = GetParam().choix;
    for (int32_t n = 1; n <= 2; ++n) choisit(n, choix[n - 1].first, choix[n - 1].second);
    EXPECT_EQ(test_mobilite(), GetParam().attendu);
}

INSTANTIATE_TEST_SUITE_P(
    DeuxRotules, ChoixDesMouvements,
    ::testing::Values(
        // The crank and a turn of the coupler about global x at B: independent.
        CasChoix{"independants", {{1, 1}, {2, 2}}, 0},
        // The same component twice: the second finds no unknown left.
        CasChoix{"meme_composante", {{1, 1}, {1, 1}}, 1},
        // A rotation the pivot does not allow.
        CasChoix{"hors_inconnues", {{1, 1}, {4, 2}}, 1},
        // Crank and rocker: the rocker follows the crank, the spin stays free.
        CasChoix{"dependants", {{1, 1}, {4, 1}}, -1}),
    [](const auto& info) { return std::string(info.param.nom); });

// The four-bar with the crank driven: the closure moves the other three pivots.
class QuadrilatereFerme : public Mecanisme {
protected:
    void SetUp() override
    {
        Mecanisme::SetUp();
        construit_quadrilatere(manivelle_balancier);
        analyse();
        choisit(1, 1, 1);
        ASSERT_EQ(test_mobilite(), 0);
    }

    // Rocker angle from the joint coordinates: D has the rocker as part 1 and the frame as
    // part 2, so its coordinate is minus the rocker's turn.
    double phi() const { return manivelle_balancier.phi(0) - joint(4).q[courant][1]; }
};

TEST_F(QuadrilatereFerme, FermeDepuisUnePositionPerturbee)
{
    for (double theta : {0.1, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0}) {
        SCOPED_TRACE(theta);
        joint(1).q[courant][1] = theta;
        joint(2).q[courant][1] += 0.02;
        joint(3).q[courant][1] -= 0.03;
        ASSERT_TRUE(vorta::newton_fermeture());
        EXPECT_NEAR(phi(), manivelle_balancier.phi(theta), 1e-9);
        // The placed frames agree: C as carried by the rocker and by the coupler.
        const point c = manivelle_balancier.C(theta);
        for (int cote = 1; cote <= 2; ++cote) {
            EXPECT_NEAR(joint(3).centres[cote][1], c.x, 1e-9);
            EXPECT_NEAR(joint(3).centres[cote][2], c.y, 1e-9);
        }
        EXPECT_NEAR(joint(1).q[courant][1], theta, 0.0);
    }
}

TEST_F(QuadrilatereFerme, DeriveesExactes)
{
    joint(1).q[courant][1] = 0.7;
    joint(2).q[courant][1] = 0.3;
    joint(3).q[courant][1] = -0.2;
    joint(4).q[courant][1] = 0.1;
    std::vector<double> f;
    std::vector<std::vector<double>> derivees;
    ASSERT_TRUE(vorta::equations_fermeture(f, derivees));
    const auto inconnues = vorta::inconnues_de_fermeture();
    ASSERT_EQ(inconnues.size(), 3u);
    compare_aux_differences(f, derivees);
}

// The same four-bar with the frames of B and C turned about their pivot axis: the changes of
// frame between the joints on the crank, the coupler and the rocker are no longer the
// identity, and the closure gives the same mechanism.
TEST_F(Mecanisme, QuadrilatereAuxReperesTournesFermeDeMeme)
{
    const quadrilatere& q = manivelle_balancier;
    const point b = q.B(0), c = q.C(0);
    pieces({{"Bati", {0, 0}},
            {"Manivelle", {b.x / 2, 0}},
            {"Bielle", {(b.x + c.x) / 2, c.y / 2}},
            {"Balancier", {(c.x + q.d) / 2, c.y / 2}}});
    auto tourne = [](liaison_struct l, double angle) {
        const double y[3] = {std::cos(angle), std::sin(angle), 0.0};
        const double z[3] = {-std::sin(angle), std::cos(angle), 0.0};
        std::memcpy(l.axes[1], y, sizeof y);
        std::memcpy(l.axes[2], z, sizeof z);
        return l;
    };
    ajoute(liaison(code_pivot, "A", {0, 0}, "Bati", "Manivelle"));
    ajoute(tourne(liaison(code_pivot, "B", b, "Manivelle", "Bielle"), 0.5));
    ajoute(tourne(liaison(code_pivot, "C", c, "Bielle", "Balancier"), -1.2));
    ajoute(liaison(code_pivot, "D", {q.d, 0}, "Balancier", "Bati"));
    analyse();
    choisit(1, 1, 1);
    ASSERT_EQ(test_mobilite(), 0);
    for (double theta : {0.3, 0.8, 1.3, 1.8, 2.3, 2.8}) {
        SCOPED_TRACE(theta);
        joint(1).q[courant][1] = theta;
        ASSERT_TRUE(vorta::newton_fermeture());
        // D has the rocker as part 1: its coordinate is minus the rocker's turn.
        EXPECT_NEAR(q.phi(0) - joint(4).q[courant][1], q.phi(theta), 1e-9);
        EXPECT_NEAR(joint(2).q[courant][1], q.coupleur(theta) - q.coupleur(0) - theta, 1e-9);
        const point c_ = q.C(theta);
        for (int cote = 1; cote <= 2; ++cote) {
            EXPECT_NEAR(joint(3).centres[cote][1], c_.x, 1e-9);
            EXPECT_NEAR(joint(3).centres[cote][2], c_.y, 1e-9);
        }
    }
}

// The closure's walks along the cycle follow a change of the driven joint: the rocker driven
// instead of the crank makes the crank a closure unknown, and the cycle closes on the closed
// form with the placed frames agreeing.
TEST_F(Mecanisme, FermetureSuitLeChangementDuMouvementPilote)
{
    const quadrilatere& q = manivelle_balancier;
    construit_quadrilatere(q);
    analyse();
    choisit(1, 1, 1);
    ASSERT_EQ(test_mobilite(), 0);
    joint(1).q[courant][1] = 0.6;
    ASSERT_TRUE(vorta::newton_fermeture());
    EXPECT_NEAR(q.phi(0) - joint(4).q[courant][1], q.phi(0.6), 1e-9);
    choisit(1, 4, 1);
    ASSERT_EQ(test_mobilite(), 0);
    for (double theta : {0.65, 0.7, 0.75}) {
        SCOPED_TRACE(theta);
        // D has the rocker as part 1: its coordinate is minus the rocker's turn.
        joint(4).q[courant][1] = q.phi(0) - q.phi(theta);
        ASSERT_TRUE(vorta::newton_fermeture());
        EXPECT_NEAR(joint(1).q[courant][1], theta, 1e-9);
        const point c = q.C(theta);
        for (int cote = 1; cote <= 2; ++cote) {
            EXPECT_NEAR(joint(3).centres[cote][1], c.x, 1e-9);
            EXPECT_NEAR(joint(3).centres[cote][2], c.y, 1e-9);
        }
    }
}

// Three parallelogram loops side by side (eighteen closure rows, past the small
// elimination): after a closure, the rows written again keep no entry of the eliminated
// system, their derivatives those of central differences, and the cranks stay parallel.
TEST_F(Mecanisme, BouclesEnChaineReecritesApresElimination)
{
    constexpr int k = 3;
    construit_chaine(k);
    const analyse_struct analyse_ = analyse();
    ASSERT_EQ(analyse_.nb_cycles, k);
    choisit(1, 1, 1);
    ASSERT_EQ(test_mobilite(), 0);
    for (double theta : {0.2, 0.5}) {
        SCOPED_TRACE(theta);
        joint(1).q[courant][1] = theta;
        ASSERT_TRUE(vorta::newton_fermeture());
        for (int i = 2; i <= k + 1; ++i) EXPECT_NEAR(joint(i).q[courant][1], theta, 1e-9) << i;
        std::vector<double> f;
        std::vector<std::vector<double>> derivees;
        ASSERT_TRUE(vorta::equations_fermeture(f, derivees));
        ASSERT_EQ(f.size(), 6u * k);
        compare_aux_differences(f, derivees);
    }
}

// A kinematic study of four chained loops: the kinematic reduction takes the closure unknowns
// in another order from one position to the next, and the cranks stay parallel throughout,
// turning at the driven crank's uniform rate.
TEST_F(Mecanisme, BouclesEnChaineSuiviesSurUneEtude)
{
    constexpr int k = 4;
    demarre_etude_chaine(k, 40);
    ASSERT_FALSE(HasFatalFailure());
    for (int32_t n = 0; n <= 40; ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(position_suivante(n, nullptr), 0);
        EXPECT_NEAR(joint(1).q[courant][1], n / 40.0, 1e-9);
        for (int i = 2; i <= k + 1; ++i) {
            EXPECT_NEAR(joint(i).q[courant][1], joint(1).q[courant][1], 1e-9) << i;
            EXPECT_NEAR(joint(i).qp[courant][1], 1.0, 1e-9) << i;
            EXPECT_NEAR(joint(i).qpp[courant][1], 0.0, 1e-9) << i;
        }
    }
}

// The same study with the closure's passes eliminating the records, then a contiguous copy of
// the system: the positions, velocities and accelerations are the same bit for bit, and the
// passes of the second study all eliminated the copy.
TEST_F(Mecanisme, BouclesEnChaineFermeesSurUneCopieContigue)
{
    constexpr int k = 4;
    constexpr int32_t positions = 40;
    auto etude = [&](bool plate, int64_t& passes) {
        EXPECT_EQ(R_a_Z(), 0);
        demarre_etude_chaine(k, positions);
        vorta::elimination_fermeture_plate(plate);
        const int64_t avant = vorta::passes_fermeture_plates();
        std::vector<uint64_t> valeurs;
        for (int32_t n = 0; n <= positions; ++n) {
            EXPECT_EQ(position_suivante(n, nullptr), 0) << n;
            for (int32_t j = 1; j <= vorta::mecanisme.nb_liaisons; ++j)
                for (const auto* x : {&joint(j).q, &joint(j).qp, &joint(j).qpp})
                    for (int c = 1; c <= 6; ++c)
                        valeurs.push_back(std::bit_cast<uint64_t>((*x)[courant][c]));
        }
        passes = vorta::passes_fermeture_plates() - avant;
        vorta::elimination_fermeture_plate(true);
        return valeurs;
    };
    int64_t passes_records = 0, passes_copie = 0;
    const std::vector<uint64_t> records = etude(false, passes_records);
    const std::vector<uint64_t> copie = etude(true, passes_copie);
    EXPECT_EQ(passes_records, 0);
    EXPECT_GT(passes_copie, positions);
    EXPECT_EQ(copie, records);
}

TEST_F(QuadrilatereFerme, BoucleImpossibleGardeLaPosition)
{
    // A crank longer than the other links allow at half a turn: B D = 0.4 > b + c.
    R_a_Z();
    const quadrilatere court{0.2, 0.15, 0.15, 0.3};
    construit_quadrilatere(court);
    analyse();
    choisit(1, 1, 1);
    ASSERT_EQ(test_mobilite(), 0);
    joint(1).q[courant][1] = 0.3;
    ASSERT_TRUE(vorta::newton_fermeture());
    std::vector<double> avant;
    for (int32_t j = 1; j <= 4; ++j) avant.push_back(joint(j).q[courant][1]);
    const vorta::vecteur_3 c_avant = joint(3).centres[2];
    // The driven crank predicted to 2.8 rad over a step of 1 s.
    vorta::copie_etat(vorta::precedent, courant);
    joint(1).qp[courant][1] = 2.8 - 0.3;
    EXPECT_FALSE(vorta::position_geometrique(1.0));
    for (int32_t j = 1; j <= 4; ++j) EXPECT_EQ(joint(j).q[courant][1], avant[j - 1]) << j;
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(joint(3).centres[2][k], c_avant[k], 1e-12);
}

TEST_F(QuadrilatereFerme, BoucleRetourneeNEstPasFermee)
{
    // Half a turn on the crank with the other pivots unchanged: the loop rotation is a half
    // turn about the pivot axis, whose terms (1,3), (2,1), (3,2) are all zero; Newton keeps
    // that half turn while it closes the translation.
    joint(1).q[courant][1] = std::numbers::pi;
    EXPECT_FALSE(vorta::newton_fermeture());
}

TEST_F(QuadrilatereFerme, RapportDesVitesses)
{
    for (double theta : {0.2, 0.8, 1.4, 2.0, 2.6}) {
        SCOPED_TRACE(theta);
        joint(1).q[courant][1] = theta;
        ASSERT_TRUE(vorta::newton_fermeture());
        constexpr double omega_2 = 3.0;
        joint(1).vitesse[courant][1] = omega_2;
        // NU − rank: the one unknown left to the driven motion.
        ASSERT_EQ(vorta::resolution_cinematique(0.0, true), 1);
        // Angular velocity ratio of the four-bar from the instantaneous centres.
        const quadrilatere& q = manivelle_balancier;
        const double t3 = q.coupleur(theta), t4 = q.phi(theta);
        const double attendu = omega_2 * q.a * std::sin(theta - t3) / (q.c * std::sin(t4 - t3));
        const double omega_4 = -joint(4).vitesse[courant][1];
        EXPECT_NEAR(omega_4 / attendu, 1.0, 1e-10);
        // The rocker's absolute angular velocity, about global z.
        EXPECT_NEAR(vorta::mecanisme.pieces[4]->vitesse[3] / attendu, 1.0, 1e-10);
        EXPECT_NEAR(vorta::mecanisme.pieces[4]->vitesse[1], 0.0, 1e-12);
    }
}

}  // namespace

namespace {

// The slider-crank: crank r = 0.1 about A, rod l = 0.4, piston on the x axis.
class BielleManivelle : public Mecanisme {
protected:
    void SetUp() override
    {
        Mecanisme::SetUp();
        construit_bielle_manivelle();
        analyse();
        choisit(1, 1, 1);
        ASSERT_EQ(test_mobilite(), 0);
    }
    static constexpr double r = 0.1, l = 0.4;
    // The slider D has the piston as part 1 and the frame as part 2: its translation is
    // minus the piston's travel from its assembly at x = 0.5.
    double x() const { return 0.5 - joint(4).q[courant][4]; }
};

TEST_F(BielleManivelle, PositionEtVitesseDuPiston)
{
    for (double theta : {0.3, 0.9, 1.5, 2.1, 2.7}) {
        SCOPED_TRACE(theta);
        joint(1).q[courant][1] = theta;
        ASSERT_TRUE(vorta::newton_fermeture());
        const double d = std::sqrt(l * l - r * r * std::sin(theta) * std::sin(theta));
        EXPECT_NEAR(x(), r * std::cos(theta) + d, 1e-9);
        constexpr double omega = 2.0;
        joint(1).vitesse[courant][1] = omega;
        ASSERT_EQ(vorta::resolution_cinematique(0.0, true), 1);
        const double x_point =
            -omega * (r * std::sin(theta) + r * r * std::sin(theta) * std::cos(theta) / d);
        EXPECT_NEAR(-joint(4).vitesse[courant][4], x_point, 1e-10);
        EXPECT_NEAR(vorta::mecanisme.pieces[4]->vitesse[4], x_point, 1e-10);
    }
}

TEST_F(BielleManivelle, TransfertSurLaRotationLaPlusSimpleQuiBouge)
{
    // The motion on the crank pivot moves to the last pivot that turns under it: the rod-piston
    // pivot C, which turns at the rod's rate r·cosθ·ω/d; at θ = π/2 the rod only translates, C
    // stands still and the motion goes to the crank-rod pivot B, at −ω. The slider D is a
    // translation: never preferred to a pivot.
    constexpr double omega = 2.0;
    struct cas {
        double theta;
        int32_t liaison;
    };
    for (const cas c : {cas{0.9, 3}, cas{std::numbers::pi / 2, 2}}) {
        SCOPED_TRACE(c.theta);
        vorta::Tmobilite& m = *vorta::mecanisme.mobilites[1];
        m.liaison = 1;
        m.composante = 1;
        joint(1).q[courant][1] = c.theta;
        ASSERT_TRUE(vorta::newton_fermeture());
        joint(1).vitesse[courant][1] = joint(1).qp[courant][1] = omega;
        joint(1).restitution = 0.6;
        joint(1).restitution_courante = 0.0;
        vorta::calcul.pas_nominal = 1.0;
        vorta::calcul.pas_calcul = 0.25;
        const int32_t libres = vorta::calcul.nb_mobilites_libres;
        ASSERT_EQ(vorta::transfere_mobilite(1, true), 1);
        EXPECT_EQ(m.liaison, c.liaison);
        EXPECT_EQ(m.composante, 1);
        EXPECT_EQ(m.type_mouvement, vorta::mouvement_uniforme);
        const double d = std::sqrt(l * l - r * r * std::sin(c.theta) * std::sin(c.theta));
        const double attendu = c.liaison == 3 ? r * std::cos(c.theta) * omega / d : -omega;
        EXPECT_NEAR(m.vitesse_initiale, attendu, 1e-10);
        // The crank's own rate is left as it was.
        EXPECT_EQ(joint(1).qp[courant][1], omega);
        EXPECT_EQ(joint(1).restitution_courante, 0.6);
        EXPECT_NEAR(vorta::calcul.pas_calcul, 0.75, 1e-15);
        EXPECT_EQ(vorta::calcul.nb_mobilites_libres, libres);
    }
}

TEST_F(Mecanisme, SansCycleLaFermetureNeCorrigeRien)
{
    pieces({{"Bati", {0, 0}}, {"P2", {0.1, 0}}, {"P3", {0.3, 0}}});
    ajoute(liaison(code_pivot, "A", {0, 0}, "Bati", "P2"));
    ajoute(liaison(code_pivot, "B", {0.2, 0}, "P2", "P3"));
    analyse();
    joint(1).q[courant][1] = 0.4;
    joint(2).q[courant][1] = -0.1;
    ASSERT_TRUE(vorta::newton_fermeture());
    EXPECT_EQ(joint(1).q[courant][1], 0.4);
    EXPECT_EQ(joint(2).q[courant][1], -0.1);
    // The second pivot is carried round by the first: B at 0.2 m turned by 0.4 rad.
    EXPECT_NEAR(joint(2).centres[1][1], 0.2 * std::cos(0.4), 1e-12);
    EXPECT_NEAR(joint(2).centres[1][2], 0.2 * std::sin(0.4), 1e-12);
}

TEST_F(Mecanisme, ListesDesChainesParLesExports)
{
    construit_quadrilatere(manivelle_balancier);
    analyse();
    ASSERT_EQ(longueur_chaine_fermee(1), 4);
    EXPECT_EQ(longueur_chaine_fermee(0), -1);
    EXPECT_EQ(longueur_chaine_fermee(2), -1);
    EXPECT_EQ(longueur_chaine_ouverte(1), -1);
    std::vector<int32_t> tableau(6, -7);
    EXPECT_EQ(liste_chaine_fermee(0, tableau.data(), 5), -1);
    EXPECT_EQ(liste_chaine_fermee(2, tableau.data(), 5), -1);
    // A buffer whose highest index is below the chain's length is refused untouched.
    EXPECT_EQ(liste_chaine_fermee(1, tableau.data(), 3), -1);
    EXPECT_EQ(tableau, std::vector<int32_t>(6, -7));
    EXPECT_EQ(liste_chaine_fermee(1, tableau.data(), 4), 4);
    EXPECT_EQ(tableau, (std::vector<int32_t>{-7, 1, 2, 3, 4, -7}));
}

}  // namespace

namespace {

TEST_F(Mecanisme, AccelerationDUnBrasADeuxPivots)
{
    // Two links of 0.2 m about global z; the tip part's centre of gravity at its far end.
    pieces({{"Bati", {0, 0}}, {"P2", {0.1, 0}}, {"P3", {0.4, 0}}});
    ajoute(liaison(code_pivot, "A", {0, 0}, "Bati", "P2"));
    ajoute(liaison(code_pivot, "B", {0.2, 0}, "P2", "P3"));
    analyse();
    const double q[] = {0.0, 0.7, -0.4}, qp[] = {0.0, 1.5, -2.0}, qpp[] = {0.0, 0.8, 3.0};
    for (int32_t j = 1; j <= 2; ++j) {
        joint(j).q[courant][1] = q[j];
        joint(j).qp[courant][1] = qp[j];
        joint(j).qpp[courant][1] = qpp[j];
    }
    ASSERT_TRUE(vorta::newton_fermeture());
    vorta::vitesses_depuis_derivees();
    vorta::Vitesse_absolue();
    // The rate of a pivot's angle turns about its axis (the numeric core keeps these rows).
    for (int32_t j = 1; j <= 2; ++j) joint(j).jacobien_rotation[1] = joint(j).axes[1][1];
    vorta::Acceleration_absolue();
    constexpr double l = 0.2;
    const double t1 = q[1], t12 = q[1] + q[2];
    const double w1 = qp[1], w12 = qp[1] + qp[2], a1 = qpp[1], a12 = qpp[1] + qpp[2];
    const double ax = l * (-a1 * std::sin(t1) - w1 * w1 * std::cos(t1)) +
                      l * (-a12 * std::sin(t12) - w12 * w12 * std::cos(t12));
    const double ay = l * (a1 * std::cos(t1) - w1 * w1 * std::sin(t1)) +
                      l * (a12 * std::cos(t12) - w12 * w12 * std::sin(t12));
    const auto& tip = *vorta::mecanisme.pieces[3];
    EXPECT_NEAR(tip.vitesse[3], w12, 1e-12);
    EXPECT_NEAR(tip.vitesse[4], -l * (w1 * std::sin(t1) + w12 * std::sin(t12)), 1e-12);
    EXPECT_NEAR(tip.acceleration[3], a12, 1e-12);
    EXPECT_NEAR(tip.acceleration[4], ax, 1e-12);
    EXPECT_NEAR(tip.acceleration[5], ay, 1e-12);
    EXPECT_NEAR(tip.acceleration[6], 0.0, 1e-12);
}

}  // namespace

namespace {

struct CasFichier {
    const char* fichier;
    int32_t mobilite, hyperstatisme;
};

class MecanismeDuFichier : public Mecanisme, public ::testing::WithParamInterface<CasFichier> {};

TEST_P(MecanismeDuFichier, AnalyseLesDegres)
{
    const std::string fichier =
        std::string(TORVIK_SOURCE_DIR) + "/solver/tests/data/" + GetParam().fichier;
    ASSERT_EQ(lecture_fichier_mecanisme(fichier.c_str()), 0);
    const analyse_struct a = analyse();
    EXPECT_EQ(a.nb_cycles, 1);
    EXPECT_EQ(a.degre_mobilite, GetParam().mobilite);
    EXPECT_EQ(a.degre_hyperstaticite, GetParam().hyperstatisme);
}

INSTANTIATE_TEST_SUITE_P(Fichiers, MecanismeDuFichier,
                         ::testing::Values(CasFichier{"quatre_barres.DAT", 1, 3},
                                           CasFichier{"bielle_manivelle.DAT", 1, 3}),
                         [](const auto& info) {
                             const std::string nom = info.param.fichier;
                             return nom.substr(0, nom.find('.'));
                         });

}  // namespace

namespace {

TEST_F(Mecanisme, LesAnalysesOublientUnDecollementEnAttente)
{
    // A release left pending by a study does not outlive a new analysis of either kind.
    construit_quadrilatere(manivelle_balancier);
    vorta::calcul.decollement_en_attente = true;
    analyse();
    EXPECT_FALSE(vorta::calcul.decollement_en_attente);
    choisit(1, 4, 1);
    evolution_mecanisme();
    vorta::calcul.decollement_en_attente = true;
    ASSERT_EQ(analyse_secondaire(), 0);
    EXPECT_FALSE(vorta::calcul.decollement_en_attente);
}

TEST_F(Mecanisme, AnalyseSecondaireGardeLesChainesEtLHyperstatisme)
{
    construit_quadrilatere(manivelle_balancier);
    analyse();
    choisit(1, 4, 1);
    evolution_mecanisme();
    ASSERT_EQ(analyse_secondaire(), 0);
    EXPECT_EQ(vorta::calcul.rang_reference, 3);
    EXPECT_EQ(vorta::mecanisme.degre_mobilite, 1);
    EXPECT_EQ(vorta::mecanisme.degre_hyperstaticite, 3);
    EXPECT_EQ(nombre_chaines_fermees(), 1);
    // The choice gives way to the suggestion again.
    mobilite_struct m{};
    ASSERT_EQ(info_mobilite2(1, &m), 0);
    EXPECT_EQ(m.liaison, vorta::mecanisme.mobilites[1]->liaison_proposee);
}

}  // namespace

namespace {

constexpr int32_t code_contact = 22;
constexpr int32_t code_pt_plan = 28;

struct CasReserves {
    const char* nom;
    std::vector<int32_t> codes;  // joints added between the frame and the lever
    // (joint, component, kind) of each record after the driven motions
    std::vector<std::array<int32_t, 3>> apres;
};

// A host whose surfaces pass through every point asked about: a contact joint touches where
// it stands.
int32_t surface_sur_place(int32_t, void* bloc)
{
    auto* b = static_cast<bloc_contact_surface*>(bloc);
    b->normale[2] = 1.0;
    return 1;
}
int32_t placement_sur_place(int32_t, void*) { return 0; }

class ReservesDesLiaisonsUnilaterales : public Mecanisme,
                                        public ::testing::WithParamInterface<CasReserves> {};

TEST_P(ReservesDesLiaisonsUnilaterales, EnregistrementsApresLesMouvements)
{
    pieces({{"Bati", {0, 0}}, {"Levier", {0.1, 0}}});
    ajoute(liaison(code_pivot, "A", {0, 0}, "Bati", "Levier"));
    for (int32_t code : GetParam().codes) {
        liaison_struct u = liaison(code, "U", {0.2, 0}, "Levier", "Bati", false);
        if (code == code_contact) {
            u.contact_came = surface_sur_place;
            u.placement_contact = placement_sur_place;
        }
        ASSERT_EQ(vorta::nouvelle_liaison(u), 0);
    }
    analyse();
    const auto& apres = GetParam().apres;
    ASSERT_EQ(vorta::mecanisme.mobilites.size(),
              vorta::mecanisme.degre_mobilite + 1 + apres.size());
    for (std::size_t k = 0; k < apres.size(); ++k) {
        const auto& m = *vorta::mecanisme.mobilites[vorta::mecanisme.degre_mobilite + 1 + k];
        EXPECT_EQ(m.liaison, apres[k][0]) << k;
        EXPECT_EQ(m.composante, apres[k][1]) << k;
        EXPECT_EQ(m.type_mouvement, apres[k][2]) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Unilaterales, ReservesDesLiaisonsUnilaterales,
    ::testing::Values(
        CasReserves{"un_point_plan", {code_pt_plan}, {{2, 1, 0}}},
        CasReserves{"deux_contacts", {code_contact, code_contact}, {{2, 4, 3}, {3, 4, 3}}},
        CasReserves{"point_plan_et_contact", {code_pt_plan, code_contact}, {{3, 4, 3}, {2, 1, 0}}}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace

namespace {

TEST_F(QuadrilatereFerme, InfluenceDUnMouvementSeul)
{
    joint(1).q[courant][1] = 0.6;
    ASSERT_TRUE(vorta::newton_fermeture());
    joint(1).vitesse[courant][1] = 5.0;
    joint(1).qp[courant][1] = 4.0;
    ASSERT_EQ(vorta::influence_mobilite(1), 1);
    // The joints move as the crank turning at the marker rate; the crank's own rate is back.
    const quadrilatere& q = manivelle_balancier;
    const double t3 = q.coupleur(0.6), t4 = q.phi(0.6);
    const double rapport = q.a * std::sin(0.6 - t3) / (q.c * std::sin(t4 - t3));
    EXPECT_NEAR(-joint(4).vitesse[courant][1], 1.23456789 * rapport, 1e-10);
    EXPECT_EQ(joint(1).vitesse[courant][1], 5.0);
    EXPECT_EQ(joint(1).qp[courant][1], 4.0);
    EXPECT_TRUE(vorta::mecanisme.mobilites[1]->active);
}

TEST_F(QuadrilatereFerme, LigneSurUneComposanteSansInconnue)
{
    const double coefficients[7] = {0, 1, 2, 3, 4, 5, 6};
    int32_t ligne = 4;
    EXPECT_EQ(
        vorta::remplissage_ligne(vorta::calcul.matrice_cinematique, {1}, ligne, 1, coefficients),
        0);
    EXPECT_EQ(ligne, 5);
    EXPECT_TRUE(journal().empty());
    // A pivot has no rotation about y.
    EXPECT_EQ(
        vorta::remplissage_ligne(vorta::calcul.matrice_cinematique, {2}, ligne, 1, coefficients),
        -1);
    // The log is Windows-1252 text.
    EXPECT_NE(journal().find("remplissage_ligne en cin\xE9matique "), std::string::npos);
    // A row past the six closure equations would overwrite the unknowns' identities.
    ligne = 6;
    EXPECT_EQ(
        vorta::remplissage_ligne(vorta::calcul.matrice_cinematique, {1}, ligne, 1, coefficients),
        -1);
    const auto& record = *vorta::calcul.matrice_cinematique[1];
    EXPECT_GE(record.valeurs[vorta::calcul.nb_equations_cinematiques + 1], 1.0);
}

}  // namespace

namespace {

TEST_F(QuadrilatereFerme, MouvementInactifNApporteRien)
{
    joint(1).q[courant][1] = 0.6;
    ASSERT_TRUE(vorta::newton_fermeture());
    joint(1).vitesse[courant][1] = 3.0;
    vorta::mecanisme.mobilites[1]->active = false;
    EXPECT_EQ(vorta::resolution_cinematique(0.0, true), 1);
    vorta::mecanisme.mobilites[1]->active = true;
    EXPECT_EQ(vorta::calcul.rang_cinematique, 3);
    for (int32_t j = 2; j <= 4; ++j) EXPECT_EQ(joint(j).vitesse[courant][1], 0.0) << j;
}

TEST_F(QuadrilatereFerme, TroisiemeVitesseCardanExtrapoleePresDuBlocage)
{
    vorta::Tlsn_liaison& l = joint(2);
    l.q[courant][2] = std::numbers::pi / 2;
    l.qp[vorta::precedent][3] = 0.5;
    l.qpp[vorta::precedent][3] = 2.0;
    l.vitesse[courant][1] = 1.0;
    vorta::derivees_depuis_vitesses(0.1);
    EXPECT_DOUBLE_EQ(l.qp[courant][3], 0.5 + 0.1 * 2.0);
    EXPECT_DOUBLE_EQ(l.qp[courant][1], 1.0 - l.qp[courant][3]);
}

}  // namespace

namespace {

// What the velocity solution and the absolute motion leave: every joint's twist, every
// part's twist and acceleration, and the system's sizes.
std::vector<double> etat_cinematique()
{
    std::vector<double> v;
    for (int32_t j = 1; j <= vorta::mecanisme.nb_liaisons; ++j) {
        const auto& l = *vorta::mecanisme.liaisons[j];
        v.insert(v.end(), l.vitesse[courant], l.vitesse[courant] + 7);
    }
    for (int32_t p = 1; p <= vorta::mecanisme.nb_pieces; ++p) {
        const auto& x = *vorta::mecanisme.pieces[p];
        v.insert(v.end(), x.vitesse, x.vitesse + 7);
        v.insert(v.end(), x.acceleration, x.acceleration + 7);
        v.push_back(x.atteinte ? 1.0 : 0.0);
    }
    v.push_back(vorta::calcul.nb_equations_cinematiques);
    v.push_back(vorta::calcul.nb_inconnues_cinematiques);
    v.push_back(vorta::calcul.rang_cinematique);
    return v;
}

// The joints' coordinates every solution starts from.
std::vector<std::array<double, 7>> depart;

void garde_depart()
{
    depart.assign(static_cast<size_t>(vorta::mecanisme.nb_liaisons) + 1, {});
    for (int32_t j = 1; j <= vorta::mecanisme.nb_liaisons; ++j)
        std::copy_n(vorta::mecanisme.liaisons[j]->q[courant], 7, depart[j].begin());
}

// One velocity and acceleration solution at crank angle theta from the kept coordinates, with
// the kept layouts or without them, inside a position step when figee; the loop closed first
// when fermer (otherwise the mechanism stays where it was placed).
std::vector<double> solution(double theta, bool gardees, bool figee, bool fermer = true)
{
    vorta::dispositions_cinematiques(gardees);
    for (int32_t j = 1; j <= vorta::mecanisme.nb_liaisons; ++j)
        std::copy(depart[j].begin(), depart[j].end(), vorta::mecanisme.liaisons[j]->q[courant]);
    auto& crank = *vorta::mecanisme.liaisons[1];
    crank.q[courant][1] = theta;
    crank.qp[courant][1] = 2.5;
    crank.qpp[courant][1] = -1.5;
    if (fermer) {
        EXPECT_TRUE(vorta::newton_fermeture());
    }
    crank.vitesse[courant][1] = 2.5;
    std::vector<double> v;
    {
        std::optional<vorta::structure_figee> pas;
        if (figee) pas.emplace();
        EXPECT_GE(vorta::resolution_cinematique(0.0, true), 0);
        for (int32_t j = 1; j <= vorta::mecanisme.nb_liaisons; ++j) {
            auto& l = *vorta::mecanisme.liaisons[j];
            l.jacobien_rotation[1] = l.axes[1][1];
            l.qpp[courant][1] = 0.25 * j;
        }
        vorta::Acceleration_absolue();
        v = etat_cinematique();
    }
    vorta::dispositions_cinematiques(true);
    return v;
}

// The layouts kept for a structure give the bits of the full build and traversal, and are
// worked out again when the structure changes: another arrival joint, another mechanism.
TEST_F(QuadrilatereFerme, DispositionsGardeesMemesBitsQueLeCalculComplet)
{
    garde_depart();
    for (double theta : {0.3, 0.6, 0.9}) {
        SCOPED_TRACE(theta);
        const std::vector<double> complet = solution(theta, false, false);
        EXPECT_EQ(solution(theta, true, false), complet);
        EXPECT_EQ(solution(theta, true, true), complet);
        EXPECT_EQ(solution(theta, true, true), complet);
    }
    // The rocker reached through the frame pivot D instead of C.
    auto& balancier = *vorta::mecanisme.pieces[4];
    const int32_t arrivee = balancier.liaison_arrivee;
    balancier.liaison_arrivee = arrivee == 3 ? 4 : 3;
    const std::vector<double> complet = solution(0.9, false, false);
    EXPECT_EQ(solution(0.9, true, true), complet);
    balancier.liaison_arrivee = arrivee;
    EXPECT_EQ(solution(0.9, true, false), solution(0.9, false, false));

    // A joint's unknown list changed inside a step, as a contact changes it: the columns are
    // laid out again within the step (the mechanism left where it is placed).
    {
        const vorta::structure_figee pas;
        EXPECT_EQ(solution(0.9, true, true), solution(0.9, false, true));
        joint(2).fixe_inconnues(vorta::l_rotule, vorta::l_rotule);
        ASSERT_TRUE(vorta::alloue_systeme_cinematique(vorta::mecanisme, vorta::calcul));
        const std::vector<double> rotule = solution(0.9, false, true, false);
        EXPECT_EQ(solution(0.9, true, true, false), rotule);
        joint(2).fixe_inconnues(vorta::l_piv, vorta::l_piv);
        const std::vector<double> pivot = solution(0.9, false, true, false);
        EXPECT_NE(pivot, rotule);
        EXPECT_EQ(solution(0.9, true, true, false), pivot);
    }

    // Another mechanism in the same tables.
    ASSERT_EQ(R_a_Z(), 0);
    construit_bielle_manivelle();
    analyse();
    choisit(1, 1, 1);
    ASSERT_EQ(test_mobilite(), 0);
    garde_depart();
    const std::vector<double> bielle = solution(0.6, false, false);
    EXPECT_EQ(solution(0.6, true, true), bielle);
    EXPECT_EQ(solution(0.6, true, false), bielle);
}

// Every joint's coordinates and frames after a closure from the kept coordinates, each joint
// but the first turned by ecart times its number, with the small elimination keeping to the
// rows the loops wrote something in or reading every row; as bits, so that a zero's sign counts.
std::vector<uint64_t> fermeture_depuis_depart(double ecart, bool lignes_suivies)
{
    vorta::lignes_fermeture_suivies(lignes_suivies);
    for (int32_t j = 1; j <= vorta::mecanisme.nb_liaisons; ++j) {
        std::copy(depart[j].begin(), depart[j].end(), vorta::mecanisme.liaisons[j]->q[courant]);
        if (j > 1) vorta::mecanisme.liaisons[j]->q[courant][1] += ecart * j;
    }
    EXPECT_TRUE(vorta::newton_fermeture());
    vorta::lignes_fermeture_suivies(true);
    std::vector<uint64_t> bits;
    auto garde = [&](const double* v, int n) {
        for (int i = 0; i < n; ++i) bits.push_back(std::bit_cast<uint64_t>(v[i]));
    };
    for (int32_t j = 1; j <= vorta::mecanisme.nb_liaisons; ++j) {
        const auto& l = *vorta::mecanisme.liaisons[j];
        garde(l.q[courant], 7);
        for (int cote = 1; cote <= 2; ++cote) {
            garde(l.centres[cote].c, 3);
            for (int i = 1; i <= 3; ++i) garde(l.axes[cote][i].c, 3);
        }
    }
    return bits;
}

// The closure's small elimination over the rows the loops wrote something in gives the bits
// of the elimination over every row: on the planar four-bar (three rows of zeros in every
// record), on the four-bar with ball joints at B and C (a spatial loop) and on two chained
// parallelograms (two loops, each one's rows zeros in the other's records).
TEST_F(Mecanisme, FermetureSurLesLignesEcritesMemesBitsQueSurToutes)
{
    auto compare = [](const char* nom) {
        SCOPED_TRACE(nom);
        garde_depart();
        for (double ecart : {0.0, 0.01, -0.03}) {
            SCOPED_TRACE(ecart);
            const std::vector<uint64_t> toutes = fermeture_depuis_depart(ecart, false);
            EXPECT_EQ(fermeture_depuis_depart(ecart, true), toutes);
        }
    };
    construit_quadrilatere(manivelle_balancier);
    analyse();
    choisit(1, 1, 1);
    ASSERT_EQ(test_mobilite(), 0);
    joint(1).q[courant][1] = 0.8;
    compare("quadrilatere");

    ASSERT_EQ(R_a_Z(), 0);
    construit_quadrilatere(manivelle_balancier, true);
    analyse();
    choisit(1, 1, 1);
    choisit(2, 2, 2);
    ASSERT_EQ(test_mobilite(), 0);
    joint(1).q[courant][1] = 0.8;
    compare("rotules");

    ASSERT_EQ(R_a_Z(), 0);
    construit_chaine(2);
    analyse();
    choisit(1, 1, 1);
    ASSERT_EQ(test_mobilite(), 0);
    joint(1).q[courant][1] = 0.2;
    compare("chaine");
}

}  // namespace
