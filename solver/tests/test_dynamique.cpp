// Dynamic studies: free motions integrated by the Runge-Kutta step, checked against closed
// forms (free fall, pendulum period, spring oscillator) and against energy balances.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "choix.h"
#include "coordonnees.h"
#include "deroulement.h"
#include "dynamique.h"
#include "dynamique_test.h"
#include "effort.h"
#include "etats_contact.h"
#include "evenements.h"
#include "integration.h"
#include "liaison.h"
#include "module_state.h"
#include "systeme_global.h"

namespace {

using namespace dynamique_test;
using vorta::courant;

const std::string vertical_x = "0 1 0", vertical_y = "0 0 1", vertical_z = "1 0 0";

// Complete elliptic integral of the first kind K(k), by the arithmetic-geometric mean.
double ellipk(double k)
{
    double a = 1.0, b = std::sqrt(1.0 - k * k);
    for (int n = 0; n < 40; ++n) {
        const double m = (a + b) / 2.0;
        b = std::sqrt(a * b);
        a = m;
    }
    return std::numbers::pi / (2.0 * a);
}

TEST_F(Dynamique, FreeFallAlongAVerticalSliderIsExact)
{
    const piece_dat bati{"Bati"}, masse{"Masse", 2.0};
    charge(mecanisme_dat({bati, masse},
                         {bloc_liaison("Glissiere", "Glissière", "Bati", "Masse", "0 0 0",
                                       vertical_x, vertical_y, vertical_z)},
                         {bloc_poids(masse)}));
    EXPECT_EQ(analyse.degre_mobilite, 1);
    const double v0 = 3.0;
    etude({{1, 4, v0}}, 10, 1.0);
    parcourt(10, [&](int32_t i) {
        const double t = temps_absolu();
        EXPECT_NEAR(t, i * 0.1, 1e-12);
        const vorta::Tlsn_liaison& l = *vorta::mecanisme.liaisons[1];
        EXPECT_NEAR(l.q[courant][4], v0 * t - 0.5 * g * t * t, 1e-10) << "t " << t;
        EXPECT_NEAR(l.qp[courant][4], v0 - g * t, 1e-10) << "t " << t;
        EXPECT_NEAR(l.qpp[courant][4], -g, 1e-10) << "t " << t;
        // The slider carries nothing along its axis; the part falls at g.
        EXPECT_NEAR(piece(2).acceleration[1], -g, 1e-10);
    });
}

// A rigid pendulum: mass m at distance L from the pivot, inertia i_g about its centre of
// gravity, from rest at θ0 from the downward vertical.
struct pendule {
    double m = 1.0, l = 0.5, i_g = 0.01, theta0 = 5.0 * std::numbers::pi / 180.0;
    double i_o() const { return i_g + m * l * l; }
    double omega0() const { return std::sqrt(m * g * l / i_o()); }
    double periode() const { return 4.0 * ellipk(std::sin(theta0 / 2.0)) / omega0(); }
    piece_dat piece() const
    {
        return {"Pendule", m, l * std::sin(theta0), -l * std::cos(theta0), 0.0, i_g};
    }
    std::string dat() const
    {
        return mecanisme_dat(
            {{"Bati"}, piece()},
            {bloc_liaison("Pivot", "Pivot", "Bati", "Pendule", "0 0 0", "0 0 1", "1 0 0", "0 1 0")},
            {bloc_poids(piece())});
    }
};

TEST_F(Dynamique, PendulumSwingsWithTheClosedFormPeriodAndKeepsItsEnergy)
{
    const pendule p;
    charge(p.dat());
    const int32_t positions = 1500;
    const double duree = 15.0;  // over ten periods, step 10 ms
    etude({{1, 1}}, positions, duree);
    std::vector<double> passages;  // times the pendulum crosses the vertical going left
    double theta_avant = p.theta0, thetap_avant = 0.0, t_avant = 0.0;
    double e0 = 0.0, ecart = 0.0;
    parcourt(positions, [&](int32_t i) {
        const vorta::Tlsn_liaison& l = *vorta::mecanisme.liaisons[1];
        const double t = temps_absolu();
        const double theta = p.theta0 + l.q[courant][1], thetap = l.qp[courant][1];
        const res_piece_struct r = piece(2);
        EXPECT_NEAR(r.energie_cinetique, 0.5 * p.i_o() * thetap * thetap, 1e-12);
        const double e = r.energie_cinetique + p.m * g * r.centre[1];
        if (i == 0) e0 = e;
        ecart = std::max(ecart, std::abs(e - e0));
        if (i > 0 && theta_avant > 0.0 && theta <= 0.0) {
            // Cubic Hermite interpolation of θ over the step, root by Newton.
            const double h = t - t_avant;
            double s = theta_avant / (theta_avant - theta);
            for (int k = 0; k < 20; ++k) {
                const double h00 = 2 * s * s * s - 3 * s * s + 1, h10 = s * s * s - 2 * s * s + s;
                const double h01 = -2 * s * s * s + 3 * s * s, h11 = s * s * s - s * s;
                const double f =
                    h00 * theta_avant + h10 * h * thetap_avant + h01 * theta + h11 * h * thetap;
                const double d = (6 * s * s - 6 * s) * theta_avant +
                                 (3 * s * s - 4 * s + 1) * h * thetap_avant +
                                 (-6 * s * s + 6 * s) * theta + (3 * s * s - 2 * s) * h * thetap;
                s -= f / d;
            }
            passages.push_back(t_avant + s * h);
        }
        theta_avant = theta;
        thetap_avant = thetap;
        t_avant = t;
    });
    ASSERT_GE(passages.size(), 10u);
    const double periode = (passages.back() - passages.front()) / (passages.size() - 1);
    EXPECT_NEAR(periode / p.periode(), 1.0, 1e-4) << periode << " " << p.periode();
    // Ten periods: the total energy drifts by less than 1e-6 of itself.
    EXPECT_LT(ecart / std::abs(e0), 1e-6) << ecart;
    RecordProperty("derive_energie_e12", ecart / std::abs(e0) * 1e12);
    RecordProperty("ecart_periode_e12", std::abs(periode / p.periode() - 1.0) * 1e12);
}

// A mass on a horizontal slider, held by a spring stretched by A from its free length.
struct oscillateur {
    double m = 0.5, k = 200.0, a = 0.05, l0 = 0.25;
    double omega() const { return std::sqrt(k / m); }
    std::string dat(const std::string& amortisseur = {}) const
    {
        const piece_dat masse{"Masse", m, l0 + a, 0.0, 0.0, 0.001};
        std::vector<std::string> efforts = {
            "Nom : Ressort\r\nType : Ressort\r\nPièces d'ancrage : Masse et Bati\r\n"
            "Points d'ancrage :\r\n" +
            vecteur(l0 + a, 0, 0) + "\r\n0 0 0\r\nLongueur libre : " + std::to_string(l0) +
            "\r\nRaideur : " + std::to_string(k) + "\r\n\r\n"};
        if (!amortisseur.empty())
            efforts.push_back(
                "Nom : Amortisseur\r\nType : Amortisseur\r\nAppliqué sur la liaison : "
                "Glissiere\r\nConstante d'amortissement : " +
                amortisseur + "\r\n\r\n");
        return mecanisme_dat({{"Bati"}, masse},
                             {bloc_liaison("Glissiere", "Glissière", "Bati", "Masse",
                                           vecteur(l0 + a, 0, 0), "1 0 0", "0 1 0", "0 0 1")},
                             efforts);
    }
};

TEST_F(Dynamique, MassOnASpringOscillatesAsACosine)
{
    const oscillateur o;
    charge(o.dat());
    etude({{1, 4}}, 1000, 1.0);
    parcourt(1000, [&](int32_t) {
        const double t = temps_absolu();
        const vorta::Tlsn_liaison& l = *vorta::mecanisme.liaisons[1];
        // The coordinate is the displacement from the stretched start.
        EXPECT_NEAR(l.q[courant][4], o.a * std::cos(o.omega() * t) - o.a, 1e-6) << "t " << t;
    });
}

TEST_F(Dynamique, EnergyOfADampedOscillatorNeverIncreases)
{
    const oscillateur o;
    const double c = 1.5;
    charge(o.dat(std::to_string(c)));
    etude({{1, 4}}, 500, 1.0);
    double e_avant = 0.0;
    double dissipee = 0.0, v_avant = 0.0;
    parcourt(500, [&](int32_t i) {
        const vorta::Tlsn_liaison& l = *vorta::mecanisme.liaisons[1];
        const double x = l.q[courant][4], v = l.qp[courant][4];
        const double e = 0.5 * o.m * v * v + 0.5 * o.k * (o.a + x) * (o.a + x);
        if (i > 0) {
            EXPECT_LE(e, e_avant * (1.0 + 1e-9)) << "position " << i;
            dissipee += 0.5 * c * (v * v + v_avant * v_avant) * 0.002;
        }
        e_avant = e;
        v_avant = v;
    });
    // What was lost is what the damper dissipated (trapezoidal estimate of ∫ c·v² dt).
    EXPECT_NEAR(0.5 * o.k * o.a * o.a - e_avant, dissipee, 2e-3 * dissipee);
}

TEST_F(Dynamique, ViscousPivotBrakesThePendulumWithItsLaw)
{
    const pendule p;
    charge(p.dat());
    vorta::Tlsn_liaison& pivot = *vorta::mecanisme.liaisons[1];
    const double mu = 0.5, r = 0.01, longueur = 0.02;
    pivot.viscosite[1] = mu;
    pivot.rayon_palier = r;
    pivot.longueur_palier = longueur;
    etude({{1, 1}}, 200, 2.0);
    const double c = 2.0 * std::numbers::pi * mu * r * r * r * longueur;
    double e_avant = 1e300;
    parcourt(200, [&](int32_t) {
        const double omega = pivot.vitesse[courant][1];
        // The damping moment on the pivot's axis (global z) is c·ω.
        EXPECT_NEAR(pivot.moment_visqueux[3], c * omega, 1e-15);
        const res_piece_struct rp = piece(2);
        const double e = rp.energie_cinetique + p.m * g * rp.centre[1];
        EXPECT_LE(e, e_avant + 1e-9 * std::abs(e));
        e_avant = e;
    });
}

}  // namespace

