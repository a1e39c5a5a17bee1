// The kept pivot order is read off a total pivoting after the fact: the records are exchanged
// as pointers, so where each record ended up tells the order of the unknowns, and record 0,
// which follows every exchange of equations, is lent the equation numbers for the time of the
// elimination to tell the order of the equations. Eliminating in a given order is the same as
// putting the equations and unknowns in that order first and eliminating in place, which is
// what the later stages do, on a contiguous copy of the system that is written back only once
// every check has passed (a failed check leaves the system as it was built).
#include "elimination_etapes.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

namespace vorta {

namespace {

constexpr double plus_grand_fini = std::numeric_limits<double>::max();

// The order of the last total pivoting and the working space of the eliminations that reuse
// it; the vectors keep their storage from one step to the next.
struct ordre_pivots {
    bool valide = false;
    int32_t ne = 0;
    int32_t nu = 0;
    int32_t rang = 0;
    std::vector<int32_t> equations;  // equation i of the eliminated system, as built
    std::vector<int32_t> inconnues;  // record k of the eliminated system, as built
    std::vector<const Mc_bloc_struct*> records_avant;
    std::vector<double> record_0;
    std::vector<double> systeme;  // record k at systeme[k·(ne+1) + e]
    std::vector<double> second_membre;
    std::vector<int32_t> lignes;
    std::vector<double> facteurs;
    std::vector<Mc_bloc_ptr> echange;
};

// The solver's state is module state, one caller at a time; so is this.
ordre_pivots ordre;

size_t taille(int32_t n) { return static_cast<size_t>(n) + 1; }

template <typename T>
void dimensionne(std::vector<T>& v, size_t n)
{
    if (v.size() < n) v.resize(n);
}

// Whether the system has the records and entries an elimination of ne equations and nu
// unknowns reads (record 0 included); otherwise triangule_global reports the fault.
bool dimensions_lisibles(const matrice_systeme& m, const std::vector<double>& b, int32_t ne,
                         int32_t nu)
{
    if (ne < 1 || nu < 1 || m.size() < taille(nu) || b.size() < taille(ne)) return false;
    for (int32_t u = 0; u <= nu; ++u)
        if (!m[static_cast<size_t>(u)] || m[static_cast<size_t>(u)]->valeurs.size() < taille(ne))
            return false;
    return true;
}

void prepare_espace(int32_t ne, int32_t nu)
{
    dimensionne(ordre.equations, taille(ne));
    dimensionne(ordre.inconnues, taille(nu));
    dimensionne(ordre.records_avant, taille(nu));
    dimensionne(ordre.record_0, taille(ne));
    dimensionne(ordre.systeme, taille(nu) * taille(ne));
    dimensionne(ordre.second_membre, taille(ne));
    dimensionne(ordre.lignes, taille(ne));
    dimensionne(ordre.facteurs, taille(ne));
    dimensionne(ordre.echange, taille(nu));
}

// Copies the system into the working space in the kept order. False when an entry is not
// finite, or when an unknown past the rank appears in an equation (total pivoting might then
// solve it, or leave another one unsolved).
bool copie_dans_l_ordre(const matrice_systeme& m, const std::vector<double>& b)
{
    const int32_t ne = ordre.ne;
    const size_t pas = taille(ne);
    bool fini = true;
    for (int32_t k = 1; k <= ordre.nu; ++k) {
        const double* source = m[static_cast<size_t>(ordre.inconnues[k])]->valeurs.data();
        double* colonne = ordre.systeme.data() + static_cast<size_t>(k) * pas;
        bool nul = true;
        for (int32_t i = 1; i <= ne; ++i) {
            const double x = source[ordre.equations[i]];
            colonne[i] = x;
            fini &= std::fabs(x) <= plus_grand_fini;
            nul &= x == 0.0;
        }
        if (k > ordre.rang && !nul) return false;
    }
    for (int32_t i = 1; i <= ne; ++i) {
        const double x = b[static_cast<size_t>(ordre.equations[i])];
        ordre.second_membre[i] = x;
        fini &= std::fabs(x) <= plus_grand_fini;
    }
    return fini;
}

// Eliminates the copy in place with the pivots on the diagonal, steps 1..rang. False when a
// pivot is not above the global threshold or is below fraction_pivot_repris of an entry under
// it, or when a value is not finite at the end.
bool elimine_dans_l_ordre()
{
    const int32_t ne = ordre.ne;
    const int32_t nu = ordre.nu;
    const size_t pas = taille(ne);
    double* a = ordre.systeme.data();
    double* sm = ordre.second_membre.data();
    int32_t* lignes = ordre.lignes.data();
    double* facteurs = ordre.facteurs.data();
    for (int32_t r = 1; r <= ordre.rang; ++r) {
        double* c = a + static_cast<size_t>(r) * pas;
        const double pivot = c[r];
        const double grandeur = std::fabs(pivot);
        if (!(grandeur > seuil_pivot_global && grandeur <= plus_grand_fini)) return false;
        int32_t nb = 0;
        double dessous = 0.0;
        for (int32_t e = r + 1; e <= ne; ++e) {
            if (c[e] == 0.0) continue;
            const double x = std::fabs(c[e]);
            if (x > dessous) dessous = x;
            lignes[nb] = e;
            facteurs[nb] = c[e] / pivot;
            ++nb;
        }
        if (grandeur < fraction_pivot_repris * dessous) return false;
        if (nb == 0) continue;
        for (int32_t k = 0; k < nb; ++k) sm[lignes[k]] -= facteurs[k] * sm[r];
        for (int32_t u = r + 1; u <= nu; ++u) {
            double* v = a + static_cast<size_t>(u) * pas;
            const double vr = v[r];
            if (vr == 0.0) continue;
            for (int32_t k = 0; k < nb; ++k) v[lignes[k]] -= facteurs[k] * vr;
        }
        for (int32_t k = 0; k < nb; ++k) c[lignes[k]] = 0.0;
    }
    bool fini = true;
    for (size_t i = pas; i < taille(nu) * pas; ++i) fini &= std::fabs(a[i]) <= plus_grand_fini;
    for (int32_t e = 1; e <= ne; ++e) fini &= std::fabs(sm[e]) <= plus_grand_fini;
    return fini;
}

// Writes the eliminated copy back: the records in the kept order (exchanged as pointers), their
// entries, the right-hand side, and record 0 in the order of the equations.
void ecrit_dans_le_systeme(matrice_systeme& m, std::vector<double>& b)
{
    const int32_t ne = ordre.ne;
    const size_t pas = taille(ne);
    for (int32_t k = 1; k <= ordre.nu; ++k)
        ordre.echange[static_cast<size_t>(k)] =
            std::move(m[static_cast<size_t>(ordre.inconnues[k])]);
    for (int32_t k = 1; k <= ordre.nu; ++k) {
        m[static_cast<size_t>(k)] = std::move(ordre.echange[static_cast<size_t>(k)]);
        const double* colonne = ordre.systeme.data() + static_cast<size_t>(k) * pas;
        double* cible = m[static_cast<size_t>(k)]->valeurs.data();
        for (int32_t i = 1; i <= ne; ++i) cible[i] = colonne[i];
    }
    double* zero = m[0]->valeurs.data();
    for (int32_t i = 1; i <= ne; ++i)
        ordre.record_0[static_cast<size_t>(i)] = zero[ordre.equations[i]];
    for (int32_t i = 1; i <= ne; ++i) {
        zero[i] = ordre.record_0[static_cast<size_t>(i)];
        b[static_cast<size_t>(i)] = ordre.second_membre[static_cast<size_t>(i)];
    }
}

}  // namespace

void oublie_ordre_pivots() { ordre.valide = false; }

int32_t triangule_global_ordre_garde(matrice_systeme& m, std::vector<double>& b, int32_t ne,
                                     int32_t nu)
{
    ordre.valide = false;
    if (!dimensions_lisibles(m, b, ne, nu)) return triangule_global(m, b, ne, nu);
    prepare_espace(ne, nu);
    for (int32_t u = 1; u <= nu; ++u) ordre.records_avant[static_cast<size_t>(u)] = m[u].get();
    double* zero = m[0]->valeurs.data();
    for (int32_t e = 1; e <= ne; ++e) {
        ordre.record_0[static_cast<size_t>(e)] = zero[e];
        zero[e] = e;
    }
    int32_t rang = 0;
    try {
        rang = triangule_global(m, b, ne, nu);
    } catch (...) {
        for (int32_t e = 1; e <= ne; ++e) zero[e] = ordre.record_0[static_cast<size_t>(e)];
        throw;
    }
    for (int32_t e = 1; e <= ne; ++e) {
        const int32_t origine = static_cast<int32_t>(zero[e]);
        ordre.equations[static_cast<size_t>(e)] = origine;
        zero[e] = ordre.record_0[static_cast<size_t>(origine)];
    }
    for (int32_t k = 1; k <= nu; ++k) {
        const Mc_bloc_struct* record = m[static_cast<size_t>(k)].get();
        int32_t u = 1;
        while (u <= nu && ordre.records_avant[static_cast<size_t>(u)] != record) ++u;
        if (u > nu) return rang;
        ordre.inconnues[static_cast<size_t>(k)] = u;
    }
    ordre.ne = ne;
    ordre.nu = nu;
    ordre.rang = rang;
    ordre.valide = true;
    return rang;
}

int32_t triangule_global_ordre_repris(matrice_systeme& m, std::vector<double>& b, int32_t ne,
                                      int32_t nu)
{
    if (!ordre.valide || ordre.ne != ne || ordre.nu != nu || !dimensions_lisibles(m, b, ne, nu) ||
        !copie_dans_l_ordre(m, b) || !elimine_dans_l_ordre())
        return triangule_global_ordre_garde(m, b, ne, nu);
    ecrit_dans_le_systeme(m, b);
    return ordre.rang;
}

}  // namespace vorta
