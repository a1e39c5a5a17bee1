// The kept pivot order is read off a total pivoting after the fact: the records are exchanged
// as pointers, so where each record ended up tells the order of the unknowns, and record 0,
// which follows every exchange of equations, is lent the equation numbers for the time of the
// elimination to tell the order of the equations. Eliminating in a given order is the same as
// putting the equations and unknowns in that order first and eliminating in place, which is
// what the later stages do, on a contiguous copy of the system that is written back only once
// every check has passed (a failed check leaves the system as it was built).
//
// The entries of the pivots' block that may hold something else than zero are the same from
// stage to stage (each loop and each part writes its own joints' blocks only): their pattern in
// the kept order, with the entries the elimination fills in, is kept with the order, and with it
// which equations under each pivot and which unknowns after it the elimination updates. A stage
// whose system has a nonzero entry outside the pattern adds it and works the lists out again.
// The entries outside the pattern are zeros that no step changes, so the updates left out are
// those by a zero factor or of a zero entry, and the values are those of the elimination of the
// whole block (only the sign of a zero entry may differ).
#include "elimination_etapes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>

#include "echec.h"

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
    std::vector<double> systeme;  // pivot block: record k at systeme[k·(rang+1) + e]
    std::vector<double> second_membre;
    std::vector<double> facteurs;
    std::vector<Mc_bloc_ptr> echange;
    // The pattern of the block in the kept order, filled in (motif[k·(rang+1) + e] is 1 when
    // entry e of record k may be nonzero), and what it gives each pivot r: the equations under
    // it, lignes[debut_lignes[r] .. debut_lignes[r+1]), and the unknowns after it whose entry
    // in its equation may be nonzero, colonnes[debut_colonnes[r] .. debut_colonnes[r+1]).
    std::vector<uint8_t> motif;
    std::vector<int32_t> lignes;
    std::vector<int32_t> debut_lignes;
    std::vector<int32_t> colonnes;
    std::vector<int32_t> debut_colonnes;
    // For each record k of the block: the equations (in the kept order) in the pattern, which
    // a copy takes, copiees[debut_copiees[k] .. debut_copiees[k+1]), and the equations (as
    // built) outside it, which must hold zeros, verifiees[debut_verifiees[k] ..).
    std::vector<int32_t> copiees;
    std::vector<int32_t> sources;  // the same equations as built
    std::vector<int32_t> debut_copiees;
    std::vector<int32_t> verifiees;
    std::vector<int32_t> debut_verifiees;
    // Where the triangle's entries in the pattern lie in the block.
    std::vector<int32_t> triangle;
    int32_t n_triangle = 0;
};

// The solver's state is module state, one caller at a time; so is this.
ordre_pivots ordre;
bool dans_l_ordre = false;  // the last elimination ran in the kept order

size_t taille(int32_t n) { return static_cast<size_t>(n) + 1; }

// Whether x[0..n) are all zeros (+0.0 or -0.0): the bits of each, its sign left out, are
// gathered into one word.
bool tous_nuls(const double* x, size_t n)
{
    uint64_t bits = 0;
    for (size_t i = 0; i < n; ++i) bits |= std::bit_cast<uint64_t>(x[i]) << 1;
    return bits == 0;
}

// The same for x[indices[0..n)].
bool tous_nuls(const double* x, const int32_t* indices, int32_t n)
{
    uint64_t bits = 0;
    for (int32_t i = 0; i < n; ++i) bits |= std::bit_cast<uint64_t>(x[indices[i]]) << 1;
    return bits == 0;
}

// Whether x[0..n) are all finite: x - x is +0.0 for a finite x, not a number otherwise.
bool tous_finis(const double* x, size_t n)
{
    uint64_t bits = 0;
    for (size_t i = 0; i < n; ++i) bits |= std::bit_cast<uint64_t>(x[i] - x[i]);
    return bits == 0;
}

// The same for x[indices[0..n)].
bool tous_finis(const double* x, const int32_t* indices, int32_t n)
{
    uint64_t bits = 0;
    for (int32_t i = 0; i < n; ++i) bits |= std::bit_cast<uint64_t>(x[indices[i]] - x[indices[i]]);
    return bits == 0;
}

