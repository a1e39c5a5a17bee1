// Tests of the joints of the mechanism model: the class and unknown lists per kind, the free
// joint's flags, rotation matrices and their derivatives, prediction, slot copies and the
// frame check.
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

// ---------------------------------------------------------------- joint kinds and classes

struct Tcas_classe {
    // A row gives the host's code and the pressure angle, then what the created joint must be: its
    // dynamic class, its kind and its two lists of unknowns.
    int32_t code;
    double angle_pression;
    std::type_index classe;
    Ttype_liaison type;
    Tliste_inconnues cinematiques;
    Tliste_inconnues statiques;
};

// Entry 0 of a list is the number of unknowns, followed by their numbers and zeros up to seven
// entries. Lists are compared whole, so the padding has to be zero too.
const Tliste_inconnues six = {6, 1, 2, 3, 4, 5, 6};
const Tliste_inconnues f1 = {1, 1, 0, 0, 0, 0, 0};
const Tliste_inconnues f3 = {1, 3, 0, 0, 0, 0, 0};
// A pivot turns about its first axis, kinematic unknown 1, and so transmits everything except the
// moment about that axis, static unknown 4. A slider moves along that axis, kinematic unknown 4,
// and lacks the force along it, static unknown 1. Rotations come first among the kinematic
// unknowns, forces first among the static ones.
const Tliste_inconnues pivot_stat = {5, 1, 2, 3, 5, 6, 0};
const Tliste_inconnues glis_stat = {5, 2, 3, 4, 5, 6, 0};

// Codes 9, 10 and 12 depend on the pressure angle: a right angle, of either sign for code 9, gives
// the galet class with five static unknowns, any other angle tested gives the gear with one. The
// angle 1.5707 falls about 1e-4 short of pi / 2 and must still give the gear, which bounds the
// tolerance of that test. Code 77 has no kind of its own and ends up like code 41.
const Tcas_classe cas_classes[] = {
    {28, 0, typeid(Tlsn_pt_plan), l_pt_plan, six, f1},
    {29, 0, typeid(Tlsn_pt_cyl), l_pt_cyl, six, f1},
    {31, 0, typeid(Tlsn_pt_cone), l_pt_cone, six, f1},
    {30, 0, typeid(Tlsn_pt_sph), l_pt_sph, six, f1},
    {4, 0, typeid(Tlsn_rect), l_rect, {5, 1, 2, 3, 5, 6, 0}, {2, 1, 6, 0, 0, 0, 0}},
    {5, 0, typeid(Tlsn_lin_an), l_an, {4, 1, 2, 3, 4, 0, 0}, {2, 2, 3, 0, 0, 0, 0}},
    {6, 0, typeid(Tlsn_liaison), l_ap_pl, {3, 1, 5, 6, 0, 0, 0}, {3, 1, 5, 6, 0, 0, 0}},
    {1, 0, typeid(Tlsn_rotule), l_rotule, {3, 1, 2, 3, 0, 0, 0}, {3, 1, 2, 3, 0, 0, 0}},
    {7, 0, typeid(Tlsn_liaison), l_p_gl, {2, 1, 4, 0, 0, 0, 0}, {4, 2, 3, 5, 6, 0, 0}},
    {0, 0, typeid(Tlsn_liaison), l_piv, {1, 1, 0, 0, 0, 0, 0}, pivot_stat},
    {100, 0, typeid(Tlsn_liaison), l_piv_ar, {1, 1, 0, 0, 0, 0, 0}, pivot_stat},
    {8, 0, typeid(Tlsn_gl_h), l_gl_h, {2, 1, 4, 0, 0, 0, 0}, glis_stat},
    {2, 0, typeid(Tlsn_liaison), l_glis, {1, 4, 0, 0, 0, 0, 0}, glis_stat},
    {101, 0, typeid(Tlsn_liaison), l_glis_ar, {1, 4, 0, 0, 0, 0, 0}, glis_stat},
    {20, 0, typeid(Tlsn_liaison), l_encastr, {0, 0, 0, 0, 0, 0, 0}, six},
    {-1, 0, typeid(Tlsn_liaison), l_tore_pl, {5, 1, 2, 3, 5, 6, 0}, f1},
    {21, 0, typeid(Tlsn_came), l_came, six, f1},
    {23, 0, typeid(Tlsn_came), l_came, six, f1},
    {26, 0, typeid(Tlsn_came_rsg), l_came_rsg, six, {1, 1, 2, 3, 0, 0, 0}},
    {22, 0, typeid(Tlsn_contact), l_contact, six, f1},
    {9, 20 * pi / 180, typeid(Tlsn_eng_cyl), l_eng_cyl, six, f3},
    {9, pi / 2, typeid(Tlsn_galet_cyl), l_galet_cyl, six, pivot_stat},
    {9, -pi / 2, typeid(Tlsn_galet_cyl), l_galet_cyl, six, pivot_stat},
    {9, 1.5707, typeid(Tlsn_eng_cyl), l_eng_cyl, six, f3},
    {10, 0.3, typeid(Tlsn_eng_con), l_eng_con, six, f3},
    {10, pi / 2, typeid(Tlsn_galet_con), l_galet_con, six, pivot_stat},
    {11, 0.3, typeid(Tlsn_eng_g), l_eng_g, six, f3},
    {12, 0.3, typeid(Tlsn_pign_cr), l_pign_cr, six, f3},
    {12, -pi / 2, typeid(Tlsn_galet_cr), l_galet_cr, six, pivot_stat},
    {13, 0, typeid(Tlsn_galet_cyl), l_galet_cyl, six, pivot_stat},
    {14, 0, typeid(Tlsn_galet_con), l_galet_con, six, pivot_stat},
    {16, 0, typeid(Tlsn_galet_cr), l_galet_cr, six, pivot_stat},
    {35, 0, typeid(Tlsn_lien_fl), l_lien_fl, six, f1},
    {41, 0, typeid(Tlsn_liaison), l_lien_3d, {5, 1, 2, 3, 4, 6, 0}, f1},
    {77, 0, typeid(Tlsn_liaison), l_lien_3d, {5, 1, 2, 3, 4, 6, 0}, f1},
};

