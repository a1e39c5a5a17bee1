// The kept pivot order is read off a total pivoting after the fact: the records are exchanged
// as pointers, so where each record ended up tells the order of the unknowns, and record 0,
// which follows every exchange of equations, is lent the equation numbers for the time of the
// elimination to tell the order of the equations. Eliminating in a given order is the same as
// putting the equations and unknowns in that order first and eliminating in place, which is
// what the later stages do, on a contiguous copy of the pivots' records and the right-hand
// side; the system takes the results only once every check has passed (a failed check leaves it
// as it was built).
//
// The entries of the pivots' block that may hold something else than zero are the same from
// stage to stage (each loop and each part writes its own joints' blocks only): their pattern in
// the kept order, with the entries the elimination fills in, is kept with the order, and with it
// a plan of the elimination: for each pivot, where its entry and the entries under it lie in the
// copy, and the unknowns after it whose entry in its equation may be nonzero. A stage whose
// system has a nonzero entry outside the pattern adds it and works the plan out again. The
// entries outside the pattern are zeros that no step changes, so the updates left out are those
// by a zero factor or of a zero entry, and the values are those of the elimination of the whole
// block (only the sign of a zero entry may differ).
//
// The copy keeps each record's equations as built, so that a record is copied whole in one
// move and its entries outside the pattern checked over the copy; the plan reads equation e of
// the kept order at the place of the equation it was built as.
#include "elimination_etapes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>

#include "echec.h"
#include "etat_analyse.h"

namespace vorta {

namespace {

constexpr double plus_grand_fini = std::numeric_limits<double>::max();
constexpr uint64_t zero_negatif = uint64_t{1} << 63;

// The order of the last total pivoting, its plan and working space, the entries the last build
// noted and what the last elimination left: their storage lives in the layer's work record
// (elimination_etapes_etat.h).
using pivot_plan = etat_elimination_etapes::pivot_plan;
using ordre_pivots = etat_elimination_etapes::ordre_pivots;
using ecritures_construction = etat_elimination_etapes::ecritures_construction;
ordre_pivots& ordre = travail_analyse.elimination_etapes.ordre;
ecritures_construction& ecritures = travail_analyse.elimination_etapes.ecritures;
bool& dans_l_ordre = travail_analyse.elimination_etapes.dans_l_ordre;
bool& records_a_rendre = travail_analyse.elimination_etapes.records_a_rendre;
const matrice_systeme*& systeme_laisse = travail_analyse.elimination_etapes.systeme_laisse;
bool& record_0_echange = travail_analyse.elimination_etapes.record_0_echange;

size_t taille(int32_t n) { return static_cast<size_t>(n) + 1; }

// Whether x[0..n) are all zeros (+0.0 or -0.0): the bits of all are gathered into one word,
// whose sign is then left out.
bool tous_nuls(const double* x, size_t n)
{
    uint64_t bits = 0;
    for (size_t i = 0; i < n; ++i) bits |= std::bit_cast<uint64_t>(x[i]);
    return (bits << 1) == 0;
}

// The same for x[indices[0..n)] (out of line: its loop is compiled once, as a whole).
[[gnu::noinline]] bool tous_nuls(const double* x, const int32_t* indices, int32_t n)
{
    uint64_t bits = 0;
    for (int32_t i = 0; i < n; ++i) bits |= std::bit_cast<uint64_t>(x[indices[i]]);
    return (bits << 1) == 0;
}

// The bits of x - x: those of +0.0 (none) for a finite x, those of a NaN otherwise.
uint64_t non_fini(double x) { return std::bit_cast<uint64_t>(x - x); }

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
    dimensionne(ordre.sources, taille(nu));
    dimensionne(ordre.record_0, taille(ne));
    dimensionne(ordre.echanges_records, taille(nu));
    dimensionne(ordre.echanges_equations, taille(ne));
    dimensionne(ordre.place, std::max(taille(ne), taille(nu)));
    dimensionne(ordre.occupant, std::max(taille(ne), taille(nu)));
    dimensionne(ordre.systeme, taille(nu) * taille(ne));
    dimensionne(ordre.facteurs, taille(ne));
    const size_t bloc = std::min(taille(ne), taille(nu));
    dimensionne(ordre.motif, bloc * bloc);
    dimensionne(ordre.pivots, bloc);
    dimensionne(ordre.sous, bloc * bloc);
    dimensionne(ordre.sous_ordre, bloc * bloc);
    dimensionne(ordre.colonnes, bloc * bloc);
    dimensionne(ordre.colonnes_record, bloc * bloc);
    dimensionne(ordre.colonnes_position, bloc * bloc);
    dimensionne(ordre.verifiees, bloc * bloc);
}

// The exchanges of entries 1..n that put at each place i the entry that was at origine[i]
// (a permutation of 1..n); their number.
int32_t echanges_vers(const int32_t* origine, int32_t n, std::pair<int32_t, int32_t>* echanges)
{
    int32_t* place = ordre.place.data();        // where the entry first at i now is
    int32_t* occupant = ordre.occupant.data();  // which entry is now at i
    for (int32_t i = 1; i <= n; ++i) place[i] = occupant[i] = i;
    int32_t nombre = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t voulu = origine[i];
        const int32_t j = place[voulu];
        if (j == i) continue;
        echanges[nombre++] = {i, j};
        const int32_t deplace = occupant[i];
        occupant[i] = voulu;
        place[voulu] = i;
        occupant[j] = deplace;
        place[deplace] = j;
    }
    return nombre;
}