namespace {

// A mass thrown upwards at v0 on a vertical one-way slider that forbids climbing back down...
// the other way round: the slider's x axis points down and its allowed sense is the negative
// one (upwards), so the mass rises freely, stops at t = v0/g and stays there.
std::string anti_retour_dat(double masse)
{
    const piece_dat bati{"Bati"}, m{"Masse", masse};
    return mecanisme_dat({bati, m},
                         {bloc_liaison("Cliquet", "Glissière anti-retour", "Bati", "Masse", "0 0 0",
                                       "0 -1 0", "0 0 1", "-1 0 0")},
                         {bloc_poids(m)});
}

}  // namespace

TEST_F(Dynamique, OneWaySliderLocksWhenTheMotionReverses)
{
    charge(anti_retour_dat(2.0));
    vorta::Tlsn_liaison& cliquet = *vorta::mecanisme.liaisons[1];
    ASSERT_EQ(cliquet.sens_anti_retour, -1);
    const double v0 = 2.0, t_arret = v0 / g;  // 0.2039 s
    etude({{1, 4, -v0}}, 50, 0.5);
    double t_blocage = -1.0;
    for (int32_t i = 0; i < 200 && temps_absolu() < 0.5 - 1e-9; ++i) {
        ASSERT_EQ(position_suivante(i, nullptr), 0) << i;
        const double t = temps_absolu();
        const bool bloque_avant = t_blocage >= 0.0;
        if (t_blocage < 0.0 && cliquet.etat == vorta::etat_bloque) t_blocage = t;
        if (t_blocage < 0.0) {
            EXPECT_NEAR(cliquet.q[courant][4], -v0 * t + 0.5 * g * t * t, 1e-9) << t;
        } else {
            // Held at the top: the slider carries the weight along its axis.
            EXPECT_NEAR(cliquet.q[courant][4], -v0 * v0 / (2.0 * g), 1e-9) << t;
            if (bloque_avant) {
                EXPECT_NEAR(cliquet.effort[courant][1], 2.0 * g, 1e-8) << t;
            }
            EXPECT_EQ(vorta::mecanisme.degre_mobilite, 0);
        }
    }
    // The lock falls at the instant the rate reverses, within the location's band (1e-4 m/s of
    // rate, 1e-5 s at g).
    EXPECT_NEAR(t_blocage, t_arret, 1.2e-5);
    EXPECT_NEAR(temps_absolu(), 0.5, 1e-9);
}

TEST_F(Dynamique, AOneWaySliderThatLocksWithNoMotionToGiveUpKeepsTheDrivenMotions)
{
    // A mass held by a fixed joint beside a one-way slider, and a wheel spinning freely at w0
    // on its own pivot. Locking the slider changes nothing the mass could do, so the wheel's
    // free motion, the only one, cannot be given up: the slider stays free, the count and the
    // motion stay as they were and the wheel goes on at w0.
    const piece_dat bati{"Bati"}, masse{"Masse", 1.0}, roue{"Roue", 1.0, 0.0, 0.0, 0.0, 0.01};
    charge(mecanisme_dat(
        {bati, masse, roue},
        {bloc_liaison("Axe", "Pivot", "Bati", "Roue", "0 0 0", "0 0 1", "1 0 0", "0 1 0"),
         bloc_liaison("Fixation", "Encastrement", "Bati", "Masse", "0 0 0", "1 0 0", "0 1 0",
                      "0 0 1"),
         bloc_liaison("Cliquet", "Glissière anti-retour", "Bati", "Masse", "0 0 0", "1 0 0",
                      "0 1 0", "0 0 1")},
        {bloc_poids(masse), bloc_poids(roue)}));
    ASSERT_EQ(analyse.degre_mobilite, 1);
    ASSERT_EQ(analyse.degre_hyperstaticite, 5);
    // The slider carries nothing but along its axis: the fixed joint holds the mass.
    int32_t k = 0;
    for (int32_t c : {2, 3, 4, 5, 6}) {
        hyper_struct h{};
        h.liaison = 3;
        h.composante = c;
        ASSERT_EQ(ajoute_hyperstaticite(++k, &h), 0);
    }
    constexpr double w0 = 2.0;
    etude({{1, 1, w0}}, 10, 1.0);
    parcourt(2, [](int32_t) {});
    ASSERT_EQ(vorta::mecanisme.degre_mobilite, 1);
    const auto tournante = vorta::mecanisme.mobilites[1];
    vorta::Tlsn_liaison& cliquet = *vorta::mecanisme.liaisons[3];
    cliquet.etat = vorta::etat_a_bloquer;

    EXPECT_EQ(vorta::bloque_anti_retour(cliquet), -1);
    EXPECT_EQ(cliquet.etat, vorta::etat_libre);
    garde_le_mouvement(tournante, 1, w0, 3, 10);
}

TEST_F(Dynamique, EventLocationGivesUpAfterTwentyFourHalvings)
{
    const piece_dat bati{"Bati"}, masse{"Masse", 2.0};
    charge(mecanisme_dat({bati, masse},
                         {bloc_liaison("Glissiere", "Glissière", "Bati", "Masse", "0 0 0",
                                       vertical_x, vertical_y, vertical_z)},
                         {bloc_poids(masse)}));
    etude({{1, 4}}, 10, 1.0);
    parcourt(3, [](int32_t) {});
    // The step starts where the last position ended, as the next position's would.
    vorta::copie_etat(vorta::precedent, courant);
    vorta::Tlsn_liaison& l = *vorta::mecanisme.liaisons[1];
    // A rate of 1000 m/s is never reached within the step.
    double pas = 0.1;
    EXPECT_EQ(vorta::localise_evenement(l, vorta::evenement_vitesse, 4, 1000.0, 1e-9, pas), -1);
    EXPECT_EQ(pas, 0.1);
    // Given up, the mechanism stands where the whole step takes it.
    EXPECT_NEAR(l.qp[courant][4], -g * (temps_absolu() + 0.1), 1e-9);
    // A crossing inside the step is found: the rate passes -3.5 m/s at t = 3.5/g.
    const double t0 = temps_absolu();
    pas = 0.1;
    EXPECT_EQ(vorta::localise_evenement(l, vorta::evenement_vitesse, 4, -3.5, 1e-6, pas), 1);
    EXPECT_NEAR(t0 + pas, 3.5 / g, 1.1e-6 / g);
}

namespace {

// Steps the study until `fin` (at most `pas_max` steps, or `chocs_max` impacts): for each
// impact, the guide's speed before and after it and its time, then `apres_choc` with the
// speed before.
template <class ApresChoc>
void suit_les_chocs(const vorta::Tlsn_liaison& guide, double fin, int32_t pas_max, size_t chocs_max,
                    std::vector<double>& avant, std::vector<double>& apres,
                    std::vector<double>& instants, ApresChoc apres_choc)
{
    for (int32_t i = 0; i < pas_max && temps_absolu() < fin - 1e-9 && avant.size() < chocs_max;
         ++i) {
        const bool choc = vorta::calcul.mode_calcul == vorta::mode_choc;
        const double v = guide.qp[courant][4];
        ASSERT_EQ(position_suivante(i, nullptr), 0) << i;
        if (!choc) continue;
        avant.push_back(v);
        apres.push_back(guide.qp[courant][4]);
        instants.push_back(temps_absolu());
        apres_choc(v);
    }
}

// A ball of radius 0.1 m and 1 kg whose centre starts 1 m above a plane (the frame's y = 0),
// guided by a vertical slider, dropped from rest.
std::string balle_dat(double restitution, double vitesse_limite = -1.0)
{
    const piece_dat bati{"Bati"}, balle{"Balle", 1.0, 0.0, 1.0, 0.0, 0.004};
    std::string contact =
        bloc_liaison("Sol", "Pt - plan", "Bati", "Balle", "0 1 0", "0 1 0", "0 0 1", "1 0 0");
    contact.resize(contact.size() - 2);  // the block's data before its closing blank line
    contact +=
        "Rayon de la sphère : 0.1\r\nDécalage : 1\r\nRestitution : " + std::to_string(restitution) +
        "\r\nVitesse limite de rebond : " + std::to_string(vitesse_limite) + "\r\n\r\n";
    return mecanisme_dat(
        {bati, balle},
        {bloc_liaison("Guide", "Glissière", "Bati", "Balle", "0 1 0", "0 1 0", "0 0 1", "1 0 0"),
         contact},
        {bloc_poids(balle)});
}

}  // namespace

