// Module state of the solver, in two records: the mechanism the host builds (parts, joints,
// loads, driven motions, study settings, host callbacks) and the calculation a run computes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "algebre.h"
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
class Tgraphe_structure;
enum Ttype_liaison : uint8_t;

// A 1-based table of objects; entry 0 is never used. Entries are shared pointers so that the
// module state can declare, empty and destroy the tables without seeing the object classes:
// the deleter is fixed where an object is created.
template <class T>
using table_objets = std::vector<std::shared_ptr<T>>;

// The mechanism: what the host builds through the exports (directories and file names, the
// study it asks for, the parts, joints and loads, the driven motions and hyperstatic
// components with the host's choices, the tolerance and the host callbacks). One instance,
// `mecanisme`, for the one mechanism of a loaded library.
struct Tmecanisme {
    // Directories end with the platform separator "/" once init_donnees stored them.
    std::string repertoire_solveur;
    std::string repertoire_travail;
    std::string fichier_mecanisme;  // repertoire_travail + name + ".VOR"
    std::string fichier_aide;       // repertoire_solveur + "vorta.hlp"

    uint8_t type_etude = 0;  // code_etude
    int32_t nb_positions = 0;
    double duree_etude = 0.0;  // s

    int32_t nb_pieces = 0;
    table_objets<Tpiece> pieces;
    int32_t nb_liaisons = 0;
    table_objets<Tlsn_liaison> liaisons;
    int32_t nb_efforts = 0;
    table_objets<TEffort> efforts;

    // Driven motions 1..degre_mobilite, then the spare records of unilateral and contact
    // joints; the analyses size them, the host chooses among them.
    int32_t degre_mobilite = 0;
    table_objets<Tmobilite> mobilites;
    int32_t degre_hyperstaticite = 0;
    table_objets<Thyperstaticite> hyperstaticites;

    double tolerance_position = 0.0;  // convergence of the loop closure, contact distance

    // Host callbacks; null until msg_callback and spl_callback ran.
    fonction_message message_hote = nullptr;
    fonction_courbe courbe_hote = nullptr;
};

// The static matrix: rows 1..nb_equations (six per moving part: force sum, then moment sum
// about the global origin), one column per joint force component, labelled by joint and code.
struct Tmatrice_statique {
    int32_t nb_equations = 0;
    int32_t nb_inconnues_liaisons = 0;
    std::vector<std::vector<double>> colonnes;  // [column][row 1..nb_equations]
    std::vector<std::pair<int32_t, int32_t>> etiquettes;
};

struct Thyper_solution {
    bool presente = false;
    int32_t nb_equations = 0;
    int32_t nb_inconnues = 0;
    int32_t rang = 0;
    int32_t degre = 0;
    int32_t numero = 0;
    std::string ordre_texte;
    std::vector<Ttype_liaison> types;  // [1..nb_liaisons]
};

// The hyperstatism unit's work state: the static matrix and the search for joints to relax.
struct Trecherche_hyperstatique {
    Tmatrice_statique matrice;
    int32_t nb_selection = 0;
    int32_t compteur_permutations = 0;
    int32_t rang_cible = 0;
    bool premiere_permutation = true;
    std::vector<Thyper_solution> solutions;
};

// A curve block the host was asked to load, and why it was not.
struct Tchargement_courbe {
    const courbe_struct* bloc;
    bool charge;
    std::string raison;
};

// A joint's contact state and unknown lists as the study started.
struct Tetat_depart_liaison {
    // The joint itself: a joint since removed (a new model may have put another at the same
    // address) is no longer the one kept.
    std::weak_ptr<const Tlsn_liaison> liaison;
    Ttype_liaison type;
    uint8_t etat;
    std::array<int32_t, 7> cinematiques;
    std::array<int32_t, 7> statiques;
};

// The final solution of the last integration step, kept for the first stage of the next one
// (the state it left, laid out as the integrator walks it).
struct Tsolution_gardee {
    bool valide = false;
    uint64_t compteur = 0;  // the model's change counter when it was kept
    double temps = 0.0;
    std::vector<double> etat;  // sized when the study starts, never in a step
    size_t taille = 0;         // the part of etat the kept solution fills
};

// The calculation: what the analyses and a run compute from the mechanism, in the order the
// run sequences fill it: the structure graph's chains, the kinematic system and the mobility,
// the global system, then the set-up and the position steps. One instance, `calcul`.
struct Tcalcul {
    // Chains of the structure graph: closed chains 1..nb_chaines_fermees, then the open ones;
    // paths from the frame in chemins.
    int32_t nb_chaines = 0;
    int32_t nb_chaines_fermees = 0;
    table_objets<chn_struct> chaines;
    int32_t nb_chemins = 0;
    table_objets<chm_struct> chemins;

    // The kinematic system of the analysed model, stored per unknown: record u holds the
    // coefficients of unknown u in equations 1..NE, then its joint and component code; its
    // column record (unit twist, joint, component) is exchanged together with it.
    matrice_systeme matrice_cinematique;
    std::vector<double> vecteur_cinematique;
    std::vector<Ac_bloc_ptr> colonnes_cinematiques;
    int32_t nb_equations_cinematiques = 0;  // NE
    int32_t nb_inconnues_cinematiques = 0;  // NU
    int32_t nb_inconnues_libres = 0;        // n: unknowns not taken by a driven motion
    int32_t rang_cinematique = 0;
    // Rank of the kinematic system at the last analysis, with no driven motion removed: the
    // reference against which the user's choice of driven motions is checked.
    int32_t rang_reference = 0;
    int32_t nb_mobilites_libres = 0;
    bool cinematique_determinee = false;  // the chosen driven motions determine the kinematics