// Works out the plan from the pattern of the block, filling the pattern in with the entries
// each step makes nonzero, and the entries the copy checks for zeros.
void etablit_plan()
{
    const int32_t ne = ordre.ne;
    const int32_t rang = ordre.rang;
    const size_t pas = taille(rang);
    const int32_t ligne = static_cast<int32_t>(taille(ne));
    const int32_t* equations = ordre.equations.data();
    uint8_t* motif = ordre.motif.data();
    int32_t ns = 0, nc = 0;
    for (int32_t r = 1; r <= rang; ++r) {
        pivot_plan& p = ordre.pivots[static_cast<size_t>(r)];
        p.record = r * ligne;
        p.position = r * ligne + equations[r];
        p.debut_sous = ns;
        const uint8_t* c = motif + static_cast<size_t>(r) * pas;
        for (int32_t e = r + 1; e <= rang; ++e)
            if (c[e] != 0) {
                ordre.sous[static_cast<size_t>(ns)] = equations[e];
                ordre.sous_ordre[static_cast<size_t>(ns++)] = e;
            }
        p.n_sous = ns - p.debut_sous;
        p.debut_colonnes = nc;
        for (int32_t u = r + 1; u <= rang; ++u) {
            uint8_t* v = motif + static_cast<size_t>(u) * pas;
            if (v[r] == 0) continue;
            ordre.colonnes[static_cast<size_t>(nc)] = u;
            ordre.colonnes_record[static_cast<size_t>(nc)] = u * ligne;
            ordre.colonnes_position[static_cast<size_t>(nc++)] = u * ligne + equations[r];
            for (int32_t i = p.debut_sous; i < ns; ++i)
                v[ordre.sous_ordre[static_cast<size_t>(i)]] = 1;
        }
        p.fin_colonnes = nc;
    }
    ordre.n_verifiees = 0;
    for (int32_t k = 1; k <= rang; ++k) {
        const uint8_t* present = motif + static_cast<size_t>(k) * pas;
        for (int32_t i = 1; i <= rang; ++i) {
            if (present[i] == 0)
                ordre.verifiees[static_cast<size_t>(ordre.n_verifiees++)] =
                    k * ligne + equations[i];
        }
    }
    ecritures.a_jour = false;
}

// Whether the build may have written entry e of record u: inside one of the record's runs, or
// a record the runs do not reach.
bool dans_les_ecritures(int32_t u, int32_t e)
{
    if (u < 0 || static_cast<size_t>(u) >= ecritures.records) return true;
    const auto& plages = ecritures.plages[static_cast<size_t>(u)];
    const int32_t n = ecritures.nombre[static_cast<size_t>(u)];
    for (int32_t i = 0; i < n; ++i)
        if (e >= plages[static_cast<size_t>(i)].premiere &&
            e <= plages[static_cast<size_t>(i)].derniere)
            return true;
    return false;
}