TEST_F(Dynamique, BallBouncesWithHalfItsImpactSpeedAndQuarterHeights)
{
    charge(balle_dat(0.5));
    vorta::Tlsn_liaison& guide = *vorta::mecanisme.liaisons[1];
    vorta::Tlsn_liaison& sol = *vorta::mecanisme.liaisons[2];
    ASSERT_EQ(sol.etat, vorta::etat_separe);
    EXPECT_NEAR(sol.distance_contact(0), 0.9, 1e-12);
    etude({{1, 4}}, 115, 1.15);
    std::vector<double> avant, apres, instants;
    suit_les_chocs(guide, 1.15, 2000, 100, avant, apres, instants, [&](double v) {
        // The ball leaves the plane: the contact is open again, the time stands still.
        EXPECT_EQ(sol.etat, vorta::etat_separe);
        EXPECT_NEAR(sol.distance_contact(0), 0.0, 1e-7);
        // The impulse the ball gives the plane along the joint's x axis (up) is 1.5 m v: the
        // plane's turns the 1 kg ball's momentum m v into -m v / 2. The contact takes its sign.
        EXPECT_NEAR(sol.effort[courant][1], 1.5 * v, 1e-9);
        EXPECT_EQ(sol.signe, -1);
    });
    ASSERT_EQ(avant.size(), 3u);
    // First impact after a fall of 0.9 m.
    EXPECT_NEAR(instants[0], std::sqrt(2.0 * 0.9 / g), 1e-6);
    EXPECT_NEAR(avant[0], -std::sqrt(2.0 * g * 0.9), 1e-6);
    for (size_t k = 0; k < avant.size(); ++k) {
        EXPECT_NEAR(apres[k] / avant[k], -0.5, 1e-9) << "impact " << k;
        if (k == 0) continue;
        // Free flight in between: each impact comes at the speed the last one left with, so
        // each bounce rises a quarter of the one before.
        EXPECT_NEAR(avant[k] / apres[k - 1], -1.0, 1e-6) << "impact " << k;
        EXPECT_NEAR(apres[k] * apres[k] / (apres[k - 1] * apres[k - 1]), 0.25, 1e-6);
    }
}

// A ball of radius 0.1 m guided along the axis of a cone of half-angle 0.5 rad (the cone's
// axis across the guide), its surface 1 m away along the guide, dropped from rest: read
// without a limit of rebound, the contact takes the limit speed 0 and the ball bounces with
// half its impact speed, met after a fall of 1 - 0.1 / cos 0.5 m; a limit height of 0.5 m,
// above the bounce's (v e)² / 2 g, keeps it on the cone.
TEST_F(Dynamique, ABallOnAConeReadWithoutALimitOfReboundBounces)
{
    const double alpha = 0.5, chute = 1.0 - 0.1 / std::cos(alpha);
    for (const std::string limite : {"", "Hauteur limite de rebond : 0.5\r\n"}) {
        SCOPED_TRACE(limite);
        ASSERT_EQ(R_a_Z(), 0);
        const piece_dat bati{"Bati"}, balle{"Balle", 1.0, 0.0, 1.0, 0.0, 0.004};
        std::string cone =
            bloc_liaison("Cone", "Pt - cone", "Bati", "Balle", "0 1 0", "0 1 0", "0 0 1", "1 0 0");
        cone.resize(cone.size() - 2);
        cone +=
            "Rayon de la surface : 2\r\nRayon de la sphère : 0.1\r\nDécalage : 1\r\nDemi-angle "
            "du cône : 0.5\r\nRestitution : 0.5\r\n" +
            limite + "\r\n";
        charge(mecanisme_dat({bati, balle},
                             {bloc_liaison("Guide", "Glissière", "Bati", "Balle", "0 1 0", "0 1 0",
                                           "0 0 1", "1 0 0"),
                              cone},
                             {bloc_poids(balle)}));
        vorta::Tlsn_liaison& guide = *vorta::mecanisme.liaisons[1];
        vorta::Tlsn_liaison& contact = *vorta::mecanisme.liaisons[2];
        ASSERT_EQ(contact.type_liaison, vorta::l_pt_cone);
        EXPECT_NEAR(contact.distance_contact(0), chute * std::cos(alpha), 1e-12);
        etude({{1, 4}}, 60, 0.6);
        std::vector<double> avant, apres, instants;
        suit_les_chocs(guide, 0.6, 1000, 1, avant, apres, instants, [](double) {});
        ASSERT_EQ(avant.size(), 1u);
        EXPECT_NEAR(instants[0], std::sqrt(2.0 * chute / g), 1e-6);
        EXPECT_NEAR(avant[0], -std::sqrt(2.0 * g * chute), 1e-6);
        EXPECT_NEAR(apres[0] / avant[0], limite.empty() ? -0.5 : 0.0, 1e-9);
    }
}

TEST_F(Dynamique, BallWithoutRestitutionStaysOnThePlane)
{
    charge(balle_dat(0.0));
    vorta::Tlsn_liaison& guide = *vorta::mecanisme.liaisons[1];
    vorta::Tlsn_liaison& sol = *vorta::mecanisme.liaisons[2];
    etude({{1, 4}}, 100, 1.0);
    bool posee = false;
    for (int32_t i = 0; i < 400 && temps_absolu() < 1.0 - 1e-9; ++i) {
        ASSERT_EQ(position_suivante(i, nullptr), 0) << i;
        if (sol.etat == vorta::etat_en_contact &&
            vorta::calcul.mode_calcul == vorta::mode_positions)
            posee = true;
        if (!posee || vorta::calcul.mode_calcul != vorta::mode_positions) continue;
        EXPECT_EQ(sol.etat, vorta::etat_en_contact) << temps_absolu();
        EXPECT_NEAR(guide.q[courant][4], -0.9, 1e-7);
        EXPECT_NEAR(guide.qp[courant][4], 0.0, 1e-9);
    }
    ASSERT_TRUE(posee);
    // Resting: the plane carries the weight (the ball's action on it points down).
    EXPECT_NEAR(sol.effort_normal_hist[courant], -g, 1e-8);
    EXPECT_EQ(vorta::mecanisme.degre_mobilite, 0);
}

namespace {

// A constant brake of value f (N) on joint 1, the slider between the frame and the part.
effort_struct frein_sur_glissiere(const char* piece, double f)
{
    effort_struct frein{};
    frein.type_hote = effort_hote_frein;
    frein.mode_hote = mode_effort_constant;
    std::strcpy(frein.nom_piece_1, "Bati");
    std::strncpy(frein.nom_piece_2, piece, sizeof frein.nom_piece_2 - 1);
    std::strcpy(frein.nom, "Frein");
    frein.liaison = 1;
    frein.couple = f;
    return frein;
}

}  // namespace

class Frein : public Dynamique, public ::testing::WithParamInterface<int32_t> {
protected:
    // A block of mass m on a horizontal slider along x, a brake of value f on the slider, and
    // a constant push along x on the block.
    void charge_frein(double m, double f, double poussee, const char* courbe = nullptr)
    {
        const piece_dat bati{"Bati"}, bloc{"Bloc", m};
        std::vector<std::string> efforts;
        if (poussee != 0.0)
            efforts.push_back(
                "Nom : Poussee\r\nType : Constant et fixe\r\nAppliqué sur la pièce : "
                "Bloc\r\nPoint de réduction : 0 0 0 ( m )\r\nRésultante : " +
                vecteur(poussee, 0, 0) + " ( N )\r\nRepère de référence de la résultante:\r\n\r\n");
        const std::string chemin = dossier + "frein.DAT";
        std::ofstream(chemin, std::ios::binary)
            << mecanisme_dat({bati, bloc},
                             {bloc_liaison("Glissiere", "Glissière", "Bati", "Bloc", "0 0 0",
                                           "1 0 0", "0 1 0", "0 0 1")},
                             efforts);
        ASSERT_EQ(lecture_fichier_mecanisme(chemin.c_str()), 0);
        effort_struct frein = frein_sur_glissiere("Bloc", f);
        if (courbe != nullptr) {
            // A variable brake: its value from its curve, the record's value unused.
            frein.mode_hote = mode_effort_variable;
            std::strncpy(frein.fichier_courbe_2, courbe, sizeof frein.fichier_courbe_2 - 1);
        }
        ASSERT_EQ(ajoute_effort(&frein), 0);
        ASSERT_EQ(analyse_preliminaire(&analyse), 0);
    }

    // Runs the study up to its duration, calling f(t, whether the brake is stuck) after each
    // position; the time at which the brake first stuck, or -1.
    double jusqu_a_l_arret(double duree, const std::function<void(double, bool)>& f)
    {
        const vorta::Tlsn_liaison& glissiere = *vorta::mecanisme.liaisons[1];
        double t_arret = -1.0;
        for (int32_t i = 0; i < 200 && temps_absolu() < duree - 1e-9; ++i) {
            EXPECT_EQ(position_suivante(i, nullptr), 0) << i;
            const double t = temps_absolu();
            const bool bloque = glissiere.etat == vorta::etat_frein_bloque;
            if (bloque && t_arret < 0.0) t_arret = t;
            f(t, bloque);
        }
        return t_arret;
    }
};

