// The structure graph of the module's mechanism: its parts and joints analysed as a graph,
// the chains and paths published into the module state.
#pragma once

#include <cstdint>
#include <vector>

#include "module_state.h"

namespace vorta {

// The structure graph of the module's mechanism. analyse_rerero publishes nb_chaines,
// nb_chaines_fermees and chaines when it succeeds (a failed analysis leaves them as they
// were); construit_chemins then publishes nb_chemins and chemins.
bool analyse_rerero(const Tmecanisme& mecanisme, Tcalcul& calcul);
bool construit_chemins(const Tmecanisme& mecanisme, Tcalcul& calcul);
// Tree path from the frame to part p in the last analysed graph.
bool chemin_piece(std::int32_t p, std::int32_t& nombre, std::vector<std::int32_t>& liste);

}  // namespace vorta
