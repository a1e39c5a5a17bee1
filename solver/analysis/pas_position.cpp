// The ordinary position step. A study's first position closes the mechanism where its driven
// motions start and solves velocities and accelerations there; each later position integrates
// one step. A dynamic study then asks the joints and brakes for the events of the step and
// switches their states, the step shortened onto the event; a brake that sticks leaves its
// zero-length step to the next position.
#include "pas_position.h"

#include "cinematique.h"
#include "coordonnees.h"
#include "echec.h"
#include "evenements.h"
#include "freins.h"
#include "mise_en_calcul.h"
#include "mobilite.h"
#include "module_state.h"
#include "systeme_global.h"

namespace vorta {
namespace {

int32_t premiere_position(Tmecanisme& mecanisme, Tcalcul& calcul, int32_t& evenements)
{
    if (analyse_mobilite(mecanisme, calcul, 0.0, true) < 0) return -1;
    if (mecanisme.type_etude == etude_geometrique)
        return analyse_mobilite(mecanisme, calcul, 0.0, true) < 0 ? -1 : 0;
    const bool dynamique = mecanisme.type_etude == etude_dynamique;
    if (dynamique) prepare_freins(mecanisme, calcul);
    int32_t resultat = 0;
    for (int32_t tour = 0; tour <= mecanisme.nb_liaisons; ++tour) {
        if (analyse_mobilite(mecanisme, calcul, 0.0, true) < 0) return -1;
        resultat = calcul_efforts_iteratif(mecanisme, calcul, Tsolution::avance, 0.0);
        if (resultat < 0) return -1;
        if (!dynamique) break;
        evenements = etats_contact(mecanisme, calcul, false, calcul.pas_calcul);
        if (evenements == 0) break;
    }
    return resultat;
}

int32_t position_suivante_integree(Tmecanisme& mecanisme, Tcalcul& calcul, int32_t& evenements,
                                   bool& frein_dans_la_position)
{
    const int32_t resultat = pas_integration(mecanisme, calcul, calcul.pas_calcul);
    if (resultat < 0 || mecanisme.type_etude != etude_dynamique) return resultat;
    evenements = etats_contact(mecanisme, calcul, true, calcul.pas_calcul);
    // A brake released and a later one stuck at the same instant: the stuck brake is solved
    // within this position, at the located instant. A stick alone keeps a position of its own.
    if (evenements > 0 && calcul.sous_mode_calcul == sous_mode_frein_bloque) {
        copie_etat(precedent, courant);
        calcul.temps_courant += calcul.pas_calcul;
        pas_frein_bloque(mecanisme, calcul);
        frein_dans_la_position = true;
    }
    return resultat;
}

}  // namespace

int32_t pas_position(Tmecanisme& mecanisme, Tcalcul& calcul)
{
    int32_t resultat = -1;
    const structure_figee structure;
    try {
        int32_t evenements = 0;
        bool frein_dans_la_position = false;
        resultat =
            calcul.numero_position == 0
                ? premiere_position(mecanisme, calcul, evenements)
                : position_suivante_integree(mecanisme, calcul, evenements, frein_dans_la_position);
        if (resultat < 0) return resultat;
        // The brake's step solved within the position has moved the time on to the instant
        // and set the step that brings it back onto the positions' grid.
        if (frein_dans_la_position) return resultat;
        // A brake stuck during the step ends the position at the sticking instant, solved with
        // the brake still slipping; the next position is the brake's own zero-length step.
        if (calcul.numero_position > 0) calcul.temps_courant += calcul.pas_calcul;
        if (evenements == 0) calcul.pas_calcul = calcul.pas_nominal;
        // A brake released at a located instant: the study's positions stay on its grid.
        if (calcul.numero_position > 0 && evenements > 0) pas_jusqu_a_position();
    } catch (...) {
        journal_erreur("Pas_position");
    }
    return resultat;
}

}  // namespace vorta