TEST_P(Frein, SlidingBrakeSticksWhenTheMotionStops)
{
    const int32_t positions = GetParam();
    // A 2 kg block launched at 3 m/s along a horizontal slider held back by a 4 N brake: it
    // stops at t = m·v0/F = 1.5 s after x = m·v0²/(2F) = 2.25 m, and the brake then holds it.
    const double m = 2.0, v0 = 3.0, f = 4.0;
    charge_frein(m, f, 0.0);
    etude({{1, 4, v0}}, positions, 2.0);
    vorta::Tlsn_liaison& glissiere = *vorta::mecanisme.liaisons[1];
    const double t_arret = jusqu_a_l_arret(2.0, [&](double t, bool bloque) {
        if (!bloque) {
            EXPECT_EQ(glissiere.etat, vorta::etat_frein_glisse) << t;
            EXPECT_NEAR(glissiere.q[courant][4], v0 * t - 0.5 * f / m * t * t, 1e-9) << t;
            EXPECT_NEAR(glissiere.qp[courant][4], v0 - f / m * t, 1e-9) << t;
        } else {
            EXPECT_NEAR(glissiere.q[courant][4], m * v0 * v0 / (2.0 * f), 1e-8) << t;
            EXPECT_NEAR(glissiere.qp[courant][4], 0.0, 1e-9) << t;
        }
    });
    // Located to within the brake's rest band (1e-6 m/s of speed at f/m = 2 m/s²).
    EXPECT_NEAR(t_arret, m * v0 / f, 1e-6);
    EXPECT_EQ(glissiere.etat, vorta::etat_frein_bloque);
    EXPECT_NEAR(temps_absolu(), 2.0, 1e-9);
}

TEST_F(Frein, AFileReadAfterAStudyReadsTheTimeOfAFreshModel)
{
    // T in a mechanism file is the time of the formula language, 0 while a file is read: a
    // study that ran for 2 s leaves it where the reset put it, and a part placed at T + 1 on x
    // and read afterwards lands at x = 1.
    charge_frein(2.0, 4.0, 0.0);
    etude({{1, 4, 3.0}}, 40, 2.0);
    jusqu_a_l_arret(2.0, [](double, bool) {});
    ASSERT_NEAR(temps_absolu(), 2.0, 1e-9);
    EXPECT_EQ(vorta::calcul.temps_formule, 0.0);
    std::string cale = mecanisme_dat({{"Cale", 1.0}}, {}, {});
    const std::string centre = "Centre de gravité : 0 0 0";
    const size_t ou = cale.find(vorta::texte_ansi(centre));
    ASSERT_NE(ou, std::string::npos);
    cale.replace(ou, vorta::texte_ansi(centre).size(),
                 vorta::texte_ansi("Centre de gravité : T+1 2*T 0"));
    const std::string chemin = dossier + "cale.DAT";
    std::ofstream(chemin, std::ios::binary) << cale;
    ASSERT_EQ(lecture_fichier_mecanisme(chemin.c_str()), 0);
    ASSERT_EQ(vorta::mecanisme.nb_pieces, 3);
    EXPECT_EQ(vorta::mecanisme.pieces[3]->centre[1], 1.0);
    EXPECT_EQ(vorta::mecanisme.pieces[3]->centre[2], 0.0);
}

TEST_F(Frein, TheEventSearchGivesUpAfterItsTwentyFourthHalvingUntested)
{
    // A 2 kg block slowed by 4 N from v0 over a step of 0.1 s: v = v0 − 2t crosses 0 at
    // t* = v0/2, put exactly on the 24th halving of the step (an odd multiple of 0.1/2²⁴).
    // Every earlier halving stands at least 0.1/2²⁴ from t*, where |v| ≥ 1.19e-8: a band b
    // with 1.1·b below that is met only after the 24th, which is not tested; a wider band is
    // met before it.
    const double h = 0.1, t_etoile = h * ((1 << 23) + (1 << 22) + 1) / double(1 << 24);
    const struct {
        double bande;
        int32_t attendu;
    } cas[] = {{5e-9, -1}, {3e-8, 1}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.bande);
        ASSERT_EQ(R_a_Z(), 0);
        charge_frein(2.0, 4.0, 0.0);
        etude({{1, 4, 2.0 * t_etoile}}, 10, 1.0);
        ASSERT_EQ(position_suivante(0, nullptr), 0);
        vorta::Tlsn_liaison& glissiere = *vorta::mecanisme.liaisons[1];
        vorta::copie_etat(vorta::precedent, courant);
        double pas = h;
        EXPECT_EQ(
            vorta::localise_evenement(glissiere, vorta::evenement_vitesse, 4, 0.0, c.bande, pas),
            c.attendu);
        if (c.attendu < 0) {
            // Given up: the step and the mechanism at its end, as the whole step takes it.
            EXPECT_EQ(pas, h);
            EXPECT_NEAR(glissiere.qp[courant][4], 2.0 * t_etoile - 2.0 * h, 1e-12);
        } else {
            EXPECT_LT(std::abs(glissiere.qp[courant][4]), 1.1 * c.bande);
            EXPECT_NEAR(pas, t_etoile, 1.1 * c.bande);
        }
    }
}

TEST_F(Frein, StuckBrakeReleasesWhenThePushExceedsItsValue)
{
    // A block at rest held by a 4 N brake and pushed by 6 N: the brake sticks at the start,
    // cannot hold, and slips at once; the block accelerates at (6 - 4)/2 = 1 m/s².
    charge_frein(2.0, 4.0, 6.0);
    etude({{1, 4}}, 10, 1.0);
    vorta::Tlsn_liaison& glissiere = *vorta::mecanisme.liaisons[1];
    parcourt(10, [&](int32_t) {
        const double t = temps_absolu();
        EXPECT_EQ(glissiere.etat, vorta::etat_frein_glisse) << t;
        EXPECT_NEAR(glissiere.q[courant][4], 0.5 * t * t, 1e-9) << t;
    });
}

// A step of 0.05 s stops the block exactly at the end of a step; one of 2/37 s inside one.
INSTANTIATE_TEST_SUITE_P(Pas, Frein, ::testing::Values(40, 37));

TEST_F(Frein, AStickingBrakeTakesAZeroLengthPositionOfItsOwnAtTheStickingInstant)
{
    // A 2 kg block launched at v0 along a slider braked by 5 N and pushed forward by 1 N: it
    // slows at (5 − 1)/2 = 2 m/s² and stops at t = v0/2, x = v0²/4; the push, below the brake's
    // value, cannot move it again. With v0 = 2.95 m/s it stops at 1.475 s, the middle of the
    // 0.05 s step from 1.45 s, where the location's first halving falls.
    const double m = 2.0, f = 5.0, poussee = 1.0, v0 = 2.95;
    const double a = (f - poussee) / m, t_arret = v0 / a, x_arret = v0 * v0 / (2.0 * a);
    charge_frein(m, f, poussee);
    etude({{1, 4, v0}}, 40, 2.0);
    const vorta::Tlsn_liaison& glissiere = *vorta::mecanisme.liaisons[1];
    struct ligne {
        uint8_t sous_mode;  // the sub-mode the position ran in
        double t, q, qp;
        uint8_t etat;
        double frein;  // the brake's force
    };
    std::vector<ligne> lignes;
    for (int32_t i = 0; i < 100 && temps_absolu() < 2.0 - 1e-9; ++i) {
        ASSERT_EQ(vorta::calcul.mode_calcul, 14);
        const uint8_t sous_mode = vorta::calcul.sous_mode_calcul;
        ASSERT_EQ(position_suivante(i, nullptr), 0) << i;
        res_effort_struct frein{};
        ASSERT_EQ(resultats_effort(2, &frein), 0);
        lignes.push_back({sous_mode, temps_absolu(), glissiere.q[courant][4],
                          glissiere.qp[courant][4], glissiere.etat, std::abs(frein.force[0])});
    }
    std::vector<size_t> pas_frein;
    for (size_t k = 0; k < lignes.size(); ++k)
        if (lignes[k].sous_mode == 11) pas_frein.push_back(k);
    ASSERT_EQ(pas_frein.size(), 1u);
    const size_t k = pas_frein[0];
    ASSERT_GE(k, 1u);
    // The position the step ends at the sticking instant: the brake still slipping, its whole
    // value against the motion.
    const ligne& arret = lignes[k - 1];
    EXPECT_NEAR(arret.t, t_arret, 1e-9);
    EXPECT_NEAR(arret.q, x_arret, 1e-9);
    EXPECT_NEAR(arret.frein, f, 1e-9);
    // The brake's own position at the same instant: stuck, holding the push alone.
    const ligne& blocage = lignes[k];
    EXPECT_NEAR(blocage.t, t_arret, 1e-9);
    EXPECT_NEAR(blocage.q, x_arret, 1e-9);
    EXPECT_EQ(blocage.qp, 0.0);
    EXPECT_EQ(blocage.etat, vorta::etat_frein_bloque);
    EXPECT_NEAR(blocage.frein, poussee, 1e-9);
    // Before: slipping on the closed form; after: stuck, back on the positions' grid, in mode 12.
    for (size_t j = 0; j + 1 < k; ++j) {
        EXPECT_EQ(lignes[j].etat, vorta::etat_frein_glisse) << lignes[j].t;
        EXPECT_NEAR(lignes[j].qp, v0 - a * lignes[j].t, 1e-9) << lignes[j].t;
    }
    for (size_t j = k + 1; j < lignes.size(); ++j) {
        EXPECT_EQ(lignes[j].sous_mode, 12) << lignes[j].t;
        EXPECT_EQ(lignes[j].etat, vorta::etat_frein_bloque) << lignes[j].t;
        EXPECT_NEAR(lignes[j].qp, 0.0, 1e-12) << lignes[j].t;
        EXPECT_NEAR(lignes[j].q, x_arret, 1e-9) << lignes[j].t;
        EXPECT_NEAR(lignes[j].t, 1.5 + 0.05 * static_cast<double>(j - k - 1), 1e-9);
    }
    EXPECT_NEAR(lignes.back().t, 2.0, 1e-9);
}

