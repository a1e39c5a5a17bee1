// The contact joint on analytic surfaces given through its two host callbacks: a sphere on a
// plane against the point-on-plane contact (freedoms, normal force of a weight), an eccentric
// circular cylinder driving a cylindrical follower against its closed-form lift, the contact
// states at set-up, and a joint read from a file waiting for its callbacks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "assemblage.h"
#include "contact.h"
#include "engrenages_test.h"

namespace {

using namespace engrenages_test;

constexpr int32_t code_contact = 22;
constexpr int32_t code_pt_plan = 28;

// An analytic surface carried by a part, in the model's coordinates.
struct Surface {
    // bosse: the graph y = c_y + |x - c_x − a|^1.5, on which Newton's steps swing across the
    // apex for ever.
    enum { plan, cylindre_z, sphere, coupe, bosse } forme;
    double c[3];     // a point of the plane, a point of the axis, the centre
    double n[3];     // plane: unit normal
    double rayon;    // cylinder, sphere, cup (a sphere seen from inside)
    double g[3];     // the part's centre of gravity in the model
    double a = 0.0;  // bosse: the apex's offset along x
};

Surface surfaces[2];
bloc_placement_contact placement{};

void vectoriel(const double a[3], const double b[3], double r[3])
{
    r[0] = a[1] * b[2] - a[2] * b[1];
    r[1] = a[2] * b[0] - a[0] * b[2];
    r[2] = a[0] * b[1] - a[1] * b[0];
}

void unitaire(double v[3])
{
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int k = 0; k < 3; ++k) v[k] /= l;
}

const double* centre(int cote) { return cote == 1 ? placement.centre_1 : placement.centre_2; }
const double (*orientation(int cote))[3]
{
    return cote == 1 ? placement.orientation_1 : placement.orientation_2;
}

// Model coordinates of a current point of the part on side cote, and back; vectors alike.
void vers_modele(int cote, const double q[3], double m[3])
{
    const Surface& s = surfaces[cote - 1];
    for (int i = 0; i < 3; ++i) {
        m[i] = s.g[i];
        for (int j = 0; j < 3; ++j) m[i] += orientation(cote)[i][j] * (q[j] - centre(cote)[j]);
    }
}
void vers_courant(int cote, const double m[3], double q[3], bool vecteur)
{
    const Surface& s = surfaces[cote - 1];
    for (int i = 0; i < 3; ++i) {
        q[i] = vecteur ? 0.0 : centre(cote)[i];
        for (int j = 0; j < 3; ++j)
            q[i] += orientation(cote)[j][i] * (m[j] - (vecteur ? 0.0 : s.g[j]));
    }
}

// The point of the surface near q (model), its normal and two tangents.
void projette(const Surface& s, const double q[3], double p[3], double n[3], double t1[3],
              double t2[3])
{
    double d[3] = {q[0] - s.c[0], q[1] - s.c[1], q[2] - s.c[2]};
    if (s.forme == Surface::bosse) {
        const double u = q[0] - s.c[0] - s.a;
        p[0] = q[0];
        p[1] = s.c[1] + std::pow(std::abs(u), 1.5);
        p[2] = q[2];
        n[0] = 0.0;
        n[1] = -1.0;
        n[2] = 0.0;
    } else if (s.forme == Surface::plan) {
        const double h = d[0] * s.n[0] + d[1] * s.n[1] + d[2] * s.n[2];
        for (int k = 0; k < 3; ++k) {
            p[k] = q[k] - h * s.n[k];
            n[k] = s.n[k];
        }
    } else {
        if (s.forme == Surface::cylindre_z) d[2] = 0.0;
        unitaire(d);
        const double sens = s.forme == Surface::coupe ? -1.0 : 1.0;
        for (int k = 0; k < 3; ++k) {
            n[k] = sens * d[k];
            p[k] = (s.forme == Surface::cylindre_z && k == 2 ? q[2] : s.c[k]) + s.rayon * d[k];
        }
    }
    const double e[3] = {std::abs(n[0]) < 0.6 ? 1.0 : 0.0, std::abs(n[0]) < 0.6 ? 0.0 : 1.0, 0.0};
    vectoriel(n, e, t1);
    unitaire(t1);
    vectoriel(n, t1, t2);
}

