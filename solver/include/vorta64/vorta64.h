// The exported interface of the mechanism solver Vorta64: host callbacks, the version record
// and the 50 functions with C linkage that a host binds by name (dlopen/dlsym).
#pragma once

#include <cstdint>

#include "records.h"

#define VORTA64_EXPORT __attribute__((visibility("default")))

// Study kinds: type_etude of type_etude_struct, analyse_struct and the initial-conditions file.
enum code_etude : int32_t {
    etude_geometrique = 0,
    etude_cinematique = 1,
    etude_statique = 2,
    etude_mixte = 3,
    etude_dynamique = 4,
};

// Component codes of a joint frame (driven motions, hyperstatic components, curve abscissas):
// the rotations about its x, y, z axes, then the translations along them.
enum code_composante : int32_t {
    composante_rotation_x = 1,
    composante_rotation_y = 2,
    composante_rotation_z = 3,
    composante_translation_x = 4,
    composante_translation_y = 5,
    composante_translation_z = 6,
};

// Load kinds as the host gives them (type_hote of effort_struct), and their modes (mode_hote).
enum code_effort_hote : int32_t {
    effort_hote_force_fixe = 0,           // force and moment of fixed direction
    effort_hote_force_liee = 1,           // force and moment bound to a part
    effort_hote_verin = 2,                // linear actuator
    effort_hote_moteur = 3,               // motor torque about a joint
    effort_hote_ressort = 4,              // spring
    effort_hote_amortisseur_liaison = 5,  // joint damper
    effort_hote_torsion = 6,              // torsion bar
    effort_hote_amortisseur = 7,          // linear damper
    effort_hote_frein = 8,                // brake
    effort_hote_lien_elastique = 9,       // elastic link
};
enum code_mode_effort_hote : int32_t {
    mode_effort_constant = 0,
    mode_effort_variable = 1,  // values from curves
    mode_effort_inconnu = 2,   // magnitude unknown, solved for
};

// Message types that the message callback receives.
enum code_type_message_hote : int32_t {
    message_simple = 255,
    message_avertissement = 256,
    message_erreur = 257,
    message_information = 258,
    message_confirmation = 259,
};

// Host message box: text (8-bit Windows-1252), message type (code_type_message_hote), sum of
// button codes (code_bouton), help context. Returns the modal result (resultat_modal).
typedef int32_t (*fonction_message)(const char* texte, int32_t type, int32_t boutons, int32_t aide);

// Button codes that the message callback receives summed.
enum code_bouton : int32_t {
    bouton_ok = 1,
    bouton_annuler = 2,
    bouton_aide = 4,
    bouton_oui = 8,
    bouton_non = 16,
    bouton_fermer = 32,
    bouton_abandonner = 64,
    bouton_reessayer = 128,
    bouton_ignorer = 256,
    bouton_tous = 512,
    bouton_oui_a_tous = 1024,
    bouton_non_a_tous = 2048,
};

// Modal results the message callback returns.
enum resultat_modal : int32_t {
    mr_ok = 1,
    mr_annuler = 2,
    mr_abandonner = 3,
    mr_reessayer = 4,
    mr_ignorer = 5,
    mr_oui = 6,
    mr_non = 7,
    mr_tous = 8,
    mr_non_a_tous = 9,
    mr_oui_a_tous = 10,
};

// Host curve service: request 0 loads the named curve, 1 evaluates it, 2 releases it. A curve
// that cannot be loaded is answered with 0 or less, and its reason may be written, as an 8-bit
// text, in place of the file name; the solver then refuses the study with that reason.
typedef int32_t (*fonction_courbe)(courbe_struct* bloc);

// Version of the library, readable with dlsym("vorta64_version") without calling any solver
// code. A host accepts the library when majeur >= 4 and correctif (the third number) >= 1.
struct vorta64_version_struct {
    uint16_t majeur;
    uint16_t mineur;
    uint16_t correctif;
    uint16_t construction;
};

// The acceptance rule every host applies to the version record, the two numbers tested
// independently (5.0.0 is refused, 4.0.1 accepted).
inline constexpr bool vorta64_version_acceptee(const vorta64_version_struct& version)
{
    return version.majeur >= 4 && version.correctif >= 1;
}

