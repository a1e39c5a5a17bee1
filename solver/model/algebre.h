// Dense linear algebra of the solver: systems stored per unknown, Gaussian elimination with
// total pivoting (kinematic, global and shock rules), back-substitution, a 3×3 solver and the
// Newton recovery of Cardan angles from a rotation matrix.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "vecteurs.h"

namespace vorta {

// One unknown of a system: entries 1..NE are its coefficients in the equations, then its
// identity: NE+1 joint (or load) number, NE+2 component code, NE+3 unknown type (1 kinematic,
// 2 static, 3 load intensity) and NE+4 driven-motion mark, stored as doubles and read by
// truncation.
struct Mc_bloc_struct {
    std::vector<double> valeurs;
};
using Mc_bloc_ptr = std::unique_ptr<Mc_bloc_struct>;

// A system matrix: records 1..NU, one per unknown (record 0 is the global system's extra
// record carried along equation exchanges).
using matrice_systeme = std::vector<Mc_bloc_ptr>;

// Column record of an unknown of the kinematic system: its unit twist at the global origin
// (rotation part, then moment part), its joint number and component code.
struct Ac_bloc_struct {
    double valeurs[8] = {};
};
using Ac_bloc_ptr = std::unique_ptr<Ac_bloc_struct>;

// Identity entries after the NE equation entries of a record.
enum entree_identite : int32_t {
    entree_liaison = 1,
    entree_composante = 2,
    entree_type = 3,
    entree_mobilite = 4,
};
constexpr int32_t nb_entrees_identite = 4;

// Stop rules of the eliminations: the pivot search stops on the largest remaining magnitude.
// Kinematic system: pivots of 1e-8 and more are kept (the structure tolerance: rows of unit
// twists and lever arms of order 1, where a true dependency leaves rounding near 1e-15 and an
// independent row a pivot of order 1).
constexpr double seuil_pivot_cinematique = 1e-8;
// Global system: pivots must exceed 1e-10 (force and acceleration rows are scaled by masses
// and lever arms, so a smaller threshold than the kinematic one).
constexpr double seuil_pivot_global = 1e-10;
// Shock system: pivots must exceed 1e-8 (velocity-level rows, scaled as the kinematic ones).
constexpr double seuil_pivot_choc = 1e-8;
// 3×3 solver: pivots below 1e-8 make the matrix singular (frame and inertia matrices whose
// entries are of order 1, as the kinematic system's).
constexpr double seuil_pivot_3 = 1e-8;

// How an elimination stops and exchanges its unknowns.
struct regle_elimination {
    double seuil;
    bool rejette_seuil;        // a pivot equal to the threshold stops the elimination
    bool echange_par_entrees;  // unknowns exchanged entry by entry over 1..NE+4
    bool avec_record_0;        // record 0 follows the equation exchanges
};
inline constexpr regle_elimination regle_cinematique = {seuil_pivot_cinematique, false, false,
                                                        false};
inline constexpr regle_elimination regle_globale = {seuil_pivot_global, true, false, true};
inline constexpr regle_elimination regle_choc = {seuil_pivot_choc, true, true, true};

// Gaussian elimination with total pivoting of the system (m, b) with ne equations and n
// unknowns, in place; the rank (number of pivots). At step r the pivot is the largest
// magnitude over equations r..ne (outer) and unknowns r..n (inner), the first met on ties; its
// equation and unknown are exchanged with r (colonnes, when given, follows the unknowns).
// The search keeps the maximum of every record over the remaining equations and rescans a
// record only when the entry holding its maximum moved or changed; entries whose factor is
// exactly zero are not touched. A non-finite coefficient raises a failure (the one of the first
// such entry in the search order).
int32_t elimine_pivot_total(matrice_systeme& m, std::vector<double>& b, int32_t ne, int32_t n,
                            const regle_elimination& regle,
                            std::vector<Ac_bloc_ptr>* colonnes = nullptr);

// Which entries of an eliminated system may hold something else than +0.0: for each record at
// position u (1..n), mots words of bits, bit e of word e / 64 for equation e (1..ne), in
// bits[u * mots ..]. Every other equation entry of records 1..n is +0.0.
// The same by equation: for each equation e (1..ne), mots_lignes words of bits, bit u for the
// record at position u, in lignes[e * mots_lignes ..].
struct presence_elimination {
    int32_t mots = 0;
    int32_t n = 0;
    std::vector<uint64_t> bits;
    int32_t ne = 0;
    int32_t mots_lignes = 0;
    std::vector<uint64_t> lignes;
    // Whether every entry of the ne equations and n records is marked (as a small system's
    // elimination leaves it), so that the next one of the same size has nothing to write.
    bool tout_present = false;
    // Whether the report is kept by equation too (lignes); a reader of the records' bits alone
    // turns it off.
    bool par_equations = true;
};

// Where the records of a system may hold something else than +0.0, as it was written: a few
// runs of equations per record position (1..n), in increasing order and apart; every entry
// outside them is +0.0. A run that does not follow the last one merges the record's runs.
struct entrees_ecrites {
    struct plage {
        int32_t premiere;
        int32_t derniere;
    };
    static constexpr int32_t plages_max = 4;
    std::vector<std::array<plage, plages_max>> plages;
    std::vector<int32_t> nombre;
    // Whether the runs are kept (otherwise nothing is known and every entry is read).
    bool tenues = false;
    // The same as bits, one word per record, while every equation noted is below 64.
    std::vector<uint64_t> mots;
    bool mots_tenus = false;

