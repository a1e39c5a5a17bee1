// Force studies of the loaded slider-crank (crank r = 0.1 m, rod l = 0.4 m, a known force on
// the piston and the driving torque unknown), checked against virtual work, each part's
// equilibrium and the power balance; the other way round, refused in the reference position;
// and the force laws of the loads against their formulas.
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "effort.h"
#include "liaison.h"
#include "lois_efforts.h"
#include "module_state.h"
#include "solveur_test.h"

namespace {

using namespace vorta;

constexpr double r = 0.1;
constexpr double l = 0.4;
constexpr double F = 1000.0;  // force pushing the piston towards the crank, N

std::string lit(const std::string& chemin)
{
    std::ifstream f(chemin, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Torque the piston force exerts on the crank at crank angle θ, by virtual work.
double couple_travaux_virtuels(double theta)
{
    const double s = std::sin(theta), c = std::cos(theta);
    return F * r * s * (1.0 + r * c / std::sqrt(l * l - r * r * s * s));
}

// Force and moment about the origin, global coordinates.
struct torseur {
    double f[3] = {};
    double m[3] = {};
    void ajoute(const double force[3], const double moment[3], const double point[3], double s)
    {
        const double mf[3] = {point[1] * force[2] - point[2] * force[1],
                              point[2] * force[0] - point[0] * force[2],
                              point[0] * force[1] - point[1] * force[0]};
        for (int k = 0; k < 3; ++k) {
            f[k] += s * force[k];
            m[k] += s * (moment[k] + mf[k]);
        }
    }
};

class Statique : public SolveurTest {
protected:
    // Reads the example with `efforts` in place of its loads section, then analyses it.
    void charge(const std::string& efforts = {})
    {
        std::string texte = lit(TORVIK_SOURCE_DIR "/examples/piston-force/piston-force.DAT");
        if (!efforts.empty()) {
            const std::size_t debut = texte.find("Nombre des efforts: 2");
            ASSERT_NE(debut, std::string::npos);
            texte.replace(debut, 21, efforts.substr(0, efforts.find('\r')));
            texte = texte.substr(0, texte.find("--- Efforts ---")) +
                    efforts.substr(efforts.find('\n') + 1);
        }
        const std::string chemin = dossier + "charge.DAT";
        std::ofstream(chemin, std::ios::binary) << texte;
        ASSERT_EQ(lecture_fichier_mecanisme(chemin.c_str()), 0)
            << (hote_test::messages.empty() ? "" : hote_test::messages.back().texte);
        ASSERT_EQ(analyse_preliminaire(&analyse), 0);
    }

    // A study of the crank turned from `debut` to `fin` (0 to 2π unless told) by uniform steps.
    void etude(int32_t type, int32_t positions, double debut = 0.0,
               double fin = 2.0 * std::numbers::pi)
    {
        const type_etude_struct t{positions, type, 1.0};
        ajoute_type_etude(&t);
        mobilite_struct m{};
        m.liaison = 1;
        m.composante = 1;
        m.position_initiale = debut;
        m.position_finale = fin;
        m.vitesse_initiale = fin - debut;
        ASSERT_EQ(ajoute_mobilite(1, &m), 0);
        ASSERT_EQ(init_calcul(), 0);
    }

    // Sum of the wrenches the joints and loads exert on part p.
    torseur sur_piece(int32_t p)
    {
        torseur t;
        for (int32_t j = 1; j <= vorta::mecanisme.nb_liaisons; ++j) {
            const Tlsn_liaison& liaison = *vorta::mecanisme.liaisons[static_cast<size_t>(j)];
            if (liaison.pieces[1] != p && liaison.pieces[2] != p) continue;
            res_liaison_struct rl{};
            EXPECT_EQ(resultats_liaison(j, &rl), 0);
            double force[3] = {}, moment[3] = {};
            for (int a = 0; a < 3; ++a)
                for (int k = 0; k < 3; ++k) {
                    force[k] += rl.force[a] * rl.repere[a][k];
                    moment[k] += rl.moment[a] * rl.repere[a][k];
                }
            // The joint's wrench is the action of its part 2 on its part 1, at its centre C2.
            t.ajoute(force, moment, rl.centre, liaison.pieces[1] == p ? 1.0 : -1.0);
        }
        for (int32_t e = 1; e <= vorta::mecanisme.nb_efforts; ++e) {
            const TEffort& effort = *vorta::mecanisme.efforts[static_cast<size_t>(e)];
            res_effort_struct re{};
            EXPECT_EQ(resultats_effort(e, &re), 0);
            if (effort.piece[1] == p) t.ajoute(re.force, re.moment, re.point_1, 1.0);
            if (effort.piece[2] == p) t.ajoute(re.force, re.moment, re.point_2, -1.0);
        }
        return t;
    }

    double puissance_des_efforts()
    {
        double p = 0.0;
        for (int32_t e = 1; e <= vorta::mecanisme.nb_efforts; ++e) {
            res_effort_struct re{};
            EXPECT_EQ(resultats_effort(e, &re), 0);
            p += re.puissance;
        }
        return p;
    }

    analyse_struct analyse{};
};

TEST_F(Statique, DrivingTorqueIsTheVirtualWorkTorqueAndEveryPartIsInEquilibrium)
{
    charge();
    // The out-of-plane components are the ones left to impose.
    for (int32_t h = 1; h <= 3; ++h) {
        hyper_struct s{};
        ASSERT_EQ(info_hyperstaticite(h, &s), 0);
        EXPECT_TRUE(s.composante == 3 || s.composante == 4 || s.composante == 5) << s.composante;
    }
    etude(etude_statique, 24);
    ASSERT_EQ(verification_donnees(&analyse), 0);
    for (int32_t i = 0; i <= 24; ++i) {
        ASSERT_EQ(position_suivante(i, nullptr), 0) << i;
        const double theta = vorta::mecanisme.liaisons[1]->q[courant][1];
        EXPECT_NEAR(theta, i * 2.0 * std::numbers::pi / 24, 1e-9);
        // The motor's reaction on the frame, about global z, is the torque the piston force
        // exerts on the crank.
        res_effort_struct moteur{};
        ASSERT_EQ(resultats_effort(2, &moteur), 0);
        const double attendu = couple_travaux_virtuels(theta);
        EXPECT_NEAR(moteur.moment[2], attendu, 1e-8 * F * r) << "theta " << theta;
        if (std::fabs(attendu) > 1.0) {
            EXPECT_NEAR(moteur.moment[2] / attendu, 1.0, 1e-8) << "theta " << theta;
        }
        for (int32_t p = 2; p <= 4; ++p) {
            const torseur t = sur_piece(p);
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(t.f[k], 0.0, 1e-9 * F) << "part " << p << " theta " << theta;
                EXPECT_NEAR(t.m[k], 0.0, 1e-9 * F * r) << "part " << p << " theta " << theta;
            }
        }
    }
}

// The motor's torque known and the force on the piston unknown: in the reference position, the
// crank's dead centre, no piston force holds a torque on the crank.
const char* const force_inconnue_couple_connu =
    "Nombre des efforts: 2\r\n"
    "--- Efforts ---\r\n\r\n"
    "Nom : Charge\r\nType : Inconnu et fixe\r\n"
    "Appliqu\xE9 sur la pi\xE8"
    "ce : Piston\r\nPoint de r\xE9"
    "duction : 0.5 0 0 ( m )\r\n"
    "Direction de la r\xE9sultante : -1 0 0\r\n"
    "Rep\xE8re de r\xE9\x66\xE9rence de la r\xE9sultante:\r\n\r\n"
    "Nom : Moteur\r\nType : Couple moteur\r\n"
    "Appliqu\xE9 sur la liaison : Pivot A\r\nCouple : 100\r\n\r\n";

// The loads are tested in the reference position, the crank's dead centre, wherever the study
// starts: there no piston force holds a torque on the crank, and the study is refused.
TEST_F(Statique, AnUnknownPistonForceIsTestedInTheReferencePositionWhereverTheStudyStarts)
{
    charge(force_inconnue_couple_connu);
    for (const double debut : {0.0, std::numbers::pi / 6}) {
        SCOPED_TRACE(debut);
        etude(etude_statique, 12, debut, 5 * std::numbers::pi / 6);
        hote_test::messages.clear();
        EXPECT_EQ(verification_donnees(&analyse), -1);
        ASSERT_EQ(hote_test::messages.size(), 1u);
        EXPECT_EQ(
            hote_test::messages.back().texte.rfind("Le nombre d'efforts inconnus est incorrect", 0),
            0u)
            << hote_test::messages.back().texte;
    }
}

TEST_F(Statique, MixedStudyBalancesThePowersOfTheLoads)
{
    // The piston force, the unknown motor and a spring between the rod and the frame.
    charge(
        "Nombre des efforts: 3\r\n"
        "--- Efforts ---\r\n\r\n"
        "Nom : Charge\r\nType : Constant et fixe\r\n"
        "Appliqu\xE9 sur la pi\xE8"
        "ce : Piston\r\nPoint de r\xE9"
        "duction : 0.5 0 0 ( m )\r\n"
        "R\xE9sultante : -1000 0 0 ( N )\r\n"
        "Rep\xE8re de r\xE9\x66\xE9rence de la r\xE9sultante:\r\n\r\n"
        "Nom : Moteur\r\nType : Couple moteur inconnu\r\n"
        "Appliqu\xE9 sur la liaison : Pivot A\r\n\r\n"
        "Nom : Ressort\r\nType : Ressort\r\n"
        "Pi\xE8"
        "ces d'ancrage : Bielle et Bati\r\nPoints d'ancrage :\r\n"
        "0.3 0 0\r\n0.3 0.2 0\r\nLongueur libre : 0.15\r\nRaideur : 2000\r\n\r\n");
    etude(etude_mixte, 20);
    ASSERT_EQ(verification_donnees(&analyse), 0);
    for (int32_t i = 0; i <= 20; ++i) {
        ASSERT_EQ(position_suivante(i, nullptr), 0) << i;
        EXPECT_NEAR(puissance_des_efforts(), 0.0, 1e-8 * F * r * 2.0 * std::numbers::pi) << i;
        // Ideal joints do no work.
        for (int32_t j = 1; j <= 4; ++j) {
            res_liaison_struct rl{};
            ASSERT_EQ(resultats_liaison(j, &rl), 0);
            EXPECT_NEAR(rl.puissance, 0.0, 1e-8) << "joint " << j;
        }
    }
}

// Viscous damping of a lubricated joint: viscosity μ, bearing radius R and length L.
struct palier {
    int32_t liaison;
    double viscosite, rayon, longueur;
};

// Damping coefficient of a pivot (torque per rad/s) and of a slider (force per m/s).
double c_pivot(const palier& p)
{
    return 2.0 * std::numbers::pi * p.viscosite * std::pow(p.rayon, 3) * p.longueur;
}
double c_glissiere(const palier& p)
{
    return 2.0 * std::numbers::pi * p.viscosite * p.rayon * p.longueur;
}

TEST_F(Statique, ViscousJointsAddTheirTorqueAndTheLoadsSupplyTheDissipatedPower)
{
    const palier pivot_a{1, 200.0, 0.05, 0.1};
    const palier glissiere_d{4, 100.0, 0.04, 0.08};
    const std::vector<std::vector<palier>> cas = {{pivot_a}, {glissiere_d}, {pivot_a, glissiere_d}};
    for (const int32_t type : {etude_statique, etude_mixte}) {
        for (const auto& paliers : cas) {
            ASSERT_EQ(R_a_Z(), 0);
            charge();
            for (const palier& p : paliers) {
                Tlsn_liaison& j = *vorta::mecanisme.liaisons[static_cast<size_t>(p.liaison)];
                j.viscosite[1] = p.viscosite;
                j.rayon_palier = p.rayon;
                j.longueur_palier = p.longueur;
            }
            etude(type, 12);
            ASSERT_EQ(verification_donnees(&analyse), 0);
            for (int32_t i = 0; i <= 12; ++i) {
                ASSERT_EQ(position_suivante(i, nullptr), 0) << i;
                const double omega = vorta::mecanisme.liaisons[1]->vitesse[courant][1];
                const double v = vorta::mecanisme.liaisons[4]->vitesse[courant][4];
                ASSERT_GT(std::fabs(omega), 0.1);
                double dissipee = 0.0, couple_visqueux = 0.0;
                for (const palier& p : paliers) {
                    if (p.liaison == 1) {
                        dissipee += c_pivot(p) * omega * omega;
                        couple_visqueux = c_pivot(p) * omega;
                    } else {
                        dissipee += c_glissiere(p) * v * v;
                    }
                }
                // What the loads deliver is what the joints dissipate.
                EXPECT_NEAR(puissance_des_efforts(), dissipee, 1e-9 * F * r)
                    << "type " << type << " position " << i;
                if (paliers.size() != 1 || paliers.front().liaison != 1) continue;
                // The motor gives the piston's virtual-work torque plus the pivot's c·ω.
                const double theta = vorta::mecanisme.liaisons[1]->q[courant][1];
                res_effort_struct moteur{};
                ASSERT_EQ(resultats_effort(2, &moteur), 0);
                EXPECT_NEAR(std::fabs(moteur.moment[2] - couple_travaux_virtuels(theta)),
                            couple_visqueux, 1e-8 * F * r)
                    << "theta " << theta;
            }
        }
    }
}

TEST_F(Statique, RepeatedAnalysesLeaveThePartsWhereTheyWere)
{
    // The same kinematic run, straight after the analysis and after a secondary analysis and
    // two geometry updates: the parts' poses and velocities must not differ.
    std::vector<res_piece_struct> runs[2];
    for (int essai = 0; essai < 2; ++essai) {
        ASSERT_EQ(R_a_Z(), 0);
        charge();
        if (essai == 1) {
            ASSERT_EQ(analyse_secondaire(), 0);
            evolution_mecanisme();
            evolution_mecanisme();
        }
        etude(etude_cinematique, 8);
        ASSERT_EQ(verification_donnees(&analyse), 0);
        for (int32_t i = 0; i <= 8; ++i) {
            ASSERT_EQ(position_suivante(i, nullptr), 0);
            for (int32_t p = 2; p <= 4; ++p) {
                res_piece_struct rp{};
                ASSERT_EQ(resultats_piece(p, &rp), 0);
                runs[essai].push_back(rp);
            }
        }
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (size_t k = 0; k < runs[0].size(); ++k) {
        double a[18], b[18];
        std::memcpy(a, &runs[0][k], sizeof a);
        std::memcpy(b, &runs[1][k], sizeof b);
        for (int c = 0; c < 12; ++c)
            EXPECT_NEAR(a[c], b[c], 1e-12) << "row " << k << " field " << c;
    }
    // The rod's centre of gravity at θ = 0 is where the file puts it.
    double g[18];
    std::memcpy(g, &runs[1][1], sizeof g);
    EXPECT_NEAR(g[3], 0.3, 1e-12);
    EXPECT_NEAR(g[4], 0.0, 1e-12);
    EXPECT_NEAR(g[5], 0.0, 1e-12);
}

TEST_F(Statique, StretchedSpringPullsItsEndsTogether)
{
    // 0.12 m between the anchors, free length 0.1 m, 1000 N/m: 20 N towards each other.
    charge(
        "Nombre des efforts: 1\r\n"
        "--- Efforts ---\r\n\r\n"
        "Nom : Ressort\r\nType : Ressort\r\n"
        "Pi\xE8"
        "ces d'ancrage : Piston et Bati\r\nPoints d'ancrage :\r\n"
        "0.5 0 0\r\n0.62 0 0\r\nLongueur libre : 0.1\r\nRaideur : 1000\r\n\r\n");
    calcule_efforts(0.0);
    const TEffort& ressort = *vorta::mecanisme.efforts[1];
    EXPECT_NEAR(ressort.resultante[1], 20.0, 1e-12);
    EXPECT_NEAR(ressort.resultante[2], 0.0, 1e-12);
    EXPECT_NEAR(ressort.resultante[3], 0.0, 1e-12);
}

TEST_F(Statique, ConstantMotorDrivesItsJointsSecondPart)
{
    // A constant torque C on the crank pivot: the crank (the joint's part 2) receives +C about
    // the pivot axis, global z.
    charge(
        "Nombre des efforts: 1\r\n"
        "--- Efforts ---\r\n\r\n"
        "Nom : Moteur\r\nType : Couple moteur\r\n"
        "Appliqu\xE9 sur la liaison : Pivot A\r\nCouple : 12.5\r\n\r\n");
    calcule_efforts(0.0);
    const TEffort& moteur = *vorta::mecanisme.efforts[1];
    ASSERT_EQ(moteur.piece[2], 2);
    EXPECT_NEAR(-moteur.moment[3], 12.5, 1e-12);
}

}  // namespace