    // The global system: sizes set by the calculation set-up, and the unknowns laid out by
    // the last build.
    int32_t nb_inconnues_statiques = 0;      // static unknowns of the joints
    int32_t nb_inconnues_efforts = 0;        // static unknowns of the unknown loads
    int32_t nb_equations_globales = 0;       // NE
    int32_t nb_inconnues_reservees = 0;      // records allocated (load unknowns at most)
    int32_t nb_inconnues_globales = 0;       // NU of the last build
    int32_t nb_inconnues_cin_globales = 0;   // its kinematic unknowns (the leading records)
    int32_t nb_inconnues_stat_globales = 0;  // its static unknowns
    int32_t rang_global = 0;                 // rank of the last elimination
    matrice_systeme matrice_globale;         // records 0..NU, entries 1..NE+4
    std::vector<double> second_membre_global;
    matrice_systeme matrice_efforts_inconnus;  // one record per load unknown
    // Extent of the global records that builds may have left nonzero since the last clear:
    // equation entries 1..lignes_globales_ecrites of records 1..inconnues_globales_ecrites.
    int32_t lignes_globales_ecrites = 0;
    int32_t inconnues_globales_ecrites = 0;
    // When set, the last elimination of the global system wrote last, over every equation the
    // builds noted, and these are the entries it may have left nonzero.
    bool non_nulles_globales_valides = false;
    presence_elimination non_nulles_globales;
    int32_t ligne_globale = 0;  // row counter of the system being written
    // Right-hand side block of the equations being written (1..6), shared with the joint
    // kinds whose relation rows write their second members here.
    double second_membre_bloc_travail[7] = {};
    // Cleared by a joint whose friction state changed during a solve: the force iteration
    // then runs another pass.
    bool efforts_convergents = true;
    bool statique_possible = false;  // the force study is possible
    // Rank of the force solution of the preliminary analysis.
    int32_t rang_global_reference = 0;
    // Joints of the gear and roller kinds, counted when the global system is sized.
    int32_t nb_engrenages = 0;

    // The run: step routine of position_suivante, steps, position and time.
    uint8_t mode_calcul = 0;
    uint8_t sous_mode_calcul = 0;
    int32_t nb_liaisons_frottement = 0;  // joints with friction
    // Nominal time step: the step between two positions (s; one time unit per position in
    // geometric and static studies).
    double pas_nominal = 1.0;
    double pas_calcul = 0.0;      // current time step, s
    int32_t numero_position = 0;  // last computed position, -1 after R_a_Z
    double temps_courant = 0.0;   // s
    double temps_formule = 0.0;   // value of T in the formula language

    // Decisions carried from the end of one position to the start of the next: contacts whose
    // release was located wait to leave contact, a step shortened onto a one-way joint's event
    // is brought back onto the positions' grid. The sliding-stop warning is shown once per
    // calculation while armed.
    bool decollement_en_attente = false;
    bool pas_reduit_anti_retour = false;
    bool avertir_arret_glissement = true;
    // Motion records appended by the contact and one-way logic since the analysis.
    int32_t nb_mobilites_ajoutees = 0;
    // The load whose brake value quantities 6 and 7 read (0 for none).
    int32_t effort_examine = 0;
    // The hyperstatism unit's work state, and the structure graph of the last analysis (its
    // tree serves the path queries until the next one).
    Trecherche_hyperstatique hyperstatisme;
    std::shared_ptr<Tgraphe_structure> graphe_structure;

    // What a run keeps from one export to the next.
    // The driven motions as the study started (retient_mobilites), and their number.
    table_objets<Tmobilite> mobilites_depart;
    int32_t degre_mobilite_depart = 0;
    bool mobilites_depart_tenues = false;
    // The joints' contact states and unknown lists as the study started.
    std::vector<Tetat_depart_liaison> etats_depart;
    // Curve blocks handed out since the library was loaded, in allocation order, the loads the
    // host was asked for, and the first curve that could not be evaluated at the current
    // position.
    std::vector<std::unique_ptr<courbe_struct>> blocs_courbe;
    std::vector<Tchargement_courbe> chargements_courbe;
    std::string courbe_en_echec;
    // Changes made to the model from outside a step: counted by the export frame, compared by
    // the integrator before it takes the kept final solution as a step's first stage.
    uint64_t modifications = 0;
    Tsolution_gardee solution_finale;
    bool reprise_permise = true;  // a first stage may take the kept final solution
    int64_t etapes_reprises = 0;  // first stages taken so since the study started
};

extern Tmecanisme mecanisme;
extern Tcalcul calcul;

// Study defaults restored by init_donnees and R_a_Z.
constexpr uint8_t type_etude_defaut = etude_mixte;
constexpr int32_t nb_positions_defaut = 1;
constexpr double duree_etude_defaut = 1.0;  // s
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
    for (int32_t i = n; i < nombre; ++i) table[i] = std::move(table[i + 1]);
    table[nombre].reset();
    --nombre;
}

}  // namespace vorta