int32_t point_de_surface(int32_t reference, void* bloc)
{
    if (reference != 7) return 0;
    auto* b = static_cast<bloc_contact_surface*>(bloc);
    const int cote = b->mode;
    if (cote != 1 && cote != 2) return 0;
    double q[3], p[3], n[3], t1[3], t2[3];
    vers_modele(cote, b->point, q);
    projette(surfaces[cote - 1], q, p, n, t1, t2);
    vers_courant(cote, p, b->point, false);
    vers_courant(cote, n, b->normale, true);
    vers_courant(cote, t1, b->tangente_1, true);
    vers_courant(cote, t2, b->tangente_2, true);
    return 1;
}

// Keeps the placement; the contact point from the second surface's centre projected on the
// first surface and back.
int32_t placement_des_pieces(int32_t reference, void* bloc)
{
    if (reference != 7) return -1;
    std::memcpy(&placement, bloc, sizeof placement);
    bloc_contact_surface b{};
    vers_courant(2, surfaces[1].c, b.point, false);
    b.mode = 1;
    point_de_surface(7, &b);
    const double p1[3] = {b.point[0], b.point[1], b.point[2]};
    const double n[3] = {b.normale[0], b.normale[1], b.normale[2]};
    b.mode = 2;
    point_de_surface(7, &b);
    double d = 0.0;
    auto* sortie = static_cast<bloc_placement_contact*>(bloc);
    for (int k = 0; k < 3; ++k) {
        d += (b.point[k] - p1[k]) * n[k];
        sortie->point[k] = 0.5 * (p1[k] + b.point[k]);
    }
    return d > 1e-7 ? -1 : (d < -1e-7 ? 1 : 0);
}

// An eccentric circular cylinder (radius Rc, eccentricity e) on a frame pivot drives a
// cylindrical follower (radius r) on a vertical slider: the follower's lift is
// e·cosθ + √((Rc + r)² − e²·sin²θ).
constexpr double Rc = 0.04, e = 0.01, r = 0.008, depart = e + Rc + r;

constexpr double R = 0.05;  // sphere radius
constexpr double poids = 9.81;

class Contact : public Mecanisme {
protected:
    liaison_struct contact(const char* p1, const char* p2, axe c)
    {
        liaison_struct l = liaison(code_contact, "Contact", c, p1, p2, gy, gz);
        l.reference_came = 7;
        l.contact_came = point_de_surface;
        l.placement_contact = placement_des_pieces;
        return l;
    }
    // A ball of radius R on a vertical slider above the frame's plane y = 0, its centre at
    // height hauteur.
    void boule(double hauteur)
    {
        const piece_struct bati = piece("Bati");
        const piece_struct b = piece("Boule", {0, hauteur, 0});
        ASSERT_EQ(ajoute_piece(&bati), 0);
        ASSERT_EQ(ajoute_piece(&b), 0);
        ajoute(liaison(code_glissiere, "B", {0, hauteur, 0}, "Bati", "Boule", gy, gz));
        surfaces[0] = {Surface::plan, {0, 0, 0}, {0, 1, 0}, 0.0, {0, 0, 0}};
        surfaces[1] = {Surface::sphere, {0, hauteur, 0}, {0, 0, 0}, R, {0, hauteur, 0}};
    }
    void cylindre_excentrique()
    {
        pieces({"Bati", "Came", "Poussoir"});
        ajoute(liaison(code_pivot, "A", {0, 0, 0}, "Bati", "Came", gz, gx));
        ajoute(liaison(code_glissiere, "B", {0, depart, 0}, "Bati", "Poussoir", gy, gz));
        surfaces[0] = {Surface::cylindre_z, {0, e, 0}, {0, 0, 0}, Rc, {0, 0, 0}};
        surfaces[1] = {Surface::cylindre_z, {0, depart, 0}, {0, 0, 0}, r, {0, 0, 0}};
        ajoute(contact("Came", "Poussoir", {0, e + Rc, 0}));
    }
    void pesanteur()
    {
        effort_struct p{};
        p.point_1[1] = R;
        p.force[1] = -poids;
        std::strcpy(p.nom_piece_1, "Boule");
        std::strcpy(p.nom, "Poids");
        ASSERT_EQ(ajoute_effort(&p), 0);
    }
    // The normal force of joint 2 in a static study of one position.
    double effort_normal_statique()
    {
        const type_etude_struct t{1, etude_statique, 1.0};
        ajoute_type_etude(&t);
        EXPECT_EQ(init_calcul(), 0);
        analyse_struct a{};
        EXPECT_EQ(verification_donnees(&a), 0)
            << (hote_test::messages.empty() ? "" : hote_test::messages.back().texte);
        EXPECT_TRUE(suivante());
        return joint(2).effort_normal();
    }
};

