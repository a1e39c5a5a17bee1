// The static matrix of the mechanism (each moving part's equilibrium in its joints' force
// components), the check of the chosen hyperstatic components, and the search for joint-kind
// changes that lower the hyperstatism without adding a mobility.
#pragma once

#include <cstdint>

#include "records.h"

namespace vorta {

// Rank of the static matrix for the joints' current kinds.
int32_t rang_statique();

// 0 when the imposed hyperstatic components leave the other joint force components
// determined; otherwise minus the number of those left undetermined.
int32_t compte_composantes_incorrectes();

// The search over the orders in which the joints selected by `parametres` (indexed by joint
// number; 1 or -1 chooses the relaxation of a pivot or a fixed joint, 0 leaves the joint out)
// are relaxed: the number of solutions whose hyperstatism is at most `degre_max`, or -1 after
// a message when the mechanism cannot be searched. A search that fails raises; every joint has
// its kind back afterwards in every case.
int32_t analyse_hyperstatique(const int32_t* parametres, int32_t degre_max);

// Copies solution n (0 the unchanged mechanism) into the host record: its five counts, then
// the host code of every joint's kind. 1, or 0 when there is no such solution.
int32_t copie_solution_hyperstatique(int32_t n, solution_hyper_struct& solution);

}  // namespace vorta