    // No run for records 1..n, the runs kept from now on when asked.
    void vide(int32_t n, bool tenir)
    {
        tenues = tenir;
        mots_tenus = tenir;
        if (!tenir) return;
        plages.resize(static_cast<size_t>(n) + 1);
        nombre.assign(static_cast<size_t>(n) + 1, 0);
        mots.assign(static_cast<size_t>(n) + 1, 0);
    }
    // Equations premiere..derniere of record u may have been written.
    void note(int32_t u, int32_t premiere, int32_t derniere)
    {
        if (!tenues || premiere > derniere) return;
        if (premiere < 0 || derniere > 63)
            mots_tenus = false;
        else
            mots[static_cast<size_t>(u)] |=
                (~uint64_t{0} >> (63 - derniere)) & (~uint64_t{0} << premiere);
        auto& p = plages[static_cast<size_t>(u)];
        int32_t& k = nombre[static_cast<size_t>(u)];
        if (k == 0) {
            p[k++] = {premiere, derniere};
        } else if (premiere >= p[k - 1].premiere && premiere <= p[k - 1].derniere + 1) {
            p[k - 1].derniere = std::max(derniere, p[k - 1].derniere);
        } else if (premiere < p[0].premiere) {
            p[0] = {premiere, std::max(derniere, p[k - 1].derniere)};
            k = 1;
        } else if (premiere > p[k - 1].derniere + 1 && k < plages_max) {
            p[k++] = {premiere, derniere};
        } else {
            // Within or next to the last run's reach: the runs from the first one holding
            // premiere on merge into one.
            int32_t i = k - 1;
            while (i > 0 && premiere <= p[i - 1].derniere + 1) --i;
            p[i] = {std::min(p[i].premiere, premiere), std::max(derniere, p[k - 1].derniere)};
            k = i + 1;
        }
    }
};

// The same elimination, telling which entries it may have left nonzero (its storage is
// reused from one call to the next); ecrites, when given, tells where the records may hold
// something else than +0.0 (the search of the first step reads those entries only).
int32_t elimine_pivot_total(matrice_systeme& m, std::vector<double>& b, int32_t ne, int32_t n,
                            const regle_elimination& regle, presence_elimination& non_nulles,
                            const entrees_ecrites* ecrites = nullptr);

// The three eliminations of the solver's systems; each returns the rank.
inline int32_t triangule_cinematique(matrice_systeme& m, std::vector<double>& b,
                                     std::vector<Ac_bloc_ptr>& colonnes, int32_t ne, int32_t n)
{
    return elimine_pivot_total(m, b, ne, n, regle_cinematique, &colonnes);
}
inline int32_t triangule_global(matrice_systeme& m, std::vector<double>& b, int32_t ne, int32_t nu)
{
    return elimine_pivot_total(m, b, ne, nu, regle_globale);
}
inline int32_t triangule_global(matrice_systeme& m, std::vector<double>& b, int32_t ne, int32_t nu,
                                presence_elimination& non_nulles,
                                const entrees_ecrites* ecrites = nullptr)
{
    return elimine_pivot_total(m, b, ne, nu, regle_globale, non_nulles, ecrites);
}
inline int32_t triangule_choc(matrice_systeme& m, std::vector<double>& b, int32_t ne, int32_t nu)
{
    return elimine_pivot_total(m, b, ne, nu, regle_choc);
}

// Exchanges unknowns a and b: their record pointers.
void echange_inconnues(matrice_systeme& m, int32_t a, int32_t b);
// Exchanges equations e1 and e2: their entries in records premier..dernier, in record 0 when
// asked, and in the right-hand side.
void echange_equations(matrice_systeme& m, std::vector<double>& second_membre, int32_t e1,
                       int32_t e2, int32_t premier, int32_t dernier, bool avec_record_0);

// Back-substitution of an eliminated system: the values y[1..rang] of unknowns 1..rang (the
// result has max(ne, rang) + 1 entries; the others are 0). The right-hand side entries
// 1..rang are reduced in place as the substitution goes. A non-finite value raises a failure.
std::vector<double> retro_substitution(const matrice_systeme& m, std::vector<double>& b,
                                       int32_t rang);
// The same into y, whose storage is reused from one call to the next.
void retro_substitution(const matrice_systeme& m, std::vector<double>& b, int32_t rang,
                        std::vector<double>& y);

// The same, passing over the entries that the elimination reported as +0.0 (the result is the
// same bit for bit).
void retro_substitution(const matrice_systeme& m, std::vector<double>& b, int32_t rang,
                        std::vector<double>& y, const presence_elimination& non_nulles);

// The first unknown among records 1..n whose joint and component entries, truncated, equal
// liaison and composante; -1 when none does.
int32_t cherche_inconnue(const matrice_systeme& m, int32_t ne, int32_t liaison, int32_t composante,
                         int32_t n);

// Argument of gauss_pivot_total: rows 1..3 the matrix, row 4 the column labels (1.0, 2.0, 3.0
// from the caller), permuted with the columns.
struct systeme_3 {
    vecteur_3 lignes[4];

