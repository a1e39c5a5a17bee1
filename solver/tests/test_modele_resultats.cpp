// Tests of the joints' forces and results: static bases, complementary acceleration and
// power, results with damping, and the model built through the exports.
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

// ---------------------------------------------------------------- forces, results, exports

void attend_torseur(const double* torseur, std::initializer_list<double> attendu)
{
    // Wrenches count from 1, so slot 0 is skipped. The macro evaluates its argument once, before
    // the message is built, which is why k − 1 names the component just compared.
    int k = 1;
    for (double valeur : attendu)
        EXPECT_NEAR(torseur[k++], valeur, 1e-12) << "composante " << k - 1;
}

TEST_F(Modele, BaseStatiqueDUnPivot)
{
    ajoute_pieces({"Bati", "Manivelle"});
    ASSERT_EQ(nouvelle_liaison(liaison(0, "Bati", "Manivelle", 0.1)), 0);
    Tlsn_liaison& l = joint(1);
    // The wrench holds the force in 1 to 3 and the moment in 4 to 6. A unit force along z at (0.1,
    // 0, 0) has the moment (0, −0.1, 0) at the origin. Base 5 is a pure couple about the joint's y
    // axis, global x, so it does not depend on the point.
    l.base_statique(1);
    // Force along the joint x axis (global z) at C2 = (0.1, 0, 0), reduced at the origin.
    attend_torseur(l.base_efforts[1], {0, 0, 1, 0, -0.1, 0});
    attend_torseur(l.base_efforts[5], {0, 0, 0, 1, 0, 0});
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(l.point_application[k], l.centres[2][k]);

    // Only the centre of gravity moves, not the joint, so the change shows the point of reduction
    // for part 2.
    vorta::mecanisme.pieces[2]->position[4] = 0.3;
    vorta::mecanisme.pieces[2]->position[5] = 0.2;
    // The arm from G to the joint centre is (−0.2, −0.2, 0). Crossed with the force (−1, 0, 0) it
    // gives a moment of −0.2 about z.
    l.base_statique(2);
    // Part 2 receives the opposite action, reduced at its centre of gravity (0.3, 0.2, 0).
    attend_torseur(l.base_efforts[2], {-1, 0, 0, 0, 0, -0.2});
}

// The plain joint reads its axes where they stand; a kind of its own that overrides nothing
// goes through the virtual axes: both write the same wrenches, bit for bit.
TEST_F(Modele, BaseStatiqueDUnPivotCommeParLesAxesVirtuels)
{
    ajoute_pieces({"Bati", "Manivelle"});
    const liaison_struct r = liaison(0, "Bati", "Manivelle", 0.1);
    ASSERT_EQ(nouvelle_liaison(r), 0);
    Tlsn_liaison& l = joint(1);
    // The comparison means something only if the joint in the table is exactly the base class; a
    // derived kind would take the same path as the other object.
    ASSERT_EQ(typeid(l), typeid(Tlsn_liaison));
    struct Sans_surcharge : Tlsn_liaison {};
    Sans_surcharge autre;
    ASSERT_EQ(autre.initialise(r, 1), 0);
    const double c = std::cos(0.7), s = std::sin(0.7);
    // An angle and centres that are not round make most products inexact, so a different order of
    // operations would show in the last bits.
    l.axes[1] = {{{{c, s, 0.0}}, {{-s, c, 0.0}}, {{0.0, 0.0, 1.0}}}};
    l.centres[2] = {{0.13, -0.07, 0.021}};
    autre.axes[1] = l.axes[1];
    autre.centres[2] = l.centres[2];
    ASSERT_EQ(autre.inconnues_statiques, l.inconnues_statiques);
    vorta::mecanisme.pieces[2]->position[4] = 0.3;
    vorta::mecanisme.pieces[2]->position[5] = 0.2;
    vorta::mecanisme.pieces[2]->position[6] = -0.05;
    // Both sides are compared because each is reduced at its own point. The comparison of bytes
    // also tells +0.0 from −0.0, which an ordinary equality would let through.
    for (int32_t p = 1; p <= 2; ++p) {
        l.base_statique(p);
        autre.base_statique(p);
        EXPECT_EQ(std::memcmp(l.base_efforts, autre.base_efforts, sizeof l.base_efforts), 0)
            << "pièce " << p;
        EXPECT_EQ(
            std::memcmp(&l.point_application, &autre.point_application, sizeof l.point_application),
            0);
    }
}

