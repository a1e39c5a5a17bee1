// Tests of the loads of the mechanism model: internal kind per host kind and mode, given
// values, anchors tied to joints, motors and brakes, curve requests and refusals.
#include <cmath>
#include <cstring>
#include <numbers>
#include <typeindex>
#include <typeinfo>

#include "assemblage.h"
#include "attaches.h"
#include "chaines.h"
#include "choix.h"
#include "classes_liaisons.h"
#include "coordonnees.h"
#include "courbes.h"
#include "effort.h"
#include "messages.h"
#include "modele_test.h"
#include "piece.h"

using namespace vorta;
using namespace modele_test;

namespace {

// ---------------------------------------------------------------- loads

class Efforts : public Modele {
protected:
    // Frame, crank, rod, piston; pivots A (frame-crank), B (crank-rod), C (rod-piston), slider
    // D (frame-piston) along global x.
    void SetUp() override
    {
        Modele::SetUp();
        // Parts are numbered from 1 in this order, so Manivelle is 2 and Piston is 4 in the checks
        // below. Seule gets no joint, which the test of a part without a joint relies on.
        ajoute_pieces({"Bati", "Manivelle", "Bielle", "Piston", "Seule"});
        ASSERT_EQ(nouvelle_liaison(liaison(0, "Bati", "Manivelle", 0.0, "A")), 0);
        ASSERT_EQ(nouvelle_liaison(liaison(0, "Manivelle", "Bielle", 0.1, "B")), 0);
        ASSERT_EQ(nouvelle_liaison(liaison(0, "Bielle", "Piston", 0.5, "C")), 0);
        liaison_struct d = liaison(2, "Bati", "Piston", 0.5, "D");
        // The helper's axes are cleared first because the loop below writes the diagonal alone; a
        // leftover term would tilt D's frame away from the global axes.
        std::memset(d.axes, 0, sizeof d.axes);
        for (int k = 0; k < 3; ++k) d.axes[k][k] = 1.0;
        ASSERT_EQ(nouvelle_liaison(d), 0);
    }
    // Loads are numbered from 1, so right after an addition nb_efforts is itself the number of the
    // new load.
    TEffort& charge(int32_t n) { return *vorta::mecanisme.efforts[n]; }
};

// One row pairs a host kind and mode with the internal kind expected, whether the load keeps a
// second part and whether it counts as variable.
struct Tcas_type {
    int32_t type, mode;
    int32_t interne;
    bool deux_pieces, variable;
};

// For types 0 to 3 the internal kind is 3 × type plus 0, 2 or 1 for modes 0, 1 and 2: type 2 mode
// 1 gives 6 + 2 = 8. Type 5 gives 18 whatever its mode here. The last two rows, type 4 mode 2 and
// type 9, match no kind of their own and fall back to internal kind 0 with a single part.
const Tcas_type cas_types[] = {
    {0, 0, 0, false, false}, {0, 1, 2, false, true},  {0, 2, 1, false, false},
    {1, 0, 3, false, false}, {1, 1, 5, false, true},  {1, 2, 4, false, false},
    {2, 0, 6, true, false},  {2, 1, 8, true, true},   {2, 2, 7, true, false},
    {3, 0, 9, true, false},  {3, 1, 11, true, true},  {3, 2, 10, true, false},
    {4, 0, 12, true, false}, {4, 1, 13, true, true},  {5, 0, 18, true, false},
    {5, 1, 18, true, false}, {5, 2, 18, true, false}, {6, 0, 14, true, false},
    {6, 1, 15, false, true}, {7, 0, 19, true, false}, {7, 1, 20, true, true},
    {8, 0, 16, true, false}, {8, 1, 17, true, true},  {4, 2, 0, false, false},
    {9, 0, 0, false, false},
};

TEST_F(Efforts, ChaqueTypeEtModeDonneSonTypeInterne)
{
    for (const Tcas_type& cas : cas_types) {
        SCOPED_TRACE(testing::Message() << "type " << cas.type << " mode " << cas.mode);
        // Loads pile up from row to row, so the checks read the one just added at the end of the
        // list.
        ASSERT_EQ(nouvel_effort(effort(cas.type, cas.mode)), 0);
        const TEffort& e = charge(vorta::mecanisme.nb_efforts);
        EXPECT_EQ(e.type_effort, cas.interne);
        EXPECT_EQ(e.numero, vorta::mecanisme.nb_efforts);
        EXPECT_EQ(e.piece[1], 2);
        // The second part stays 0 for one-part loads even though the record may name one.
        EXPECT_EQ(e.piece[2], cas.deux_pieces ? 4 : 0);
        EXPECT_EQ(effort_variable(e.type_effort), cas.variable);
        EXPECT_EQ(e.liaison[1], 1);
    }
    // The loads of all the rows are still in the model, so the preparation has to accept these
    // internal kinds side by side.
    EXPECT_TRUE(prepare_efforts());
}

// Values are read before prepare_efforts, because the preparation may turn them into another
// frame. They are compared exactly: the record's numbers are copied, not computed.
TEST_F(Efforts, ValeursDonneesParType)
{
    // Empty braces stand for a zero vector, so a row also checks that the side its type does not
    // use stays at zero.
    struct {
        int32_t type, mode;
        vecteur_3 resultante, moment;
    } const cas[] = {
        {0, 0, {{0, -9.81, 0}}, {{2, 0, 0}}},
        {2, 0, {{50, 0, 0}}, {}},
        {2, 1, {{1, 0, 0}}, {}},
        {3, 0, {}, {{4, 0, 0}}},
        {4, 0, {{0.2, 1000, 0}}, {}},
        {6, 0, {}, {{0.1, 1000, 0}}},
        {7, 0, {{12, 0, 0}}, {}},
        {5, 0, {{12, 0, 0}}, {}},
    };
    for (const auto& c : cas) {
        ASSERT_EQ(nouvel_effort(effort(c.type, c.mode)), 0);
        const TEffort& e = charge(vorta::mecanisme.nb_efforts);
        for (int k = 1; k <= 3; ++k) {
            EXPECT_EQ(e.resultante_donnee[k], c.resultante[k]) << c.type;
            EXPECT_EQ(e.moment_donne[k], c.moment[k]) << c.type;
            // The working resultant starts out equal to the given one, before any preparation or
            // curve.
            EXPECT_EQ(e.resultante[k], c.resultante[k]) << c.type;
        }
    }
}

TEST_F(Efforts, AncragesLiesAuxLiaisonsEtRamenes)
{
    ASSERT_EQ(nouvel_effort(effort(4, 0)), 0);  // spring crank - piston
    ASSERT_TRUE(prepare_efforts());
    TEffort& e = charge(1);
    EXPECT_EQ(e.liaison[1], 1);  // the crank's first joint: A
    EXPECT_EQ(e.liaison[2], 3);  // the piston's first joint: C
    // Anchor 1 in the frame of A (x = global z, y = global x, z = global y) from its centre.
    EXPECT_NEAR(e.point_local[1][1], 0.0, 1e-15);
    // The anchor (0.05, 0.02, 0) projected on A's y axis, which is global x, gives 0.05; on its z
    // axis, which is global y, it gives 0.02.
    EXPECT_NEAR(e.point_local[1][2], 0.05, 1e-15);
    EXPECT_NEAR(e.point_local[1][3], 0.02, 1e-15);
    // position_point undoes the projection made by the preparation, so with the joints not yet
    // moved each anchor must come back to the global point of its record.
    for (int i = 1; i <= 2; ++i) {
        position_point(e, i);
        const vecteur_3 attendu = i == 1 ? vecteur_3{{0.05, 0.02, 0}} : vecteur_3{{0.5, 0.03, 0}};
        for (int k = 1; k <= 3; ++k) EXPECT_NEAR(e.point_absolu[i][k], attendu[k], 1e-15);
    }
    // Turning the crank's side of A by 90° about global z carries anchor 1 with it.
    vorta::mecanisme.liaisons[1]->axes[2] =
        produit(vorta::mecanisme.liaisons[1]->axes[0], rotation_z(pi / 2), false, true);
    // The rows of axes are the frame's axes, so the product by the transposed rotation turns each
    // of them by +90° and (0.05, 0.02) goes to (-0.02, 0.05). The local point is unchanged; the
    // absolute one follows the frame.
    position_point(e, 1);
    EXPECT_NEAR(e.point_absolu[1][1], -0.02, 1e-15);
    EXPECT_NEAR(e.point_absolu[1][2], 0.05, 1e-15);

    // A second preparation starts again from the record's points.
    ASSERT_TRUE(prepare_efforts());
    // The same record point measured in the turned axes would give 0.02 here, since A's y axis now
    // lies along global y. Finding 0.05 again shows that the turn does not leak into the local
    // point.
    EXPECT_NEAR(e.point_local[1][2], 0.05, 1e-15);
}

TEST_F(Efforts, ForcesLieesTourneesDansLeRepereDeLaLiaison)
{
    // Both loads carry the same values; type 1 is turned into the joint's frame by the preparation
    // while type 0 stays in global axes.
    ASSERT_EQ(nouvel_effort(effort(1, 0)), 0);
    ASSERT_EQ(nouvel_effort(effort(0, 0)), 0);
    ASSERT_TRUE(prepare_efforts());
    // Joint A's frame rows (0,0,1), (1,0,0), (0,1,0): (0, -9.81, 0) becomes (0, 0, -9.81).
    EXPECT_EQ(charge(1).resultante_donnee[3], -9.81);
    EXPECT_EQ(charge(1).resultante_donnee[2], 0.0);
    // The moment (2, 0, 0) lies along global x, which is A's second axis, hence component 2.
    EXPECT_EQ(charge(1).moment_donne[2], 2.0);
    EXPECT_EQ(charge(2).resultante_donnee[2], -9.81);
}

TEST_F(Efforts, MoteursEtFreins)
{
    ASSERT_EQ(nouvel_effort(effort(3, 0)), 0);
    ASSERT_EQ(nouvel_effort(effort(3, 2)), 0);
    effort_struct frein_glissiere = effort(8, 0);
    // Joint 4 is the slider D and the helper's default is the pivot A, so the two brakes differ by
    // their joint alone.
    frein_glissiere.liaison = 4;
    ASSERT_EQ(nouvel_effort(frein_glissiere), 0);
    ASSERT_EQ(nouvel_effort(effort(8, 0)), 0);
    ASSERT_EQ(nouvel_effort(effort(8, 1)), 0);
    EXPECT_EQ(vorta::mecanisme.liaisons[4]->etat, 6);
    EXPECT_EQ(vorta::mecanisme.liaisons[1]->etat, 6);
    // The brake takes the free unknown of its joint: 4, a translation, for the slider, and 1, a
    // rotation, for the pivot. The same value 4.0 therefore lands in the resultant of one and in
    // the moment of the other.
    EXPECT_EQ(charge(3).composante_frein, 4);
    EXPECT_EQ(charge(3).resultante_donnee[1], 4.0);
    EXPECT_EQ(charge(4).composante_frein, 1);
    EXPECT_EQ(charge(4).moment_donne[1], 4.0);
    ASSERT_TRUE(prepare_efforts());
    EXPECT_EQ(charge(1).moment_donne[1], 4.0);
    EXPECT_EQ(charge(2).moment_donne[3], 1.0);  // x axis of A: global z
    // The preparation must leave the other half of each brake at zero: no moment on the slider, no
    // force on the pivot.
    EXPECT_EQ(charge(3).moment_donne[1], 0.0);
    EXPECT_EQ(charge(3).resultante_donnee[1], 4.0);
    EXPECT_EQ(charge(4).resultante_donnee[1], 0.0);
    EXPECT_EQ(charge(5).moment_donne[3], 1.0);
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(charge(n).point_local[1][1], 0.0);
}

TEST_F(Efforts, DemandesDeCourbes)
{
    struct {
        int32_t type, mode, abscisse, composante;
        uint8_t type_abscisse;
        int32_t unite_x, unite_y1, unite_y2;
        int32_t mode_courbe;
    } const cas[] = {
        {0, 1, 0, 0, abscisse_temps, 4, 5, 6, 0},
        {2, 1, 4, 4, abscisse_position, 2, 5, 6, 0},
        {3, 1, -1, -2, abscisse_vitesse, 1, 5, 6, 0},
        {4, 1, 3, 1, abscisse_longueur, 2, 7, 7, 1},
        // A variable spring's stiffness is integrated along its length whatever the abscissa
        // the host names: time or a joint's speed.
        {4, 1, 0, 0, abscisse_longueur, 2, 7, 7, 1},
        {4, 1, -1, 1, abscisse_longueur, 2, 7, 7, 1},
        {6, 1, -2, 3, abscisse_longueur, 2, 6, 6, 1},
        {7, 1, -4, 4, abscisse_vitesse_loi, 3, 8, 8, 0},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.type);
        // Clears the file names recorded by the host for the previous row; the list compared below
        // must hold this row's two files alone.
        hote_test::reinitialise();
        effort_struct r = effort(c.type, c.mode);
        r.abscisse_courbes = c.abscisse;
        r.composante_abscisse = c.composante;
        std::strcpy(r.fichier_courbe_1, "force.crb");
        std::strcpy(r.fichier_courbe_2, "moment.crb");
        ASSERT_EQ(nouvel_effort(r), 0);
        const TEffort& e = charge(vorta::mecanisme.nb_efforts);
        EXPECT_EQ(e.type_abscisse, c.type_abscisse);
        // A sign on the component is dropped: -2 is stored as 2.
        EXPECT_EQ(e.composante, std::abs(c.composante));
        ASSERT_NE(e.courbe[1], nullptr);
        ASSERT_NE(e.courbe[2], nullptr);
        EXPECT_EQ(e.courbe[1]->unite_abscisse, c.unite_x);
        EXPECT_EQ(e.courbe[1]->unite_ordonnee, c.unite_y1);
        EXPECT_EQ(e.courbe[2]->unite_ordonnee, c.unite_y2);
        EXPECT_EQ(e.courbe[1]->mode, c.mode_courbe);
        // Order matters: the first curve's file is asked for before the second's.
        EXPECT_EQ(hote_test::fichiers_courbe,
                  (std::vector<std::string>{"force.crb", "moment.crb"}));
    }
    hote_test::reinitialise();
    // A variable load without a file name is still accepted; it has no curve and the host is not
    // asked for one.
    effort_struct sans_fichier = effort(0, 1);
    ASSERT_EQ(nouvel_effort(sans_fichier), 0);
    EXPECT_EQ(charge(vorta::mecanisme.nb_efforts).courbe[1], nullptr);
    EXPECT_TRUE(hote_test::requetes_courbe.empty());
}