// The entries outside the pattern that the build may have written, from the plan's and the
// runs kept.
void filtre_verifiees()
{
    const int32_t ligne = static_cast<int32_t>(taille(ordre.ne));
    dimensionne(ecritures.verifiees, static_cast<size_t>(ordre.n_verifiees));
    int32_t n = 0;
    for (int32_t i = 0; i < ordre.n_verifiees; ++i) {
        const int32_t place = ordre.verifiees[static_cast<size_t>(i)];
        if (dans_les_ecritures(ordre.inconnues[static_cast<size_t>(place / ligne)], place % ligne))
            ecritures.verifiees[static_cast<size_t>(n++)] = place;
    }
    ecritures.n_verifiees = n;
    ecritures.a_jour = true;
}

// A new kept order: its pattern starts empty, and grows with the first system copied.
void oublie_motif()
{
    const size_t pas = taille(ordre.rang);
    std::fill(ordre.motif.begin(), ordre.motif.begin() + static_cast<std::ptrdiff_t>(pas * pas),
              uint8_t{0});
    etablit_plan();
}

// Copies the pivots' records into the working space, and the whole right-hand side, in their
// equations as built. False when an unknown past the rank appears in an equation: total pivoting
// might then solve it, or leave another one unsolved. Otherwise the system's rank is that of the
// block, the equations past the rank are combinations of the others, and nothing of them is needed.
bool copie_dans_l_ordre(const matrice_systeme& m, const std::vector<double>& b, bool restreinte)
{
    const int32_t ne = ordre.ne;
    const int32_t rang = ordre.rang;
    const size_t ligne = taille(ne);
    const int32_t* equations = ordre.equations.data();
    // The records the elimination reads, each found with its entries (else triangule_global
    // reports the fault).
    if (m.size() < taille(ordre.nu) || b.size() < ligne || !m[0] || m[0]->valeurs.size() < ligne)
        return false;
    auto record = [&m, ligne](int32_t u) -> const double* {
        const Mc_bloc_struct* r = m[static_cast<size_t>(u)].get();
        return r != nullptr && r->valeurs.size() >= ligne ? r->valeurs.data() : nullptr;
    };
    for (int32_t k = rang + 1; k <= ordre.nu; ++k) {
        const double* source = record(ordre.inconnues[k]);
        if (source == nullptr || !tous_nuls(source + 1, static_cast<size_t>(ne))) return false;
    }
    // The records are copied whole, and every entry outside the pattern is checked to be zero.
    // Their entries are all found first, so that the reads of the records' storage overlap
    // instead of each waiting for the copy before it.
    const double** sources = ordre.sources.data();
    bool trouves = true;
    for (int32_t k = 1; k <= rang; ++k) {
        sources[k] = record(ordre.inconnues[k]);
        trouves = trouves && sources[k] != nullptr;
    }
    if (!trouves) return false;
    double* a = ordre.systeme.data();
    for (int32_t k = 1; k <= rang; ++k)
        std::memcpy(a + static_cast<size_t>(k) * ligne + 1, sources[k] + 1,
                    static_cast<size_t>(ne) * sizeof(double));
    // Outside what the build wrote, every entry is a +0.0 it left there.
    if (restreinte && !ecritures.a_jour) filtre_verifiees();
    const bool nuls = restreinte ? tous_nuls(a, ecritures.verifiees.data(), ecritures.n_verifiees)
                                 : tous_nuls(a, ordre.verifiees.data(), ordre.n_verifiees);
    if (!nuls) {
        // An entry outside the pattern other than a zero (or one that is not a number): the
        // pattern takes it in.
        const size_t pas = taille(rang);
        uint8_t* motif = ordre.motif.data();
        for (int32_t k = 1; k <= rang; ++k) {
            const double* copie = a + static_cast<size_t>(k) * ligne;
            uint8_t* present = motif + static_cast<size_t>(k) * pas;
            for (int32_t i = 1; i <= rang; ++i) {
                const double x = copie[equations[i]];
                if (x != 0.0 || !fini(x)) present[i] = 1;
            }
        }
        etablit_plan();
    }
    std::memcpy(a + 1, b.data() + 1, static_cast<size_t>(ne) * sizeof(double));
    return true;
}

// The entries of pivot p's equation after the pivot in the pattern, and of the right-hand side
// there, as non_fini gathers them: those of the triangle's row, which no later step changes.
uint64_t rangee_non_finie(const pivot_plan& p)
{
    const double* a = ordre.systeme.data();
    const int32_t* position = ordre.colonnes_position.data();
    uint64_t bits = non_fini(a[p.position - p.record]);
    for (int32_t j = p.debut_colonnes; j < p.fin_colonnes; ++j) bits |= non_fini(a[position[j]]);
    return bits;
}

