// Tests of the parts of the mechanism model: set-up, inertia moved to the centre of gravity,
// placement from the arrival joint, relative rotation, integration and kinetic energy.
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

// ---------------------------------------------------------------- parts

TEST_F(Modele, NouvellePiece)
{
    // Parts are numbered from 1 in the order they are added, so the frame takes number 1 and the
    // crank is read back at index 2.
    ASSERT_EQ(nouvelle_piece(piece("Bati")), 0);
    ASSERT_EQ(nouvelle_piece(piece("Manivelle", 0.25, 3.0)), 0);
    const Tpiece& p = *vorta::mecanisme.pieces[2];
    EXPECT_EQ(p.nom, "Manivelle");
    EXPECT_EQ(p.masse, 3.0);
    // Index 0 is a filler for the 1-based vectors. Components 1 to 3 are the angles and 4 to 6 the
    // centre of gravity, so the 0.25 given to piece() must land in component 4.
    const double attendu[7] = {0, 0, 0, 0, 0.25, 0, 0};
    for (int k = 1; k <= 6; ++k) {
        EXPECT_EQ(p.position[k], attendu[k]);
        EXPECT_EQ(p.vitesse[k], 0.0);
        EXPECT_EQ(p.acceleration[k], 0.0);
    }
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) EXPECT_EQ(p.orientation[i][j], i == j ? 1.0 : 0.0);
    }
}

// One chain from the frame through joint 1.
void chaine_simple()
{
    // Chains are numbered from 1 like the other tables, so slot 0 stays empty and two slots hold
    // one chain. The parts and joint 1 must exist before rattache_pieces() walks it.
    vorta::calcul.chaines.resize(2);
    vorta::calcul.chaines[1] = std::make_shared<chn_struct>();
    vorta::calcul.chaines[1]->n = 1;
    vorta::calcul.chaines[1]->pieces = {1, 2, 0};
    vorta::calcul.chaines[1]->liaisons = {0, 1, 0};
    vorta::calcul.nb_chaines = 1;
}

TEST_F(Modele, InertieTransporteeAuCentreDeGravite)
{
    // A body whose inertia at G on the global axes is diag(1, 2, 3) kg·m², mass 2 kg, G at d
    // from the base origin; the record gives it at the origin on base axes turned by 30°.
    const double m = 2.0;
    // Here d² = 0.14, so the parallel-axis terms give io[1][1] = 1 + 2·0.14 − 2·0.01 = 1.26 and
    // io[1][2] = −2·0.1·0.2 = −0.04. Three different components of d make a swapped axis show.
    const vecteur_3 d = {{0.1, 0.2, 0.3}};
    const double d2 = produit_scalaire(d, d);
    matrice_3 io;
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) io[i][j] = (i == j ? i + m * d2 : 0.0) - m * d[i] * d[j];
    }
    const matrice_3 a = rotation_z(pi / 6);  // rows: base axes
    // With the base axes as rows of a, a tensor on global axes goes to base axes as a · io · aᵀ;
    // the last argument transposes the second factor.
    const matrice_3 base = produit(produit(a, io), a, false, true);
    piece_struct r = piece("Corps");
    r.masse = m;
    for (int i = 0; i < 3; ++i) {
        // The origin is set off zero at (1, 1, 1) so that the transport has to use G minus the
        // origin; using G alone would give a wrong inertia. Record arrays count from 0, matrice_3
        // and vecteur_3 from 1, hence the shifted indices.
        r.origine[i] = 1.0;
        r.centre_gravite[i] = 1.0 + d[i + 1];
        for (int j = 0; j < 3; ++j) {
            r.inertie[i][j] = base[i + 1][j + 1];
            r.axes[i][j] = a[i + 1][j + 1];
        }
    }
    ASSERT_EQ(nouvelle_piece(piece("Bati")), 0);
    ASSERT_EQ(nouvelle_piece(r), 0);
    ASSERT_EQ(nouvelle_liaison(liaison(0, "Bati", "Corps", 0.5)), 0);
    chaine_simple();
    ASSERT_TRUE(rattache_pieces());
    Tpiece& p = *vorta::mecanisme.pieces[2];
    EXPECT_EQ(p.liaison_arrivee, 1);
    actualise_inertie(p);
    // The new part has the identity as its orientation, so its own axes are the global ones and
    // both the 30° turn and the transport must cancel out, leaving diag(1, 2, 3).
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) EXPECT_NEAR(p.inertie[i][j], i == j ? i : 0.0, 1e-12);
    }
    // G in the joint frame: J0 · (G − O1), J0 rows (0,0,1), (1,0,0), (0,1,0).
    EXPECT_NEAR(p.centre_local[1], 1.3, 1e-15);
    // G is (1.1, 1.2, 1.3) and the joint centre (0.5, 0, 0), a difference of (0.6, 1.2, 1.3). The
    // rows of J0 pick z, then x, then y, which gives (1.3, 0.6, 1.2).
    EXPECT_NEAR(p.centre_local[2], 1.1 - 0.5, 1e-15);
    EXPECT_NEAR(p.centre_local[3], 1.2, 1e-15);
}