// A cam surface through every point it is asked about, normal to global z: a follower of
// radius 0 touches it where it stands.
int32_t came_sur_place(int32_t, void* bloc)
{
    // The first argument is ignored, so each cam reference meets the same surface. With the
    // distance at zero the follower needs no displacement to touch it.
    auto* contact = static_cast<bloc_contact_came*>(bloc);
    contact->normale[0] = 0.0;
    contact->normale[1] = 0.0;
    contact->normale[2] = 1.0;
    contact->distance = 0.0;
    return 1;
}

TEST_F(Modele, ChaqueCodeCreeLaClasseEtLesInconnuesDeSonType)
{
    // The joints of all the rows share these two parts and pile up in the model, so n follows the
    // number of the latest one.
    ajoute_pieces({"Bati", "Manivelle"});
    int32_t n = 0;
    for (const Tcas_classe& cas : cas_classes) {
        liaison_struct r = liaison(cas.code);
        // The angle travels in the general parameter array of the record; codes that do not depend
        // on it get 0 from their row.
        r.parametres[5] = cas.angle_pression;
        // Given to each row, cam or not, so that the table needs no special case; the cam rows
        // have a surface to ask about.
        r.contact_came = came_sur_place;
        ASSERT_EQ(nouvelle_liaison(r), 0) << cas.code;
        ++n;
        const Tlsn_liaison& l = joint(n);
        SCOPED_TRACE(testing::Message() << "code " << cas.code << ", angle " << cas.angle_pression);
        // typeid applied to a reference gives the class of the object really created, not
        // Tlsn_liaison. A derived class mistaken for its base would thus be caught, which a
        // dynamic_cast would let through.
        EXPECT_EQ(std::type_index(typeid(l)), cas.classe);
        EXPECT_EQ(l.type_liaison, cas.type);
        EXPECT_EQ(l.inconnues_cinematiques, cas.cinematiques);
        EXPECT_EQ(l.inconnues_statiques, cas.statiques);
        // Contacts, cams, gears and belts read their placed frames in their position rows or
        // their coordinate refresh; the other kinds read their coordinates alone.
        const bool lit_reperes = dynamic_cast<const Tlsn_ponctuelle*>(&l) != nullptr ||
                                 dynamic_cast<const Tlsn_came*>(&l) != nullptr ||
                                 dynamic_cast<const Tlsn_contact*>(&l) != nullptr ||
                                 dynamic_cast<const Tlsn_engrenage*>(&l) != nullptr ||
                                 dynamic_cast<const Tlsn_lien_fl*>(&l) != nullptr;
        EXPECT_EQ(l.position_sur_reperes, lit_reperes);
        EXPECT_EQ(l.numero, n);
        EXPECT_EQ(l.pieces[1], 1);
        EXPECT_EQ(l.pieces[2], 2);
    }
    EXPECT_EQ(vorta::mecanisme.nb_liaisons, n);
}