TEST_F(Efforts, NomsDePieces)
{
    EXPECT_EQ(nouvel_effort(effort(0, 0, "Absente")), -1);
    EXPECT_EQ(nouvel_effort(effort(4, 0, "Manivelle", "Absente")), -1);
    // A refused load must leave no trace in the count, since that count numbers the next one.
    EXPECT_EQ(vorta::mecanisme.nb_efforts, 0);
    ASSERT_EQ(hote_test::messages.size(), 2u);
    EXPECT_NE(hote_test::messages[1].texte.find("Absente"), std::string::npos);
    // One-part loads ignore the second name.
    EXPECT_EQ(nouvel_effort(effort(0, 0, "Manivelle", "Absente")), 0);
    effort_struct sans_liaison = effort(3, 0);
    // The model has four joints, so number 9 designates none and the motor is refused.
    sans_liaison.liaison = 9;
    EXPECT_EQ(nouvel_effort(sans_liaison), -1);
    EXPECT_EQ(vorta::mecanisme.nb_efforts, 1);
    // A linear damper acts between its anchors and needs no joint of its own.
    effort_struct amortisseur = effort(7, 0);
    amortisseur.liaison = 0;
    EXPECT_EQ(nouvel_effort(amortisseur), 0);
}

TEST_F(Efforts, PieceSansLiaisonEchoueAvecMessage)
{
    ASSERT_EQ(nouvel_effort(effort(0, 0, "Seule")), 0);
    // Creation succeeds without a joint; the messages are cleared here so that the count below
    // concerns the preparation alone.
    hote_test::reinitialise();
    EXPECT_FALSE(prepare_efforts());
    ASSERT_EQ(hote_test::messages.size(), 1u);
    // The load's number, 1, and the cause are joined to the sentence with no separator, and the
    // expected text goes through texte_ansi like the accented message it is compared with.
    EXPECT_EQ(
        hote_test::messages[0].texte,
        vorta::texte_ansi(
            "Impossible d'associer une liaison à l'effort1Tentative de normer un vecteur nul."));
    EXPECT_EQ(hote_test::messages[0].type, 256);
}

}  // namespace
