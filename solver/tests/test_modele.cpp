// Tests of the mechanism model: joint classes and unknown lists per kind, the free joint's
// flags, rotation matrices and prediction, the frame check, parts and loads.
#include <cmath>
#include <cstring>
#include <numbers>
#include <typeindex>
#include <typeinfo>

#include "chaines.h"
#include "choix.h"
#include "courbes.h"
#include "effort.h"
#include "messages.h"
#include "assemblage.h"
#include "attaches.h"
#include "piece.h"
#include "classes_liaisons.h"
#include "coordonnees.h"
#include "solveur_test.h"

using namespace vorta;

namespace {

constexpr double pi = std::numbers::pi;

// The record is zeroed first, so origin and inertia stay null unless a test sets them, and the
// base axes are the global ones. Only the centre of gravity takes x: with the default origin, a
// part at x = 0.1 has its centre 0.1 away from its base. Record arrays count from 0, unlike the
// model's, which are read from 1.
piece_struct piece(const char* nom, double x = 0.0, double masse = 1.0)
{
    piece_struct r{};
    std::strcpy(r.nom, nom);
    r.masse = masse;
    r.centre_gravite[0] = x;
    for (int k = 0; k < 3; ++k) r.axes[k][k] = 1.0;
    return r;
}

// A joint record between two named parts, centred at (x, 0, 0), its x axis along global z.
liaison_struct liaison(int32_t code, const char* p1 = "Bati", const char* p2 = "Manivelle",
                       double x = 0.0, const char* nom = "L")
{
    // The rows form a right-handed frame permuted from the global one: x = (0,0,1), y = (1,0,0), z
    // = (0,1,0). Local component 1 is therefore global 3, local 2 is global 1 and local 3 is
    // global 2, so a result left in the wrong frame lands in another component and fails its test.
    liaison_struct r{};
    r.code_liaison_hote = code;
    r.centre[0] = x;
    r.axes[0][2] = 1.0;
    r.axes[1][0] = 1.0;
    r.axes[2][1] = 1.0;
    std::strcpy(r.nom_piece_1, p1);
    std::strcpy(r.nom_piece_2, p2);
    std::strcpy(r.nom, nom);
    return r;
}

class Modele : public SolveurTest {
protected:
    // Parts receive numbers 1, 2, 3... in the order of the list, with centres of gravity at x = 0,
    // 0.1, 0.2... The tests refer to them by those numbers, so the order of names matters. The
    // function must return void, because a failing ASSERT leaves it through a bare return.
    void ajoute_pieces(std::initializer_list<const char*> noms)
    {
        double x = 0.0;
        for (const char* nom : noms) {
            ASSERT_EQ(nouvelle_piece(piece(nom, x)), 0);
            x += 0.1;
        }
    }
    // Joints are numbered from 1 in order of creation. The index is not checked, so a test must
    // assert that the joint was accepted before asking for it.
    Tlsn_liaison& joint(int32_t n) { return *vorta::mecanisme.liaisons[n]; }
};

// ---------------------------------------------------------------- joint kinds and classes

struct Tcas_classe {
    int32_t code;
    // Copied into parametres[5] of the record. For some codes it decides the class: code 9 gives a
    // gear at 20° and a roller at ±90°.
    double angle_pression;
    std::type_index classe;
    Ttype_liaison type;
    // Element 0 is the number of unknowns, followed by their component numbers and padded with
    // zeros. On the motion side 1 to 3 are rotations about the joint axes and 4 to 6 translations
    // along them.
    Tliste_inconnues cinematiques;
    // Same layout as the motion list, but 1 to 3 are forces and 4 to 6 moments. A free rotation k
    // thus removes moment k + 3, and a free translation k removes force k - 3.
    Tliste_inconnues statiques;
};

// The only list with no padding: the count 6 and six components fill the seven places.
const Tliste_inconnues six = {6, 1, 2, 3, 4, 5, 6};
const Tliste_inconnues f1 = {1, 1, 0, 0, 0, 0, 0};
const Tliste_inconnues f3 = {1, 3, 0, 0, 0, 0, 0};
// A pivot turns about its x axis, so moment 4 is the one component missing from its five.
const Tliste_inconnues pivot_stat = {5, 1, 2, 3, 5, 6, 0};
// Translation along x is free, so force 1 is missing. The sliding helical joint uses the same
// list: its axial force follows from moment 4 and is not a separate unknown.
const Tliste_inconnues glis_stat = {5, 2, 3, 4, 5, 6, 0};

// Several rows probe the choice of class rather than a plain code. Code 9 becomes a roller at +π/2
// and at -π/2, but at 1.5707, about 9.6e-5 short of π/2, it is still a gear: the comparison must
// stay tighter than that gap. Code 77 ends as the same type as code 41. Types without behaviour of
// their own are held by the base class Tlsn_liaison, so the type field, not the class, tells them
// apart.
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

// The joints pile up between the same two parts, without being removed between cases, so a case's
// joint number is its rank in the table. A new row may go anywhere, as n follows the count.
TEST_F(Modele, ChaqueCodeCreeLaClasseEtLesInconnuesDeSonType)
{
    ajoute_pieces({"Bati", "Manivelle"});
    int32_t n = 0;
    for (const Tcas_classe& cas : cas_classes) {
        liaison_struct r = liaison(cas.code);
        r.parametres[5] = cas.angle_pression;
        ASSERT_EQ(nouvelle_liaison(r), 0) << cas.code;
        ++n;
        const Tlsn_liaison& l = joint(n);
        SCOPED_TRACE(testing::Message() << "code " << cas.code << ", angle " << cas.angle_pression);
        // typeid is applied to a reference to a polymorphic object, so it yields the class
        // actually created, not the declared Tlsn_liaison. Applied to a pointer it would only give
        // the pointer type.
        EXPECT_EQ(std::type_index(typeid(l)), cas.classe);
        EXPECT_EQ(l.type_liaison, cas.type);
        EXPECT_EQ(l.inconnues_cinematiques, cas.cinematiques);
        EXPECT_EQ(l.inconnues_statiques, cas.statiques);
        EXPECT_EQ(l.numero, n);
        // Names are resolved to part numbers when the joint is created; sides 1 and 2 keep the
        // order of the record.
        EXPECT_EQ(l.pieces[1], 1);
        EXPECT_EQ(l.pieces[2], 2);
    }
    EXPECT_EQ(vorta::mecanisme.nb_liaisons, n);
}

TEST_F(Modele, CasParticuliersDeLInitialisation)
{
    ajoute_pieces({"Bati", "Manivelle"});
    // Code 23 shares class and type with code 21. What sets it apart is the variant flag and the
    // reference, which is carried from the record to the joint.
    liaison_struct came = liaison(23);
    came.reference_came = 17;
    ASSERT_EQ(nouvelle_liaison(came), 0);
    EXPECT_TRUE(joint(1).came_variante);
    EXPECT_EQ(joint(1).came_objet, 17);

    ASSERT_EQ(nouvelle_liaison(liaison(41)), 0);
    EXPECT_EQ(joint(2).parametre, 0.12);
    EXPECT_EQ(joint(2).angle_aux, pi / 2);

    // Among these values only 1.0 gives +1. Both 0.5 and 2.0 give -1, so the flag is neither
    // rounded nor treated as "any non-zero value".
    const double drapeaux[] = {1.0, 0.5, 2.0};
    const int32_t sens[] = {1, -1, -1};
    for (int k = 0; k < 3; ++k) {
        liaison_struct r = liaison(100);
        r.parametres[3] = drapeaux[k];
        ASSERT_EQ(nouvelle_liaison(r), 0);
        // Numbering starts at 1, so nb_liaisons is also the number of the joint just added.
        EXPECT_EQ(joint(vorta::mecanisme.nb_liaisons).sens_anti_retour, sens[k]);
        EXPECT_EQ(joint(vorta::mecanisme.nb_liaisons).etat, 8);
    }

    const Tlsn_liaison& lien = joint(2);
    EXPECT_EQ(lien.etat, 4);
    // Matrix 0 is the rotation itself and matrices 1 to 3 are its derivatives with respect to the
    // three angles, hence four.
    EXPECT_EQ(lien.rotation_derivee.size(), 4u);
    EXPECT_EQ(lien.direction_glissement[2], 1.0);
    // Index 0 holds the centre as given by the record, 1 and 2 its copies on each part. The three
    // coincide until the joint is moved.
    for (int c = 1; c <= 2; ++c) {
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(lien.centres[c][k], lien.centres[0][k]);
    }
    EXPECT_EQ(lien.cote_piece(2), 2);
    EXPECT_EQ(lien.cote_piece(1), 1);
    // Part 5 is not on this joint, and the answer is still side 2. The function does not report an
    // unrelated part, so callers must pass one that the joint connects.
    EXPECT_EQ(lien.cote_piece(5), 2);
}

TEST_F(Modele, NomsDePiecesDesLiaisons)
{
    // Two parts share a name on purpose. The lookup must settle on the later one, number 3 rather
    // than 2.
    ajoute_pieces({"Bati", "Double", "Double"});
    ASSERT_EQ(nouvelle_liaison(liaison(0, "", "Double")), 0);
    EXPECT_EQ(joint(1).pieces[1], 1);
    EXPECT_EQ(joint(1).pieces[2], 3);

    // An unknown part name refuses the whole joint: -1 is returned, the count does not move, and
    // one message naming the culprit reaches the host.
    EXPECT_EQ(nouvelle_liaison(liaison(0, "Bati", "Absente")), -1);
    EXPECT_EQ(vorta::mecanisme.nb_liaisons, 1);
    ASSERT_EQ(hote_test::messages.size(), 1u);
    EXPECT_NE(hote_test::messages[0].texte.find("Absente"), std::string::npos);
    EXPECT_EQ(hote_test::messages[0].type, 257);

    // A refused modification leaves the joint as it was.
    EXPECT_EQ(change_liaison(1, liaison(2, "Absente", "Bati")), -1);
    EXPECT_EQ(joint(1).type_liaison, l_piv);
}

// Flags describe the six components in the order of the motion list: three rotations, then three
// translations. The two lists are what the joint must derive from them.
struct Tcas_libre {
    int32_t drapeaux[6];
    Tliste_inconnues cinematiques;
    Tliste_inconnues statiques;
};

// Only the value 1 frees a component. In the fourth case the flags {2,1,0,1,0,1} free 2, 4 and 6,
// the leading 2 counting as locked. Freed rotation 2 removes moment 5, freed translations 4 and 6
// remove forces 1 and 3, which leaves 2, 4 and 6 as static unknowns. The two counts always add up
// to six.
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
        // The size is that of the source table, six 32-bit integers, so mobilites must hold at
        // least as many with the same width.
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

// Central differences of step h have an error of order h² times the third derivative (≤ 1).
constexpr double pas_differences = 1e-5;
// With h = 1e-5 the truncation error is near h²/6, about 2e-11, and rounding divided by 2h is of
// order 1e-11. The tolerance stays well above both, yet far below the error of a wrong sign or a
// swapped term.
constexpr double tolerance_differences = 1e-8;

struct Tangles {
    double q1, q2, q3;
};

// The set covers the zero position, angles beyond a right angle and a q2 close to π/2. At q2 = 0
// the x-y-x angles are no longer unique, but the matrix and its partial derivatives remain well
// defined, so the comparison still holds.
const Tangles angles_essai[] = {{0.0, 0.0, 0.0}, {0.3, -0.7, 1.1}, {2.5, 0.4, -2.9}, {-1.2, 1.5, 0.05}};

TEST(Rotations, DeriveesEgalesAuxDifferencesFinies)
{
    for (Tparametrage choix : {Tparametrage::cardan_xyz, Tparametrage::angles_xyx}) {
        for (const Tangles& a : angles_essai) {
            matrice_3 r[4];
            // Asking for derivatives fills r[1] to r[3] besides r[0]. The shifted calls below pass
            // false because only their matrix 0 is read.
            remplit_rotations(choix, a.q1, a.q2, a.q3, true, r);
            for (int k = 1; k <= 3; ++k) {
                // Place 0 is unused, so that k is at once the number of the angle shifted and that
                // of the derivative matrix checked.
                double plus[4] = {0, a.q1, a.q2, a.q3};
                double moins[4] = {0, a.q1, a.q2, a.q3};
                plus[k] += pas_differences;
                moins[k] -= pas_differences;
                matrice_3 rp[4], rm[4];
                remplit_rotations(choix, plus[1], plus[2], plus[3], false, rp);
                remplit_rotations(choix, moins[1], moins[2], moins[3], false, rm);
                for (int i = 1; i <= 3; ++i) {
                    for (int j = 1; j <= 3; ++j) {
                        const double difference = (rp[0][i][j] - rm[0][i][j]) / (2 * pas_differences);
                        EXPECT_NEAR(r[k][i][j], difference, tolerance_differences);
                    }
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
        // Closed form of the product Rx(q1)·Ry(q2)·Rz(q3), written out independently of the code
        // under test.
        const double cardan[3][3] = {{c2 * c3, -c2 * s3, s2},
                                     {s1 * s2 * c3 + c1 * s3, c1 * c3 - s1 * s2 * s3, -s1 * c2},
                                     {s1 * s3 - c1 * s2 * c3, c1 * s2 * s3 + s1 * c3, c1 * c2}};
        // Closed form of Rx(q1)·Ry(q2)·Rx(q3). Its first entry depends on q2 alone, because the
        // first and last turns share the x axis.
        const double xyx[3][3] = {{c2, s2 * s3, s2 * c3},
                                  {s1 * s2, c1 * c3 - s1 * c2 * s3, -c1 * s3 - s1 * c2 * c3},
                                  {-c1 * s2, c1 * c2 * s3 + s1 * c3, c1 * c2 * c3 - s1 * s3}};
        matrice_3 r[4], s[4];
        remplit_rotations(Tparametrage::cardan_xyz, a.q1, a.q2, a.q3, false, r);
        remplit_rotations(Tparametrage::angles_xyx, a.q1, a.q2, a.q3, false, s);
        for (int i = 1; i <= 3; ++i) {
            for (int j = 1; j <= 3; ++j) {
                // Model matrices are indexed from 1 and these plain tables from 0, hence the
                // shift. The tolerance allows a few rounding errors, as products may be grouped
                // differently.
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
    matrices_rotation(l, true, true);
    // Derivative of a rotation about x at angle zero: cos gives 0 on the diagonal, and sin gives
    // -1 and +1 off it. Sine and cosine of 0 are exact, which is why strict equality is used.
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
    matrices_rotation(l, true, true);
    // A copy, not a reference: the next call overwrites rotation_derivee.
    const std::vector<matrice_3> direct = l.rotation_derivee;
    // With the last argument false, the joint receives the transposes of the rotation and of its
    // three derivatives. Nothing but the order of indices changes, so the values must match to the
    // last bit.
    matrices_rotation(l, true, false);
    for (int k = 0; k < 4; ++k) {
        for (int i = 1; i <= 3; ++i) {
            for (int j = 1; j <= 3; ++j) EXPECT_EQ(l.rotation_derivee[k][i][j], direct[k][j][i]);
        }
    }
}

// ---------------------------------------------------------------- prediction

TEST_F(Modele, PredictionUniformeAjouteExactementLIncrement)
{
    ajoute_pieces({"Bati", "Manivelle"});
    ASSERT_EQ(nouvelle_liaison(liaison(0)), 0);
    Tlsn_liaison& l = joint(1);
    vorta::mecanisme.degre_mobilite = 1;
    // Mobilities are numbered from 1, so one mobility needs two places, the first staying empty.
    vorta::mecanisme.mobilites.resize(2);
    vorta::mecanisme.mobilites[1] = std::make_shared<Tmobilite>(1, 1);
    l.q[precedent][1] = 0.3;
    // Deliberately absurd: the prediction must start from the previous state and overwrite this
    // value. The expected result is 0.3 + 0.5 × 0.1 = 0.35, with no trace of 7.
    l.q[courant][1] = 7.0;
    l.qp[courant][1] = 0.5;
    l.q[precedent][4] = 0.02;
    // Component 4 is not a motion unknown of a pivot and its speed is zero, so it must fall back
    // to the previous 0.02.
    l.q[courant][4] = 5.0;
    l.integre_position(0.1);
    EXPECT_EQ(l.q[courant][1], 0.3 + 0.5 * 0.1);
    EXPECT_EQ(l.q[courant][4], 0.02);

    l.qp[courant][4] = 2.0;
    // A zero step brings back the previous position on the six components, including the fourth,
    // which now has a non-zero speed.
    l.integre_position(0.0);
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(l.q[courant][k], l.q[precedent][k]) << k;

    // A free motion is not predicted: whatever the current position holds is kept, here 9.0 rather
    // than 0.35.
    vorta::mecanisme.mobilites[1]->type_mouvement = mouvement_libre;
    l.q[courant][1] = 9.0;
    l.integre_position(0.1);
    EXPECT_EQ(l.q[courant][1], 9.0);
}

TEST_F(Modele, PredictionParUneLoiDeCourbe)
{
    ajoute_pieces({"Bati", "Manivelle"});
    ASSERT_EQ(nouvelle_liaison(liaison(0)), 0);
    Tlsn_liaison& l = joint(1);
    vorta::mecanisme.degre_mobilite = 1;
    vorta::mecanisme.mobilites.resize(2);
    vorta::mecanisme.mobilites[1] = std::make_shared<Tmobilite>(1, 1);
    vorta::mecanisme.mobilites[1]->type_mouvement = mouvement_courbe_position;
    // The curve block must exist before charge_courbe is called, since the load fills the block it
    // is handed.
    vorta::mecanisme.mobilites[1]->courbe = nouveau_bloc_courbe(unite_temps, unite_angle);
    charge_courbe("loi.crb", vorta::mecanisme.mobilites[1]->courbe, false);
    vorta::calcul.temps_courant = 0.5;
    // The law is read at the end of the step, 0.5 + 0.1 = 0.6, giving a position of 10 × 0.6 = 6.
    // Speed and acceleration are also taken from the curve and replace the joint's current ones.
    l.integre_position(0.1);
    // The scripted host's curve gives 10 t, 20 and 30 at time t + h.
    EXPECT_DOUBLE_EQ(l.q[courant][1], 6.0);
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
    vorta::mecanisme.pieces[2]->vitesse[3] = 4.0;
    // The destination comes first, as in memcpy. Swapping the arguments would overwrite the
    // freshly computed state with the old one.
    copie_etat(precedent, courant);
    EXPECT_EQ(l.q[precedent][2], 1.5);
    EXPECT_EQ(l.effort[precedent][6], -3.0);
    EXPECT_EQ(l.vitesse_glissement[precedent], 0.25);
    // Parts keep their previous speed in a separate array rather than in a second slot, and the
    // same call must bring it along with the joints.
    EXPECT_EQ(vorta::mecanisme.pieces[2]->vitesse_precedente[3], 4.0);
    l.q[courant][2] = 8.0;
    // The reverse copy undoes a step: the 8.0 written since is lost and the saved 1.5 returns.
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
    // Indices are side, axis, component. The length 3 is brought to 1 on both sides, and no
    // message is sent, since a wrong length alone is not an error.
    EXPECT_EQ(joint(1).axes[1][1][3], 1.0);
    EXPECT_EQ(joint(1).axes[2][1][3], 1.0);
    EXPECT_TRUE(hote_test::messages.empty());

    liaison_struct nul = liaison(0);
    nul.axes[1][0] = 0.0;
    // Creation accepts a null axis; the fault shows only when the frame is checked. A caller that
    // skips verifie_axes gets no warning here.
    ASSERT_EQ(nouvelle_liaison(nul), 0);
    EXPECT_FALSE(joint(2).verifie_axes());
    ASSERT_EQ(hote_test::messages.size(), 1u);
    EXPECT_EQ(hote_test::messages[0].texte, vorta::texte_ansi("Revoyez la définition du modèle..."));
    EXPECT_EQ(hote_test::messages[0].boutons, 1);

    liaison_struct biais = liaison(0);
    biais.axes[1][2] = 0.1;  // y axis (1, 0, 0.1) is not orthogonal to x (0, 0, 1)
    ASSERT_EQ(nouvelle_liaison(biais), 0);
    EXPECT_FALSE(joint(3).verifie_axes());
    EXPECT_EQ(hote_test::messages.size(), 2u);
}

TEST_F(Modele, LienElastiqueTourneSonRepereCote2)
{
    ajoute_pieces({"Bati", "Manivelle"});
    ASSERT_EQ(nouvelle_liaison(liaison(41)), 0);
    Tlsn_liaison& l = joint(1);
    // The check also sets up side 2, which is the result examined below. Side 2 is side 1 turned a
    // quarter turn about the shared y axis: x becomes -z and z becomes x. The cosine of the
    // floating-point π/2 is about 6e-17 rather than 0, hence the tolerance on x and z, while y is
    // compared exactly.
    ASSERT_TRUE(l.verifie_axes());
    for (int k = 1; k <= 3; ++k) {
        EXPECT_NEAR(l.axes[2][1][k], -l.axes[1][3][k], 1e-15);
        EXPECT_NEAR(l.axes[2][3][k], l.axes[1][1][k], 1e-15);
        EXPECT_EQ(l.axes[2][2][k], l.axes[1][2][k]);
    }
}

// ---------------------------------------------------------------- parts

TEST_F(Modele, NouvellePiece)
{
    ASSERT_EQ(nouvelle_piece(piece("Bati")), 0);
    ASSERT_EQ(nouvelle_piece(piece("Manivelle", 0.25, 3.0)), 0);
    const Tpiece& p = *vorta::mecanisme.pieces[2];
    EXPECT_EQ(p.nom, "Manivelle");
    EXPECT_EQ(p.masse, 3.0);
    // Place 0 is unused, 1 to 3 are angles and 4 to 6 the centre of gravity. A new part starts at
    // rest, its angles null and its orientation that of the global axes.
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
    // Place k of liaisons is the joint that leads from pieces[k - 1] to pieces[k], so joint 1 here
    // leads from part 1 to part 2. Those parts and that joint must already exist, and the chain
    // must be in place before rattache_pieces looks for each part's arrival joint.
    vorta::calcul.chaines.resize(2);
    vorta::calcul.chaines[1] = std::make_shared<chn_struct>();
    vorta::calcul.chaines[1]->n = 1;
    vorta::calcul.chaines[1]->pieces = {1, 2, 0};
    vorta::calcul.chaines[1]->liaisons = {0, 1, 0};
    vorta::calcul.nb_chaines = 1;
}

// Turns a column vector by a about z. Read by rows, the same matrix gives axes turned by -a; tests
// that need rows turned by +a take the transpose.
matrice_3 rotation_z(double a)
{
    return {{{{std::cos(a), -std::sin(a), 0}}, {{std::sin(a), std::cos(a), 0}}, {{0, 0, 1}}}};
}

// Returns a·b, with ta or tb transposing the matching factor first. The inputs are not modified.
matrice_3 produit(const matrice_3& a, const matrice_3& b, bool ta = false, bool tb = false)
{
    matrice_3 c;
    produit_matrices_3(a, b, c, ta, tb);
    return c;
}

TEST_F(Modele, InertieTransporteeAuCentreDeGravite)
{
    // A body whose inertia at G on the global axes is diag(1, 2, 3) kg·m², mass 2 kg, G at d
    // from the base origin; the record gives it at the origin on base axes turned by 30°.
    const double m = 2.0;
    const vecteur_3 d = {{0.1, 0.2, 0.3}};
    const double d2 = produit_scalaire(d, d);
    matrice_3 io;
    for (int i = 1; i <= 3; ++i) {
        // Parallel-axis rule: add m(d² δ - d dᵀ) to the inertia at G. With d² = 0.14, entry (1,1)
        // is 1 + 0.28 - 0.02 = 1.26 and entry (1,2) is -0.04. The code must undo this and recover
        // diag(1, 2, 3).
        for (int j = 1; j <= 3; ++j) io[i][j] = (i == j ? i + m * d2 : 0.0) - m * d[i] * d[j];
    }
    const matrice_3 a = rotation_z(pi / 6);  // rows: base axes
    // The rows of a are the base axes, so a·io·aᵀ expresses the tensor on them. Passing the
    // transpose on the wrong side would turn the tensor the other way.
    const matrice_3 base = produit(produit(a, io), a, false, true);
    piece_struct r = piece("Corps");
    r.masse = m;
    for (int i = 0; i < 3; ++i) {
        // An origin away from zero makes the transport depend on G minus the origin. Using G alone
        // would give another tensor.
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
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) EXPECT_NEAR(p.inertie[i][j], i == j ? i : 0.0, 1e-12);
    }
    // G in the joint frame: J0 · (G − O1), J0 rows (0,0,1), (1,0,0), (0,1,0).
    EXPECT_NEAR(p.centre_local[1], 1.3, 1e-15);
    // In numbers, G = (1.1, 1.2, 1.3) and the joint centre is (0.5, 0, 0). The difference (0.6,
    // 1.2, 1.3) read on the joint axes z, x, y becomes (1.3, 0.6, 1.2).
    EXPECT_NEAR(p.centre_local[2], 1.1 - 0.5, 1e-15);
    EXPECT_NEAR(p.centre_local[3], 1.2, 1e-15);
}

TEST_F(Modele, InertieInchangeeQuandLaBaseEstAuCentre)
{
    piece_struct r = piece("Corps", 0.4, 5.0);
    // Origin and centre of gravity coincide and the base axes are global, so both the transport
    // term and the rotation vanish. The tensor must then come out bit for bit, off-diagonal terms
    // included.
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
        for (int j = 1; j <= 3; ++j) EXPECT_EQ(vorta::mecanisme.pieces[2]->inertie[i][j], valeurs[i - 1][j - 1]);
    }
}

TEST_F(Modele, PlacementDepuisLaLiaisonDArrivee)
{
    ASSERT_EQ(nouvelle_piece(piece("Bati")), 0);
    piece_struct r = piece("Manivelle", 0.3);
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
    // Each row of the reference frame is turned by +40° about global z, which stands in for the
    // motion the solver would give to side 2.
    l.axes[2] = produit(l.axes[0], q, false, true);
    oriente(p, 2);
    place_centre(p, 2);
    const matrice_3 attendue = produit(q, rotation_z(0), true);
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) EXPECT_NEAR(p.orientation[i][j], attendue[i][j], 1e-15);
    }
    // Vector from the joint centre to G before the turn: (0.3, 0.1, 0) - (0.1, 0, 0). Turned in
    // place by 40° it becomes about (0.089, 0.205, 0), so the part's centre should land near
    // (0.189, 0.205, 0).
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
    // False reports that a part was left without an arrival joint, but the parts that were reached
    // keep theirs: nothing is rolled back.
    EXPECT_FALSE(rattache_pieces());
    EXPECT_EQ(vorta::mecanisme.pieces[2]->liaison_arrivee, 1);
    EXPECT_TRUE(vorta::mecanisme.pieces[2]->atteinte);
    EXPECT_EQ(vorta::mecanisme.pieces[3]->liaison_arrivee, 0);
    EXPECT_FALSE(vorta::mecanisme.pieces[3]->atteinte);
}

TEST_F(Modele, RotationRelative)
{
    ajoute_pieces({"Bati", "A", "B"});
    // Starts at an impossible value so that the zero expected below must have been written by the
    // call.
    double angle = -1.0;
    vecteur_3 axe;
    Tpiece::rotation_relative(2, 2, angle, axe);
    EXPECT_EQ(angle, 0.0);
    // Without rotation no axis is defined; the function then returns the x axis rather than a null
    // vector.
    EXPECT_EQ(axe[1], 1.0);

    // A half turn about z. The matrix is symmetric, so the usual antisymmetric part, proportional
    // to the sine, gives no axis. The axis must be found another way and the angle must still be
    // exactly π.
    vorta::mecanisme.pieces[2]->orientation = {{{{-1, 0, 0}}, {{0, -1, 0}}, {{0, 0, 1}}}};
    Tpiece::rotation_relative(2, 1, angle, axe);
    EXPECT_EQ(angle, pi);
    EXPECT_EQ(axe[3], 1.0);

    for (double degres : {30.0, 90.0, 150.0}) {
        const double a = degres * pi / 180;
        vorta::mecanisme.pieces[3]->orientation = rotation_z(a);
        transpose_matrice_3(vorta::mecanisme.pieces[3]->orientation);  // rows: the axes turned by a about z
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
    // These would move the first angle to about 0.105 if the step simply added speed times time.
    // The test expects 0.1 to remain: after integre_rotation the angles agree with the
    // orientation, which has not changed.
    p.vitesse[1] = 0.5;
    p.acceleration[2] = 2.0;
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
    EXPECT_DOUBLE_EQ(p.energie_cinetique(), 6.0);
    // The inertia is held on the part's own axes. A spin of 2 about z adds ½ × 0.5 × 2² = 1 to the
    // 6 J of translation.
    p.inertie = {{{{1, 0, 0}}, {{0, 2, 0}}, {{0, 0, 0.5}}}};
    p.vitesse[6] = 0.0;
    p.vitesse[3] = 2.0;
    EXPECT_DOUBLE_EQ(p.energie_cinetique(), 6.0 + 1.0);
    // Turned a quarter-turn about z, a spin about global x is a spin about the part's y.
    p.vitesse[4] = p.vitesse[3] = 0.0;
    p.vitesse[1] = 1.0;
    // Rows are the part's axes, so its y axis is now global -x. The spin about global x meets the
    // inertia 2 and gives ½ × 2 × 1² = 1; ignoring the orientation would use the inertia 1 and
    // give 0.5.
    p.orientation = {{{{0, 1, 0}}, {{-1, 0, 0}}, {{0, 0, 1}}}};
    EXPECT_DOUBLE_EQ(p.energie_cinetique(), 1.0);

    res_piece_struct res;
    // A recognisable pattern is laid down so that the bytes resultats does not write can be told
    // from zeros it might have written.
    std::memset(&res, 0x5A, sizeof res);
    ASSERT_EQ(p.resultats(res), 0);
    EXPECT_EQ(res.energie_cinetique, 1.0);
    EXPECT_EQ(res.vitesse_angulaire[0], 1.0);
    EXPECT_EQ(res.rotation[1][0], -1.0);
    // The 48 bytes from offset 144 must come back untouched. The offset is a literal, so a change
    // to the layout of res_piece_struct has to be followed here.
    const unsigned char* octets = reinterpret_cast<const unsigned char*>(&res) + 144;
    for (int k = 0; k < 48; ++k) EXPECT_EQ(octets[k], 0x5A);
}

// ---------------------------------------------------------------- loads

effort_struct effort(int32_t type, int32_t mode, const char* p1 = "Manivelle",
                     const char* p2 = "Piston")
{
    // Each parameter gets a distinct non-zero value, whatever the load type needs. A load that
    // reads the wrong field therefore shows a value recognisable as another one's.
    effort_struct r{};
    r.type_hote = type;
    r.mode_hote = mode;
    std::strcpy(r.nom_piece_1, p1);
    std::strcpy(r.nom_piece_2, p2);
    std::strcpy(r.nom, "Effort");
    r.point_1[0] = 0.05;
    r.point_1[1] = 0.02;
    r.point_2[0] = 0.5;
    r.point_2[1] = 0.03;
    r.force[1] = -9.81;
    r.moment[0] = 2.0;
    r.raideur = 1000.0;
    r.longueur_libre = 0.2;
    r.couple = 4.0;
    r.poussee = 50.0;
    r.amortissement = 12.0;
    r.angle_libre = 0.1;
    r.liaison = 1;
    return r;
}

class Efforts : public Modele {
protected:
    // Frame, crank, rod, piston; pivots A (frame-crank), B (crank-rod), C (rod-piston), slider
    // D (frame-piston) along global x.
    void SetUp() override
    {
        // The base class must prepare the model before parts and joints are added. Joints A to D
        // receive numbers 1 to 4, and the last part, Seule, is left without a joint for the
        // failure test.
        Modele::SetUp();
        ajoute_pieces({"Bati", "Manivelle", "Bielle", "Piston", "Seule"});
        ASSERT_EQ(nouvelle_liaison(liaison(0, "Bati", "Manivelle", 0.0, "A")), 0);
        ASSERT_EQ(nouvelle_liaison(liaison(0, "Manivelle", "Bielle", 0.1, "B")), 0);
        ASSERT_EQ(nouvelle_liaison(liaison(0, "Bielle", "Piston", 0.5, "C")), 0);
        liaison_struct d = liaison(2, "Bati", "Piston", 0.5, "D");
        // The helper's permuted axes are replaced by the identity, so the slider's x axis, along
        // which it translates, is global x.
        std::memset(d.axes, 0, sizeof d.axes);
        for (int k = 0; k < 3; ++k) d.axes[k][k] = 1.0;
        ASSERT_EQ(nouvelle_liaison(d), 0);
    }
    TEffort& charge(int32_t n) { return *vorta::mecanisme.efforts[n]; }
};

struct Tcas_type {
    int32_t type, mode;
    int32_t interne;
    bool deux_pieces, variable;
};

// Mode 1 gives a variable load, except for type 5, which ends as 18 in its three modes. Type 6
// acts on two parts in mode 0 but on one in mode 1. The unsupported pairs (4,2) and (9,0) fall
// back to internal type 0, the same as (0,0).
const Tcas_type cas_types[] = {
    {0, 0, 0, false, false},  {0, 1, 2, false, true},   {0, 2, 1, false, false},
    {1, 0, 3, false, false},  {1, 1, 5, false, true},   {1, 2, 4, false, false},
    {2, 0, 6, true, false},   {2, 1, 8, true, true},    {2, 2, 7, true, false},
    {3, 0, 9, true, false},   {3, 1, 11, true, true},   {3, 2, 10, true, false},
    {4, 0, 12, true, false},  {4, 1, 13, true, true},   {5, 0, 18, true, false},
    {5, 1, 18, true, false},  {5, 2, 18, true, false},  {6, 0, 14, true, false},
    {6, 1, 15, false, true},  {7, 0, 19, true, false},  {7, 1, 20, true, true},
    {8, 0, 16, true, false},  {8, 1, 17, true, true},   {4, 2, 0, false, false},
    {9, 0, 0, false, false},
};

TEST_F(Efforts, ChaqueTypeEtModeDonneSonTypeInterne)
{
    for (const Tcas_type& cas : cas_types) {
        SCOPED_TRACE(testing::Message() << "type " << cas.type << " mode " << cas.mode);
        ASSERT_EQ(nouvel_effort(effort(cas.type, cas.mode)), 0);
        const TEffort& e = charge(vorta::mecanisme.nb_efforts);
        EXPECT_EQ(e.type_effort, cas.interne);
        EXPECT_EQ(e.numero, vorta::mecanisme.nb_efforts);
        EXPECT_EQ(e.piece[1], 2);
        // The record always names a second part; zero here shows that a one-part load discards it.
        EXPECT_EQ(e.piece[2], cas.deux_pieces ? 4 : 0);
        EXPECT_EQ(effort_variable(e.type_effort), cas.variable);
        EXPECT_EQ(e.liaison[1], 1);
    }
    EXPECT_TRUE(prepare_efforts());
}

TEST_F(Efforts, ValeursDonneesParType)
{
    struct {
        int32_t type, mode;
        vecteur_3 resultante, moment;
    } const cas[] = {
        {0, 0, {{0, -9.81, 0}}, {{2, 0, 0}}},  {2, 0, {{50, 0, 0}}, {}},
        {2, 1, {{1, 0, 0}}, {}},               {3, 0, {}, {{4, 0, 0}}},
        {4, 0, {{0.2, 1000, 0}}, {}},          {6, 0, {}, {{0.1, 1000, 0}}},
        {7, 0, {{12, 0, 0}}, {}},              {5, 0, {{12, 0, 0}}, {}},
    };
    // The two given vectors also carry parameters. A spring stores free length and stiffness as
    // components 1 and 2, in the force for type 4 and in the moment for type 6. A variable thrust
    // stores a unit direction instead of the 50 of the record. The working resultant starts as a
    // copy.
    for (const auto& c : cas) {
        ASSERT_EQ(nouvel_effort(effort(c.type, c.mode)), 0);
        const TEffort& e = charge(vorta::mecanisme.nb_efforts);
        for (int k = 1; k <= 3; ++k) {
            EXPECT_EQ(e.resultante_donnee[k], c.resultante[k]) << c.type;
            EXPECT_EQ(e.moment_donne[k], c.moment[k]) << c.type;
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
    // The piston also belongs to slider D, number 4; the lowest-numbered joint that carries the
    // part is kept.
    EXPECT_EQ(e.liaison[2], 3);  // the piston's first joint: C
    // Anchor 1 in the frame of A (x = global z, y = global x, z = global y) from its centre.
    EXPECT_NEAR(e.point_local[1][1], 0.0, 1e-15);
    EXPECT_NEAR(e.point_local[1][2], 0.05, 1e-15);
    EXPECT_NEAR(e.point_local[1][3], 0.02, 1e-15);
    for (int i = 1; i <= 2; ++i) {
        position_point(e, i);
        // Turning the local anchors back must give the record's points, since the joints have not
        // moved.
        const vecteur_3 attendu = i == 1 ? vecteur_3{{0.05, 0.02, 0}} : vecteur_3{{0.5, 0.03, 0}};
        for (int k = 1; k <= 3; ++k) EXPECT_NEAR(e.point_absolu[i][k], attendu[k], 1e-15);
    }
    // Turning the crank's side of A by 90° about global z carries anchor 1 with it.
    vorta::mecanisme.liaisons[1]->axes[2] = produit(vorta::mecanisme.liaisons[1]->axes[0], rotation_z(pi / 2), false, true);
    position_point(e, 1);
    EXPECT_NEAR(e.point_absolu[1][1], -0.02, 1e-15);
    EXPECT_NEAR(e.point_absolu[1][2], 0.05, 1e-15);

    // A second preparation starts again from the record's points.
    ASSERT_TRUE(prepare_efforts());
    // Had the preparation reused the local point (0, 0.05, 0.02) as if it were global, this
    // component would now be 0. It can be run again before each computation without drift.
    EXPECT_NEAR(e.point_local[1][2], 0.05, 1e-15);
}

TEST_F(Efforts, ForcesLieesTourneesDansLeRepereDeLaLiaison)
{
    // Type 1 is tied to the part and is rewritten on the joint's axes, so that it turns with the
    // part. Type 0, added next with the same numbers, must keep its global components.
    ASSERT_EQ(nouvel_effort(effort(1, 0)), 0);
    ASSERT_EQ(nouvel_effort(effort(0, 0)), 0);
    ASSERT_TRUE(prepare_efforts());
    // Joint A's frame rows (0,0,1), (1,0,0), (0,1,0): (0, -9.81, 0) becomes (0, 0, -9.81).
    EXPECT_EQ(charge(1).resultante_donnee[3], -9.81);
    EXPECT_EQ(charge(1).resultante_donnee[2], 0.0);
    EXPECT_EQ(charge(1).moment_donne[2], 2.0);
    EXPECT_EQ(charge(2).resultante_donnee[2], -9.81);
}

TEST_F(Efforts, MoteursEtFreins)
{
    ASSERT_EQ(nouvel_effort(effort(3, 0)), 0);
    ASSERT_EQ(nouvel_effort(effort(3, 2)), 0);
    effort_struct frein_glissiere = effort(8, 0);
    // The same brake type acts according to its joint. On slider D it resists translation,
    // component 4, with a force; on pivot A it resists rotation, component 1, with a moment.
    frein_glissiere.liaison = 4;
    ASSERT_EQ(nouvel_effort(frein_glissiere), 0);
    ASSERT_EQ(nouvel_effort(effort(8, 0)), 0);
    ASSERT_EQ(nouvel_effort(effort(8, 1)), 0);
    // Adding a brake also changes the state of the joint it acts on, so nouvel_effort has an
    // effect beyond the load itself.
    EXPECT_EQ(vorta::mecanisme.liaisons[4]->etat, 6);
    EXPECT_EQ(vorta::mecanisme.liaisons[1]->etat, 6);
    EXPECT_EQ(charge(3).composante_frein, 4);
    EXPECT_EQ(charge(3).resultante_donnee[1], 4.0);
    EXPECT_EQ(charge(4).composante_frein, 1);
    EXPECT_EQ(charge(4).moment_donne[1], 4.0);
    ASSERT_TRUE(prepare_efforts());
    // The constant motor keeps its torque of 4 on component 1 of the joint frame. Load 2 holds
    // instead the unit axis of the joint on the global axes, hence the 1 in component 3.
    EXPECT_EQ(charge(1).moment_donne[1], 4.0);
    EXPECT_EQ(charge(2).moment_donne[3], 1.0);  // x axis of A: global z
    EXPECT_EQ(charge(3).moment_donne[1], 0.0);
    EXPECT_EQ(charge(3).resultante_donnee[1], 4.0);
    EXPECT_EQ(charge(4).resultante_donnee[1], 0.0);
    EXPECT_EQ(charge(5).moment_donne[3], 1.0);
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(charge(n).point_local[1][1], 0.0);
}

TEST_F(Efforts, DemandesDeCourbes)
{
    struct {
        // The abscissa asked for is not always the one used: zero gives time, 4 a position and -1
        // a speed for ordinary loads, but the spring cases use a length even with -2, and the
        // damper uses its own speed abscissa.
        int32_t type, mode, abscisse, composante;
        uint8_t type_abscisse;
        int32_t unite_x, unite_y1, unite_y2;
        int32_t mode_courbe;
    } const cas[] = {
        {0, 1, 0, 0, abscisse_temps, 4, 5, 6, 0},
        {2, 1, 4, 4, abscisse_position, 2, 5, 6, 0},
        {3, 1, -1, -2, abscisse_vitesse, 1, 5, 6, 0},
        {4, 1, 3, 1, abscisse_longueur, 2, 7, 7, 1},
        {6, 1, -2, 3, abscisse_longueur, 2, 6, 6, 1},
        {7, 1, -4, 4, abscisse_vitesse_loi, 3, 8, 8, 0},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.type);
        // The host records each curve file it is asked for. Without this reset the list checked at
        // the end would also hold the files of the earlier cases.
        hote_test::reinitialise();
        effort_struct r = effort(c.type, c.mode);
        r.abscisse_courbes = c.abscisse;
        r.composante_abscisse = c.composante;
        std::strcpy(r.fichier_courbe_1, "force.crb");
        std::strcpy(r.fichier_courbe_2, "moment.crb");
        ASSERT_EQ(nouvel_effort(r), 0);
        const TEffort& e = charge(vorta::mecanisme.nb_efforts);
        EXPECT_EQ(e.type_abscisse, c.type_abscisse);
        // The sign is dropped: -2 in the record becomes component 2.
        EXPECT_EQ(e.composante, std::abs(c.composante));
        ASSERT_NE(e.courbe[1], nullptr);
        ASSERT_NE(e.courbe[2], nullptr);
        EXPECT_EQ(e.courbe[1]->unite_abscisse, c.unite_x);
        EXPECT_EQ(e.courbe[1]->unite_ordonnee, c.unite_y1);
        EXPECT_EQ(e.courbe[2]->unite_ordonnee, c.unite_y2);
        EXPECT_EQ(e.courbe[1]->mode, c.mode_courbe);
        EXPECT_EQ(hote_test::fichiers_courbe, (std::vector<std::string>{"force.crb", "moment.crb"}));
    }
    hote_test::reinitialise();
    // A variable load with no file named is accepted; it simply has no curve and the host is never
    // asked for one.
    effort_struct sans_fichier = effort(0, 1);
    ASSERT_EQ(nouvel_effort(sans_fichier), 0);
    EXPECT_EQ(charge(vorta::mecanisme.nb_efforts).courbe[1], nullptr);
    EXPECT_TRUE(hote_test::requetes_courbe.empty());
}

TEST_F(Efforts, NomsDePieces)
{
    EXPECT_EQ(nouvel_effort(effort(0, 0, "Absente")), -1);
    // For a two-part load the second name is checked as strictly as the first, and a refused load
    // does not take a number.
    EXPECT_EQ(nouvel_effort(effort(4, 0, "Manivelle", "Absente")), -1);
    EXPECT_EQ(vorta::mecanisme.nb_efforts, 0);
    ASSERT_EQ(hote_test::messages.size(), 2u);
    EXPECT_NE(hote_test::messages[1].texte.find("Absente"), std::string::npos);
    // One-part loads ignore the second name.
    EXPECT_EQ(nouvel_effort(effort(0, 0, "Manivelle", "Absente")), 0);
    effort_struct sans_liaison = effort(3, 0);
    // There is no joint 9. A motor needs an existing joint, so the load is refused and the count
    // stays at 1.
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
    // Creation succeeds because the part exists. The missing joint is discovered only by
    // prepare_efforts, which then returns false.
    ASSERT_EQ(nouvel_effort(effort(0, 0, "Seule")), 0);
    hote_test::reinitialise();
    EXPECT_FALSE(prepare_efforts());
    ASSERT_EQ(hote_test::messages.size(), 1u);
    // The load number and the cause are glued to the text without separators; the comparison is
    // exact, so rewording the message means changing it here too.
    EXPECT_EQ(hote_test::messages[0].texte,
              vorta::texte_ansi("Impossible d'associer une liaison à l'effort1Tentative de normer un vecteur nul."));
    EXPECT_EQ(hote_test::messages[0].type, 256);
}

}  // namespace

// ---------------------------------------------------------------- forces, results, exports

namespace {

// The array is read from index 1: three force components, then three moment components, on the
// global axes in the static tests.
void attend_torseur(const double* torseur, std::initializer_list<double> attendu)
{
    int k = 1;
    // The macro evaluates its argument once, so the increment is sound; the message is built
    // afterwards, hence k - 1.
    for (double valeur : attendu) EXPECT_NEAR(torseur[k++], valeur, 1e-12) << "composante " << k - 1;
}

TEST_F(Modele, BaseStatiqueDUnPivot)
{
    ajoute_pieces({"Bati", "Manivelle"});
    ASSERT_EQ(nouvelle_liaison(liaison(0, "Bati", "Manivelle", 0.1)), 0);
    Tlsn_liaison& l = joint(1);
    // The argument chooses the part that receives the action: side 1 here, side 2 further down
    // with the sign reversed.
    l.base_statique(1);
    // Force along the joint x axis (global z) at C2 = (0.1, 0, 0), reduced at the origin.
    attend_torseur(l.base_efforts[1], {0, 0, 1, 0, -0.1, 0});
    attend_torseur(l.base_efforts[5], {0, 0, 0, 1, 0, 0});
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(l.point_application[k], l.centres[2][k]);

    vorta::mecanisme.pieces[2]->position[4] = 0.3;
    vorta::mecanisme.pieces[2]->position[5] = 0.2;
    // The unit force along the joint's y axis, global x, is reversed to (-1, 0, 0). From G to the
    // joint centre the arm is (-0.2, -0.2, 0), which gives a moment of -0.2 about z.
    l.base_statique(2);
    // Part 2 receives the opposite action, reduced at its centre of gravity (0.3, 0.2, 0).
    attend_torseur(l.base_efforts[2], {-1, 0, 0, 0, 0, -0.2});
}

TEST_F(Modele, BaseStatiqueDUneHelicoidale)
{
    ajoute_pieces({"Bati", "Vis"});
    liaison_struct r = liaison(8, "Bati", "Vis", 0.1);
    r.parametres[3] = 0.01;
    ASSERT_EQ(nouvelle_liaison(r), 0);
    Tlsn_liaison& l = joint(1);
    l.base_statique(1);
    // 2π over the pitch of 0.01, about 628. A unit moment about the screw axis comes with an axial
    // force of -k, so that their powers cancel when the screw advances one pitch per turn. At 0.1
    // from the origin this force adds the moment 0.1 k about y.
    const double k = 2 * pi / 0.01;
    attend_torseur(l.base_efforts[4], {0, 0, -k, 0, 0.1 * k, 1});
}

TEST_F(Modele, AccelerationComplementaireEtPuissance)
{
    ajoute_pieces({"Bati", "Manivelle"});
    ASSERT_EQ(nouvelle_liaison(liaison(0)), 0);
    Tlsn_liaison& l = joint(1);
    // Set by hand to the global axes, so that the cross product of columns 1 and 2 is simply z and
    // the expected value can be worked out mentally.
    l.jacobien_rotation = {{{{1, 0, 0}}, {{0, 1, 0}}, {{0, 0, 1}}}};
    l.qp[courant][1] = 2.0;
    l.qp[courant][2] = 3.0;
    l.qpp[courant][3] = 1.0;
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
    // Speeds list rotations first and efforts list forces first, so index 1 of one pairs with
    // index 4 of the other: 2 × 5 + 3 × 7 = 31.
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
    l.effort_visqueux = {{1.0, 0.0, 0.0}};   // global x: the joint's y axis
    l.moment_visqueux = {{0.0, 0.0, 0.5}};   // global z: the joint's x axis
    res_liaison_struct premier{}, second{};
    ASSERT_EQ(l.resultats_liaison(premier), 0);
    // Asking twice must give identical bytes. If the viscous terms were added into the joint's own
    // efforts, the second force would be 12 instead of 11. Both records are zeroed so that bytes
    // left unwritten compare equal.
    ASSERT_EQ(l.resultats_liaison(second), 0);
    EXPECT_EQ(std::memcmp(&premier, &second, sizeof premier), 0);
    EXPECT_EQ(premier.angles[0], 0.5);
    EXPECT_EQ(premier.vitesse_angulaire[0], 2.0);
    // The solved 10 plus the viscous 1, brought from global x onto the joint's y axis. The moment
    // gains 0.5 in the same way, and the power below uses this total.
    EXPECT_EQ(premier.force[1], 11.0);
    EXPECT_EQ(premier.moment[0], 1.5);
    EXPECT_EQ(premier.centre[0], 0.1);
    EXPECT_EQ(premier.repere[0][2], 1.0);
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
    // A null record is refused with -1, and the refusal is traced in the journal under the name of
    // the export.
    EXPECT_EQ(ajoute_liaison(nullptr), -1);
    EXPECT_NE(journal().find("Ajoute_liaison"), std::string::npos);
    effort_struct poids = effort(0, 0, "Bras");
    EXPECT_EQ(ajoute_effort(&poids), 0);
    EXPECT_EQ(vorta::mecanisme.nb_pieces, 3);
    EXPECT_EQ(vorta::mecanisme.nb_liaisons, 1);
    EXPECT_EQ(vorta::mecanisme.nb_efforts, 1);

    liaison_struct glissiere = liaison(2, "Bati", "Bras");
    EXPECT_EQ(modifie_liaison(1, &glissiere), 0);
    // Modification rewrites the existing object rather than building a new one: the class remains
    // that of the ball joint although the type is now a slider. After a modification, behaviour
    // must be deduced from type_liaison, not from the class.
    EXPECT_EQ(typeid(joint(1)), typeid(Tlsn_rotule));
    EXPECT_EQ(joint(1).type_liaison, l_glis);
    piece_struct lourd = piece("Bras", 0.2, 4.0);
    EXPECT_EQ(modifie_piece(2, &lourd), 0);
    EXPECT_EQ(vorta::mecanisme.pieces[2]->masse, 4.0);
    effort_struct ressort = effort(4, 0, "Bras", "Bati");
    EXPECT_EQ(modifie_effort(1, &ressort), 0);
    EXPECT_EQ(vorta::mecanisme.efforts[1]->type_effort, 12);

    // Parts 1 and 2 are still connected by joint 1 and cannot go. Part 3 carries neither joint nor
    // load, and its removal brings the count down.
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
    // A number beyond the last joint and a null destination both return -1.
    EXPECT_EQ(resultats_liaison(2, &rl), -1);
    EXPECT_EQ(resultats_piece(1, nullptr), -1);
}

}  // namespace