TEST_F(Modele, CasParticuliersDeLInitialisation)
{
    ajoute_pieces({"Bati", "Manivelle"});
    // Code 23 shares its class and kind with code 21; the variant flag checked below tells it
    // apart, and the host's reference is kept as the cam object.
    liaison_struct came = liaison(23);
    came.reference_came = 17;
    came.contact_came = came_sur_place;
    ASSERT_EQ(nouvelle_liaison(came), 0);
    EXPECT_TRUE(joint(1).came_variante);
    EXPECT_EQ(joint(1).came_objet, 17);

    ASSERT_EQ(nouvelle_liaison(liaison(41)), 0);
    EXPECT_EQ(joint(2).parametre, 0.12);
    EXPECT_EQ(joint(2).angle_aux, pi / 2);

    // The direction flag is compared with 1 rather than tested for its sign or for non-zero: 1.0
    // gives +1, while 0.5 and 2.0 both give -1.
    const double drapeaux[] = {1.0, 0.5, 2.0};
    const int32_t sens[] = {1, -1, -1};
    for (int k = 0; k < 3; ++k) {
        liaison_struct r = liaison(100);
        r.parametres[3] = drapeaux[k];
        ASSERT_EQ(nouvelle_liaison(r), 0);
        EXPECT_EQ(joint(vorta::mecanisme.nb_liaisons).sens_anti_retour, sens[k]);
        EXPECT_EQ(joint(vorta::mecanisme.nb_liaisons).etat, 8);
    }

    // Joint 2 is the one made with code 41. Adding the three pivots after it must not have changed
    // its number.
    const Tlsn_liaison& lien = joint(2);
    EXPECT_EQ(lien.etat, 4);
    // Four matrices are reserved at creation: the rotation itself in slot 0, then its derivatives
    // by the three angles.
    EXPECT_EQ(lien.rotation_derivee.size(), 4u);
    EXPECT_EQ(lien.direction_glissement[2], 1.0);
    // The centres of sides 1 and 2 start on the common centre of slot 0, so the joint is closed at
    // creation.
    for (int c = 1; c <= 2; ++c) {
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(lien.centres[c][k], lien.centres[0][k]);
    }
    EXPECT_EQ(lien.cote_piece(2), 2);
    EXPECT_EQ(lien.cote_piece(1), 1);
    // Part 5 is not on this joint and still gets side 2: the function compares with one part and
    // does not report a stranger, so its caller has to pass a part of the joint.
    EXPECT_EQ(lien.cote_piece(5), 2);
}

TEST_F(Modele, NomsDePiecesDesLiaisons)
{
    ajoute_pieces({"Bati", "Double", "Double"});
    ASSERT_EQ(nouvelle_liaison(liaison(0, "", "Double")), 0);
    EXPECT_EQ(joint(1).pieces[1], 1);
    // Two parts bear the name Double, numbers 2 and 3; the search keeps the last one.
    EXPECT_EQ(joint(1).pieces[2], 3);

    EXPECT_EQ(nouvelle_liaison(liaison(0, "Bati", "Absente")), -1);
    // The refused joint is not counted, so the number of joints and the numbering are as before.
    EXPECT_EQ(vorta::mecanisme.nb_liaisons, 1);
    ASSERT_EQ(hote_test::messages.size(), 1u);
    EXPECT_NE(hote_test::messages[0].texte.find("Absente"), std::string::npos);
    EXPECT_EQ(hote_test::messages[0].type, 257);

    // A refused modification leaves the joint as it was.
    EXPECT_EQ(change_liaison(1, liaison(2, "Absente", "Bati")), -1);
    // Code 2 would have made it l_glis. The names are thus checked before the kind is replaced.
    EXPECT_EQ(joint(1).type_liaison, l_piv);
}

// A row holds the six mobility flags of the record and the two lists they must produce.
struct Tcas_libre {
    int32_t drapeaux[6];
    Tliste_inconnues cinematiques;
    Tliste_inconnues statiques;
};