// The variable brake's curve: 4 N up to 0.5 s, then 8 N.
int32_t courbe_frein_double(courbe_struct* bloc)
{
    if (bloc->requete == 1) bloc->valeur_1 = bloc->abscisse <= 0.5 ? 4.0 : 8.0;
    return 1;
}

TEST_F(Frein, VariableBrakeFollowsItsCurveAndSticksWhenItsImpulseTakesTheSpeed)
{
    // A 2 kg block launched at 3 m/s under a brake whose curve doubles at 0.5 s: it slows at
    // 2 m/s², then 4 m/s², and stops when ∫F/m dt = v0, at t = 0.5 + (3 − 1)/4 = 1 s.
    const fonction_courbe service = courbe_frein_double;
    spl_callback(&service);
    const double m = 2.0, v0 = 3.0;
    charge_frein(m, 1.0, 0.0, "frein.crb");
    etude({{1, 4, v0}}, 40, 2.0);
    vorta::Tlsn_liaison& glissiere = *vorta::mecanisme.liaisons[1];
    const double t_arret = jusqu_a_l_arret(2.0, [&](double t, bool bloque) {
        if (bloque) {
            EXPECT_NEAR(glissiere.qp[courant][4], 0.0, 1e-9) << t;
        } else if (std::abs(t - 0.5) > 1e-9) {
            EXPECT_EQ(glissiere.etat, vorta::etat_frein_glisse) << t;
            EXPECT_NEAR(glissiere.qpp[courant][4], -(t < 0.5 ? 4.0 : 8.0) / m, 1e-6) << t;
            if (t < 0.5) {
                EXPECT_NEAR(glissiere.qp[courant][4], v0 - 4.0 / m * t, 1e-9) << t;
            }
        }
    });
    // Within one step of the study (the step across the curve's jump takes both values).
    EXPECT_NEAR(t_arret, 1.0, 0.05);
    EXPECT_EQ(glissiere.etat, vorta::etat_frein_bloque);
}

// Block A's brake: 4 N up to 0.49 s, then 1 N.
int32_t courbe_frein_qui_cede(courbe_struct* bloc)
{
    if (bloc->requete == 1) bloc->valeur_1 = bloc->abscisse <= 0.49 ? 4.0 : 1.0;
    return 1;
}

// Two blocks on two parallel horizontal sliders along x, each with its own brake (loads 2 and
// 3, after a push on A). A (1 kg) starts at rest, pushed by 2 N against a brake whose curve
// drops from 4 N to 1 N after 0.49 s; B (2 kg) is launched at vB against a 4 N brake.
class DeuxFreins : public Dynamique {
protected:
    void charge_deux_freins(double vB)
    {
        const fonction_courbe service = courbe_frein_qui_cede;
        spl_callback(&service);
        const piece_dat bati{"Bati"}, a{"A", mA}, b{"B", mB, 0.0, 1.0, 0.0};
        const std::string poussee =
            "Nom : Poussee\r\nType : Constant et fixe\r\nAppliqué sur la pièce : "
            "A\r\nPoint de réduction : 0 0 0 ( m )\r\nRésultante : " +
            vecteur(poussee_A, 0, 0) + " ( N )\r\nRepère de référence de la résultante:\r\n\r\n";
        const std::string chemin = dossier + "deux_freins.DAT";
        std::ofstream(chemin, std::ios::binary) << mecanisme_dat(
            {bati, a, b},
            {bloc_liaison("GA", "Glissière", "Bati", "A", "0 0 0", "1 0 0", "0 1 0", "0 0 1"),
             bloc_liaison("GB", "Glissière", "Bati", "B", "0 1 0", "1 0 0", "0 1 0", "0 0 1")},
            {poussee});
        ASSERT_EQ(lecture_fichier_mecanisme(chemin.c_str()), 0);
        effort_struct frein_A = frein_sur_glissiere("A", 1.0);
        frein_A.mode_hote = mode_effort_variable;
        std::strcpy(frein_A.fichier_courbe_2, "cede.crb");
        ASSERT_EQ(ajoute_effort(&frein_A), 0);
        effort_struct frein_B = frein_sur_glissiere("B", fB);
        frein_B.liaison = 2;
        ASSERT_EQ(ajoute_effort(&frein_B), 0);
        ASSERT_EQ(analyse_preliminaire(&analyse), 0);
        etude({{1, 4, 0.0}, {2, 4, vB}}, 10, 1.0);
    }
    static constexpr double mA = 1.0, mB = 2.0, fB = 4.0, poussee_A = 2.0;
    // A slips from 0.5 s, the first position at which its brake reads 1 N: (2 − 1)/1 m/s².
    static double xA(double t) { return t <= 0.5 ? 0.0 : 0.5 * (t - 0.5) * (t - 0.5); }
};

TEST_F(DeuxFreins, OneBrakeStuckAtTheStartLeavesTheOtherSlowingItsBlock)
{
    // B at 0.96 m/s slows at fB/mB = 2 m/s² and stops at 0.48 s after 0.2304 m while A's brake
    // holds it; the stick at 0.48 s comes before A's release, found at the end of that step,
    // which waits for its own instant, 0.5 s.
    const double vB = 0.96, aB = fB / mB, t_arret = vB / aB, x_arret = vB * vB / (2.0 * aB);
    charge_deux_freins(vB);
    const vorta::Tlsn_liaison& A = *vorta::mecanisme.liaisons[1];
    const vorta::Tlsn_liaison& B = *vorta::mecanisme.liaisons[2];
    bool arrete = false;
    for (int32_t i = 0; i < 40 && temps_absolu() < 1.0 - 1e-9; ++i) {
        ASSERT_EQ(position_suivante(i, nullptr), 0) << i;
        const double t = temps_absolu();
        SCOPED_TRACE(t);
        EXPECT_NEAR(A.q[courant][4], xA(t), 1e-9);
        EXPECT_EQ(A.etat, t < 0.5 - 1e-9 ? vorta::etat_frein_bloque : vorta::etat_frein_glisse);
        if (B.etat == vorta::etat_frein_bloque) {
            arrete = true;
            EXPECT_GE(t, t_arret - 1e-6);
            EXPECT_NEAR(B.q[courant][4], x_arret, 1e-9);
            EXPECT_NEAR(B.qp[courant][4], 0.0, 1e-9);
        } else {
            EXPECT_FALSE(arrete);
            EXPECT_EQ(B.etat, vorta::etat_frein_glisse);
            EXPECT_NEAR(B.qp[courant][4], vB - aB * t, 1e-9);
            EXPECT_NEAR(B.q[courant][4], vB * t - 0.5 * aB * t * t, 1e-9);
        }
    }
    EXPECT_TRUE(arrete);
    EXPECT_NEAR(temps_absolu(), 1.0, 1e-9);
}

TEST_F(DeuxFreins, ABrakeReleasingAndALaterOneStickingInTheSameStepShareItsPosition)
{
    // B at 1 m/s stops at 0.5 s, the instant A's brake releases: the release, then the stick,
    // both at the end of the step from 0.4 s; the stuck brake is solved within that position,
    // and the positions stay on the grid of 0.1 s (A, stuck at the start, takes the brake's
    // zero-length position at 0 s first).
    const double vB = 1.0, aB = fB / mB, x_arret = vB * vB / (2.0 * aB);
    charge_deux_freins(vB);
    const vorta::Tlsn_liaison& A = *vorta::mecanisme.liaisons[1];
    const vorta::Tlsn_liaison& B = *vorta::mecanisme.liaisons[2];
    std::vector<double> temps;
    for (int32_t i = 0; i < 40 && temps_absolu() < 1.0 - 1e-9; ++i) {
        ASSERT_EQ(position_suivante(i, nullptr), 0) << i;
        const double t = temps_absolu();
        SCOPED_TRACE(t);
        temps.push_back(t);
        EXPECT_NEAR(A.q[courant][4], xA(t), 1e-9);
        if (t < 0.5 - 1e-9) {
            EXPECT_EQ(B.etat, vorta::etat_frein_glisse);
            EXPECT_NEAR(B.q[courant][4], vB * t - 0.5 * aB * t * t, 1e-9);
        } else {
            EXPECT_EQ(A.etat, vorta::etat_frein_glisse);
            EXPECT_EQ(B.etat, vorta::etat_frein_bloque);
            EXPECT_NEAR(B.q[courant][4], x_arret, 1e-9);
            EXPECT_NEAR(B.qp[courant][4], 0.0, 1e-9);
            EXPECT_EQ(vorta::calcul.sous_mode_calcul, vorta::sous_mode_suite);
        }
    }
    ASSERT_EQ(temps.size(), 12u);
    EXPECT_EQ(temps[0], 0.0);
    for (size_t k = 1; k < temps.size(); ++k)
        EXPECT_NEAR(temps[k], 0.1 * static_cast<double>(k - 1), 1e-9) << k;
}