bool fini(double x) { return std::fabs(x) <= plus_grand_fini; }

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
    dimensionne(ordre.facteurs, taille(ne));
    dimensionne(ordre.echange, taille(nu));
    const size_t bloc = std::min(taille(ne), taille(nu));
    dimensionne(ordre.motif, bloc * bloc);
    dimensionne(ordre.lignes, bloc * bloc);
    dimensionne(ordre.debut_lignes, bloc + 1);
    dimensionne(ordre.colonnes, bloc * bloc);
    dimensionne(ordre.debut_colonnes, bloc + 1);
    dimensionne(ordre.copiees, bloc * bloc);
    dimensionne(ordre.sources, bloc * bloc);
    dimensionne(ordre.debut_copiees, bloc + 1);
    dimensionne(ordre.verifiees, bloc * bloc);
    dimensionne(ordre.debut_verifiees, bloc + 1);
    dimensionne(ordre.triangle, bloc * bloc);
}

// Works out, from the pattern of the block, the lists of each pivot, filling the pattern in
// with the entries each step makes nonzero.
void etablit_listes()
{
    const int32_t rang = ordre.rang;
    const size_t pas = taille(rang);
    uint8_t* motif = ordre.motif.data();
    int32_t nl = 0, nc = 0;
    for (int32_t r = 1; r <= rang; ++r) {
        ordre.debut_lignes[static_cast<size_t>(r)] = nl;
        ordre.debut_colonnes[static_cast<size_t>(r)] = nc;
        const uint8_t* c = motif + static_cast<size_t>(r) * pas;
        const int32_t premiere_ligne = nl;
        for (int32_t e = r + 1; e <= rang; ++e)
            if (c[e] != 0) ordre.lignes[static_cast<size_t>(nl++)] = e;
        for (int32_t u = r + 1; u <= rang; ++u) {
            uint8_t* v = motif + static_cast<size_t>(u) * pas;
            if (v[r] == 0) continue;
            ordre.colonnes[static_cast<size_t>(nc++)] = u;
            for (int32_t i = premiere_ligne; i < nl; ++i)
                v[ordre.lignes[static_cast<size_t>(i)]] = 1;
        }
    }
    ordre.debut_lignes[static_cast<size_t>(rang) + 1] = nl;
    ordre.debut_colonnes[static_cast<size_t>(rang) + 1] = nc;
    int32_t n_copiees = 0, n_verifiees = 0;
    ordre.n_triangle = 0;
    for (int32_t k = 1; k <= rang; ++k) {
        ordre.debut_copiees[static_cast<size_t>(k)] = n_copiees;
        ordre.debut_verifiees[static_cast<size_t>(k)] = n_verifiees;
        const uint8_t* present = motif + static_cast<size_t>(k) * pas;
        for (int32_t i = 1; i <= rang; ++i) {
            if (present[i] != 0 && i <= k)
                ordre.triangle[static_cast<size_t>(ordre.n_triangle++)] =
                    static_cast<int32_t>(static_cast<size_t>(k) * pas) + i;
            if (present[i] != 0) {
                ordre.sources[static_cast<size_t>(n_copiees)] = ordre.equations[i];
                ordre.copiees[static_cast<size_t>(n_copiees++)] = i;
            } else
                ordre.verifiees[static_cast<size_t>(n_verifiees++)] = ordre.equations[i];
        }
    }
    ordre.debut_copiees[static_cast<size_t>(rang) + 1] = n_copiees;
    ordre.debut_verifiees[static_cast<size_t>(rang) + 1] = n_verifiees;
}

// A new kept order: its pattern starts empty, and grows with the first system copied.
void oublie_motif()
{
    const size_t pas = taille(ordre.rang);
    std::fill(ordre.motif.begin(), ordre.motif.begin() + static_cast<std::ptrdiff_t>(pas * pas),
              uint8_t{0});
    std::fill(ordre.systeme.begin(), ordre.systeme.begin() + static_cast<std::ptrdiff_t>(pas * pas),
              0.0);
    etablit_listes();
}

