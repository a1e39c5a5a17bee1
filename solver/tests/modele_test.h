// Fixture and record builders shared by the tests of the mechanism model: parts, joints and
// loads described by host records, added to an empty model.
#pragma once

#include <cstring>
#include <numbers>

#include "algebre.h"
#include "assemblage.h"
#include "choix.h"
#include "liaison.h"
#include "module_state.h"
#include "solveur_test.h"

namespace modele_test {

using namespace vorta;

inline constexpr double pi = std::numbers::pi;

inline piece_struct piece(const char* nom, double x = 0.0, double masse = 1.0)
{
    piece_struct r{};
    std::strcpy(r.nom, nom);
    r.masse = masse;
    r.centre_gravite[0] = x;
    for (int k = 0; k < 3; ++k) r.axes[k][k] = 1.0;
    return r;
}

// A joint record between two named parts, centred at (x, 0, 0), its x axis along global z.
inline liaison_struct liaison(int32_t code, const char* p1 = "Bati", const char* p2 = "Manivelle",
                              double x = 0.0, const char* nom = "L")
{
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
    void ajoute_pieces(std::initializer_list<const char*> noms)
    {
        double x = 0.0;
        for (const char* nom : noms) {
            ASSERT_EQ(nouvelle_piece(piece(nom, x)), 0);
            x += 0.1;
        }
    }
    Tlsn_liaison& joint(int32_t n) { return *vorta::mecanisme.liaisons[n]; }
    // Frame and crank, the pivot between them driven by its rotation 1; the pivot.
    Tlsn_liaison& pivot_pilote()
    {
        ajoute_pieces({"Bati", "Manivelle"});
        EXPECT_EQ(nouvelle_liaison(liaison(0)), 0);
        vorta::mecanisme.degre_mobilite = 1;
        vorta::mecanisme.mobilites.resize(2);
        vorta::mecanisme.mobilites[1] = std::make_shared<Tmobilite>(1, 1);
        return joint(1);
    }
};

// A load record of host kind type and mode between two named parts, with every value given.
inline effort_struct effort(int32_t type, int32_t mode, const char* p1 = "Manivelle",
                            const char* p2 = "Piston")
{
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

// Rotation by a about global z.
inline matrice_3 rotation_z(double a)
{
    return {{{{std::cos(a), -std::sin(a), 0}}, {{std::sin(a), std::cos(a), 0}}, {{0, 0, 1}}}};
}

// Product of two 3×3 matrices, each transposed when asked.
inline matrice_3 produit(const matrice_3& a, const matrice_3& b, bool ta = false, bool tb = false)
{
    matrice_3 c;
    produit_matrices_3(a, b, c, ta, tb);
    return c;
}

}  // namespace modele_test
