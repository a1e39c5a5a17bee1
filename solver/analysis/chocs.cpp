#include "chocs.h"
namespace vorta {
int32_t traitement_choc(Tmecanisme&, Tcalcul&) { return -1; }
int32_t relache_apres_choc(Tmecanisme&, Tcalcul&) { return -1; }
}  // namespace vorta