TEST_F(Modele, InertieInchangeeQuandLaBaseEstAuCentre)
{
    piece_struct r = piece("Corps", 0.4, 5.0);
    // Putting the base origin on G makes the transport distance zero, so the tensor must come
    // through unchanged, compared exactly and with its products of inertia non-zero.
    r.origine[0] = 0.4;
    const double valeurs[3][3] = {{1, 0.1, 0.2}, {0.1, 2, 0.3}, {0.2, 0.3, 3}};
    std::memcpy(r.inertie, valeurs, sizeof valeurs);
    ASSERT_EQ(nouvelle_piece(piece("Bati")), 0);
    ASSERT_EQ(nouvelle_piece(r), 0);
    ASSERT_EQ(nouvelle_liaison(liaison(0, "Bati", "Corps")), 0);
    chaine_simple();
    rattache_pieces();
    actualise_inertie(*vorta::mecanisme.pieces[2]);
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j)
            EXPECT_EQ(vorta::mecanisme.pieces[2]->inertie[i][j], valeurs[i - 1][j - 1]);
    }
}

TEST_F(Modele, PlacementDepuisLaLiaisonDArrivee)
{
    ASSERT_EQ(nouvelle_piece(piece("Bati")), 0);
    piece_struct r = piece("Manivelle", 0.3);
    // G is now (0.3, 0.1, 0), off the line from the pivot along x, so the rotation mixes both
    // components of the arm.
    r.centre_gravite[1] = 0.1;
    ASSERT_EQ(nouvelle_piece(r), 0);
    ASSERT_EQ(nouvelle_liaison(liaison(0, "Bati", "Manivelle", 0.1)), 0);
    chaine_simple();
    ASSERT_TRUE(rattache_pieces());
    Tpiece& p = *vorta::mecanisme.pieces[2];
    actualise_inertie(p);

    // The pivot (axis global z, centre (0.1, 0, 0)) turns part 2 by 40° about its axis.
    const double a = 40 * pi / 180;
    const matrice_3 q = rotation_z(a);
    Tlsn_liaison& l = joint(1);
    // The rows of axes are the joint's axes, so multiplying on the right by q transposed turns
    // each row by q. The turned side is derived from axes[0], and axes[2] is the side carried by
    // part 2.
    l.axes[2] = produit(l.axes[0], q, false, true);
    oriente(p, 2);
    place_centre(p, 2);
    // rotation_z(0) is the identity, so the expected orientation is q transposed: its rows are the
    // part's axes after the turn.
    const matrice_3 attendue = produit(q, rotation_z(0), true);
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) EXPECT_NEAR(p.orientation[i][j], attendue[i][j], 1e-15);
    }
    // This is the arm from the pivot to G, (0.3 − 0.1, 0.1, 0). Turned by 40° it becomes about
    // (0.089, 0.205, 0), which puts G near x = 0.189.
    vecteur_3 g = {{0.2, 0.1, 0.0}};
    produit_matrice_vecteur(g, q, false);
    EXPECT_NEAR(p.position[4], 0.1 + g[1], 1e-15);
    EXPECT_NEAR(p.position[5], g[2], 1e-15);
    EXPECT_NEAR(p.position[6], 0.0, 1e-15);
}

TEST_F(Modele, PieceQuAucuneChaineNAtteintPas)
{
    ajoute_pieces({"Bati", "Manivelle", "Isolee"});
    ASSERT_EQ(nouvelle_liaison(liaison(0, "Bati", "Manivelle")), 0);
    chaine_simple();
    // The false result reports that part 3 was left out, yet part 2 is still attached. An arrival
    // joint of 0 means none, since joints count from 1.
    EXPECT_FALSE(rattache_pieces());
    EXPECT_EQ(vorta::mecanisme.pieces[2]->liaison_arrivee, 1);
    EXPECT_TRUE(vorta::mecanisme.pieces[2]->atteinte);
    EXPECT_EQ(vorta::mecanisme.pieces[3]->liaison_arrivee, 0);
    EXPECT_FALSE(vorta::mecanisme.pieces[3]->atteinte);
}

