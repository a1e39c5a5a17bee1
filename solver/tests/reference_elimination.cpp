// Reference elimination with total pivoting: the solver's former routine, scanning the
// per-unknown storage equation by equation, kept as the oracle of the equivalence test.
#include "reference_elimination.h"

#include <cmath>
#include <utility>

#include "cadre.h"

namespace vorta::reference {

namespace {

// Reduces a system in place to triangular form and returns the number of pivots accepted. Each
// record holds one unknown's coefficients, indexed by equation from 1. Step r finds the largest
// entry of the remaining block, brings it to (r, r) by exchanging equations and unknowns, then
// subtracts equation r from those below, right-hand side included. Sizes are checked once at the
// start because the later loops index without checks.
void verifie_dimensions(const matrice_systeme& m, const std::vector<double>& b, int32_t ne,
                        int32_t n, size_t entrees, bool avec_record_0)
{
    if (ne < 0 || n < 0 || m.size() < static_cast<size_t>(n) + 1 ||
        b.size() < static_cast<size_t>(ne) + 1)
        throw echec_calcul(message_hors_limites);
    for (int32_t u = avec_record_0 ? 0 : 1; u <= n; ++u)
        if (!m[u] || m[u]->valeurs.size() < entrees) throw echec_calcul(message_hors_limites);
}

// The indices stay 0 when every scanned entry is zero, so they mean something only if grandeur is
// positive.
struct pivot {
    double grandeur = 0.0;
    int32_t equation = 0;
    int32_t inconnue = 0;
};

pivot cherche_pivot(const matrice_systeme& m, int32_t r, int32_t ne, int32_t n)
{
    pivot p;
    for (int32_t e = r; e <= ne; ++e) {
        for (int32_t u = r; u <= n; ++u) {
            const double a = std::fabs(verifie_fini(m[u]->valeurs[e]));
            // Strict comparison keeps the first entry met on ties: with equations (1, -4, 2) and
            // (4, 1, 1), -4 wins over the later 4.
            if (a > p.grandeur) p = {a, e, u};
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
    for (int32_t e = 1; e <= derniere; ++e) std::swap(a.valeurs[e], b.valeurs[e]);
}

void echange_lignes(matrice_systeme& m, std::vector<double>& second_membre, int32_t e1, int32_t e2,
                    int32_t premier, int32_t dernier, bool avec_record_0)
{
    // Records before premier are skipped: their entries in these equations are already eliminated
    // and not read again here.
    for (int32_t u = premier; u <= dernier; ++u) std::swap(m[u]->valeurs[e1], m[u]->valeurs[e2]);
    if (avec_record_0) std::swap(m[0]->valeurs[e1], m[0]->valeurs[e2]);
    std::swap(second_membre[e1], second_membre[e2]);
}

void elimine_sous_pivot(matrice_systeme& m, std::vector<double>& b, int32_t r, int32_t ne,
                        int32_t n)
{
    const std::vector<double>& colonne_pivot = m[r]->valeurs;
    const double p = colonne_pivot[r];
    for (int32_t e = r + 1; e <= ne; ++e)
        if (colonne_pivot[e] != 0.0) b[e] -= colonne_pivot[e] / p * b[r];
    // Runs down to r so that the pivot record, which supplies every factor, is changed last. With
    // pivot 4 and 2 below it, the factor is 0.5; updating record r first would cancel that 2 and
    // lose the factor for the others.
    for (int32_t u = n; u >= r; --u) {
        std::vector<double>& v = m[u]->valeurs;
        const double vr = v[r];
        for (int32_t e = r + 1; e <= ne; ++e)
            if (colonne_pivot[e] != 0.0) v[e] -= colonne_pivot[e] / p * vr;
    }
}

}  // namespace

int32_t elimine_pivot_total(matrice_systeme& m, std::vector<double>& b, int32_t ne, int32_t n,
                            const regle_elimination& regle, std::vector<Ac_bloc_ptr>* colonnes)
{
    // Identity entries sit after the ne equations, so exchanging by entries must reach past ne to
    // carry them along.
    const int32_t derniere = regle.echange_par_entrees ? ne + nb_entrees_identite : ne;
    verifie_dimensions(m, b, ne, n, static_cast<size_t>(derniere) + 1, regle.avec_record_0);
    if (colonnes != nullptr && colonnes->size() <= static_cast<size_t>(n))
        throw echec_calcul(message_hors_limites);
    const bool suit_colonnes = colonnes != nullptr;
    const int32_t fin = min_entier(n, ne);
    for (int32_t r = 1; r <= fin; ++r) {
        const pivot p = cherche_pivot(m, r, ne, n);
        // Stops before any exchange of this step, so only the r - 1 earlier pivots count.
        if (arrete(regle, p.grandeur)) return r - 1;
        echange_lignes(m, b, p.equation, r, r, n, regle.avec_record_0);
        if (regle.echange_par_entrees) {
            echange_entrees(*m[p.inconnue], *m[r], derniere);
        } else {
            // Swapping the pointers moves the identity entries too; the companion columns need the
            // same swap to stay matched.
            std::swap(m[p.inconnue], m[r]);
            if (suit_colonnes) std::swap((*colonnes)[p.inconnue], (*colonnes)[r]);
        }
        elimine_sous_pivot(m, b, r, ne, n);
    }
    return fin;
}

}  // namespace vorta::reference
