// A variable spring between the frame and a slider, its stiffness k(x) = x N/m read from the
// host in integral form: the force it exerts at length L from its free length L0 is the work
// of the stiffness, ∫ k from L0 to L = (L² − L0²) / 2, read on the solver's load results,
// and the load holding the slider balances it.
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "dynamique_test.h"

namespace {

using namespace dynamique_test;

constexpr double longueur_libre = 1.0;  // m

// The host's curve k(x) = x: its value, or its integral from 0 (x² / 2) when asked for it.
double raideur(double x, int32_t mode) { return mode == 1 ? 0.5 * x * x : x; }

class RessortVariable : public Dynamique {
protected:
    // A slider along x whose anchor starts at x = 1, the spring's other anchor the frame's
    // origin; a force of unknown intensity along x holds the slider.
    void charge_coulisseau()
    {
        const piece_dat bati{"Bati"}, coulisseau{"Coulisseau", 1.0, 1.0, 0.0, 0.0, 0.01};
        const std::string chemin = dossier + "ressort.DAT";
        std::ofstream(chemin, std::ios::binary)
            << mecanisme_dat({bati, coulisseau},
                             {bloc_liaison("Guide", "Glissière", "Bati", "Coulisseau", "1 0 0",
                                           "1 0 0", "0 1 0", "0 0 1")},
                             {});
        ASSERT_EQ(lecture_fichier_mecanisme(chemin.c_str()), 0);
        // The spring as the add-in sends it: both anchors, the free length, the stiffness
        // curve named with a time abscissa (a spring integrates along its length whatever).
        effort_struct ressort{};
        ressort.type_hote = effort_hote_ressort;
        ressort.mode_hote = mode_effort_variable;
        std::strcpy(ressort.nom, "Ressort");
        std::strcpy(ressort.nom_piece_1, "Bati");
        std::strcpy(ressort.nom_piece_2, "Coulisseau");
        ressort.point_2[0] = 1.0;
        ressort.longueur_libre = longueur_libre;
        ressort.abscisse_courbes = 0;
        std::strcpy(ressort.fichier_courbe_1, "raideur.crb");
        ASSERT_EQ(ajoute_effort(&ressort), 0);
        effort_struct tenue{};
        tenue.type_hote = effort_hote_force_fixe;
        tenue.mode_hote = mode_effort_inconnu;
        std::strcpy(tenue.nom, "Tenue");
        std::strcpy(tenue.nom_piece_1, "Coulisseau");
        tenue.point_1[0] = 1.0;
        tenue.force[0] = 1.0;
        ASSERT_EQ(ajoute_effort(&tenue), 0);
        ASSERT_EQ(analyse_preliminaire(&analyse), 0);
    }
};

TEST_F(RessortVariable, PullsWithTheIntegralOfItsStiffnessFromItsFreeLength)
{
    hote_test::courbe = raideur;
    charge_coulisseau();
    // The slider moved by -0.5 m to +1 m in six steps: lengths 0.5 m to 2 m by 0.25 m.
    const int32_t positions = 6;
    const type_etude_struct etude{positions, etude_statique, 1.0};
    ajoute_type_etude(&etude);
    mobilite_struct m{};
    m.liaison = 1;
    m.composante = 4;
    m.position_initiale = -0.5;
    m.position_finale = 1.0;
    m.vitesse_initiale = 1.5;
    ASSERT_EQ(ajoute_mobilite(1, &m), 0);
    ASSERT_EQ(init_calcul(), 0);
    ASSERT_EQ(verification_donnees(&analyse), 0)
        << (hote_test::messages.empty() ? "" : hote_test::messages.back().texte);
    std::vector<double> longueurs;
    parcourt(positions, [&](int32_t i) {
        res_effort_struct ressort{}, tenue{};
        ASSERT_EQ(resultats_effort(1, &ressort), 0);
        ASSERT_EQ(resultats_effort(2, &tenue), 0);
        // u from the slider's anchor to the frame's: the force along it is −∫ k from L0 to L.
        double u[3], longueur = 0.0;
        for (int k = 0; k < 3; ++k) {
            u[k] = ressort.point_1[k] - ressort.point_2[k];
            longueur += u[k] * u[k];
        }
        longueur = std::sqrt(longueur);
        EXPECT_NEAR(longueur, 0.5 + 0.25 * i, 1e-9) << i;
        double le_long = 0.0;
        for (int k = 0; k < 3; ++k) le_long += ressort.force[k] * u[k] / longueur;
        const double travail = 0.5 * (longueur * longueur - longueur_libre * longueur_libre);
        EXPECT_NEAR(le_long, -travail, 1e-9) << "length " << longueur;
        EXPECT_NEAR(std::fabs(ressort.force[0]), std::fabs(travail), 1e-9) << longueur;
        EXPECT_NEAR(ressort.force[1], 0.0, 1e-12);
        EXPECT_NEAR(ressort.force[2], 0.0, 1e-12);
        // Stretched, the spring pulls the slider back towards the frame; the holding force
        // balances it.
        EXPECT_NEAR(tenue.force[0], ressort.force[0], 1e-9) << longueur;
        longueurs.push_back(longueur);
        if (i == positions) {
            EXPECT_NEAR(le_long, -1.5, 1e-9);
        }
    });
    EXPECT_EQ(longueurs.size(), static_cast<size_t>(positions + 1));
    // The curve was loaded once and read in integral form.
    ASSERT_FALSE(hote_test::fichiers_courbe.empty());
    EXPECT_EQ(hote_test::fichiers_courbe.front(), "raideur.crb");
}

}  // namespace