TEST_F(Contact, BouleSurPlanCommeLeContactPointPlan)
{
    analyse_struct attendu{};
    double normale_attendue = 0.0;
    {
        boule(R);
        liaison_struct pt = liaison(code_pt_plan, "P", {0, R, 0}, "Bati", "Boule", gy, gz);
        pt.parametres[1] = R;
        pt.parametres[2] = R;
        ajoute(pt);
        pesanteur();
        attendu = analyse();
        normale_attendue = effort_normal_statique();
        EXPECT_NEAR(std::abs(normale_attendue), poids, 1e-9);
    }
    SetUp();
    boule(R);
    ajoute(contact("Bati", "Boule", {0, 0, 0}));
    EXPECT_EQ(joint(2).etat, 3);
    pesanteur();
    const analyse_struct a = analyse();
    EXPECT_EQ(a.degre_mobilite, attendu.degre_mobilite);
    EXPECT_EQ(a.degre_hyperstaticite, attendu.degre_hyperstaticite);
    EXPECT_EQ(a.nb_inconnues_cinematiques, attendu.nb_inconnues_cinematiques);
    const double n = effort_normal_statique();
    EXPECT_NEAR(n, normale_attendue, 1e-6);
    EXPECT_NEAR(n, -poids, 1e-6);
    // The joint keeps the normal force of its solution and tests it itself: pressing, it holds;
    // pulling, it releases. Left at 0 with no test of its own, a release it enters by itself
    // would be searched for with a band |ΔN|/1000 of 0.
    vorta::Tlsn_liaison& c = joint(2);
    EXPECT_EQ(c.effort_normal_hist[vorta::courant], n);
    EXPECT_EQ(c.test_effort_normal(), -1);
    for (int k = 1; k <= 3; ++k) c.effort[vorta::courant][k] = -c.effort[vorta::courant][k];
    EXPECT_EQ(c.test_effort_normal(), 1);
}

// The weight of the ball reported on the contact frame, whose normal is the plane's, global y:
// the point contact keeps the joint's own sign (the ball's action on the plane, −m·g along
// the normal), the contact joint reports it negated (the plane's action on the ball, +m·g).
// Neither transmits a tangential force or a moment.
TEST_F(Contact, ResultatsSurLeRepereDeContactAvecLeSigneDeChaqueGenre)
{
    struct cas {
        int32_t code;
        double effort_normal;
    };
    for (const cas c : {cas{code_pt_plan, -poids}, cas{code_contact, poids}}) {
        SetUp();
        boule(R);
        if (c.code == code_pt_plan) {
            liaison_struct pt = liaison(code_pt_plan, "P", {0, R, 0}, "Bati", "Boule", gy, gz);
            pt.parametres[1] = R;
            pt.parametres[2] = R;
            ajoute(pt);
        } else {
            ajoute(contact("Bati", "Boule", {0, 0, 0}));
        }
        pesanteur();
        analyse();
        EXPECT_NEAR(effort_normal_statique(), -poids, 1e-6) << c.code;
        res_liaison_struct r{};
        ASSERT_EQ(resultats_liaison(2, &r), 0);
        EXPECT_NEAR(r.force[0], c.effort_normal, 1e-6) << c.code;
        EXPECT_NEAR(r.force[1], 0.0, 1e-6) << c.code;
        EXPECT_NEAR(r.force[2], 0.0, 1e-6) << c.code;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(r.repere[0][k], k == 1 ? 1.0 : 0.0, 1e-9) << c.code;
            EXPECT_NEAR(r.moment[k], 0.0, 1e-6) << c.code;
        }
        TearDown();
    }
    SetUp();
}

TEST_F(Contact, AuContactDesLeDepart)
{
    boule(R);
    ajoute(contact("Bati", "Boule", {0, 0, 0}));
    auto& c = dynamic_cast<vorta::Tlsn_contact&>(joint(2));
    EXPECT_EQ(c.etat, 3);
    EXPECT_LE(std::abs(c.distance), vorta::mecanisme.tolerance_position);
    // The host's point is the contact point: the gradient is zero at the first pass.
    EXPECT_EQ(c.passes, 1);
    EXPECT_NEAR(c.point[2], 0.0, 1e-12);
    // Searched again from the host's point, within its 13 passes.
    EXPECT_NEAR(c.distance_contact(0), 0.0, vorta::mecanisme.tolerance_position);
    EXPECT_LE(c.passes, 13);
}

