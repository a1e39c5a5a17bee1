// What the dense eliminations (algebre.cpp) keep from one elimination to the next: their working
// space, so that a step allocates nothing, and the equations last found for small systems. The
// model layer's work record, one instance `travail_algebre` beside the module state's records
// (module_state.cpp).
#pragma once

namespace vorta {

struct etat_algebre {};

extern etat_algebre travail_algebre;

}  // namespace vorta