// Step r of the elimination over the n equations under its pivot that its plan lists (n is N
// when N is not 0), and over the unknowns after it; the entries of the pivot's row that are not
// finite leave their bits in non_finis. False when the pivot is below fraction_pivot_repris of
// an entry under it.
template <int32_t N>
bool elimine_sous_pivot(const pivot_plan& p, double pivot, double grandeur, uint64_t& non_finis)
{
    constexpr int32_t taille_fixe = N > 0 ? N : 1;
    const int32_t n = N > 0 ? N : p.n_sous;
    double* a = ordre.systeme.data();
    const double* c = a + p.record;
    const int32_t* sous = ordre.sous.data() + p.debut_sous;
    // A fixed count keeps the equations and the factors at hand (the loops unrolled); any other
    // takes them from the plan and the working space.
    int32_t s_fixe[taille_fixe];
    double f_fixe[taille_fixe];
    const int32_t* s = sous;
    double* f = ordre.facteurs.data();
    if constexpr (N > 0) {
        for (int32_t i = 0; i < N; ++i) s_fixe[i] = sous[i];
        s = s_fixe;
        f = f_fixe;
    }
    double dessous = 0.0;
    for (int32_t i = 0; i < n; ++i) dessous = std::max(dessous, std::fabs(c[s[i]]));
    if (grandeur < fraction_pivot_repris * dessous) return false;
    if (dessous == 0.0) {
        non_finis |= rangee_non_finie(p);
        return true;
    }
    for (int32_t i = 0; i < n; ++i) f[i] = c[s[i]] / pivot;
    // The right-hand side (record 0 of the copy), then the unknowns after the pivot.
    const double smr = a[p.position - p.record];
    uint64_t bits = non_fini(smr);
    for (int32_t i = 0; i < n; ++i) a[s[i]] -= f[i] * smr;
    const int32_t* record = ordre.colonnes_record.data();
    const int32_t* position = ordre.colonnes_position.data();
    for (int32_t j = p.debut_colonnes; j < p.fin_colonnes; ++j) {
        const double vr = a[position[j]];
        bits |= non_fini(vr);
        if (vr == 0.0) continue;
        double* v = a + record[j];
        for (int32_t i = 0; i < n; ++i) v[s[i]] -= f[i] * vr;
    }
    non_finis |= bits;
    return true;
}

// Eliminates the copy with the pivots of the kept order, each step as its plan says. False when
// a pivot is not above the global threshold or is below fraction_pivot_repris of an entry under
// it, or when a value of the triangle or the right-hand side is not finite at the end (an entry
// that was not finite leaves one there). Each row of the triangle is final once its step has
// read it, and is checked there.
bool elimine_dans_l_ordre()
{
    const int32_t rang = ordre.rang;
    const double* a = ordre.systeme.data();
    uint64_t non_finis = 0;
    for (int32_t r = 1; r <= rang; ++r) {
        const pivot_plan& p = ordre.pivots[static_cast<size_t>(r)];
        const double pivot = a[p.position];
        const double grandeur = std::fabs(pivot);
        if (!(grandeur > seuil_pivot_global && fini(grandeur))) return false;
        bool tenu = true;
        switch (p.n_sous) {
        case 0: non_finis |= rangee_non_finie(p); break;  // nothing under the pivot
        case 1: tenu = elimine_sous_pivot<1>(p, pivot, grandeur, non_finis); break;
        case 2: tenu = elimine_sous_pivot<2>(p, pivot, grandeur, non_finis); break;
        case 3: tenu = elimine_sous_pivot<3>(p, pivot, grandeur, non_finis); break;
        case 4: tenu = elimine_sous_pivot<4>(p, pivot, grandeur, non_finis); break;
        case 5: tenu = elimine_sous_pivot<5>(p, pivot, grandeur, non_finis); break;
        case 6: tenu = elimine_sous_pivot<6>(p, pivot, grandeur, non_finis); break;
        case 7: tenu = elimine_sous_pivot<7>(p, pivot, grandeur, non_finis); break;
        case 8: tenu = elimine_sous_pivot<8>(p, pivot, grandeur, non_finis); break;
        case 9: tenu = elimine_sous_pivot<9>(p, pivot, grandeur, non_finis); break;
        case 10: tenu = elimine_sous_pivot<10>(p, pivot, grandeur, non_finis); break;
        case 11: tenu = elimine_sous_pivot<11>(p, pivot, grandeur, non_finis); break;
        case 12: tenu = elimine_sous_pivot<12>(p, pivot, grandeur, non_finis); break;
        default: tenu = elimine_sous_pivot<0>(p, pivot, grandeur, non_finis); break;
        }
        if (!tenu) return false;
    }
    // The entries left under the diagonal are not read again (one that was not finite has left
    // a value that is not finite in the right-hand side), and those outside the pattern are
    // zeros.
    return non_finis == 0;
}