// Flag k equal to 1 frees kinematic unknown k and removes its static counterpart: 1, 2, 3 remove
// moments 4, 5, 6, and 4, 5, 6 remove forces 1, 2, 3. In the fourth row 2, 4 and 6 are free, so 5,
// 1 and 3 go and 2, 4, 6 remain. The leading 2 of that row is not 1, so unknown 1 stays blocked.
const Tcas_libre cas_libres[] = {
    {{1, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0}, {5, 1, 2, 3, 5, 6, 0}},
    {{1, 1, 1, 1, 1, 1}, {6, 1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 0, 0}},
    {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}, {6, 1, 2, 3, 4, 5, 6}},
    {{2, 1, 0, 1, 0, 1}, {3, 2, 4, 6, 0, 0, 0}, {3, 2, 4, 6, 0, 0, 0}},
    {{0, 0, 1, 1, 1, 0}, {3, 3, 4, 5, 0, 0, 0}, {3, 3, 4, 5, 0, 0, 0}},
};

TEST_F(Modele, LiaisonLibreSuitSesSixDrapeaux)
{
    ajoute_pieces({"Bati", "Manivelle"});
    for (const Tcas_libre& cas : cas_libres) {
        liaison_struct r = liaison(40);
        // The size is that of the row's six flags, so the copy fills the mobilities of the mask
        // and leaves the rest of the record alone.
        std::memcpy(r.masque.mobilites, cas.drapeaux, sizeof cas.drapeaux);
        ASSERT_EQ(nouvelle_liaison(r), 0);
        const Tlsn_liaison& l = joint(vorta::mecanisme.nb_liaisons);
        EXPECT_EQ(typeid(l), typeid(Tlsn_libre));
        EXPECT_EQ(l.type_liaison, l_libre);
        EXPECT_EQ(l.inconnues_cinematiques, cas.cinematiques);
        EXPECT_EQ(l.inconnues_statiques, cas.statiques);
    }
}

// ---------------------------------------------------------------- rotation matrices

// Central differences of step h have an error of order h² times the third derivative (≤ 1),
// about 1e-10 here; rounding adds ε / h, about 1e-11.
constexpr double pas_differences = 1e-5;
// Above both errors of the differences, below any wrong term of a derivative.
constexpr double tolerance_differences = 1e-8;

// The three angles in the order of the coordinates q[1] to q[3].
struct Tangles {
    double q1, q2, q3;
};

// The last ones turn about the first axis alone, as a pivot does (q1 = -0 and a half turn
// included, where the zeros' signs are at stake).
const Tangles angles_essai[] = {
    {0.0, 0.0, 0.0},   {0.3, -0.7, 1.1}, {2.5, 0.4, -2.9}, {-1.2, 1.5, 0.05},
    {0.3, 0.0, 0.0},   {-2.5, 0.0, 0.0}, {-0.0, 0.0, 0.0}, {std::numbers::pi, 0.0, 0.0},
    {1e-300, 0.0, 0.0}};

TEST(Rotations, DeriveesEgalesAuxDifferencesFinies)
{
    // Both parametrisations go through the same angles, since each has its own expressions for the
    // derivatives.
    for (Tparametrage choix : {Tparametrage::cardan_xyz, Tparametrage::angles_xyx}) {
        for (const Tangles& a : angles_essai) {
            matrice_3 r[4];
            remplit_rotations(choix, a.q1, a.q2, a.q3, true, r);
            for (int k = 1; k <= 3; ++k) {
                // Slot 0 is unused so that k designates both the angle shifted here and the
                // derivative matrix r[k] compared below.
                double plus[4] = {0, a.q1, a.q2, a.q3};
                double moins[4] = {0, a.q1, a.q2, a.q3};
                plus[k] += pas_differences;
                moins[k] -= pas_differences;
                matrice_3 rp[4], rm[4];
                // The shifted matrices need R alone, so their derivatives are not asked for and
                // slots 1 to 3 are not read.
                remplit_rotations(choix, plus[1], plus[2], plus[3], false, rp);
                remplit_rotations(choix, moins[1], moins[2], moins[3], false, rm);
                for (int i = 1; i <= 3; ++i) {
                    for (int j = 1; j <= 3; ++j) {
                        const double difference =
                            (rp[0][i][j] - rm[0][i][j]) / (2 * pas_differences);
                        // With all angles at 0 and k = 1, term (2,3) of the cardan matrix is
                        // -sin(q1) cos(q2): the difference gives -sin(h) / h, about -1 + 1.7e-11,
                        // against an exact derivative of -1.
                        EXPECT_NEAR(r[k][i][j], difference, tolerance_differences);
                    }
                }
            }
        }
    }
}