    vecteur_3& operator[](int i) { return lignes[i - 1]; }
    const vecteur_3& operator[](int i) const { return lignes[i - 1]; }
};

// Solves the 3×3 system with total pivoting: true and x[label] filled when three pivots of at
// least seuil_pivot_3 were found; false with x untouched otherwise. b is reduced in place.
bool gauss_pivot_total(vecteur_3& x, vecteur_3& b, systeme_3& s);

// Newton iteration from the given angles towards Cardan angles a1, a2, a3 (x, then y, then z)
// whose rotation Rx·Ry·Rz matches the target (row by row) in its entries 13, 21 and 32. Stops
// when both the step and the residual sum below 1e-4, after 51 updates, or when the Jacobian
// is singular, keeping the angles of its last update.
void angles_cardan(std::array<double, 9> cible, vecteur_3& angles);
// The same iteration on the three entries of the target it reads: t13 = cible[2],
// t21 = cible[3], t32 = cible[7].
void angles_cardan(double t13, double t21, double t32, vecteur_3& angles);
// Cardan angles near those of the target rotation Rx·Ry·Rz (rows of the matrix) brought to it
// through the whole matrix: the three entries angles_cardan matches hardly move with a1 or a3
// near their quarter turns, where its iteration stops up to some 1e-4 rad off. Each step turns
// the rotation left over into the angles' increments through the Cardan rates. The angles stay
// as they are when that rotation exceeds 1e-2 rad or |cos a2| is below 1e-2 (the lock).
void affine_angles_cardan(const matrice_3& cible, vecteur_3& angles);
// Cardan angles of the target rotation Rx·Ry·Rz (rows of the matrix) in closed form, on the
// solution (a2 or π − a2) and the whole turns nearest to the given angles, which they replace:
// true; false, the angles untouched, when |cos a2| is below 1e-2 (the lock), where a1 and a3
// are no longer told apart.
bool angles_cardan_directs(const matrice_3& cible, vecteur_3& angles);

}  // namespace vorta
