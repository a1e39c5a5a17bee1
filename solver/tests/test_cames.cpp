// Cams through the host's nearest-point callback: an eccentric circular cam driving a
// translating roller follower against its closed-form lift, its acceleration rows against the
// second differences of the lift, and a cam without a callback refused with a message.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "assemblage.h"
#include "engrenages_test.h"

namespace {

using namespace engrenages_test;

constexpr int32_t code_came = 21;
constexpr double R = 0.04;            // cam circle radius
constexpr double e = 0.01;            // eccentricity
constexpr double r = 0.008;           // roller radius
constexpr double depart = e + R + r;  // roller centre height at angle 0

// The cam circle in the cam's model coordinates: centre (0, e), axis along global z.
int32_t cercle_excentrique(int32_t, void* bloc)
{
    auto* b = static_cast<bloc_contact_came*>(bloc);
    const double q[3] = {b->point[0], b->point[1], b->point[2]};
    const double dx = q[0], dy = q[1] - e;
    const double rho = std::hypot(dx, dy);
    if (rho == 0.0) return 0;
    const double c[3] = {R * dx / rho, e + R * dy / rho, q[2]};
    const double d[3] = {q[0] - c[0], q[1] - c[1], 0.0};
    const double distance = std::hypot(d[0], d[1]);
    const double sens = rho >= R ? 1.0 : -1.0;
    for (int k = 0; k < 3; ++k) {
        b->point[k] = c[k];
        b->normale[k] = k < 2 ? sens * (k == 0 ? dx : dy) / rho : 0.0;
    }
    b->distance = distance;
    return 1;
}

double levee(double theta)
{
    const double s = std::sin(theta);
    return e * std::cos(theta) + std::sqrt((R + r) * (R + r) - e * e * s * s);
}

class Cames : public Mecanisme {
protected:
    void construit(fonction_contact_came fonction)
    {
        pieces({"Bati", "Came", "Poussoir"});
        ajoute(liaison(code_pivot, "A", {0, 0, 0}, "Bati", "Came", gz, gx));
        ajoute(liaison(code_glissiere, "B", {0, depart, 0}, "Bati", "Poussoir", gy, gz));
        came = liaison(code_came, "Came", {0, depart, 0}, "Came", "Poussoir", gy, gz);
        came.parametres[1] = r;
        came.reference_came = 3;
        came.contact_came = fonction;
    }
    // A constant force F pressing the follower down, and the unknown torque on the cam.
    void appui_et_moteur(double F)
    {
        effort_struct appui{};
        appui.point_1[1] = depart;
        appui.force[1] = -F;
        std::strcpy(appui.nom_piece_1, "Poussoir");
        std::strcpy(appui.nom, "Appui");
        ASSERT_EQ(ajoute_effort(&appui), 0);
        effort_struct moteur{};
        moteur.type_hote = 3;
        moteur.mode_hote = 2;
        moteur.liaison = 1;
        std::strcpy(moteur.nom_piece_1, "Bati");
        std::strcpy(moteur.nom_piece_2, "Came");
        std::strcpy(moteur.nom, "Moteur");
        ASSERT_EQ(ajoute_effort(&moteur), 0);
    }
    liaison_struct came{};
};

TEST_F(Cames, LeveeDeLaCameExcentrique)
{
    construit(cercle_excentrique);
    ajoute(came);
    EXPECT_EQ(joint(3).etat, 3);
    const analyse_struct a = analyse();
    EXPECT_EQ(a.degre_mobilite, 1);
    EXPECT_EQ(a.degre_hyperstaticite, 0);
    etude(etude_cinematique, 36, 1, 1, 2.0 * pi);
    for (int n = 1; n <= 36; ++n) {
        ASSERT_TRUE(suivante()) << n;
        EXPECT_NEAR(depart + q(2, 4), levee(q(1, 1)), 1e-6) << n;
    }
}

// A constant force pressing the follower down, balanced by the unknown torque on the cam:
// by virtual work the torque is F·dL/dθ, and the loads' powers cancel.
TEST_F(Cames, CoupleDeLaCameParLesTravauxVirtuels)
{
    constexpr double F = 50.0;
    construit(cercle_excentrique);
    ajoute(came);
    appui_et_moteur(F);
    analyse();
    etude(etude_statique, 24, 1, 1, 2.0 * pi);
    for (int n = 1; n <= 24; ++n) {
        ASSERT_TRUE(suivante()) << n;
        const double theta = q(1, 1), s = std::sin(theta);
        const double pente =
            -e * s - e * e * s * std::cos(theta) / std::sqrt((R + r) * (R + r) - e * e * s * s);
        res_effort_struct a{}, m{};
        ASSERT_EQ(resultats_effort(1, &a), 0);
        ASSERT_EQ(resultats_effort(2, &m), 0);
        EXPECT_NEAR(std::abs(m.moment[2]), F * std::abs(pente), 1e-7) << n;
        EXPECT_NEAR(a.puissance + m.puissance, 0.0, 1e-7) << n;
    }
}

// The same loads: the cam reports its contact force on its contact frame negated, the action
// of the cam on the follower, F / n_y along the normal n from the circle's centre to the
// roller's, with no tangential component (no friction).
TEST_F(Cames, EffortDeContactRapporteOppose)
{
    constexpr double F = 50.0;
    construit(cercle_excentrique);
    ajoute(came);
    appui_et_moteur(F);
    analyse();
    etude(etude_statique, 12, 1, 1, 2.0 * pi);
    for (int n = 1; n <= 12; ++n) {
        ASSERT_TRUE(suivante()) << n;
        const double theta = q(1, 1);
        const double cx = -e * std::sin(theta), cy = e * std::cos(theta), l = levee(theta);
        const double nx = -cx / std::hypot(cx, l - cy), ny = (l - cy) / std::hypot(cx, l - cy);
        res_liaison_struct r{};
        ASSERT_EQ(resultats_liaison(3, &r), 0);
        EXPECT_NEAR(r.repere[0][0], nx, 1e-6) << n;
        EXPECT_NEAR(r.repere[0][1], ny, 1e-6) << n;
        EXPECT_NEAR(r.force[0], F / ny, 1e-6) << n;
        EXPECT_NEAR(r.force[1], 0.0, 1e-6) << n;
        EXPECT_NEAR(r.force[2], 0.0, 1e-6) << n;
    }
}

// The same loads with a lubricated follower: its damping, c·V along the sliding velocity V at
// the contact point (c = mu·π·R²), acts between cam and follower, so the motor gives the power
// it dissipates on top of the undamped run's: (T_amorti − T)·ω = c·V², V from the geometry.
TEST_F(Cames, AmortissementDuPoussoirLubrifieDissipeCV2)
{
    constexpr double F = 50.0, mu = 30.0, rayon = 0.02;
    constexpr int positions = 24;
    std::vector<double> angles, vitesses;
    auto puissances_moteur = [&](double viscosite) {
        construit(cercle_excentrique);
        came.viscosite = viscosite;
        came.rayon_portee = rayon;
        ajoute(came);
        appui_et_moteur(F);
        analyse();
        etude(etude_statique, positions, 1, 1, 2.0 * pi);
        std::vector<double> p;
        angles.clear();
        vitesses.clear();
        for (int n = 1; n <= positions; ++n) {
            EXPECT_TRUE(suivante()) << n;
            res_effort_struct m{};
            EXPECT_EQ(resultats_effort(2, &m), 0);
            p.push_back(m.puissance);
            angles.push_back(q(1, 1));
            vitesses.push_back(qp(1, 1));
        }
        return p;
    };
    const std::vector<double> sans = puissances_moteur(0.0);
    TearDown();
    SetUp();
    const std::vector<double> avec = puissances_moteur(mu);
    const double c = mu * pi * rayon * rayon;
    for (int n = 1; n <= positions; ++n) {
        // The cam turns at ω about z; its circle's centre is at (−e·sin θ, e·cos θ) and the
        // roller's centre at (0, L(θ)), rising at ω·L'(θ).
        const double omega = vitesses[n - 1], theta = angles[n - 1];
        const double cx = -e * std::sin(theta), cy = e * std::cos(theta), l = levee(theta);
        const double h = 1e-6;
        const double montee = omega * (levee(theta + h) - levee(theta - h)) / (2.0 * h);
        const double nx = (0.0 - cx) / std::hypot(cx, l - cy),
                     ny = (l - cy) / std::hypot(cx, l - cy);
        const double px = cx + R * nx, py = cy + R * ny;
        // Velocity of the follower's point at P less that of the cam's point at P.
        const double vx = 0.0 + omega * py, vy = montee - omega * px;
        EXPECT_NEAR(vx * nx + vy * ny, 0.0, 1e-6) << n;
        const double dissipee = c * (vx * vx + vy * vy);
        ASSERT_GT(dissipee, 1e-6);
        EXPECT_NEAR((avec[n - 1] - sans[n - 1]) / dissipee, 1.0, 1e-6) << n;
    }
}

TEST_F(Cames, EnModeContactLesPointsSontAuContact)
{
    // Host code 23: the joint's origin is the roller centre, r along x from the contact.
    construit(cercle_excentrique);
    came.code_liaison_hote = 23;
    ajoute(came);
    analyse();
    etude(etude_cinematique, 8, 1, 1, 2.0 * pi);
    for (int n = 1; n <= 8; ++n) {
        ASSERT_TRUE(suivante()) << n;
        res_liaison_struct resultat{};
        ASSERT_EQ(resultats_liaison(3, &resultat), 0);
        // Both points lie on the cam circle, turned with the cam: the follower's is the roller
        // centre less r along the normal, the cam's the first contact point carried along.
        const double theta = q(1, 1);
        const double cx = -e * std::sin(theta), cy = e * std::cos(theta);
        EXPECT_NEAR(std::hypot(resultat.centre[0] - cx, resultat.centre[1] - cy), R, 1e-6) << n;
        EXPECT_NEAR(std::hypot(resultat.point[0] - cx, resultat.point[1] - cy), R, 1e-9) << n;
    }
}

TEST_F(Cames, AccelerationsSuiventLesDeriveesSecondes)
{
    construit(cercle_excentrique);
    ajoute(came);
    analyse();
    etude(etude_cinematique, 400, 1, 1, 2.0);
    accelerations_comme_derivees_secondes(2, 400);
}

// A cam pressed by F and turned at ω = 2π rad/s in a dynamic study, in contact from the start:
// every position computes, the follower (1 kg) stays on the lift L(θ), and the motor gives the
// press's power back plus the follower's kinetic energy rate, F·ẏ + m·ẏ·ÿ, with ẏ = L′ω and
// ÿ = L″ω².
TEST_F(Cames, EnContactDesLeDepartEtudeDynamiqueSurLaLevee)
{
    constexpr double F = 50.0, m = 1.0, omega = 2.0 * pi;
    construit(cercle_excentrique);
    ajoute(came);
    ASSERT_EQ(joint(3).etat, 3);
    appui_et_moteur(F);
    analyse();
    etude(etude_dynamique, 24, 1, 1, omega);
    for (int n = 1; n <= 24; ++n) {
        ASSERT_TRUE(suivante()) << n;
        ASSERT_EQ(joint(3).etat, 3) << n;
        const double theta = q(1, 1), s = std::sin(theta), c = std::cos(theta);
        const double racine = std::sqrt((R + r) * (R + r) - e * e * s * s);
        const double l1 = -e * s - e * e * s * c / racine;
        const double l2 = -e * c - e * e * (c * c - s * s) / racine -
                          std::pow(e, 4) * s * s * c * c / std::pow(racine, 3);
        const double vy = l1 * omega, ay = l2 * omega * omega;
        EXPECT_NEAR(theta, omega * (n - 1) / 24.0, 1e-9) << n;  // the first is at t = 0
        EXPECT_NEAR(depart + q(2, 4), levee(theta), 1e-6) << n;
        EXPECT_NEAR(qp(2, 4), vy, 1e-5) << n;
        res_effort_struct a{}, moteur{};
        ASSERT_EQ(resultats_effort(1, &a), 0);
        ASSERT_EQ(resultats_effort(2, &moteur), 0);
        EXPECT_NEAR(a.puissance, -F * vy, 1e-4) << n;
        EXPECT_NEAR(a.puissance + moteur.puissance, m * vy * ay, 1e-3) << n;
    }
}

// The cam's state when it is added: in contact when its follower's own point touches the cam
// (g = 0), apart otherwise with no force unknown, permanent contact for the flag 1.0 only;
// the rebound limit is a speed when the record's is 0 or more, else the height in its place.
TEST_F(Cames, EtatEtLimitesDeRebondALAjout)
{
    const struct {
        const char* quoi;
        double ecart;      // the follower lifted by this above the cam (m)
        double permanent;  // seventh kind parameter
        double vitesse;    // fifth: the limit speed, negative for none
        uint8_t etat;
        int statiques;
        double vitesse_limite, hauteur_limite;
    } cas[] = {
        {"au contact", 0.0, 0.0, 0.5, 3, 1, 0.5, 0.0},
        {"écartée d'un millimètre", 0.001, 0.0, 0.5, 1, 0, 0.5, 0.0},
        {"permanente", 0.001, 1.0, -1.0, 4, 1, 0.0, 0.02},
        {"drapeau 3 : pas permanente", 0.0, 3.0, -1.0, 3, 1, 0.0, 0.02},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        ASSERT_EQ(R_a_Z(), 0);
        pieces({"Bati", "Came", "Poussoir"});
        ajoute(liaison(code_pivot, "A", {0, 0, 0}, "Bati", "Came", gz, gx));
        ajoute(liaison(code_glissiere, "B", {0, depart + c.ecart, 0}, "Bati", "Poussoir", gy, gz));
        liaison_struct l =
            liaison(code_came, "Came", {0, depart + c.ecart, 0}, "Came", "Poussoir", gy, gz);
        l.parametres[1] = r;
        l.parametres[4] = c.vitesse;
        l.parametres[5] = 0.02;
        l.parametres[6] = c.permanent;
        l.reference_came = 3;
        l.contact_came = cercle_excentrique;
        ajoute(l);
        const vorta::Tlsn_liaison& j = joint(3);
        EXPECT_EQ(j.etat, c.etat);
        int statiques = 0;
        for (int k = 1; k <= 6; ++k) statiques += j.inconnues_statiques[k] != 0;
        EXPECT_EQ(statiques, c.statiques);
        EXPECT_EQ(j.vitesse_rebond_limite, c.vitesse_limite);
        EXPECT_EQ(j.hauteur_rebond_limite, c.hauteur_limite);
    }
}

int32_t aucun_point(int32_t, void*) { return 0; }

TEST_F(Cames, SansPointDeLaCameRefuseeSansMessageDeLaCame)
{
    // The host's function finds no point: the cam is refused; the host, which knows the
    // profile, words the fault.
    construit(aucun_point);
    hote_test::messages.clear();
    EXPECT_EQ(ajoute_liaison(&came), -1);
    EXPECT_EQ(vorta::mecanisme.nb_liaisons, 2);
    for (const auto& m : hote_test::messages)
        EXPECT_EQ(m.texte.find("ne trouve aucun point"), std::string::npos);
}

TEST_F(Cames, SansFonctionDeContactRefuseeAvecMessage)
{
    construit(nullptr);
    hote_test::messages.clear();
    EXPECT_EQ(ajoute_liaison(&came), -1);
    EXPECT_EQ(vorta::mecanisme.nb_liaisons, 2);
    ASSERT_EQ(hote_test::messages.size(), 1u);
    EXPECT_NE(hote_test::messages[0].texte.find("Came"), std::string::npos);
}

TEST_F(Cames, LueDansUnFichierAttendLaFonctionDeSonHote)
{
    // A mechanism file cannot carry a callback: the cam is kept, the analysis refused until the
    // host gives its callback with modifie_liaison.
    construit(nullptr);
    ASSERT_EQ(vorta::nouvelle_liaison_hote(came, true), 0);
    hote_test::messages.clear();
    analyse_struct a{};
    EXPECT_EQ(analyse_preliminaire(&a), -1);
    ASSERT_EQ(hote_test::messages.size(), 1u);
    EXPECT_NE(hote_test::messages[0].texte.find("fonction de contact"), std::string::npos);
    came.contact_came = cercle_excentrique;
    ASSERT_EQ(modifie_liaison(3, &came), 0);
    EXPECT_EQ(analyse().degre_mobilite, 1);
}

}  // namespace
