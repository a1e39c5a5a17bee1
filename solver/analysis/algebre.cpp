// Gaussian elimination with total pivoting on systems stored per unknown, back-substitution,
// the 3×3 total-pivoting solver and the Newton recovery of Cardan angles.
#include "algebre.h"

#include <cmath>
#include <utility>

#include "../interface/cadre.h"

namespace vorta {

namespace {

// Newton iteration of angles_cardan: converged when both the step and the residual sum
// below this (radians, and entries of a rotation matrix); otherwise it stops after the
// update that brings the counter above the limit.
constexpr double tolerance_cardan = 1e-4;
constexpr int compteur_cardan_max = 50;

// Raises a failure unless the system holds n records (and record 0 when it is used) of at
// least `entrees` entries and a right-hand side of ne + 1 entries.
void verifie_dimensions(const matrice_systeme& m, const std::vector<double>& b, int32_t ne,
                        int32_t n, size_t entrees, bool avec_record_0)
{
    if (ne < 0 || n < 0 || m.size() < static_cast<size_t>(n) + 1 ||
        b.size() < static_cast<size_t>(ne) + 1)
        throw echec_calcul(message_hors_limites);
    for (int32_t u = avec_record_0 ? 0 : 1; u <= n; ++u)
        if (!m[u] || m[u]->valeurs.size() < entrees)
            throw echec_calcul(message_hors_limites);
}

struct pivot {
    double grandeur = 0.0;
    int32_t equation = 0;
    int32_t inconnue = 0;
};

// Largest magnitude over equations r..ne and unknowns r..n, the first met on ties.
pivot cherche_pivot(const matrice_systeme& m, int32_t r, int32_t ne, int32_t n)
{
    pivot p;
    for (int32_t e = r; e <= ne; ++e) {
        for (int32_t u = r; u <= n; ++u) {
            const double a = std::fabs(verifie_fini(m[u]->valeurs[e]));
            if (a > p.grandeur)
                p = {a, e, u};
        }
    }
    return p;
}

bool arrete(const regle_elimination& regle, double grandeur)
{
    return regle.rejette_seuil ? grandeur <= regle.seuil : grandeur < regle.seuil;
}

void echange_entrees(Mc_bloc_struct& a, Mc_bloc_struct& b, int32_t derniere)
{
    for (int32_t e = 1; e <= derniere; ++e)
        std::swap(a.valeurs[e], b.valeurs[e]);
}

// Subtracts from every equation below r its multiple that cancels unknown r. Records are
// visited from n down to r so that the coefficients of record r, which give the factors, are
// changed last; each record is traversed along its equations.
void elimine_sous_pivot(matrice_systeme& m, std::vector<double>& b, int32_t r, int32_t ne,
                        int32_t n)
{
    const std::vector<double>& colonne_pivot = m[r]->valeurs;
    const double p = colonne_pivot[r];
    for (int32_t e = r + 1; e <= ne; ++e)
        if (colonne_pivot[e] != 0.0)
            b[e] -= colonne_pivot[e] / p * b[r];
    for (int32_t u = n; u >= r; --u) {
        std::vector<double>& v = m[u]->valeurs;
        const double vr = v[r];
        for (int32_t e = r + 1; e <= ne; ++e)
            if (colonne_pivot[e] != 0.0)
                v[e] -= colonne_pivot[e] / p * vr;
    }
}

}  // namespace

void echange_inconnues(matrice_systeme& m, int32_t a, int32_t b)
{
    echange_pointeurs(m[a], m[b]);
}

void echange_equations(matrice_systeme& m, std::vector<double>& second_membre, int32_t e1,
                       int32_t e2, int32_t premier, int32_t dernier, bool avec_record_0)
{
    for (int32_t u = premier; u <= dernier; ++u)
        std::swap(m[u]->valeurs[e1], m[u]->valeurs[e2]);
    if (avec_record_0)
        std::swap(m[0]->valeurs[e1], m[0]->valeurs[e2]);
    std::swap(second_membre[e1], second_membre[e2]);
}

int32_t elimine_pivot_total(matrice_systeme& m, std::vector<double>& b, int32_t ne, int32_t n,
                            const regle_elimination& regle, std::vector<Ac_bloc_ptr>* colonnes)
{
    const int32_t derniere = regle.echange_par_entrees ? ne + nb_entrees_identite : ne;
    verifie_dimensions(m, b, ne, n, static_cast<size_t>(derniere) + 1, regle.avec_record_0);
    if (colonnes != nullptr && colonnes->size() <= static_cast<size_t>(n))
        throw echec_calcul(message_hors_limites);
    const bool suit_colonnes = colonnes != nullptr;
    const int32_t fin = min_entier(n, ne);
    for (int32_t r = 1; r <= fin; ++r) {
        const pivot p = cherche_pivot(m, r, ne, n);
        if (arrete(regle, p.grandeur))
            return r - 1;
        echange_equations(m, b, p.equation, r, r, n, regle.avec_record_0);
        if (regle.echange_par_entrees) {
            echange_entrees(*m[p.inconnue], *m[r], derniere);
        } else {
            echange_inconnues(m, p.inconnue, r);
            if (suit_colonnes)
                echange_pointeurs((*colonnes)[p.inconnue], (*colonnes)[r]);
        }
        elimine_sous_pivot(m, b, r, ne, n);
    }
    return fin;
}

std::vector<double> retro_substitution(const matrice_systeme& m, std::vector<double>& b,
                                       int32_t rang)
{
    if (rang < 0 || m.size() < static_cast<size_t>(rang) + 1 ||
        b.size() < static_cast<size_t>(rang) + 1)
        throw echec_calcul(message_hors_limites);
    std::vector<double> y(b.size() > static_cast<size_t>(rang) ? b.size() : rang + 1, 0.0);
    for (int32_t r = rang; r >= 1; --r) {
        for (int32_t j = r + 1; j <= rang; ++j)
            b[r] -= y[j] * m[j]->valeurs[r];
        y[r] = verifie_fini(b[r] / m[r]->valeurs[r]);
    }
    return y;
}

int32_t cherche_inconnue(const matrice_systeme& m, int32_t ne, int32_t liaison,
                         int32_t composante, int32_t n)
{
    for (int32_t u = 1; u <= n && static_cast<size_t>(u) < m.size(); ++u) {
        const std::vector<double>& v = m[u]->valeurs;
        if (v.size() <= static_cast<size_t>(ne + entree_composante))
            continue;
        if (static_cast<int32_t>(v[ne + entree_liaison]) == liaison &&
            static_cast<int32_t>(v[ne + entree_composante]) == composante)
            return u;
    }
    return -1;
}

bool gauss_pivot_total(vecteur_3& x, vecteur_3& b, systeme_3& s)
{
    for (int k = 1; k <= 3; ++k) {
        double grandeur = 0.0;
        int ligne = k, colonne = k;
        for (int i = k; i <= 3; ++i)
            for (int j = k; j <= 3; ++j)
                if (std::fabs(s[i][j]) > grandeur) {
                    grandeur = std::fabs(s[i][j]);
                    ligne = i;
                    colonne = j;
                }
        if (!(grandeur >= seuil_pivot_3))
            return false;
        for (int j = k; j <= 3; ++j)
            echange(s[ligne][j], s[k][j]);
        echange(b[ligne], b[k]);
        // The columns are exchanged in every row, the rows already pivoted included, so that
        // back-substitution pairs each coefficient with the unknown its label names.
        for (int i = 1; i <= 4; ++i)
            echange(s[i][colonne], s[i][k]);
        for (int i = k + 1; i <= 3; ++i) {
            if (s[i][k] == 0.0)
                continue;
            const double f = s[i][k] / s[k][k];
            for (int j = k; j <= 3; ++j)
                s[i][j] -= f * s[k][j];
            b[i] -= f * b[k];
        }
    }
    vecteur_3 y;
    for (int i = 3; i >= 1; --i) {
        double somme = b[i];
        for (int j = i + 1; j <= 3; ++j)
            somme -= y[j] * s[i][j];
        y[i] = somme / s[i][i];
    }
    for (int i = 1; i <= 3; ++i) {
        const int etiquette = static_cast<int>(s[4][i]);
        if (etiquette < 1 || etiquette > 3)
            throw echec_calcul(message_hors_limites);
        x[etiquette] = y[i];
    }
    return true;
}

void angles_cardan(std::array<double, 9> cible, vecteur_3& angles)
{
    const double t13 = cible[2], t21 = cible[3], t32 = cible[7];
    for (int compteur = 0;;) {
        const double c1 = std::cos(angles[1]), s1 = std::sin(angles[1]);
        const double c2 = std::cos(angles[2]), s2 = std::sin(angles[2]);
        const double c3 = std::cos(angles[3]), s3 = std::sin(angles[3]);
        systeme_3 s;
        s[1] = {{0.0, c2, 0.0}};
        s[2] = {{c1 * s2 * c3 - s1 * s3, s1 * c2 * c3, c1 * c3 - s1 * s2 * s3}};
        s[3] = {{c1 * c3 - s1 * s2 * s3, c1 * c2 * s3, c1 * s2 * c3 - s1 * s3}};
        s[4] = {{1.0, 2.0, 3.0}};
        vecteur_3 residu{{s2 - t13, s1 * s2 * c3 + c1 * s3 - t21, c1 * s2 * s3 + s1 * c3 - t32}};
        vecteur_3 pas;
        if (!gauss_pivot_total(pas, residu, s))
            return;
        for (int i = 1; i <= 3; ++i)
            angles[i] -= pas[i];
        ++compteur;
        const double somme_pas = std::fabs(pas[1]) + std::fabs(pas[2]) + std::fabs(pas[3]);
        const double somme_residu =
            std::fabs(residu[1]) + std::fabs(residu[2]) + std::fabs(residu[3]);
        if ((somme_pas < tolerance_cardan && somme_residu < tolerance_cardan) ||
            compteur > compteur_cardan_max)
            return;
    }
}

}  // namespace vorta