// Every set of derivatives gives R and those derivatives bit for bit as the full build, and
// leaves the other matrices as they were.
TEST(Rotations, DeriveesChoisiesEgalesAuxCompletes)
{
    for (Tparametrage choix : {Tparametrage::cardan_xyz, Tparametrage::angles_xyx}) {
        for (const Tangles& a : angles_essai) {
            const double q[3] = {a.q1, a.q2, a.q3};
            double c[3], s[3];
            for (int k = 0; k < 3; ++k) {
                c[k] = std::cos(q[k]);
                s[k] = std::sin(q[k]);
            }
            matrice_3 completes[4];
            // The reference build takes the same cosines and sines as the partial one, so a
            // difference of bits can come from the construction of the matrices alone.
            remplit_rotations(choix, c, s, true, completes);
            // The mask advances by 2, so its lowest bit does not change; the derivatives are told
            // apart by the bits above it, read back with derivee_rotation(k).
            for (derivees_rotation d = aucune_derivee; d <= toutes_derivees; d += 2) {
                matrice_3 r[4];
                matrice_3 temoin;
                // No term of a rotation matrix or of these derivatives exceeds 1 in size, so a 7
                // left in place proves that the matrix was not written.
                for (int i = 1; i <= 3; ++i) temoin[i] = {{7.0, 7.0, 7.0}};
                // Refilled for each mask; otherwise a matrix made for an earlier set would pass
                // for one made now, or hide an unwanted write.
                for (matrice_3& m : r) m = temoin;
                remplit_rotations_choisies(choix, c, s, d, r);
                for (int k = 0; k < 4; ++k) {
                    const bool faite = k == 0 || (d & derivee_rotation(k)) != 0;
                    // Bytes are compared because -0.0 == 0.0 would let a wrong sign of zero
                    // through.
                    EXPECT_EQ(std::memcmp(&r[k], faite ? &completes[k] : &temoin, sizeof r[k]), 0)
                        << d << " " << k;
                }
            }
        }
    }
}

TEST(Rotations, MatricesDesDeuxParametrages)
{
    for (const Tangles& a : angles_essai) {
        const double c1 = std::cos(a.q1), s1 = std::sin(a.q1), c2 = std::cos(a.q2),
                     s2 = std::sin(a.q2), c3 = std::cos(a.q3), s3 = std::sin(a.q3);
        // The product of the rotations about x by q1, y by q2 and z by q3, written out term by
        // term independently of the tested code.
        const double cardan[3][3] = {{c2 * c3, -c2 * s3, s2},
                                     {s1 * s2 * c3 + c1 * s3, c1 * c3 - s1 * s2 * s3, -s1 * c2},
                                     {s1 * s3 - c1 * s2 * c3, c1 * s2 * s3 + s1 * c3, c1 * c2}};
        // The same for x by q1, y by q2, then x again by q3. Its first row and first column depend
        // on q2 and on one other angle at most.
        const double xyx[3][3] = {{c2, s2 * s3, s2 * c3},
                                  {s1 * s2, c1 * c3 - s1 * c2 * s3, -c1 * s3 - s1 * c2 * c3},
                                  {-c1 * s2, c1 * c2 * s3 + s1 * c3, c1 * c2 * c3 - s1 * s3}};
        matrice_3 r[4], s[4];
        remplit_rotations(Tparametrage::cardan_xyz, a.q1, a.q2, a.q3, false, r);
        remplit_rotations(Tparametrage::angles_xyx, a.q1, a.q2, a.q3, false, s);
        for (int i = 1; i <= 3; ++i) {
            for (int j = 1; j <= 3; ++j) {
                // The library's matrices are indexed from 1 and the arrays above from 0, hence the
                // shifts. The small tolerance allows for products taken in another order.
                EXPECT_NEAR(r[0][i][j], cardan[i - 1][j - 1], 1e-15);
                EXPECT_NEAR(s[0][i][j], xyx[i - 1][j - 1], 1e-15);
            }
        }
    }
}

