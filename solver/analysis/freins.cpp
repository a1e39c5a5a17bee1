// Brakes of a dynamic study.
#include "freins.h"

namespace vorta {

void prepare_freins(Tmecanisme&, Tcalcul&) {}
int32_t evenements_freins(Tmecanisme&, Tcalcul&) { return 0; }
int32_t applique_evenements_freins(Tmecanisme&, Tcalcul&) { return 0; }
int32_t pas_frein_bloque(Tmecanisme&, Tcalcul&) { return 1; }
double valeur_frein_examine(int32_t, double&, double) { return 0.0; }

}  // namespace vorta
