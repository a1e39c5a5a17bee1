// Mechanisms on frame pivots built through the exports for the tests of the gear, roller,
// helical and belt joints: parts, joints with a chosen frame, a driven study run position
// after position, and the central second differences of a coordinate along it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "liaison.h"
#include "module_state.h"
#include "solveur_test.h"
#include "vorta64.h"

namespace engrenages_test {

inline constexpr double pi = std::numbers::pi;

struct axe {
    double x, y, z;
};

// Host codes used by these tests.
inline constexpr int32_t code_pivot = 0;
inline constexpr int32_t code_glissiere = 2;

inline piece_struct piece(const char* nom, axe g = {0, 0, 0})
{
    piece_struct p{};
    std::strncpy(p.nom, nom, sizeof p.nom - 1);
    p.masse = 1.0;
    p.centre_gravite[0] = g.x;
    p.centre_gravite[1] = g.y;
    p.centre_gravite[2] = g.z;
    for (int k = 0; k < 3; ++k) {
        p.inertie[k][k] = 0.01;
        p.axes[k][k] = 1.0;
    }
    return p;
}

// A joint at c whose frame rows are x, y and x × y.
inline liaison_struct liaison(int32_t code, const char* nom, axe c, const char* p1, const char* p2,
                              axe x, axe y)
{
    liaison_struct l{};
    l.code_liaison_hote = code;
    std::strncpy(l.nom, nom, sizeof l.nom - 1);
    std::strncpy(l.nom_piece_1, p1, sizeof l.nom_piece_1 - 1);
    std::strncpy(l.nom_piece_2, p2, sizeof l.nom_piece_2 - 1);
    l.centre[0] = c.x;
    l.centre[1] = c.y;
    l.centre[2] = c.z;
    const axe z{x.y * y.z - x.z * y.y, x.z * y.x - x.x * y.z, x.x * y.y - x.y * y.x};
    const axe lignes[3] = {x, y, z};
    for (int r = 0; r < 3; ++r) {
        l.axes[r][0] = lignes[r].x;
        l.axes[r][1] = lignes[r].y;
        l.axes[r][2] = lignes[r].z;
    }
    return l;
}

inline constexpr axe gx{1, 0, 0}, gy{0, 1, 0}, gz{0, 0, 1};

class Mecanisme : public SolveurTest {
protected:
    void pieces(std::initializer_list<const char*> noms)
    {
        for (const char* nom : noms) {
            const piece_struct p = piece(nom);
            ASSERT_EQ(ajoute_piece(&p), 0);
        }
    }
    void ajoute(const liaison_struct& l)
    {
        ASSERT_EQ(ajoute_liaison(&l), 0)
            << (hote_test::messages.empty() ? "" : hote_test::messages.back().texte);
    }
    analyse_struct analyse()
    {
        analyse_struct a{};
        EXPECT_EQ(analyse_preliminaire(&a), 0);
        return a;
    }
    // A study of n positions over 1 s driving component c of joint j from 0 to fin.
    void etude(int32_t type, int32_t n, int32_t j, int32_t c, double fin)
    {
        const type_etude_struct t{n, type, 1.0};
        ajoute_type_etude(&t);
        mobilite_struct m{};
        m.liaison = j;
        m.composante = c;
        m.position_finale = fin;
        m.vitesse_initiale = fin;
        ASSERT_EQ(ajoute_mobilite(1, &m), 0);
        ASSERT_EQ(init_calcul(), 0);
        analyse_struct a{};
        ASSERT_EQ(verification_donnees(&a), 0)
            << (hote_test::messages.empty() ? "" : hote_test::messages.back().texte);
    }
    // Runs one position; the coordinate (j, c) after it.
    bool suivante() { return position_suivante(0, nullptr) == 0; }

    // Runs n positions of the study over 1 s and compares the coordinate accelerations of joint
    // j with the central second differences of its coordinates, within 1e-4 of the largest.
    void accelerations_comme_derivees_secondes(int32_t j, int n)
    {
        const double dt = 1.0 / n;
        std::vector<std::vector<double>> valeurs, accelerations;
        for (int k = 1; k <= n; ++k) {
            ASSERT_TRUE(suivante()) << k;
            std::vector<double> v, a;
            for (int c = 1; c <= 6; ++c) {
                v.push_back(q(j, c));
                a.push_back(qpp(j, c));
            }
            valeurs.push_back(v);
            accelerations.push_back(a);
        }
        double echelle = 0.0;
        for (const auto& a : accelerations)
            for (double x : a) echelle = std::max(echelle, std::abs(x));
        ASSERT_GT(echelle, 1e-3);
        for (int k = n / 4; k < n - 1; k += n / 8)
            for (int c = 0; c < 6; ++c) {
                const double d2 =
                    (valeurs[k + 1][c] - 2 * valeurs[k][c] + valeurs[k - 1][c]) / (dt * dt);
                EXPECT_NEAR(accelerations[k][c], d2, 1e-4 * echelle) << k << " q" << c + 1;
            }
    }

    static vorta::Tlsn_liaison& joint(int32_t j) { return *vorta::mecanisme.liaisons[j]; }
    static double q(int32_t j, int c) { return joint(j).q[vorta::courant][c]; }
    static double qp(int32_t j, int c) { return joint(j).qp[vorta::courant][c]; }
    static double qpp(int32_t j, int c) { return joint(j).qpp[vorta::courant][c]; }
};

}  // namespace engrenages_test
