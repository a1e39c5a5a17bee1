// Module state of the solver: the one mechanism of a loaded library (parts, joints, loads,
// driven motions, hyperstatic components, chains), its study settings and host callbacks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "echec.h"
#include "vorta64.h"

namespace vorta {

class Tpiece;
class Tlsn_liaison;
class TEffort;
struct Tmobilite;
struct Thyperstaticite;
struct chn_struct;
struct chm_struct;

// A 1-based table of objects; entry 0 is never used. Entries are shared pointers so that the
// module state can declare, empty and destroy the tables without seeing the object classes:
// the deleter is fixed where an object is created.
template <class T>
using table_objets = std::vector<std::shared_ptr<T>>;

// Directories end with the platform separator "/" once init_donnees stored them.
extern std::string repertoire_solveur;
extern std::string repertoire_travail;
extern std::string fichier_mecanisme;   // repertoire_travail + name + ".VOR"
extern std::string fichier_aide;        // repertoire_solveur + "vorta.hlp"

extern uint8_t type_etude;              // code_etude
extern int32_t nb_positions;
extern double duree_etude;              // s
extern int32_t numero_position;         // last computed position, -1 after R_a_Z
extern double temps_courant;            // s
extern double temps_formule;            // value of T in the formula language

extern int32_t nb_pieces;
extern table_objets<Tpiece> pieces;
extern int32_t nb_liaisons;
extern table_objets<Tlsn_liaison> liaisons;
extern int32_t nb_efforts;
extern table_objets<TEffort> efforts;

// Driven motions 1..degre_mobilite, then the spare records of unilateral and contact joints.
extern int32_t degre_mobilite;
extern table_objets<Tmobilite> mobilites;
extern int32_t nb_mobilites_libres;
extern int32_t degre_hyperstaticite;
extern table_objets<Thyperstaticite> hyperstaticites;

// Chains of the structure graph: closed chains 1..nb_chaines_fermees, then the open ones;
// paths from the frame in chemins.
extern int32_t nb_chaines;
extern int32_t nb_chaines_fermees;
extern table_objets<chn_struct> chaines;
extern int32_t nb_chemins;
extern table_objets<chm_struct> chemins;

extern uint8_t mode_calcul;             // step routine of position_suivante
extern uint8_t sous_mode_calcul;
extern int32_t nb_inconnues_statiques;  // static unknowns of the joints
extern int32_t nb_inconnues_efforts;    // static unknowns of the unknown loads
extern int32_t nb_liaisons_frottement;  // joints with friction
extern bool cinematique_determinee;     // the chosen driven motions determine the kinematics
extern bool statique_possible;          // the force study is possible
extern double tolerance_position;       // convergence of the loop closure, contact distance

// Host callbacks; null until msg_callback and spl_callback ran.
extern fonction_message message_hote;
extern fonction_courbe courbe_hote;

// Study defaults restored by init_donnees and R_a_Z.
constexpr uint8_t type_etude_defaut = etude_mixte;
constexpr int32_t nb_positions_defaut = 1;
constexpr double duree_etude_defaut = 1.0;        // s
// Loop-closure convergence and contact distance, m: well under a CAD model's precision.
constexpr double tolerance_position_defaut = 1e-7;

// Resets the study and model counts as init_donnees does (nothing is freed).
void reinitialise_donnees();
// Frees the model and its records and restores the default study, as R_a_Z does.
void remise_a_zero();

// Entry n of a table holding nombre objects; a raised failure when n lies outside
// 1..nombre or the slot is empty, so that a wrong number never reads past the table.
template <class T>
T& element(const table_objets<T>& table, int32_t n, int32_t nombre)
{
    if (n < 1 || n > nombre || static_cast<size_t>(n) >= table.size() || !table[n])
        throw echec_calcul(message_hors_limites);
    return *table[n];
}

// Removes entry n of a 1-based table holding nombre objects: later entries move down by one,
// the last slot is emptied and nombre is lowered. Out-of-range n raises a failure.
template <class T>
void supprime_element(table_objets<T>& table, int32_t& nombre, int32_t n)
{
    if (n < 1 || n > nombre || static_cast<size_t>(nombre) >= table.size())
        throw echec_calcul(message_hors_limites);
    for (int32_t i = n; i < nombre; ++i)
        table[i] = std::move(table[i + 1]);
    table[nombre].reset();
    --nombre;
}

}  // namespace vorta