// A 2 kg carriage on a horizontal slider along x, held back by a brake of 3 N, carries a
// 1 kg ball of radius 0.1 m on a vertical guide; the ball falls 0.9 m onto a plane of normal
// n = (sin a, cos a, 0) with restitution 0.5. The brake is released for the impact: the
// carriage takes the velocity the impulse gives it, and after the impact the brake sticks
// again when the carriage has stopped (within 1e-6 m/s), or slips against its motion.
struct cas_frein_choc {
    double vitesse_chariot;  // launch speed of the carriage: 0 with the brake stuck
    double inclinaison;      // a, the plane's tilt towards x
};

class Chariot : public Dynamique {
protected:
    // The carriage, its brake and the ball above the plane tilted by a, restitution e;
    // analysed.
    void charge_chariot(double a, double e = 0.5)
    {
        const double s = std::sin(a), c = std::cos(a);
        const piece_dat bati{"Bati"}, chariot{"Chariot", mc},
            balle{"Balle", m, 0.0, 1.0, 0.0, 0.004};
        std::string sol = bloc_liaison("Sol", "Pt - plan", "Bati", "Balle", "0 1 0",
                                       vecteur(s, c, 0), vecteur(c, -s, 0), "0 0 -1");
        sol.resize(sol.size() - 2);
        sol += "Rayon de la sphère : 0.1\r\nDécalage : 1\r\nRestitution : " + std::to_string(e) +
               "\r\nVitesse limite de rebond : 0\r\n\r\n";
        const std::string chemin = dossier + "frein_choc.DAT";
        std::ofstream(chemin, std::ios::binary)
            << mecanisme_dat({bati, chariot, balle},
                             {bloc_liaison("Glissiere", "Glissière", "Bati", "Chariot", "0 0 0",
                                           "1 0 0", "0 1 0", "0 0 1"),
                              bloc_liaison("Guide", "Glissière", "Chariot", "Balle", "0 1 0",
                                           "0 1 0", "0 0 1", "1 0 0"),
                              sol},
                             {bloc_poids(balle)});
        ASSERT_EQ(lecture_fichier_mecanisme(chemin.c_str()), 0);
        const effort_struct frein = frein_sur_glissiere("Chariot", 3.0);
        ASSERT_EQ(ajoute_effort(&frein), 0);
        ASSERT_EQ(analyse_preliminaire(&analyse), 0);
    }
    static constexpr double m = 1.0, mc = 2.0;
};

class FreinChoc : public Chariot, public ::testing::WithParamInterface<cas_frein_choc> {};

