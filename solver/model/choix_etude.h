// The work behind the exports that read and store the user's choices on an analysed
// mechanism: driven motions and imposed hyperstatic components, by index from 1.
#pragma once

#include <cstdint>

#include "donnees.h"
#include "records.h"

namespace vorta {

// Suggested joint and component of driven motion n, the rest cleared; -1 when n is not a
// driven motion.
int32_t lit_mobilite_proposee(int32_t n, mobilite_struct& mobilite);
// Writes the choice of a driven motion (joint, component, initial and final positions, initial
// speed, kind and curve file) into the host record; the record's other fields are left as they
// are.
template <class Mobilite>
void ecrit_choix_mobilite(const Mobilite& m, mobilite_struct& r)
{
    r.liaison = m.liaison;
    r.composante = m.composante;
    r.position_initiale = m.position_initiale;
    r.position_finale = m.position_finale;
    r.vitesse_initiale = m.vitesse_initiale;
    r.type_mouvement = m.type_mouvement;
    ecrit_champ(r.fichier_courbe, m.fichier_courbe);
}

// Current choice of driven motion n; -1 when n is not a driven motion.
int32_t lit_mobilite_choisie(int32_t n, mobilite_struct& mobilite);
// Stores driven motion n; for curve kinds loads the curve and takes the initial position,
// speed and acceleration from it at time 0. -1 when n is not a driven motion.
int32_t enregistre_mobilite(int32_t n, const mobilite_struct& mobilite);

// The driven motions a study starts with. A run adds, removes and changes motions as its
// contacts, one-way joints and brakes change state: the motions are kept when the study's data
// are verified (retient_mobilites) and put back, the copy dropped, before the next run starts
// or a motion is chosen again (rend_mobilites). A new analysis drops the copy (oublie_mobilites).
void retient_mobilites();
void rend_mobilites();
void oublie_mobilites();

// Counts the free motions among driven motions 1..degre_mobilite into nb_mobilites_libres.
void recompte_libres();

// Suggested joint and component of hyperstatic component n, value 0; -1 when out of range.
int32_t lit_hyperstaticite_proposee(int32_t n, hyper_struct& hyper);
// Stores the chosen joint, component and value of hyperstatic component n; -1 out of range.
int32_t enregistre_hyperstaticite(int32_t n, const hyper_struct& hyper);

}  // namespace vorta