// Writes what the system's readers take from the elimination: the records in the kept order
// (exchanged as pointers), the right-hand side, and record 0 in the order of the equations.
// The triangle stays in the working space, where retro_substitution_dans_l_ordre reads it.
void ecrit_dans_le_systeme(matrice_systeme& m, std::vector<double>& b)
{
    for (int32_t i = 0; i < ordre.n_echanges_records; ++i) {
        const auto [u, v] = ordre.echanges_records[static_cast<size_t>(i)];
        m[static_cast<size_t>(u)].swap(m[static_cast<size_t>(v)]);
    }
    systeme_laisse = &m;
    records_a_rendre = true;
    // Record 0 follows the equations, unless all its entries are the same (zeros, as the
    // global system's), which no exchange changes.
    double* zero = m[0]->valeurs.data();
    const uint64_t premiere = std::bit_cast<uint64_t>(zero[1]);
    uint64_t differences = 0;
    for (int32_t e = 2; e <= ordre.ne; ++e)
        differences |= std::bit_cast<uint64_t>(zero[e]) ^ premiere;
    record_0_echange = differences != 0 && ordre.n_echanges_equations > 0;
    for (int32_t i = 0; i < ordre.n_echanges_equations && differences != 0; ++i) {
        const auto [e1, e2] = ordre.echanges_equations[static_cast<size_t>(i)];
        std::swap(zero[e1], zero[e2]);
    }
    const double* a = ordre.systeme.data();
    for (int32_t i = 1; i <= ordre.ne; ++i)
        b[static_cast<size_t>(i)] = a[ordre.equations[static_cast<size_t>(i)]];
}

}  // namespace

void entrees_du_prochain_systeme(const entrees_ecrites* ecrites, bool memes)
{
    ecritures.annoncees = false;
    if (ecrites != nullptr && ecrites->tenues) {
        const size_t n = std::min(ecrites->plages.size(), ecrites->nombre.size());
        dimensionne(ecritures.plages, n);
        dimensionne(ecritures.nombre, n);
        std::copy_n(ecrites->plages.begin(), n, ecritures.plages.begin());
        std::copy_n(ecrites->nombre.begin(), n, ecritures.nombre.begin());
        ecritures.records = n;
        ecritures.valides = true;
        ecritures.a_jour = false;
        ecritures.annoncees = true;
    } else if (memes && ecritures.valides) {
        ecritures.annoncees = true;
    } else {
        ecritures.valides = false;
    }
}

void oublie_ordre_pivots()
{
    ecritures.valides = false;
    ecritures.annoncees = false;
    ordre.valide = false;
    dans_l_ordre = false;
    records_a_rendre = false;
}

void oublie_records_laisses() { records_a_rendre = false; }

bool rend_records_construits(matrice_systeme& m)
{
    if (!records_a_rendre || !dans_l_ordre || &m != systeme_laisse) return false;
    records_a_rendre = false;
    const int32_t nu = ordre.nu;
    if (m.size() < taille(nu) || !m[0] || m[0]->valeurs.size() < taille(ordre.ne)) return false;
    // The exchanges undone in the reverse order.
    for (int32_t i = ordre.n_echanges_records - 1; i >= 0; --i) {
        const auto [u, v] = ordre.echanges_records[static_cast<size_t>(i)];
        m[static_cast<size_t>(u)].swap(m[static_cast<size_t>(v)]);
    }
    if (record_0_echange) {
        double* zero = m[0]->valeurs.data();
        for (int32_t i = ordre.n_echanges_equations - 1; i >= 0; --i) {
            const auto [e1, e2] = ordre.echanges_equations[static_cast<size_t>(i)];
            std::swap(zero[e1], zero[e2]);
        }
    }
    return true;
}