TEST_F(Modele, MatricesRotationDUneLiaison)
{
    ajoute_pieces({"Bati", "Manivelle"});
    ASSERT_EQ(nouvelle_liaison(liaison(0)), 0);
    Tlsn_liaison& l = joint(1);
    matrices_rotation(l, toutes_derivees, true);
    // At zero coordinates, where a new joint stands, R is the identity and dR/dq1 is the generator
    // of the rotation about x: -sin and cos give 0 and 1 exactly, so the terms can be compared for
    // equality.
    const double d1[3][3] = {{0, 0, 0}, {0, 0, -1}, {0, 1, 0}};
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) {
            EXPECT_EQ(l.rotation_derivee[0][i][j], i == j ? 1.0 : 0.0);
            EXPECT_EQ(l.rotation_derivee[1][i][j], d1[i - 1][j - 1]);
        }
    }
    l.q[courant][1] = 0.4;
    l.q[courant][2] = -0.2;
    l.q[courant][3] = 0.9;
    matrices_rotation(l, toutes_derivees, true);
    // A copy is needed because the next call writes into the same four matrices.
    const std::vector<matrice_3> direct = l.rotation_derivee;
    // Same coordinates, other crossing direction: the matrices kept from the previous call do not
    // answer this request and must come out transposed, the derivatives included.
    matrices_rotation(l, toutes_derivees, false);
    for (int k = 0; k < 4; ++k) {
        for (int i = 1; i <= 3; ++i) {
            for (int j = 1; j <= 3; ++j) EXPECT_EQ(l.rotation_derivee[k][i][j], direct[k][j][i]);
        }
    }
}

// A joint turning about its first axis alone, crossed either way: R and dR/dq1 (or their
// transposes) bit for bit those of the full build, zeros' signs included.
TEST_F(Modele, MatricesRotationAutourDuPremierAxeCommeLaConstructionComplete)
{
    ajoute_pieces({"Bati", "Manivelle"});
    ASSERT_EQ(nouvelle_liaison(liaison(0)), 0);
    Tlsn_liaison& l = joint(1);
    // The values cover both zeros, ordinary angles and a half turn. At 1e-300 the cosine is
    // exactly 1 while the sine is still non-zero, so the angle must not be treated as null.
    for (double q1 : {0.0, -0.0, 0.3, -2.5, std::numbers::pi, 1e-300, -1e-300}) {
        for (bool direct : {true, false}) {
            l.q[courant][1] = q1;
            // Drops the matrices held from the previous pass, so each comparison looks at a fresh
            // build.
            l.rotations_calculees.valide = false;
            matrices_rotation(l, derivee_rotation(1), direct);
            // The two other angles are zero: their cosines and sines are set to exactly 1 and 0
            // for the full build.
            const double c[3] = {std::cos(q1), 1.0, 1.0};
            const double s[3] = {std::sin(q1), 0.0, 0.0};
            matrice_3 completes[4];
            remplit_rotations(Tparametrage::cardan_xyz, c, s, true, completes);
            // Slots 0 and 1 alone are compared, since the call asked for R and the first
            // derivative; the others may hold anything.
            for (int k = 0; k < 2; ++k) {
                // The full build gives the direct matrices, so the reference is transposed to
                // match the reverse crossing.
                if (!direct) transpose_matrice_3(completes[k]);
                EXPECT_EQ(std::memcmp(&l.rotation_derivee[k], &completes[k], sizeof completes[k]),
                          0)
                    << q1 << " " << direct << " " << k;
            }
        }
    }
}

// Derivatives asked for one at a time at the same coordinates are added to those already
// made, each the same bit for bit as when all are made at once.
TEST_F(Modele, MatricesRotationDeriveesDemandeesUneAUne)
{
    ajoute_pieces({"Bati", "Manivelle"});
    ASSERT_EQ(nouvelle_liaison(liaison(0)), 0);
    Tlsn_liaison& l = joint(1);
    l.q[courant][1] = 0.4;
    l.q[courant][2] = -0.2;
    l.q[courant][3] = 0.9;
    matrices_rotation(l, toutes_derivees, false);
    const std::vector<matrice_3> toutes = l.rotation_derivee;
    // Going to 0.5 and back makes the joint give up the matrices it held at 0.4. Without this
    // detour the requests below could be met by the full build above and would prove nothing.
    l.q[courant][1] = 0.5;
    matrices_rotation(l, aucune_derivee, false);
    l.q[courant][1] = 0.4;
    matrices_rotation(l, derivee_rotation(3), false);
    // The coordinates have not moved since the previous request, so this one must add derivative 1
    // without losing derivative 3 or changing R.
    matrices_rotation(l, derivee_rotation(1), false);
    // Derivative 2 is left out: it was not asked for after the return to 0.4, so its slot has no
    // guaranteed content.
    for (int k : {0, 1, 3})
        EXPECT_EQ(std::memcmp(&l.rotation_derivee[k], &toutes[k], sizeof(matrice_3)), 0) << k;
}

