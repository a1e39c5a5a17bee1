// A load of the mechanism (TEffort): its internal kind from the host kind and mode, parts,
// joint, anchor points, given values and curve requests.
#pragma once

#include <cstdint>
#include <string>

#include "records.h"
#include "vecteurs.h"

namespace vorta {

// Internal load kinds, from the host kind and mode (type_effort_hote).
enum Ttype_effort : uint8_t {
    effort_fixe = 0,                   // force and moment of fixed direction, constant
    effort_fixe_inconnu = 1,           // fixed direction, unknown
    effort_fixe_variable = 2,          // fixed direction, from curves
    effort_lie = 3,                    // force and moment bound to a part, constant
    effort_lie_inconnu = 4,            // bound to a part, unknown
    effort_lie_variable = 5,           // bound to a part, from curves
    effort_verin = 6,                  // linear actuator, constant thrust
    effort_verin_inconnu = 7,          // linear actuator, unknown thrust
    effort_verin_variable = 8,         // linear actuator, thrust from a curve
    effort_moteur = 9,                 // motor torque about a joint, constant
    effort_moteur_inconnu = 10,        // motor torque, unknown
    effort_moteur_variable = 11,       // motor torque from a curve
    effort_ressort = 12,               // spring
    effort_ressort_variable = 13,      // spring, stiffness from a curve
    effort_torsion = 14,               // torsion bar
    effort_torsion_variable = 15,      // torsion bar, torque from a curve
    effort_frein_constant = 16,        // brake
    effort_frein_variable = 17,        // brake, from a curve
    effort_amortisseur_liaison = 18,   // joint damper
    effort_amortisseur = 19,           // linear damper
    effort_amortisseur_variable = 20,  // linear damper, coefficient from a curve
    nb_types_effort = 21,
};

// What sets of kinds each kind belongs to.
bool effort_variable(uint8_t type);     // its values come from curves
bool effort_deux_pieces(uint8_t type);  // acts between two parts
bool effort_connu(uint8_t type);        // added to the known side of the equations
bool effort_inconnu(uint8_t type);      // its magnitude is an unknown
bool effort_frein(uint8_t type);

// Internal kind of a host kind and mode; -1 where the host pair names none.
int32_t type_effort_hote(int32_t type_hote, int32_t mode_hote);

// What the curves of a variable load are evaluated at.
enum Ttype_abscisse : uint8_t {
    abscisse_aucune = 0,
    abscisse_temps = 1,
    abscisse_position = 2,     // position of a joint coordinate
    abscisse_vitesse = 3,      // speed of a joint coordinate
    abscisse_longueur = 4,     // a length or angle given by the force law
    abscisse_vitesse_loi = 5,  // a speed given by the force law
};

// What a load needs of the joint its record names: whether that joint slides, and its contact
// state, which a brake holds (null when the record names no joint of the mechanism).
struct Tliaison_nommee {
    bool glissiere = false;
    uint8_t* etat = nullptr;
};

class TEffort {
public:
    // Sets the load up from a host record as load numero. 0, or -1 after a message when a
    // part or joint the record names does not exist (the load is then left unchanged).
    // Failures of the curve service or of memory are raised to the caller.
    int32_t initialise(const effort_struct& enregistrement, int32_t numero_effort,
                       const Tliaison_nommee& liaison_nommee);
    // Restores the anchors and given values of the set-up, before they are tied to joints.
    void restaure_donnees();
    // What a run changes of the load goes back to its set-up: the torsion angle followed, the
    // brake's sense and a variable brake's value.
    void repart();

    vecteur_3 point_local[3];     // [1..2] anchors in their joint's frame
    vecteur_3 point_absolu[3];    // [1..2] anchors in the absolute frame
    vecteur_3 resultante_donnee;  // given force (some kinds keep scalars in x and y)
    vecteur_3 moment_donne;       // given moment
    vecteur_3 resultante;         // current force
    vecteur_3 moment;             // current moment
    int32_t piece[3] = {};        // [1..2] parts; piece[2] is 0 for one-part kinds
    int32_t piece_torsion = 0;    // variable torsion bar: the part of its second end
    int32_t liaison[3] = {};      // [1..2] joint of each anchor
    int32_t numero = 0;
    int32_t parametre = 0;   // curve abscissa: 0 time, +j position, -j speed of joint j
    int32_t composante = 0;  // that joint coordinate, 1..6
    uint8_t type_effort = 0;
    uint8_t type_abscisse = abscisse_aucune;
    courbe_struct* courbe[3] = {};  // [1..2] curve requests, owned by the curve pool
    std::string fichier_courbe[3];  // [1..2]
    double angle_precedent = 0.0;   // last torsion angle, rad
    int32_t composante_frein = 0;   // 1 rotation brake, 4 translation brake
    int32_t sens_frein = 0;         // -1, 0 or 1
    int32_t mouvement_frein = 0;    // driven motion the brake is tied to, 0 for none

private:
    void fixe_valeurs_donnees(const effort_struct& r, bool glissiere);
    void demande_courbes(const effort_struct& r);

    // Set-up values kept so that every preparation starts from the record's data.
    vecteur_3 point_initial[3];
    vecteur_3 resultante_initiale;
    vecteur_3 moment_initial;
};

}  // namespace vorta
