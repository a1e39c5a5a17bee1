// Reference elimination with total pivoting for the equivalence test: the straightforward
// routine the solver used before its elimination was made faster, kept unchanged as an oracle.
#pragma once

#include <cstdint>
#include <vector>

#include "algebre.h"

namespace vorta::reference {

// Same contract as vorta::elimine_pivot_total: scans equations (outer) then unknowns (inner)
// for every pivot, and visits the records from n down to r to eliminate.
int32_t elimine_pivot_total(matrice_systeme& m, std::vector<double>& b, int32_t ne, int32_t n,
                            const regle_elimination& regle,
                            std::vector<Ac_bloc_ptr>* colonnes = nullptr);

}  // namespace vorta::reference