TEST_P(FreinChoc, BrakeIsReleasedForTheImpactAndSticksOrSlipsAfterIt)
{
    const double a = GetParam().inclinaison, v0 = GetParam().vitesse_chariot;
    const double s = std::sin(a), c = std::cos(a);
    charge_chariot(a);
    etude({{1, 4, v0}, {2, 4}}, 100, 1.0);
    vorta::Tlsn_liaison& glissiere = *vorta::mecanisme.liaisons[1];
    vorta::Tlsn_liaison& guide = *vorta::mecanisme.liaisons[2];
    const vorta::Tlsn_liaison& contact = *vorta::mecanisme.liaisons[3];
    int32_t chocs = 0;
    for (int32_t i = 0; i < 600 && temps_absolu() < 1.0 - 1e-9; ++i) {
        const bool choc = vorta::calcul.mode_calcul == vorta::mode_choc;
        const uint8_t etat_avant = glissiere.etat;
        const double vc = glissiere.qp[courant][4], vb = guide.qp[courant][4];
        ASSERT_EQ(position_suivante(i, nullptr), 0) << i;
        if (!choc) continue;
        // Stuck before the impact when the carriage was at rest.
        if (++chocs == 1) {
            EXPECT_EQ(etat_avant == vorta::etat_frein_bloque, std::abs(vc) < 1e-6)
                << int(etat_avant);
        }
        // Newton's law along the normal, and the impulse P·n shared out: the ball's vertical
        // momentum takes P·cos a, the carriage and ball's horizontal momentum P·sin a.
        const double vc2 = glissiere.qp[courant][4], vb2 = guide.qp[courant][4];
        const double avant = s * vc + c * vb, apres = s * vc2 + c * vb2;
        EXPECT_NEAR(apres, -0.5 * avant, 1e-9);
        const double impulsion = m * (vb2 - vb) / c;
        EXPECT_NEAR((mc + m) * (vc2 - vc), impulsion * s, 1e-9);
        // After the impact the brake holds a carriage at rest, and slips against a moving one.
        if (std::abs(vc2) < 1e-6) {
            EXPECT_EQ(glissiere.etat, vorta::etat_frein_bloque);
        } else {
            EXPECT_EQ(glissiere.etat, vorta::etat_frein_glisse);
            const vorta::TEffort& e = *vorta::mecanisme.efforts[2];
            EXPECT_EQ(e.sens_frein, vc2 > 0.0 ? 1 : -1);
        }
        EXPECT_EQ(contact.etat, vorta::etat_separe);
    }
    // The ball bounces at half its speed each time: a few impacts within the second.
    EXPECT_GE(chocs, 2);
    EXPECT_NEAR(temps_absolu(), 1.0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cas, FreinChoc,
                         ::testing::Values(cas_frein_choc{0.0, 0.0}, cas_frein_choc{3.0, 0.0},
                                           cas_frein_choc{0.0, 0.4}, cas_frein_choc{0.4, 0.4},
                                           cas_frein_choc{0.43, 0.0}));

// A run changes the contact's and the brake's states and the driven motions that follow them;
// the calculation start puts them back, so that the study run again in the same process, without
// a new analysis, gives the same bits: the carriage stops, its brake sticks, the ball lands
// without bouncing, the impact frees the brake, the carriage slides and stops again, and the
// run ends with the ball resting and the brake stuck.
TEST_F(Chariot, TwoRunsWithoutANewAnalysisGiveTheSameBits)
{
    charge_chariot(0.1, 0.0);
    etude({{1, 4, 0.43}, {2, 4}}, 100, 1.0);
    auto parcours = [] {
        std::vector<double> valeurs;
        for (int32_t i = 0; i < 600 && temps_absolu() < 1.0 - 1e-9; ++i) {
            EXPECT_EQ(position_suivante(i, nullptr), 0) << i;
            valeurs.push_back(temps_absolu());
            for (int32_t j = 1; j <= vorta::mecanisme.nb_liaisons; ++j) {
                const auto& l = *vorta::mecanisme.liaisons[static_cast<size_t>(j)];
                valeurs.push_back(l.etat);
                for (int k = 1; k <= 6; ++k)
                    valeurs.insert(valeurs.end(), {l.q[courant][k], l.qp[courant][k],
                                                   l.qpp[courant][k], l.effort[courant][k]});
            }
        }
        return valeurs;
    };
    const std::vector<double> premiere = parcours();
    EXPECT_EQ(vorta::mecanisme.liaisons[1]->etat, vorta::etat_frein_bloque);
    EXPECT_EQ(vorta::mecanisme.liaisons[3]->etat, vorta::etat_en_contact);
    ASSERT_EQ(init_calcul(), 0);
    ASSERT_EQ(verification_donnees(&analyse), 0);
    const std::vector<double> seconde = parcours();
    ASSERT_EQ(premiere.size(), seconde.size());
    EXPECT_EQ(std::memcmp(premiere.data(), seconde.data(), premiere.size() * sizeof(double)), 0);
}

TEST_F(Dynamique, PlateHeldByAnUnknownForceTakesTheImpactsImpulse)
{
    // The 1 kg ball falls 0.9 m onto a 5 kg plate on a vertical slider, held at rest by an
    // imposed motion and a vertical force of unknown intensity: the ball leaves at half its
    // impact speed, as from the frame, and the force's impulse is the ball's change of momentum.
    const double m = 1.0;
    const piece_dat bati{"Bati"}, plateau{"Plateau", 5.0}, balle{"Balle", m, 0.0, 1.0, 0.0, 0.004};
    std::string sol =
        bloc_liaison("Sol", "Pt - plan", "Plateau", "Balle", "0 1 0", "0 1 0", "0 0 1", "1 0 0");
    sol.resize(sol.size() - 2);
    sol +=
        "Rayon de la sphère : 0.1\r\nDécalage : 1\r\nRestitution : 0.5\r\n"
        "Vitesse limite de rebond : 0\r\n\r\n";
    charge(mecanisme_dat(
        {bati, plateau, balle},
        {bloc_liaison("Support", "Glissière", "Bati", "Plateau", "0 0 0", "0 1 0", "0 0 1",
                      "1 0 0"),
         bloc_liaison("Guide", "Glissière", "Bati", "Balle", "0 1 0", "0 1 0", "0 0 1", "1 0 0"),
         sol},
        {bloc_poids(balle),
         "Nom : Verin\r\nType : Inconnu et fixe\r\nAppliqué sur la pièce : "
         "Plateau\r\nPoint de réduction : 0 0 0 ( m )\r\nDirection de la "
         "résultante : 0 1 0 ( N )\r\nRepère de référence de la "
         "résultante:\r\n\r\n"}));
    const type_etude_struct t{100, etude_dynamique, 1.0};
    ajoute_type_etude(&t);
    mobilite_struct support{}, chute{};
    support.liaison = 1;
    support.composante = 4;
    support.type_mouvement = 0;
    chute.liaison = 2;
    chute.composante = 4;
    chute.type_mouvement = 3;
    ASSERT_EQ(ajoute_mobilite(1, &support), 0);
    ASSERT_EQ(ajoute_mobilite(2, &chute), 0);
    ASSERT_EQ(init_calcul(), 0);
    ASSERT_EQ(verification_donnees(&analyse), 0)
        << (hote_test::messages.empty() ? "" : hote_test::messages.back().texte);
    const vorta::Tlsn_liaison& guide = *vorta::mecanisme.liaisons[2];
    const vorta::Tlsn_liaison& porte = *vorta::mecanisme.liaisons[1];
    int32_t chocs = 0;
    for (int32_t i = 0; i < 400 && temps_absolu() < 1.0 - 1e-9; ++i) {
        const bool choc = vorta::calcul.mode_calcul == vorta::mode_choc;
        const double v = guide.qp[courant][4];
        ASSERT_EQ(position_suivante(i, nullptr), 0) << i;
        if (!choc) continue;
        ++chocs;
        EXPECT_NEAR(guide.qp[courant][4], -0.5 * v, 1e-9);
        EXPECT_NEAR(porte.qp[courant][4], 0.0, 1e-12);
        res_effort_struct verin{};
        ASSERT_EQ(resultats_effort(2, &verin), 0);
        EXPECT_NEAR(verin.force[1], m * 1.5 * std::abs(v), 1e-9);
    }
    EXPECT_GE(chocs, 2);
}

TEST_F(Dynamique, BallSlidingOnAPlaneSlowsDownByCoulombFriction)
{
    // The ball sliding on the floor launched at 2 m/s: friction μ = 0.3 slows it at μ·g.
    const double mu = 0.3, v0 = 2.0;
    charge_balle_glissante("Frottement : " + std::to_string(mu) + "\r\n");
    vorta::Tlsn_liaison& guide = *vorta::mecanisme.liaisons[1];
    vorta::Tlsn_liaison& sol = *vorta::mecanisme.liaisons[2];
    etude({{1, 4, v0}}, 20, 0.5);
    parcourt(20, [&](int32_t) {
        const double t = temps_absolu();
        EXPECT_NEAR(guide.qp[courant][4], v0 - mu * g * t, 1e-9) << t;
        EXPECT_NEAR(guide.q[courant][4], v0 * t - 0.5 * mu * g * t * t, 1e-9) << t;
        EXPECT_NEAR(sol.effort_normal_hist[courant], -g, 1e-9) << t;
    });
}

TEST_F(Dynamique, FourBarUnderGravityKeepsItsEnergy)
{
    // The example's crank-rocker released from rest: kinetic plus potential energy of the three
    // links holds through the swing, the loop closing at every stage of every step.
    charge_quadrilatere_pesant();
    ASSERT_EQ(analyse.degre_mobilite, 1);
    ASSERT_EQ(analyse.degre_hyperstaticite, 3);
    const double masses[5] = {0, 0, 1.0, 2.0, 1.5};
    etude({{1, 1}}, 500, 0.5);
    double e0 = 0.0, ecart = 0.0, vitesse_max = 0.0;
    parcourt(500, [&](int32_t i) {
        double e = 0.0;
        for (int32_t p = 2; p <= 4; ++p) {
            const res_piece_struct r = piece(p);
            e += r.energie_cinetique + masses[p] * g * r.centre[1];
        }
        if (i == 0) e0 = e;
        ecart = std::max(ecart, std::abs(e - e0));
        vitesse_max = std::max(vitesse_max, std::abs(vorta::mecanisme.liaisons[1]->qp[courant][1]));
    });
    ASSERT_GT(vitesse_max, 1.0);  // the mechanism did swing
    EXPECT_LT(ecart, 1e-6 * std::abs(e0)) << ecart << " of " << e0;
}

TEST_F(Dynamique, InertiaTermsTakingUpAnotherPartsWalkAreThoseOfTheFullWalk)
{
    // The four-bar swinging: in one pass over the parts, a part whose path from the frame goes
    // through another part takes that part's walk up; its right-hand side must be that of its
    // own walk, bit for bit, whichever order the parts come in.
    charge_quadrilatere_pesant();
    etude({{1, 1}}, 500, 0.5);
    parcourt(40, [](int32_t) {});
    size_t plus_long = 0;
    for (int32_t p = 2; p <= 4; ++p)
        plus_long = std::max(plus_long, vorta::chemin_depuis_bati(p).size());
    ASSERT_GE(plus_long, 2U);  // some path goes through another part
    auto termes = [](int32_t p) {
        for (double& x : vorta::calcul.second_membre_bloc_travail) x = 0.0;
        vorta::termes_inertie(p, 0);
        std::vector<double> b(vorta::calcul.second_membre_bloc_travail + 1,
                              vorta::calcul.second_membre_bloc_travail + 7);
        return b;
    };
    std::vector<double> seuls[5];
    for (int32_t p = 2; p <= 4; ++p) seuls[p] = termes(p);
    for (const auto& ordre : {std::vector<int32_t>{2, 3, 4}, std::vector<int32_t>{4, 3, 2}}) {
        vorta::partage_parcours(true);
        for (const int32_t p : ordre) {
            const std::vector<double> b = termes(p);
            for (size_t k = 0; k < b.size(); ++k)
                EXPECT_EQ(std::memcmp(&b[k], &seuls[p][k], sizeof(double)), 0)
                    << "part " << p << ", row " << k + 1 << ": " << b[k] << " / " << seuls[p][k];
        }
        vorta::partage_parcours(false);
    }
}

// The check that leaves a joint's sliding term out says yes exactly where its definition does:
// translations and rates all zero (of either sign), ω1 and W1 finite, no -0.0 in the
// acceleration. Each value of the table is put in each place in turn.
TEST(GlissementNeutre, SaysYesExactlyWhereItsDefinitionDoes)
{
    auto definition = [](const vorta::Tlsn_liaison& l, const vorta::vecteur_3& omega,
                         const vorta::vecteur_3& w, const vorta::vecteur_3& a) {
        for (int i = 4; i <= 6; ++i)
            if (l.q[courant][i] != 0.0 || l.qp[courant][i] != 0.0) return false;
        for (int i = 1; i <= 3; ++i)
            if (!std::isfinite(omega[i]) || !std::isfinite(w[i]) ||
                (a[i] == 0.0 && std::signbit(a[i])))
                return false;
        return true;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double valeurs[] = {
        0.0,    -0.0,     1.0, -2.5, 1e308,
        -1e308, 4.9e-324, inf, -inf, std::numeric_limits<double>::quiet_NaN()};
    vorta::Tlsn_liaison l;
    vorta::vecteur_3 omega{{0.5, -0.0, 0.0}}, w{{1e308, 1e308, -1e308}}, a{{0.0, 3.0, -1.0}};
    std::vector<double*> places;
    for (int i = 4; i <= 6; ++i) {
        places.push_back(&l.q[courant][i]);
        places.push_back(&l.qp[courant][i]);
    }
    for (int i = 1; i <= 3; ++i) {
        places.push_back(&omega[i]);
        places.push_back(&w[i]);
        places.push_back(&a[i]);
    }
    int32_t oui = 0;
    for (size_t k = 0; k < places.size(); ++k) {
        double* place = places[k];
        const double avant = *place;
        for (const double x : valeurs) {
            *place = x;
            const bool attendu = definition(l, omega, w, a);
            oui += attendu ? 1 : 0;
            EXPECT_EQ(vorta::glissement_neutre(l, omega, w, a), attendu)
                << "place " << k << ", value " << x;
        }
        *place = avant;
    }
    EXPECT_GT(oui, 0);
}

TEST_F(Dynamique, ContactOpensWhenItsForcePulls)
{
    // The ball rests on the floor, a vertical push of twice its weight lifts it: the contact
    // opens after the first position and the ball rises at g on its slider.
    const piece_dat bati{"Bati"}, balle{"Balle", 1.0, 0.0, 0.1, 0.0, 0.004};
    std::string contact =
        bloc_liaison("Sol", "Pt - plan", "Bati", "Balle", "0 0.1 0", "0 1 0", "0 0 1", "1 0 0");
    contact.resize(contact.size() - 2);
    contact += "Rayon de la sphère : 0.1\r\nDécalage : 0.1\r\n\r\n";
    std::string poussee = bloc_poids(balle, 0.0, 2.0 * g);
    poussee.replace(poussee.find("Poids Balle"), 11, "Poussee");
    charge(mecanisme_dat(
        {bati, balle},
        {bloc_liaison("Guide", "Glissière", "Bati", "Balle", "0 0.1 0", "0 1 0", "0 0 1", "1 0 0"),
         contact},
        {bloc_poids(balle), poussee}));
    vorta::Tlsn_liaison& guide = *vorta::mecanisme.liaisons[1];
    vorta::Tlsn_liaison& sol = *vorta::mecanisme.liaisons[2];
    ASSERT_EQ(sol.etat, vorta::etat_en_contact);
    ASSERT_EQ(analyse.degre_mobilite, 0);
    etude({}, 10, 0.5);
    parcourt(10, [&](int32_t i) {
        const double t = temps_absolu();
        if (i == 0) {
            EXPECT_EQ(sol.etat, vorta::etat_decollement);
            return;
        }
        EXPECT_EQ(sol.etat, vorta::etat_separe) << t;
        EXPECT_NEAR(guide.q[courant][4], 0.5 * g * t * t, 1e-9) << t;
        EXPECT_NEAR(sol.distance_contact(0), 0.5 * g * t * t, 1e-9) << t;
    });
    EXPECT_EQ(vorta::mecanisme.degre_mobilite, 1);
}

TEST_F(Dynamique, SlidingStopWarningShowsOnceAndItsAbortStopsTheStep)
{
    charge(balle_dat(0.5));
    vorta::Tlsn_liaison& sol = *vorta::mecanisme.liaisons[2];
    sol.frottement[2] = 0.3;
    vorta::calcul.avertir_arret_glissement = true;
    // The sliding speed goes up, down, up: its variation changes sign twice.
    auto pas_de_glissement = [&](double avant, double apres) {
        sol.vitesse_glissement[vorta::precedent] = avant;
        sol.vitesse_glissement[courant] = apres;
        return vorta::test_arret_glissement(sol);
    };
    hote_test::reponses.push_back(mr_abandonner);
    EXPECT_EQ(pas_de_glissement(1.0, 2.0), 0);
    EXPECT_EQ(pas_de_glissement(2.0, 1.0), 0);
    EXPECT_TRUE(hote_test::messages.empty());
    EXPECT_EQ(pas_de_glissement(1.0, 1.5), -1);
    ASSERT_EQ(hote_test::messages.size(), 1u);
    EXPECT_EQ(
        hote_test::messages[0].texte.rfind("Arr\xEAt du glissement \xE0 la position n\xB0 ", 0),
        0u);
    EXPECT_EQ(hote_test::messages[0].boutons, 64 + 256);  // Abort and Ignore
    // Shown once per calculation.
    EXPECT_EQ(pas_de_glissement(1.5, 1.0), 0);
    EXPECT_EQ(pas_de_glissement(1.0, 1.5), 0);
    EXPECT_EQ(hote_test::messages.size(), 1u);
}

TEST_F(Dynamique, ReboundTestComparesThePredictedHeightOrSpeedWithTheLimits)
{
    charge(balle_dat(0.5));
    vorta::Tlsn_liaison& sol = *vorta::mecanisme.liaisons[2];
    struct cas {
        double vn, an, hauteur, vitesse;
        int32_t mode;
        bool rebondit;
    };
    // Normal speed and acceleration, limit height and speed, restitution used (0 the joint's,
    // 1 one), expected answer.
    const cas table[] = {
        {-2.0, -0.05, 0.3, 0.0, 0, true},    // H = (2·0.5)²/(2·0.1) = 5 >= 0.3
        {-2.0, -9.81, 0.3, 0.0, 0, false},   // H = 1/19.62 = 0.051 < 0.3
        {-2.0, -9.81, 0.3, 0.0, 1, false},   // with restitution 1: H = 4/19.62 = 0.204 < 0.3
        {-3.0, -9.81, 0.3, 0.0, 1, true},    // H = 9/19.62 = 0.459 >= 0.3
        {-0.02, -9.81, 0.0, 0.01, 0, true},  // limit speed 0.01 <= 0.02
        {-0.005, -9.81, 0.0, 0.01, 0, false},
        {-0.005, 2e-6, 1e3, 1e3, 0, true},  // an above 1e-6 always bounces
    };
    for (const cas& c : table) {
        sol.vitesse[courant][4] = c.vn;
        sol.qpp[courant][4] = c.an;
        sol.hauteur_rebond_limite = c.hauteur;
        sol.vitesse_rebond_limite = c.vitesse;
        EXPECT_EQ(vorta::test_rebond(sol, c.mode), c.rebondit) << c.vn << " " << c.an;
    }
}

// The imposed hyperstatic components, substituted in the rows of their joint's parts alone when
// their value allows it, give the bits of the substitution over every equation, for values of
// either sign, over right-hand sides whose zeros are -0.0 (where a product by a negative value
// would show).
TEST_F(Dynamique, ImposedComponentsGiveTheBitsOfTheSubstitutionOverEveryEquation)
{
    charge_quadrilatere_pesant();
    etude({{1, 1}}, 30, 0.5);
    parcourt(5, [](int32_t) {});
    auto& calcul = vorta::calcul;
    for (const double valeur : {0.0, 2.5, -2.5, -0.0}) {
        for (const auto& h : vorta::mecanisme.hyperstaticites)
            if (h) h->valeur = valeur;
        vorta::raz_systeme_global(0, 0);
        vorta::inconnues_globales();
        vorta::equations_cycles();
        vorta::equations_relations();
        vorta::equations_pieces();
        vorta::inconnues_efforts();
        const int32_t ne = calcul.nb_equations_globales;
        const int32_t nu = calcul.nb_inconnues_globales;
        for (int32_t e = 1; e <= ne; ++e)
            if (calcul.second_membre_global[e] == 0.0) calcul.second_membre_global[e] = -0.0;
        std::vector<std::vector<double>> attendu(static_cast<size_t>(nu) + 1);
        for (int32_t u = 1; u <= nu; ++u) attendu[u] = calcul.matrice_globale[u]->valeurs;
        std::vector<double> b = calcul.second_membre_global;
        int32_t imposees = 0;
        for (const auto& h : vorta::mecanisme.hyperstaticites) {
            if (!h) continue;
            for (int32_t u = 1; u <= nu; ++u) {
                const vorta::identite_globale id = vorta::identite_inconnue_globale(u);
                if (vorta::type_inconnue(u) != vorta::inconnue_statique ||
                    id.numero != h->liaison || id.code != h->composante)
                    continue;
                ++imposees;
                for (int32_t e = 1; e <= ne; ++e) {
                    b[e] -= attendu[u][e] * valeur;
                    attendu[u][e] = 0.0;
                }
            }
        }
        ASSERT_EQ(imposees, 3);
        vorta::composantes_imposees();
        EXPECT_EQ(std::memcmp(b.data(), calcul.second_membre_global.data(), b.size() * 8), 0)
            << valeur;
        for (int32_t u = 1; u <= nu; ++u)
            EXPECT_EQ(std::memcmp(attendu[u].data(), calcul.matrice_globale[u]->valeurs.data(),
                                  attendu[u].size() * 8),
                      0)
                << valeur << ", record " << u;
    }
}

// The crank-rocker under gravity, every joint's state after each position, its crank pin's
// static unknowns those of a ball joint over positions 9..11 (the global system's layout changes
// twice), every stage solving.
class DeuxEtudes : public Dynamique {
protected:
    std::vector<double> trajectoire()
    {
        charge_quadrilatere_pesant();
        etude({{1, 1}}, 30, 0.5);
        std::vector<double> valeurs;
        parcourt(30, [&](int32_t i) {
            vorta::Tlsn_liaison& l = *vorta::mecanisme.liaisons[2];
            if (i == 8) l.fixe_inconnues(vorta::l_piv, vorta::l_rotule);
            if (i == 11) l.fixe_inconnues(vorta::l_piv, vorta::l_piv);
            for (int32_t j = 1; j <= vorta::mecanisme.nb_liaisons; ++j) {
                const auto& lj = *vorta::mecanisme.liaisons[static_cast<size_t>(j)];
                for (int k = 1; k <= 6; ++k)
                    valeurs.insert(valeurs.end(), {lj.q[courant][k], lj.qp[courant][k],
                                                   lj.qpp[courant][k], lj.effort[courant][k]});
            }
        });
        return valeurs;
    }

    void SetUp() override
    {
        Dynamique::SetUp();
        vorta::reprise_solution_finale(false);
    }
    void TearDown() override
    {
        vorta::reprise_solution_finale(true);
        Dynamique::TearDown();
    }
};

// Nothing a study leaves behind changes the next one: the same study run twice in one process
// gives the same bits.
TEST_F(DeuxEtudes, ASecondRunOfAStudyGivesTheFirstRunsBits)
{
    const std::vector<double> premiere = trajectoire();
    TearDown();
    SetUp();
    const std::vector<double> seconde = trajectoire();
    ASSERT_EQ(premiere.size(), seconde.size());
    EXPECT_EQ(std::memcmp(premiere.data(), seconde.data(), premiere.size() * sizeof(double)), 0);
}