TEST_F(Modele, BaseStatiqueDUneHelicoidale)
{
    ajoute_pieces({"Bati", "Vis"});
    liaison_struct r = liaison(8, "Bati", "Vis", 0.1);
    r.parametres[3] = 0.01;
    ASSERT_EQ(nouvelle_liaison(r), 0);
    Tlsn_liaison& l = joint(1);
    l.base_statique(1);
    // The screw couples its axial moment with an axial force: a unit moment about the axis goes
    // with a force of −2π/0.01, about −628.3, along it. At the origin that force adds the moment
    // 0.1 · k about y.
    const double k = 2 * pi / 0.01;
    attend_torseur(l.base_efforts[4], {0, 0, -k, 0, 0.1 * k, 1});
}

TEST_F(Modele, AccelerationComplementaireEtPuissance)
{
    ajoute_pieces({"Bati", "Manivelle"});
    ASSERT_EQ(nouvelle_liaison(liaison(0)), 0);
    Tlsn_liaison& l = joint(1);
    // The identity makes the three rotation axes J1, J2 and J3 global x, y and z, so their cross
    // products can be read off directly.
    l.jacobien_rotation = {{{{1, 0, 0}}, {{0, 1, 0}}, {{0, 0, 1}}}};
    l.qp[courant][1] = 2.0;
    l.qp[courant][2] = 3.0;
    l.qpp[courant][3] = 1.0;
    // The translation term has no rotation to combine with here, so it must pass unchanged into
    // component 5. Components 1 to 3 of the result are angular and 4 to 6 linear.
    l.qpp[courant][5] = -4.0;
    double a[7] = {};
    l.acceleration_complementaire(a);
    // v = q̈3 J3 + q̇1 q̇2 (J1 × J2) = 7 z; the joint's x axis is global z.
    const double attendu[7] = {0, 7, 0, 0, 0, -4, 0};
    for (int k = 1; k <= 6; ++k) EXPECT_NEAR(a[k], attendu[k], 1e-15) << k;

    l.vitesse[courant][1] = 2.0;
    l.vitesse[courant][4] = 3.0;
    l.effort[courant][4] = 5.0;
    l.effort[courant][1] = 7.0;
    // Velocities store the angular part first, efforts the force first, so power pairs component 1
    // of one with component 4 of the other, and the reverse: 10 + 21 = 31.
    EXPECT_EQ(l.puissance(), 2.0 * 5.0 + 3.0 * 7.0);
}

TEST_F(Modele, ResultatsDeLiaisonAvecAmortissement)
{
    ajoute_pieces({"Bati", "Manivelle"});
    ASSERT_EQ(nouvelle_liaison(liaison(0, "Bati", "Manivelle", 0.1)), 0);
    Tlsn_liaison& l = joint(1);
    l.q[courant][1] = 0.5;
    l.qp[courant][1] = 2.0;
    l.vitesse[courant][1] = 2.0;
    l.effort[courant][4] = 1.0;
    l.effort[courant][2] = 10.0;
    l.effort_visqueux = {{1.0, 0.0, 0.0}};  // global x: the joint's y axis
    l.moment_visqueux = {{0.0, 0.0, 0.5}};  // global z: the joint's x axis
    res_liaison_struct premier{}, second{};
    // The second call must match the first byte for byte: damping is added to the results, not
    // accumulated in the joint's stored effort. Both records start at zero so that unwritten bytes
    // compare equal.
    ASSERT_EQ(l.resultats_liaison(premier), 0);
    ASSERT_EQ(l.resultats_liaison(second), 0);
    EXPECT_EQ(std::memcmp(&premier, &second, sizeof premier), 0);
    EXPECT_EQ(premier.angles[0], 0.5);
    EXPECT_EQ(premier.vitesse_angulaire[0], 2.0);
    // The viscous force is on global axes and is projected on the joint's before being added: 10 +
    // 1 on y here, then 1 + 0.5 for the moment about x.
    EXPECT_EQ(premier.force[1], 11.0);
    EXPECT_EQ(premier.moment[0], 1.5);
    EXPECT_EQ(premier.centre[0], 0.1);
    EXPECT_EQ(premier.repere[0][2], 1.0);
    // The power uses the moment with damping included, 1.5, not the stored 1.0.
    EXPECT_EQ(premier.puissance, 2.0 * 1.5);
}

