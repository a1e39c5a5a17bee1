// Module state of the solver and its two resets: the one done by init_donnees (counts and
// study only) and the one done by R_a_Z (the model is freed).
#include "module_state.h"

namespace vorta {

std::string repertoire_solveur;
std::string repertoire_travail;
std::string fichier_mecanisme;
std::string fichier_aide;

uint8_t type_etude = 0;
int32_t nb_positions = 0;
double duree_etude = 0.0;
int32_t numero_position = 0;
double temps_courant = 0.0;
double temps_formule = 0.0;

int32_t nb_pieces = 0;
table_objets<Tpiece> pieces;
int32_t nb_liaisons = 0;
table_objets<Tlsn_liaison> liaisons;
int32_t nb_efforts = 0;
table_objets<TEffort> efforts;

int32_t degre_mobilite = 0;
table_objets<Tmobilite> mobilites;
int32_t nb_mobilites_libres = 0;
int32_t degre_hyperstaticite = 0;
table_objets<Thyperstaticite> hyperstaticites;

int32_t nb_chaines = 0;
int32_t nb_chaines_fermees = 0;
table_objets<chn_struct> chaines;
int32_t nb_chemins = 0;
table_objets<chm_struct> chemins;

uint8_t mode_calcul = 0;
uint8_t sous_mode_calcul = 0;
int32_t nb_inconnues_statiques = 0;
int32_t nb_inconnues_efforts = 0;
int32_t nb_liaisons_frottement = 0;
bool cinematique_determinee = false;
bool statique_possible = false;
double tolerance_position = 0.0;

fonction_message message_hote = nullptr;
fonction_courbe courbe_hote = nullptr;

namespace {

void etude_par_defaut()
{
    type_etude = type_etude_defaut;
    nb_positions = nb_positions_defaut;
    duree_etude = duree_etude_defaut;
    nb_mobilites_libres = 0;
    statique_possible = true;
    temps_formule = 0.0;
}

}  // namespace

void reinitialise_donnees()
{
    etude_par_defaut();
    nb_pieces = 0;
    nb_liaisons = 0;
    nb_efforts = 0;
    degre_mobilite = 0;
    degre_hyperstaticite = 0;
    tolerance_position = tolerance_position_defaut;
}

void remise_a_zero()
{
    pieces.clear();
    liaisons.clear();
    efforts.clear();
    mobilites.clear();
    hyperstaticites.clear();
    nb_pieces = 0;
    nb_liaisons = 0;
    nb_efforts = 0;
    degre_mobilite = 0;
    degre_hyperstaticite = 0;
    etude_par_defaut();
    numero_position = -1;
}

}  // namespace vorta