// ---------------------------------------------------------------- prediction

TEST_F(Modele, PredictionUniformeAjouteExactementLIncrement)
{
    Tlsn_liaison& l = pivot_pilote();
    // The step starts from the previous slot; 7.0 and 5.0 are put in the current one to show that
    // they are overwritten and not added to.
    l.q[precedent][1] = 0.3;
    l.q[courant][1] = 7.0;
    l.qp[courant][1] = 0.5;
    l.q[precedent][4] = 0.02;
    l.q[courant][4] = 5.0;
    l.integre_position(0.1);
    // 0.3 + 0.5 × 0.1 gives 0.35, written as the same expression so that the rounding is the same
    // and equality can be exact.
    EXPECT_EQ(l.q[courant][1], 0.3 + 0.5 * 0.1);
    // Coordinate 4 has zero speed and takes back its previous value although the pivot does not
    // free it.
    EXPECT_EQ(l.q[courant][4], 0.02);

    l.qp[courant][4] = 2.0;
    // With a zero step the speed of 2.0 has no effect and all six coordinates return to the
    // previous slot exactly.
    l.integre_position(0.0);
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(l.q[courant][k], l.q[precedent][k]) << k;

    // A free motion is left to the solution of the equations: the prediction does not touch the
    // coordinate, which keeps 9.0.
    vorta::mecanisme.mobilites[1]->type_mouvement = mouvement_libre;
    l.q[courant][1] = 9.0;
    l.integre_position(0.1);
    EXPECT_EQ(l.q[courant][1], 9.0);
}

TEST_F(Modele, PredictionParUneLoiDeCourbe)
{
    Tlsn_liaison& l = pivot_pilote();
    vorta::mecanisme.mobilites[1]->type_mouvement = mouvement_courbe_position;
    vorta::mecanisme.mobilites[1]->courbe = nouveau_bloc_courbe(unite_temps, unite_angle);
    charge_courbe("loi.crb", vorta::mecanisme.mobilites[1]->courbe, false);
    // The law is read at the end of the step, 0.5 + 0.1 = 0.6, which gives the position 10 × 0.6 =
    // 6.
    vorta::calcul.temps_courant = 0.5;
    l.integre_position(0.1);
    // The scripted host's curve gives 10 t, 20 and 30 at time t + h.
    EXPECT_DOUBLE_EQ(l.q[courant][1], 6.0);
    // Speed and acceleration come from the curve as well, not from differences of positions over
    // the step.
    EXPECT_EQ(l.qp[courant][1], 20.0);
    EXPECT_EQ(l.qpp[courant][1], 30.0);
}

TEST_F(Modele, CopieDesCreneaux)
{
    ajoute_pieces({"Bati", "Manivelle"});
    ASSERT_EQ(nouvelle_liaison(liaison(0)), 0);
    Tlsn_liaison& l = joint(1);
    l.q[courant][2] = 1.5;
    l.effort[courant][6] = -3.0;
    l.vitesse_glissement[courant] = 0.25;
    // The parts keep their previous speed in a separate member rather than in a slot, so the copy
    // has to handle them apart from the joints.
    vorta::mecanisme.pieces[2]->vitesse[3] = 4.0;
    // The destination comes first, then the source. Swapping the two would overwrite the current
    // state with the previous one.
    copie_etat(precedent, courant);
    EXPECT_EQ(l.q[precedent][2], 1.5);
    EXPECT_EQ(l.effort[precedent][6], -3.0);
    EXPECT_EQ(l.vitesse_glissement[precedent], 0.25);
    EXPECT_EQ(vorta::mecanisme.pieces[2]->vitesse_precedente[3], 4.0);
    // Spoils the current slot, then checks that the opposite copy restores the 1.5 saved above, as
    // when a step is taken back.
    l.q[courant][2] = 8.0;
    copie_etat(courant, precedent);
    EXPECT_EQ(l.q[courant][2], 1.5);
}

// ---------------------------------------------------------------- frame check