// Copies the system into the working space in the kept order: the rang × rang block of the
// pivots' equations and unknowns, and the whole right-hand side. False when an unknown past the
// rank appears in an equation: total pivoting might then solve it, or leave another one
// unsolved. Otherwise the system's rank is that of the block, the equations past the rank are
// combinations of the others, and nothing of them is needed.
bool copie_dans_l_ordre(const matrice_systeme& m, const std::vector<double>& b)
{
    const int32_t ne = ordre.ne;
    const int32_t rang = ordre.rang;
    const size_t pas = taille(rang);
    const int32_t* equations = ordre.equations.data();
    for (int32_t k = rang + 1; k <= ordre.nu; ++k) {
        const double* source = m[static_cast<size_t>(ordre.inconnues[k])]->valeurs.data();
        if (!tous_nuls(source + 1, static_cast<size_t>(ne))) return false;
    }
    // Every entry outside the pattern is checked to be zero, and only those in it are copied:
    // the others are still the zeros the block holds there.
    double* a = ordre.systeme.data();
    const int32_t* copiees = ordre.copiees.data();
    const int32_t* sources = ordre.sources.data();
    const int32_t* verifiees = ordre.verifiees.data();
    bool hors_motif = false;
    for (int32_t k = 1; k <= rang; ++k) {
        const double* source = m[static_cast<size_t>(ordre.inconnues[k])]->valeurs.data();
        double* colonne = a + static_cast<size_t>(k) * pas;
        const int32_t c1 = ordre.debut_copiees[static_cast<size_t>(k) + 1];
        for (int32_t j = ordre.debut_copiees[static_cast<size_t>(k)]; j < c1; ++j)
            colonne[copiees[j]] = source[sources[j]];
        // An entry outside the pattern other than a zero (or one that is not a number).
        const int32_t v0 = ordre.debut_verifiees[static_cast<size_t>(k)];
        const int32_t v1 = ordre.debut_verifiees[static_cast<size_t>(k) + 1];
        hors_motif = hors_motif || !tous_nuls(source, verifiees + v0, v1 - v0);
    }
    if (hors_motif) {
        uint8_t* motif = ordre.motif.data();
        for (int32_t k = 1; k <= rang; ++k) {
            const double* source = m[static_cast<size_t>(ordre.inconnues[k])]->valeurs.data();
            double* colonne = a + static_cast<size_t>(k) * pas;
            uint8_t* present = motif + static_cast<size_t>(k) * pas;
            for (int32_t i = 1; i <= rang; ++i) {
                colonne[i] = source[equations[i]];
                if (colonne[i] != 0.0 || !fini(colonne[i])) present[i] = 1;
            }
        }
        etablit_listes();
    }
    for (int32_t i = 1; i <= ne; ++i)
        ordre.second_membre[static_cast<size_t>(i)] = b[static_cast<size_t>(equations[i])];
    return true;
}

// Eliminates the block in place with the pivots on the diagonal, each step over the lists of
// its pivot. False when a pivot is not above the global threshold or is below
// fraction_pivot_repris of an entry under it, or when a value of the triangle or the right-hand
// side is not finite at the end (an entry that was not finite leaves one there).
bool elimine_dans_l_ordre()
{
    const int32_t rang = ordre.rang;
    const size_t pas = taille(rang);
    double* a = ordre.systeme.data();
    double* sm = ordre.second_membre.data();
    double* facteurs = ordre.facteurs.data();
    const int32_t* lignes = ordre.lignes.data();
    const int32_t* colonnes = ordre.colonnes.data();
    for (int32_t r = 1; r <= rang; ++r) {
        double* c = a + static_cast<size_t>(r) * pas;
        const double pivot = c[r];
        const double grandeur = std::fabs(pivot);
        if (!(grandeur > seuil_pivot_global && fini(grandeur))) return false;
        // The equations under the pivot that may hold something else than zero.
        const int32_t* sous = lignes + ordre.debut_lignes[static_cast<size_t>(r)];
        const int32_t n = ordre.debut_lignes[static_cast<size_t>(r) + 1] -
                          ordre.debut_lignes[static_cast<size_t>(r)];
        double dessous = 0.0;
        for (int32_t i = 0; i < n; ++i) dessous = std::max(dessous, std::fabs(c[sous[i]]));
        if (grandeur < fraction_pivot_repris * dessous) return false;
        if (dessous == 0.0) continue;
        for (int32_t i = 0; i < n; ++i) facteurs[i] = c[sous[i]] / pivot;
        const double smr = sm[r];
        for (int32_t i = 0; i < n; ++i) sm[sous[i]] -= facteurs[i] * smr;
        const int32_t c1 = ordre.debut_colonnes[static_cast<size_t>(r) + 1];
        for (int32_t j = ordre.debut_colonnes[static_cast<size_t>(r)]; j < c1; ++j) {
            double* v = a + static_cast<size_t>(colonnes[j]) * pas;
            const double vr = v[r];
            if (vr == 0.0) continue;
            for (int32_t i = 0; i < n; ++i) v[sous[i]] -= facteurs[i] * vr;
        }
    }
    // The entries left under the diagonal are not read again (one that was not finite has left
    // a value that is not finite in the right-hand side), and those outside the pattern are
    // zeros.
    return tous_finis(a, ordre.triangle.data(), ordre.n_triangle) &&
           tous_finis(sm + 1, static_cast<size_t>(rang));
}

