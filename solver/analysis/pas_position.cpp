// The ordinary position step. A study's first position closes the mechanism where its driven
// motions start and solves velocities and accelerations there; each later position predicts
// the coordinates one nominal step on, closes the cycles and solves again.
#include "pas_position.h"

#include "echec.h"
#include "mise_en_calcul.h"
#include "mobilite.h"
#include "module_state.h"
#include "systeme_global.h"

namespace vorta {
namespace {

// The velocity solution at time offset `decalage` from the current time (positions first),
// then the global solution that moves the mechanism on. -1 when either fails.
int32_t etape_finale(Tmecanisme& mecanisme, Tcalcul& calcul, double decalage)
{
    calcul.temps_formule = calcul.temps_courant + decalage;
    if (analyse_mobilite(mecanisme, calcul, decalage, true) < 0) return -1;
    return calcul_efforts_iteratif(mecanisme, calcul, Tsolution::avance, decalage);
}

int32_t premiere_position(Tmecanisme& mecanisme, Tcalcul& calcul)
{
    calcul.temps_formule = calcul.temps_courant;
    if (analyse_mobilite(mecanisme, calcul, 0.0, true) < 0) return -1;
    if (mecanisme.type_etude == etude_geometrique)
        return analyse_mobilite(mecanisme, calcul, 0.0, true) < 0 ? -1 : 0;
    return etape_finale(mecanisme, calcul, 0.0);
}

}  // namespace

int32_t pas_integration(Tmecanisme& mecanisme, Tcalcul& calcul, double h)
{
    return etape_finale(mecanisme, calcul, h) < 0 ? -1 : 0;
}

int32_t pas_position(Tmecanisme& mecanisme, Tcalcul& calcul)
{
    int32_t resultat = -1;
    try {
        resultat = calcul.numero_position == 0
                       ? premiere_position(mecanisme, calcul)
                       : pas_integration(mecanisme, calcul, calcul.pas_calcul);
        if (resultat < 0) return resultat;
        if (calcul.numero_position > 0) calcul.temps_courant += calcul.pas_calcul;
        calcul.pas_calcul = calcul.pas_nominal;
    } catch (...) {
        journal_erreur("Pas_position");
    }
    return resultat;
}

}  // namespace vorta