TEST_F(Modele, ParLesExports)
{
    piece_struct bati = piece("Bati"), bras = piece("Bras", 0.2, 2.0), libre = piece("Libre");
    EXPECT_EQ(ajoute_piece(&bati), 0);
    EXPECT_EQ(ajoute_piece(&bras), 0);
    EXPECT_EQ(ajoute_piece(&libre), 0);
    liaison_struct rotule = liaison(1, "Bati", "Bras");
    EXPECT_EQ(ajoute_liaison(&rotule), 0);
    EXPECT_EQ(ajoute_liaison(nullptr), -1);
    EXPECT_NE(journal().find("Ajoute_liaison"), std::string::npos);
    effort_struct poids = effort(0, 0, "Bras");
    EXPECT_EQ(ajoute_effort(&poids), 0);
    EXPECT_EQ(vorta::mecanisme.nb_pieces, 3);
    EXPECT_EQ(vorta::mecanisme.nb_liaisons, 1);
    EXPECT_EQ(vorta::mecanisme.nb_efforts, 1);

    liaison_struct glissiere = liaison(2, "Bati", "Bras");
    // Modifying a joint changes its kind but not its C++ class: the object stays a Tlsn_rotule
    // while type_liaison says slider. Code that needs the current kind must read the field, not
    // the dynamic type.
    EXPECT_EQ(modifie_liaison(1, &glissiere), 0);
    EXPECT_EQ(typeid(joint(1)), typeid(Tlsn_rotule));
    EXPECT_EQ(joint(1).type_liaison, l_glis);
    piece_struct lourd = piece("Bras", 0.2, 4.0);
    EXPECT_EQ(modifie_piece(2, &lourd), 0);
    EXPECT_EQ(vorta::mecanisme.pieces[2]->masse, 4.0);
    effort_struct ressort = effort(4, 0, "Bras", "Bati");
    EXPECT_EQ(modifie_effort(1, &ressort), 0);
    EXPECT_EQ(vorta::mecanisme.efforts[1]->type_effort, 12);

    // Joint 1 still ties parts 1 and 2, so neither may go. Part 3 has no joint or load and can be
    // deleted without renumbering the others.
    EXPECT_EQ(supprime_piece(1), -1);
    EXPECT_EQ(supprime_piece(2), -1);
    EXPECT_EQ(supprime_piece(3), 0);
    EXPECT_EQ(vorta::mecanisme.nb_pieces, 2);

    res_piece_struct rp{};
    EXPECT_EQ(resultats_piece(2, &rp), 0);
    EXPECT_EQ(rp.centre[0], 0.2);
    EXPECT_EQ(rp.rotation[2][2], 1.0);
    res_liaison_struct rl{};
    EXPECT_EQ(resultats_liaison(1, &rl), 0);
    EXPECT_EQ(rl.repere[0][2], 1.0);
    // A number past the table and a null record with a valid number both fail with −1.
    EXPECT_EQ(resultats_liaison(2, &rl), -1);
    EXPECT_EQ(resultats_piece(1, nullptr), -1);
}

}  // namespace