TEST_F(Contact, PenetrantAvertitEtResteSepare)
{
    boule(R - 1e-3);
    hote_test::messages.clear();
    ajoute(contact("Bati", "Boule", {0, 0, 0}));
    EXPECT_EQ(joint(2).etat, 1);
    ASSERT_EQ(hote_test::messages.size(), 1u);
    EXPECT_NE(hote_test::messages[0].texte.find("Contact p"), std::string::npos);
}

TEST_F(Contact, LeveeDuCylindreExcentrique)
{
    cylindre_excentrique();
    EXPECT_EQ(joint(3).etat, 3);
    const analyse_struct a = analyse();
    EXPECT_EQ(a.degre_mobilite, 1);
    etude(etude_cinematique, 36, 1, 1, 2.0 * pi);
    for (int n = 1; n <= 36; ++n) {
        ASSERT_TRUE(suivante()) << n;
        const double theta = q(1, 1), s = std::sin(theta);
        EXPECT_NEAR(depart + q(2, 4),
                    e * std::cos(theta) + std::sqrt((Rc + r) * (Rc + r) - e * e * s * s), 1e-6)
            << n;
    }
}

TEST_F(Contact, LuDansUnFichierAttendSesFonctions)
{
    boule(R);
    liaison_struct l = contact("Bati", "Boule", {0, 0, 0});
    l.contact_came = nullptr;
    l.placement_contact = nullptr;
    ASSERT_EQ(vorta::nouvelle_liaison_hote(l, true), 0);
    hote_test::messages.clear();
    analyse_struct a{};
    EXPECT_EQ(analyse_preliminaire(&a), -1);
    ASSERT_EQ(hote_test::messages.size(), 1u);
    EXPECT_NE(hote_test::messages[0].texte.find("placement"), std::string::npos);
    l = contact("Bati", "Boule", {0, 0, 0});
    ASSERT_EQ(modifie_liaison(2, &l), 0);
    EXPECT_EQ(joint(2).etat, 3);
    EXPECT_EQ(analyse().degre_mobilite, 0);
}

TEST_F(Contact, AccelerationsDuCylindreExcentrique)
{
    cylindre_excentrique();
    analyse();
    etude(etude_cinematique, 200, 1, 1, 2.0);
    accelerations_comme_derivees_secondes(2, 200);
}

// A ball of radius rb in a spherical cup of radius Rs centred at (0, Rs, 0) on the frame, on a
// carriage driven along x with a free vertical slider: its centre stays Rs − rb from the cup's
// centre, y = Rs − √((Rs − rb)² − x²).
TEST_F(Contact, BouleDansUneCoupe)
{
    constexpr double Rs = 0.1, rb = 0.02;
    pieces({"Bati", "Chariot", "Boule"});
    ajoute(liaison(code_glissiere, "X", {0, rb, 0}, "Bati", "Chariot", gx, gy));
    ajoute(liaison(code_glissiere, "Y", {0, rb, 0}, "Chariot", "Boule", gy, gz));
    surfaces[0] = {Surface::coupe, {0, Rs, 0}, {0, 0, 0}, Rs, {0, 0, 0}};
    surfaces[1] = {Surface::sphere, {0, rb, 0}, {0, 0, 0}, rb, {0, 0, 0}};
    ajoute(contact("Bati", "Boule", {0, 0, 0}));
    EXPECT_EQ(joint(3).etat, 3);
    EXPECT_EQ(analyse().degre_mobilite, 1);
    etude(etude_cinematique, 10, 1, 4, 0.05);
    for (int n = 1; n <= 10; ++n) {
        ASSERT_TRUE(suivante()) << n;
        const double x = q(1, 4), l = Rs - rb;
        EXPECT_NEAR(rb + q(2, 4), Rs - std::sqrt(l * l - x * x), 1e-7) << n;
    }
}

TEST_F(Contact, LaRechercheSArreteApresTreizePasses)
{
    boule(R);
    // The search starts under the ball's axis, 1 mm beside the apex of the second surface.
    surfaces[1] = {Surface::bosse, {0, 0.01, 0}, {0, 0, 0}, 0.0, {0, R, 0}, 0.001};
    ajoute(contact("Bati", "Boule", {0, 0, 0}));
    auto& c = dynamic_cast<vorta::Tlsn_contact&>(joint(2));
    EXPECT_EQ(c.etat, 1);
    const double d = c.distance_contact(0);
    EXPECT_EQ(c.passes, 13);
    // Each pass swings to the other side of the apex, about as far.
    EXPECT_NEAR(d, 0.01 + std::pow(0.001, 1.5), 1e-6);
}

}  // namespace
