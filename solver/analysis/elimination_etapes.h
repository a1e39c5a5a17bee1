// Elimination of the global system across the stages of one integration step. The systems of
// the four Runge-Kutta stages of a step differ only by the motion over a fraction of the step,
// so the pivots that total pivoting picks at the first stage remain good pivots at the
// following ones. The first stage eliminates with total pivoting and keeps where its pivots
// came from; the later stages eliminate in that order without searching, each pivot checked
// against the entries below it in its unknown (threshold partial pivoting) and the unknowns
// left past the rank checked to be absent from the system. When a check fails the stage
// eliminates with total pivoting instead, and keeps the new order.
#pragma once

#include <cstdint>
#include <vector>

#include "algebre.h"

namespace vorta {

// Total pivoting, exactly as triangule_global (same pivots, same result bit for bit), keeping
// the order of its pivots for the stages that follow.
int32_t triangule_global_ordre_garde(matrice_systeme& m, std::vector<double>& b, int32_t ne,
                                     int32_t nu);

// Elimination in the kept order when it holds for this system; else as
// triangule_global_ordre_garde. The rank, as triangule_global. In the kept order, the records
// (record 0's entries with them) and the right-hand side are left in that order, b reduced; the
// triangle is kept aside for retro_substitution_dans_l_ordre, and written into the records only
// by ecrit_triangle_dans_l_ordre.
int32_t triangule_global_ordre_repris(matrice_systeme& m, std::vector<double>& b, int32_t ne,
                                      int32_t nu);

// Back-substitution of the system the last triangule_global_ordre_repris eliminated in the kept
// order, as retro_substitution over that triangle (the same values bit for bit, b reduced in
// place alike), passing over the entries of the triangle outside the kept pattern. False, with
// nothing done, when the last elimination did not run in the kept order or its rank is not rang.
bool retro_substitution_dans_l_ordre(std::vector<double>& b, int32_t rang, std::vector<double>& y);

// Writes the triangle of the last elimination in the kept order into the records it left
// (entries 1..k of record k, k up to the rank), for a reader of the records such as
// retro_substitution. False, with nothing done, when the last elimination did not run in the
// kept order or m does not hold its records.
bool ecrit_triangle_dans_l_ordre(matrice_systeme& m);

// Puts the records the last elimination in the kept order exchanged back in the places the build
// gave them (record 0's entries with them), when m is the system it eliminated and nothing of
// this module wrote into its records since (the caller exchanges none of them in between): m is
// then the system as it was built, entry for entry, since the elimination in the kept order
// writes into its working copy only. Once only per elimination; false, with nothing done,
// otherwise.
bool rend_records_construits(matrice_systeme& m);

// Forgets the records the last elimination in the kept order left (something may have written
// into them): rend_records_construits then gives nothing back.
void oublie_records_laisses();

// What the build of the system the next triangule_global_ordre_repris eliminates says of the
// entries it wrote, every other equation entry of its records being +0.0: `ecrites` when it
// noted them (kept for the builds after it), or none with `memes` when it wrote the entries of
// the build whose notes were given last. The check of the entries outside the kept pattern then
// reads those entries alone. For the next elimination only; without it every entry is checked.
void entrees_du_prochain_systeme(const entrees_ecrites* ecrites, bool memes);

// Forgets the kept order: the next elimination in the kept order searches again.
void oublie_ordre_pivots();

// Whether the last triangule_global_ordre_repris eliminated in the kept order (rather than
// searching with total pivoting).
bool derniere_elimination_dans_l_ordre();

// A pivot of the kept order is taken again when it is at least this fraction of the largest
// entry below it in its unknown: each step then grows the entries by at most 1 + 1/fraction.
constexpr double fraction_pivot_repris = 0.5;

}  // namespace vorta