TEST_F(Modele, RotationRelative)
{
    ajoute_pieces({"Bati", "A", "B"});
    double angle = -1.0;
    vecteur_3 axe;
    // The angle starts at −1 so that the 0 is seen to be written. With no rotation the axis is
    // undefined, and x is the agreed answer.
    Tpiece::rotation_relative(2, 2, angle, axe);
    EXPECT_EQ(angle, 0.0);
    EXPECT_EQ(axe[1], 1.0);

    // A half-turn makes the matrix symmetric, so the differences of its off-diagonal terms vanish
    // and cannot give the axis; it has to come from another route.
    vorta::mecanisme.pieces[2]->orientation = {{{{-1, 0, 0}}, {{0, -1, 0}}, {{0, 0, 1}}}};
    Tpiece::rotation_relative(2, 1, angle, axe);
    EXPECT_EQ(angle, pi);
    EXPECT_EQ(axe[3], 1.0);

    // 30° and 150° have the same sine, and 90° has a zero cosine, so neither quantity alone could
    // give all three angles. Part 2 keeps its half-turn, but the measure is against part 1.
    for (double degres : {30.0, 90.0, 150.0}) {
        const double a = degres * pi / 180;
        vorta::mecanisme.pieces[3]->orientation = rotation_z(a);
        transpose_matrice_3(
            vorta::mecanisme.pieces[3]->orientation);  // rows: the axes turned by a about z
        Tpiece::rotation_relative(3, 1, angle, axe);
        EXPECT_NEAR(angle, a, 1e-12) << degres;
        EXPECT_NEAR(axe[3], 1.0, 1e-12) << degres;
    }
}

TEST_F(Modele, IntegrationDeLaRotationRameneAuxAnglesDeLOrientation)
{
    ajoute_pieces({"Bati", "Corps"});
    Tpiece& p = *vorta::mecanisme.pieces[2];
    // Rows of the orientation are the part's axes: the transpose of its Cardan rotation.
    p.orientation = matrice_cardan(0.1, 0.2, 0.3);
    transpose_matrice_3(p.orientation);
    p.position[1] = 0.1;
    p.position[2] = 0.2;
    p.position[3] = 0.3;
    p.vitesse[1] = 0.5;
    p.acceleration[2] = 2.0;
    // A plain step would move the first angle by 0.5 · 0.01 = 0.005, far beyond the 1e-8 allowed.
    // The orientation was not changed, so the angles must come back to the ones it encodes.
    p.integre_rotation(0.01);
    EXPECT_NEAR(p.position[1], 0.1, 1e-8);
    EXPECT_NEAR(p.position[2], 0.2, 1e-8);
    EXPECT_NEAR(p.position[3], 0.3, 1e-8);
}

TEST_F(Modele, EnergieCinetique)
{
    ajoute_pieces({"Bati", "Corps"});
    Tpiece& p = *vorta::mecanisme.pieces[2];
    p.masse = 3.0;
    p.vitesse[4] = 2.0;
    // Translation alone: ½ · 3 · 2² = 6.
    EXPECT_DOUBLE_EQ(p.energie_cinetique(), 6.0);
    p.inertie = {{{{1, 0, 0}}, {{0, 2, 0}}, {{0, 0, 0.5}}}};
    p.vitesse[6] = 0.0;
    // The spin about z adds ½ · 0.5 · 2² = 1 to the 6 of the translation, which is still there.
    p.vitesse[3] = 2.0;
    EXPECT_DOUBLE_EQ(p.energie_cinetique(), 6.0 + 1.0);
    // Turned a quarter-turn about z, a spin about global x is a spin about the part's y.
    p.vitesse[4] = p.vitesse[3] = 0.0;
    p.vitesse[1] = 1.0;
    // The second row says that the part's y is minus global x, so the spin meets the inertia 2 and
    // gives ½ · 2 · 1² = 1. Without the change of axes it would meet the inertia 1 and give 0.5.
    p.orientation = {{{{0, 1, 0}}, {{-1, 0, 0}}, {{0, 0, 1}}}};
    EXPECT_DOUBLE_EQ(p.energie_cinetique(), 1.0);

    res_piece_struct res;
    // The fill pattern marks the bytes that resultats() does not write.
    std::memset(&res, 0x5A, sizeof res);
    ASSERT_EQ(p.resultats(res), 0);
    EXPECT_EQ(res.energie_cinetique, 1.0);
    EXPECT_EQ(res.vitesse_angulaire[0], 1.0);
    EXPECT_EQ(res.rotation[1][0], -1.0);
    // The 48 bytes from offset 144 must keep the pattern: the call may not clear or overwrite that
    // part of the caller's record.
    const unsigned char* octets = reinterpret_cast<const unsigned char*>(&res) + 144;
    for (int k = 0; k < 48; ++k) EXPECT_EQ(octets[k], 0x5A);
}

}  // namespace