bool derniere_elimination_dans_l_ordre() { return dans_l_ordre; }

bool retro_substitution_dans_l_ordre(std::vector<double>& b, int32_t rang, std::vector<double>& y)
{
    if (!dans_l_ordre || rang != ordre.rang || b.size() < taille(rang)) return false;
    // Every value past the rank is 0, as are those the loop below writes before it does.
    if (y.size() != b.size())
        y.assign(b.size(), 0.0);
    else {
        y[0] = 0.0;
        std::fill(y.begin() + static_cast<std::ptrdiff_t>(rang) + 1, y.end(), 0.0);
    }
    // Entry r of record u (u > r) is the block's: those outside the pattern are zeros, and
    // b - y·(±0.0) is b bit for bit unless b is -0.0. A difference of doubles that is a zero is
    // +0.0 unless the first is -0.0 and the second +0.0, so a sum that does not start at -0.0
    // never is -0.0 and takes the unknowns in the pattern alone; one that does takes every
    // unknown after r, as the full back-substitution does.
    const int32_t ligne = static_cast<int32_t>(taille(ordre.ne));
    const double* a = ordre.systeme.data();
    const int32_t* equations = ordre.equations.data();
    const int32_t* colonnes = ordre.colonnes.data();
    const int32_t* position = ordre.colonnes_position.data();
    double* valeurs = y.data();
    for (int32_t r = rang; r >= 1; --r) {
        const pivot_plan& p = ordre.pivots[static_cast<size_t>(r)];
        double br = b[static_cast<size_t>(r)];
        if (std::bit_cast<uint64_t>(br) == zero_negatif)
            for (int32_t u = r + 1; u <= rang; ++u) br -= valeurs[u] * a[u * ligne + equations[r]];
        else
            for (int32_t j = p.debut_colonnes; j < p.fin_colonnes; ++j)
                br -= valeurs[colonnes[j]] * a[position[j]];
        b[static_cast<size_t>(r)] = br;
        valeurs[r] = verifie_fini(br / a[p.position]);
    }
    return true;
}

bool ecrit_triangle_dans_l_ordre(matrice_systeme& m)
{
    const int32_t rang = ordre.rang;
    if (!dans_l_ordre || m.size() < taille(rang)) return false;
    for (int32_t k = 1; k <= rang; ++k)
        if (!m[static_cast<size_t>(k)] || m[static_cast<size_t>(k)]->valeurs.size() < taille(k))
            return false;
    // The records no longer hold the system as it was built.
    records_a_rendre = false;
    const size_t ligne = taille(ordre.ne);
    for (int32_t k = 1; k <= rang; ++k) {
        const double* copie = ordre.systeme.data() + static_cast<size_t>(k) * ligne;
        double* cible = m[static_cast<size_t>(k)]->valeurs.data();
        for (int32_t i = 1; i <= k; ++i) cible[i] = copie[ordre.equations[i]];
    }
    return true;
}

int32_t triangule_global_ordre_garde(matrice_systeme& m, std::vector<double>& b, int32_t ne,
                                     int32_t nu)
{
    ordre.valide = false;
    dans_l_ordre = false;
    records_a_rendre = false;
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
    ordre.n_echanges_records =
        echanges_vers(ordre.inconnues.data(), nu, ordre.echanges_records.data());
    ordre.n_echanges_equations =
        echanges_vers(ordre.equations.data(), ne, ordre.echanges_equations.data());
    oublie_motif();
    ordre.valide = true;
    return rang;
}

int32_t triangule_global_ordre_repris(matrice_systeme& m, std::vector<double>& b, int32_t ne,
                                      int32_t nu)
{
    dans_l_ordre = false;
    records_a_rendre = false;
    const bool restreinte = ecritures.annoncees;
    ecritures.annoncees = false;
    if (!ordre.valide || ordre.ne != ne || ordre.nu != nu ||
        !copie_dans_l_ordre(m, b, restreinte) || !elimine_dans_l_ordre())
        return triangule_global_ordre_garde(m, b, ne, nu);
    ecrit_dans_le_systeme(m, b);
    dans_l_ordre = true;
    return ordre.rang;
}

}  // namespace vorta