TEST_F(Modele, VerificationDesAxes)
{
    ajoute_pieces({"Bati", "Manivelle"});
    liaison_struct r = liaison(0);
    r.axes[0][2] = 3.0;  // x axis (0, 0, 3): normalised in place
    ASSERT_EQ(nouvelle_liaison(r), 0);
    EXPECT_TRUE(joint(1).verifie_axes());
    // Side 1 and side 2 both receive the unit axis, whose third component goes from 3 to 1, and no
    // message is sent for a mere wrong length.
    EXPECT_EQ(joint(1).axes[1][1][3], 1.0);
    EXPECT_EQ(joint(1).axes[2][1][3], 1.0);
    EXPECT_TRUE(hote_test::messages.empty());

    liaison_struct nul = liaison(0);
    // The helper's y axis is (1, 0, 0); without its first term it is null and has no direction to
    // normalise. Creation still accepts it, and the frame check is what refuses it.
    nul.axes[1][0] = 0.0;
    ASSERT_EQ(nouvelle_liaison(nul), 0);
    EXPECT_FALSE(joint(2).verifie_axes());
    ASSERT_EQ(hote_test::messages.size(), 1u);
    EXPECT_EQ(hote_test::messages[0].texte,
              vorta::texte_ansi("Revoyez la définition du modèle..."));
    EXPECT_EQ(hote_test::messages[0].boutons, 1);

    liaison_struct biais = liaison(0);
    biais.axes[1][2] = 0.1;  // y axis (1, 0, 0.1) is not orthogonal to x (0, 0, 1)
    ASSERT_EQ(nouvelle_liaison(biais), 0);
    // The product of the two axes is 0.1, far beyond the rounding of typed values, so the frame is
    // refused instead of being straightened.
    EXPECT_FALSE(joint(3).verifie_axes());
    ASSERT_EQ(hote_test::messages.size(), 2u);
    EXPECT_NE(hote_test::messages[1].texte.find("perpendiculaires"), std::string::npos);
}

TEST_F(Modele, RepereAQuatreDecimalesAccepteEtOrthogonalise)
{
    // Axes typed with four decimals: x (0.7071, 0.7071, 0), y (-0.7071, 0.7071, 0.0001),
    // z (0, 0, 1): accepted, and made exactly orthonormal.
    ajoute_pieces({"Bati", "Manivelle"});
    liaison_struct r = liaison(0);
    // x has a length of about 0.99999 and the product of y and z is 0.0001: errors of this size
    // come from rounding to four decimals and must not stop the user.
    const double axes[3][3] = {{0.7071, 0.7071, 0.0}, {-0.7071, 0.7071, 0.0001}, {0.0, 0.0, 1.0}};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) r.axes[i][k] = axes[i][k];
    ASSERT_EQ(nouvelle_liaison(r), 0);
    ASSERT_TRUE(joint(1).verifie_axes());
    EXPECT_TRUE(hote_test::messages.empty());
    const matrice_3& a = joint(1).axes[1];
    // The product of rows i and j must be 1 on the diagonal and 0 elsewhere, which checks lengths
    // and right angles together.
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            EXPECT_NEAR(produit_scalaire(a[i], a[j]), i == j ? 1.0 : 0.0, 1e-15);
    // The first axis keeps its direction and is only brought to unit length: 0.7071 becomes the
    // square root of 0.5.
    EXPECT_NEAR(a[1][1], std::sqrt(0.5), 1e-15);
    // Orthonormal axes could still point the wrong way; this makes sure that z stays on the side
    // of the typed (0, 0, 1).
    EXPECT_GT(a[3][3], 0.99);
}

TEST_F(Modele, LienElastiqueTourneSonRepereCote2)
{
    ajoute_pieces({"Bati", "Manivelle"});
    ASSERT_EQ(nouvelle_liaison(liaison(41)), 0);
    Tlsn_liaison& l = joint(1);
    // The frames are read after the check, which has to succeed first and leaves side 2 in its
    // final position.
    ASSERT_TRUE(l.verifie_axes());
    for (int k = 1; k <= 3; ++k) {
        // Side 2 is side 1 turned by a quarter turn about their common y axis: its x axis lies
        // along -z of side 1 and its z axis along x.
        EXPECT_NEAR(l.axes[2][1][k], -l.axes[1][3][k], 1e-15);
        EXPECT_NEAR(l.axes[2][3][k], l.axes[1][1][k], 1e-15);
        // The axis of the turn is unchanged, so it is compared exactly, while the two turned axes
        // are given a tolerance for rounding.
        EXPECT_EQ(l.axes[2][2][k], l.axes[1][2][k]);
    }
}

}  // namespace
