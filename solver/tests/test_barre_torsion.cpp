// Torsion bars between a rotor and the frame, the constant bar and the bar whose stiffness
// comes from a curve: the static equilibrium under a known torque, also past one turn, and the
// energy a free rotor keeps with the bar's potential.
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <string>

#include "dynamique_test.h"
#include "effort.h"
#include "liaison.h"
#include "module_state.h"

namespace {

using namespace dynamique_test;
using vorta::courant;

constexpr double pi = std::numbers::pi;
// The scripted host's curves give 10 × abscissa: read in integral form at the torsion angle,
// a stiffness of 10 N·m/rad.
constexpr double k = 10.0;
constexpr double inertie = 0.02;  // rotor's moment of inertia about its axis, kg·m²

struct barre {
    const char* nom;
    int32_t mode;  // host mode: 0 constant, 1 stiffness from a curve
};

void PrintTo(const barre& b, std::ostream* os) { *os << b.nom; }

class BarreTorsion : public Dynamique, public ::testing::WithParamInterface<barre> {
protected:
    // A rotor on a pivot about global z at the origin, held against the frame by a torsion
    // bar along z of free angle theta0; more loads after it.
    void charge_rotor(double theta0, const std::vector<effort_struct>& autres = {})
    {
        const piece_dat bati{"Bati"}, rotor{"Rotor", 1.0, 0.0, 0.0, 0.0, inertie};
        const std::string chemin = dossier + "rotor.DAT";
        std::ofstream(chemin, std::ios::binary) << mecanisme_dat(
            {bati, rotor},
            {bloc_liaison("Pivot", "Pivot", "Bati", "Rotor", "0 0 0", "0 0 1", "1 0 0", "0 1 0")},
            {});
        ASSERT_EQ(lecture_fichier_mecanisme(chemin.c_str()), 0);
        effort_struct b{};
        b.type_hote = effort_hote_torsion;
        b.mode_hote = GetParam().mode;
        std::strcpy(b.nom, "Barre");
        // The bar along z from the rotor's end at the origin: its torsion is the rotor's angle.
        std::strcpy(b.nom_piece_1, "Bati");
        std::strcpy(b.nom_piece_2, "Rotor");
        b.point_1[2] = 1.0;
        b.raideur = k;
        b.angle_libre = theta0;
        b.liaison = 1;
        if (b.mode_hote == mode_effort_variable) {
            // Read at the torsion angle the law hands over.
            b.abscisse_courbes = -1;
            b.composante_abscisse = 1;
            std::strcpy(b.fichier_courbe_1, "raideur.crb");
        }
        ASSERT_EQ(ajoute_effort(&b), 0);
        for (const effort_struct& e : autres) ASSERT_EQ(ajoute_effort(&e), 0);
        ASSERT_EQ(analyse_preliminaire(&analyse), 0);
    }
};

effort_struct couple_sur_rotor(int32_t mode, double c)
{
    effort_struct e{};
    e.type_hote = effort_hote_force_fixe;
    e.mode_hote = mode;
    std::strcpy(e.nom, "Couple");
    std::strcpy(e.nom_piece_1, "Rotor");
    e.moment[2] = c;
    return e;
}

TEST_P(BarreTorsion, HoldsAKnownTorqueAtTheAngleOfItsStiffnessAlsoPastOneTurn)
{
    // A known torque T about z on the rotor, the rotor turned through given angles and held
    // there by a torque of unknown intensity: the bar's torque k·(θ − θ0) balances T exactly
    // at θ = θ0 + T/k, and the holding torque is T − k·(θ − θ0) wherever the rotor stands.
    const double theta0 = 0.1;
    for (const double equilibre : {30.0, 370.0}) {
        SCOPED_TRACE(equilibre);
        hote_test::reinitialise();
        ASSERT_EQ(R_a_Z(), 0);
        const double angle = equilibre * pi / 180.0;
        const double t = k * (angle - theta0);
        charge_rotor(theta0, {couple_sur_rotor(mode_effort_constant, t),
                              couple_sur_rotor(mode_effort_inconnu, 1.0)});
        // Six uniform steps from the free angle to 1.5 times the equilibrium torsion: the
        // fourth lands on the equilibrium.
        const int32_t positions = 6;
        const double fin = theta0 + 1.5 * (angle - theta0);
        const type_etude_struct etude{positions, etude_statique, 1.0};
        ajoute_type_etude(&etude);
        mobilite_struct m{};
        m.liaison = 1;
        m.composante = 1;
        m.position_initiale = theta0;
        m.position_finale = fin;
        m.vitesse_initiale = fin - theta0;
        ASSERT_EQ(ajoute_mobilite(1, &m), 0);
        ASSERT_EQ(init_calcul(), 0);
        ASSERT_EQ(verification_donnees(&analyse), 0)
            << (hote_test::messages.empty() ? "" : hote_test::messages.back().texte);
        const vorta::Tlsn_liaison& pivot = *vorta::mecanisme.liaisons[1];
        parcourt(positions, [&](int32_t i) {
            const double theta = pivot.q[courant][1];
            EXPECT_NEAR(theta, theta0 + (fin - theta0) * i / positions, 1e-9);
            res_effort_struct tenue{}, b{};
            ASSERT_EQ(resultats_effort(3, &tenue), 0);
            ASSERT_EQ(resultats_effort(1, &b), 0);
            // The bar's torque on the rotor pulls it back towards the free angle; the record
            // gives the torque on its first part, the frame.
            EXPECT_NEAR(b.moment[2], k * (theta - theta0), 1e-9) << i;
            EXPECT_NEAR(tenue.moment[2], k * (theta - theta0) - t, 1e-9) << i;
            if (i == 4) {
                EXPECT_NEAR(theta, angle, 1e-9);
                EXPECT_NEAR(tenue.moment[2], 0.0, 1e-9);
            }
        });
    }
}

TEST_P(BarreTorsion, FreeRotorKeepsItsEnergyWithTheBarsPotential)
{
    // Launched at 3 rad/s from the free angle: ½·I·ω² + ½·k·θ² stays what it was, and the
    // rotor swings as a harmonic oscillator of pulsation √(k/I).
    const double omega0 = 3.0;
    charge_rotor(0.0);
    const int32_t positions = 2000;
    const double duree = 2.0;
    etude({{1, 1, omega0}}, positions, duree);
    const vorta::Tlsn_liaison& pivot = *vorta::mecanisme.liaisons[1];
    const double e0 = 0.5 * inertie * omega0 * omega0;
    const double w = std::sqrt(k / inertie);
    double ecart = 0.0;
    parcourt(positions, [&](int32_t) {
        const double theta = pivot.q[courant][1], omega = pivot.qp[courant][1];
        const double e = 0.5 * inertie * omega * omega + 0.5 * k * theta * theta;
        ecart = std::max(ecart, std::abs(e - e0));
        EXPECT_NEAR(theta, omega0 / w * std::sin(w * temps_absolu()), 1e-5);
    });
    EXPECT_LT(ecart / e0, 1e-6) << ecart;
}

INSTANTIATE_TEST_SUITE_P(Barres, BarreTorsion,
                         ::testing::Values(barre{"constante", mode_effort_constant},
                                           barre{"variable", mode_effort_variable}),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
