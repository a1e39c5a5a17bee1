// Module state of the solver and its two resets: the one done by init_donnees (counts and
// study only) and the one done by R_a_Z (the model is freed).
#include "module_state.h"

#include "algebre_etat.h"
#include "choix_etude.h"

namespace vorta {

Tmecanisme mecanisme;
Tcalcul calcul;
etat_algebre travail_algebre;

namespace {

void etude_par_defaut()
{
    mecanisme.type_etude = type_etude_defaut;
    mecanisme.nb_positions = nb_positions_defaut;
    mecanisme.duree_etude = duree_etude_defaut;
    calcul.nb_mobilites_libres = 0;
    calcul.statique_possible = true;
    calcul.temps_formule = 0.0;
}

}  // namespace

void reinitialise_donnees()
{
    etude_par_defaut();
    mecanisme.nb_pieces = 0;
    mecanisme.nb_liaisons = 0;
    mecanisme.nb_efforts = 0;
    mecanisme.degre_mobilite = 0;
    mecanisme.degre_hyperstaticite = 0;
    mecanisme.tolerance_position = tolerance_position_defaut;
}

void remise_a_zero()
{
    mecanisme.pieces.clear();
    mecanisme.liaisons.clear();
    mecanisme.efforts.clear();
    mecanisme.mobilites.clear();
    mecanisme.hyperstaticites.clear();
    mecanisme.nb_pieces = 0;
    mecanisme.nb_liaisons = 0;
    mecanisme.nb_efforts = 0;
    mecanisme.degre_mobilite = 0;
    mecanisme.degre_hyperstaticite = 0;
    // The driven motions a run held belong to the model just freed: a new model's choices
    // must not be replaced by them.
    oublie_mobilites();
    etude_par_defaut();
    calcul.numero_position = -1;
}

}  // namespace vorta