// Every function returns a 32-bit status: 0 success, -1 failure, or a count for queries
// (exceptions are noted). A failure inside a function writes one block to the error log
// "tvk.err" in the working directory and returns the failure value; nothing ever unwinds
// into the host. Numbers of parts, joints, loads, driven motions, hyperstatic components and
// chains are 1-based in the order they were added or found; part 1 is the frame.
extern "C" {

VORTA64_EXPORT extern const vorta64_version_struct vorta64_version;

// Set-up and tear-down.
// Resets the model and study, stores the directories and the mechanism file name, installs
// the message texts. 0, or -1 on failure (null record included).
VORTA64_EXPORT int32_t init_donnees(const donnees_init_struct* donnees);
// Frees every part, joint, load, driven motion and hyperstatic record; restores the default
// study (kind 3, one position, 1 s). Keeps directories, callbacks and the last chain tables.
VORTA64_EXPORT int32_t R_a_Z();
// Asks the host to release every curve the solver asked it to load, then frees the model so
// that a second mechanism can be built. 0.
VORTA64_EXPORT int32_t end_donnees();
// Stores the host's message box; returns 1.
VORTA64_EXPORT int32_t msg_callback(fonction_message fonction);
// Stores the curve service found at the given address (one indirection); 0, or -1 when the
// address is null.
VORTA64_EXPORT int32_t spl_callback(const fonction_courbe* adresse);

// Model edits: the add functions return the status of the object's initialisation (0, -1, -2).
VORTA64_EXPORT int32_t ajoute_piece(const piece_struct* piece);
VORTA64_EXPORT int32_t modifie_piece(int32_t n, const piece_struct* piece);
// 0, or -1 when a joint or a load still names part n.
VORTA64_EXPORT int32_t supprime_piece(int32_t n);
VORTA64_EXPORT int32_t ajoute_liaison(const liaison_struct* liaison);
VORTA64_EXPORT int32_t modifie_liaison(int32_t n, const liaison_struct* liaison);
VORTA64_EXPORT int32_t supprime_liaison(int32_t n);
VORTA64_EXPORT int32_t ajoute_effort(const effort_struct* effort);
VORTA64_EXPORT int32_t modifie_effort(int32_t n, const effort_struct* effort);
VORTA64_EXPORT int32_t supprime_effort(int32_t n);

// Study and choices.
// Positions and duration are taken as given; the kind only when it is 0..4.
VORTA64_EXPORT void ajoute_type_etude(const type_etude_struct* etude);
// Suggested joint and component of driven motion n; -1 when n is not in 1..degree.
VORTA64_EXPORT int32_t info_mobilite(int32_t n, mobilite_struct* mobilite);
// Current choice of driven motion n; -1 when n is not in 1..degree.
VORTA64_EXPORT int32_t info_mobilite2(int32_t n, mobilite_struct* mobilite);
// Stores driven motion n (loading its curve for kinds 1 and 2); -1 when n is out of range.
VORTA64_EXPORT int32_t ajoute_mobilite(int32_t n, const mobilite_struct* mobilite);
// Suggested joint and component of hyperstatic component n, value 0; -1 when out of range.
VORTA64_EXPORT int32_t info_hyperstaticite(int32_t n, hyper_struct* hyper);
// Stores the chosen joint, component and value of hyperstatic component n; -1 out of range.
VORTA64_EXPORT int32_t ajoute_hyperstaticite(int32_t n, const hyper_struct* hyper);
// 0 when the chosen driven motions are independent; k > 0 when k name a component that is
// not a kinematic unknown; otherwise minus the number of dependent choices.
VORTA64_EXPORT int32_t test_mobilite();
// 0 when the chosen hyperstatic components leave the static unknowns determined, otherwise
// minus the number left undetermined.
VORTA64_EXPORT int32_t test_hyperstaticite();
// Joint-kind-change search: parametres[j] for joint j (entry 0 unused, 0 leaves the joint
// out), highest hyperstatism a solution may keep. Number of solutions, -1 on failure.
VORTA64_EXPORT int32_t analyse_hyperstaticite(const int32_t* parametres, int32_t degre_max);
// Copies solution n into a record sized 20 + 4 × number of joints bytes; 1, 0 on failure.
VORTA64_EXPORT int32_t resultat_hyperstaticite(int32_t n, solution_hyper_struct* solution);
// Writes the joint equivalent to a and b into resultat; 1 when written, -1 otherwise.
VORTA64_EXPORT int32_t regroupemt_lsn(const liaison_struct* a, const liaison_struct* b,
                                      liaison_struct* resultat);
// 0 when the study can run, -1 otherwise.
VORTA64_EXPORT int32_t test_modele_dynamique();
// 0 when the force study is possible in the reference position, -1 otherwise; a non-zero
// montre shows the findings in a message.
VORTA64_EXPORT int32_t test_modele_statique(int32_t montre);

// Structure queries (chains of the last analysis; the closed chains come first).
VORTA64_EXPORT int32_t nombre_chaines_fermees();
VORTA64_EXPORT int32_t nombre_chaines_ouvertes();
// Joint count of closed chain n, or -1 when n is not in 1..closed chains.
VORTA64_EXPORT int32_t longueur_chaine_fermee(int32_t n);
// Joint count of open chain n, or -1 when there is no such chain.
VORTA64_EXPORT int32_t longueur_chaine_ouverte(int32_t n);
// As the length queries; writes the joint numbers into tableau[1..length]. indice_max is the
// highest valid index of tableau: a null array, or one whose highest index is below the
// length, is refused with -1 and nothing is written.
VORTA64_EXPORT int32_t liste_chaine_fermee(int32_t n, int32_t* tableau, int64_t indice_max);
VORTA64_EXPORT int32_t liste_chaine_ouverte(int32_t n, int32_t* tableau, int64_t indice_max);
// Writes the chain counts, then every chain into the array its table entry addresses. 0.
VORTA64_EXPORT int32_t info_structure(structure_struct* structure);
// Joint count of chain n (1..chains); writes its joints into tableau[0..count-1]; -1 when
// there is no such chain or the array is null.
VORTA64_EXPORT int32_t info_structure_simple(int32_t n, int32_t* tableau);

// Analyses.
VORTA64_EXPORT int32_t analyse_preliminaire(analyse_struct* analyse);
VORTA64_EXPORT int32_t analyse_secondaire();
VORTA64_EXPORT void evolution_mecanisme();
// Reads a mechanism text file (null-terminated 8-bit name) and adds its objects; 0 or -1.
VORTA64_EXPORT int32_t lecture_fichier_mecanisme(const char* fichier);

// Run.
VORTA64_EXPORT int32_t lecture_conditions_initiales();
VORTA64_EXPORT void enregistrement_conditions_initiales();
VORTA64_EXPORT int32_t init_calcul();
VORTA64_EXPORT int32_t verification_donnees(analyse_struct* analyse);
// Computes the next position (both arguments ignored); 0, or -1 when it cannot be reached.
VORTA64_EXPORT int32_t position_suivante(int32_t inutilise, void* inutilise_2);
// Absolute time of the current position, s.
VORTA64_EXPORT double temps_absolu();
VORTA64_EXPORT int32_t resultats_piece(int32_t n, res_piece_struct* resultats);
VORTA64_EXPORT int32_t resultats_liaison(int32_t n, res_liaison_struct* resultats);
VORTA64_EXPORT int32_t resultats_effort(int32_t n, res_effort_struct* resultats);

// Values by address: objet 1 part, 2 joint, 3 load; grandeur, numero and composante as in the
// address table of the interface. get_valeur_prm sets *valide to 1 when the address names a
// value, else -1; set_valeur_prm ignores addresses outside the tables and returns 1.
VORTA64_EXPORT double get_valeur_prm(int32_t objet, int32_t grandeur, int32_t numero,
                                     int32_t composante, int32_t* valide);
VORTA64_EXPORT int32_t set_valeur_prm(int32_t objet, int32_t grandeur, int32_t numero,
                                      int32_t composante, double valeur);

}  // extern "C"