// Writes the eliminated block back: the records in the kept order (exchanged as pointers), the
// triangle the back-substitution reads, the right-hand side, and record 0 in the order of the
// equations.
void ecrit_dans_le_systeme(matrice_systeme& m, std::vector<double>& b)
{
    const int32_t ne = ordre.ne;
    const int32_t rang = ordre.rang;
    const size_t pas = taille(rang);
    for (int32_t k = 1; k <= ordre.nu; ++k)
        ordre.echange[static_cast<size_t>(k)] =
            std::move(m[static_cast<size_t>(ordre.inconnues[k])]);
    for (int32_t k = 1; k <= ordre.nu; ++k)
        m[static_cast<size_t>(k)] = std::move(ordre.echange[static_cast<size_t>(k)]);
    for (int32_t k = 1; k <= rang; ++k) {
        const double* colonne = ordre.systeme.data() + static_cast<size_t>(k) * pas;
        double* cible = m[static_cast<size_t>(k)]->valeurs.data();
        std::memcpy(cible + 1, colonne + 1, static_cast<size_t>(k) * sizeof(double));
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

void oublie_ordre_pivots()
{
    ordre.valide = false;
    dans_l_ordre = false;
}

bool derniere_elimination_dans_l_ordre() { return dans_l_ordre; }

bool retro_substitution_dans_l_ordre(std::vector<double>& b, int32_t rang, std::vector<double>& y)
{
    if (!dans_l_ordre || rang != ordre.rang || b.size() < taille(rang)) return false;
    y.assign(b.size(), 0.0);
    // Entry r of record j (j > r) is the block's: those outside the pattern are zeros, and
    // b - y·(±0.0) is b bit for bit unless b is -0.0. The unknowns after r in the pattern are
    // taken in order while the sum is not -0.0, every one after that.
    const size_t pas = taille(rang);
    const double* a = ordre.systeme.data();
    const int32_t* colonnes = ordre.colonnes.data();
    for (int32_t r = rang; r >= 1; --r) {
        double br = b[static_cast<size_t>(r)];
        auto negatif = [&br] { return br == 0.0 && std::signbit(br); };
        int32_t suivant = r + 1;
        const int32_t c1 = ordre.debut_colonnes[static_cast<size_t>(r) + 1];
        int32_t j = ordre.debut_colonnes[static_cast<size_t>(r)];
        for (; j < c1 && !negatif(); ++j) {
            const int32_t u = colonnes[j];
            br -= y[static_cast<size_t>(u)] * a[static_cast<size_t>(u) * pas + r];
            suivant = u + 1;
        }
        if (negatif())
            for (int32_t u = suivant; u <= rang; ++u)
                br -= y[static_cast<size_t>(u)] * a[static_cast<size_t>(u) * pas + r];
        b[static_cast<size_t>(r)] = br;
        y[static_cast<size_t>(r)] = verifie_fini(br / a[static_cast<size_t>(r) * pas + r]);
    }
    return true;
}

int32_t triangule_global_ordre_garde(matrice_systeme& m, std::vector<double>& b, int32_t ne,
                                     int32_t nu)
{
    ordre.valide = false;
    dans_l_ordre = false;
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
    oublie_motif();
    ordre.valide = true;
    return rang;
}

int32_t triangule_global_ordre_repris(matrice_systeme& m, std::vector<double>& b, int32_t ne,
                                      int32_t nu)
{
    dans_l_ordre = false;
    if (!ordre.valide || ordre.ne != ne || ordre.nu != nu || !dimensions_lisibles(m, b, ne, nu) ||
        !copie_dans_l_ordre(m, b) || !elimine_dans_l_ordre())
        return triangule_global_ordre_garde(m, b, ne, nu);
    ecrit_dans_le_systeme(m, b);
    dans_l_ordre = true;
    return ordre.rang;
}

}  // namespace vorta
