// Loads: internal kind from host kind and mode, parts and joints named by the record, given
// values, curve requests to the host, ties of the anchors to joints and their positions.
#include "effort.h"

#include <array>
#include <string>

#include "champs_reels.h"
#include "composantes.h"
#include "courbes.h"
#include "donnees.h"
#include "echec.h"
#include "messages.h"
#include "module_state.h"
#include "piece.h"

namespace vorta {

namespace {

// Internal kind by host kind (rows effort_hote_force_fixe..effort_hote_frein) and host mode
// (columns constant, variable, unknown); -1 where the pair names no kind.
constexpr int8_t aucun = -1;
constexpr int8_t table_types_hote[effort_hote_frein + 1][mode_effort_inconnu + 1] = {
    {effort_fixe, effort_fixe_variable,
     effort_fixe_inconnu},                                  // force and moment of fixed direction
    {effort_lie, effort_lie_variable, effort_lie_inconnu},  // force and moment bound to a part
    {effort_verin, effort_verin_variable, effort_verin_inconnu},     // linear actuator
    {effort_moteur, effort_moteur_variable, effort_moteur_inconnu},  // motor torque about a joint
    {effort_ressort, effort_ressort_variable, aucun},                // spring
    {effort_amortisseur_liaison, effort_amortisseur_liaison,
     effort_amortisseur_liaison},                              // joint damper
    {effort_torsion, effort_torsion_variable, aucun},          // torsion bar
    {effort_amortisseur, effort_amortisseur_variable, aucun},  // linear damper
    {effort_frein_constant, effort_frein_variable, aucun},     // brake
};

struct Tdescription_effort {
    bool variable;
    bool deux_pieces;
    bool connu;
    bool inconnu;
    bool frein;
};

constexpr Tdescription_effort table_effort[nb_types_effort] = {
    // variable, two parts, known, unknown, brake
    {false, false, true, false, false},  // effort_fixe
    {false, false, false, true, false},  // effort_fixe_inconnu
    {true, false, true, false, false},   // effort_fixe_variable
    {false, false, true, false, false},  // effort_lie
    {false, false, false, true, false},  // effort_lie_inconnu
    {true, false, true, false, false},   // effort_lie_variable
    {false, true, true, false, false},   // effort_verin
    {false, true, false, true, false},   // effort_verin_inconnu
    {true, true, true, false, false},    // effort_verin_variable
    {false, true, true, false, false},   // effort_moteur
    {false, true, false, true, false},   // effort_moteur_inconnu
    {true, true, true, false, false},    // effort_moteur_variable
    {false, true, true, false, false},   // effort_ressort
    {true, true, true, false, false},    // effort_ressort_variable
    {false, true, true, false, false},   // effort_torsion
    {true, false, true, false, false},   // effort_torsion_variable
    {false, true, false, false, true},   // effort_frein_constant
    {true, true, false, false, true},    // effort_frein_variable
    {false, true, true, false, false},   // effort_amortisseur_liaison
    {false, true, true, false, false},   // effort_amortisseur
    {true, true, true, false, false},    // effort_amortisseur_variable
};

const Tdescription_effort& description(uint8_t type)
{
    if (type >= nb_types_effort) throw echec_calcul(message_hors_limites);
    return table_effort[type];
}

// Contact state of a joint held by a brake.
constexpr uint8_t etat_frein = 6;

// The contact state of the joint a brake holds; a raised failure when the record named none.
uint8_t* enregistrement_etat(const Tliaison_nommee& liaison)
{
    if (liaison.etat == nullptr) throw echec_calcul(message_hors_limites);
    return liaison.etat;
}

vecteur_3 axe_x(double x) { return {{x, 0.0, 0.0}}; }

// A load that acts on or about the joint its record names: motors, brakes, joint dampers.
bool lie_a_une_liaison(int32_t type)
{
    return (type >= effort_moteur && type <= effort_moteur_variable) ||
           (type >= effort_frein_constant && type <= effort_amortisseur_liaison);
}

Ttype_abscisse type_abscisse_de(uint8_t type, int32_t parametre)
{
    // A variable spring's curve is a stiffness along its length whatever the host names as
    // abscissa: its force is the integral of that curve from the free length.
    if (type == effort_ressort_variable) return abscisse_longueur;
    if (parametre == 0) return abscisse_temps;
    if (parametre > 0) return abscisse_position;
    switch (type) {
    case effort_fixe_variable:
    case effort_lie_variable:
    case effort_verin_variable:
    case effort_moteur_variable:
    case effort_frein_variable: return abscisse_vitesse;
    case effort_torsion_variable: return abscisse_longueur;
    case effort_amortisseur_variable: return abscisse_vitesse_loi;
    default: return abscisse_aucune;
    }
}

int32_t unite_ordonnee(uint8_t type, int j)
{
    switch (type) {
    case effort_ressort_variable: return unite_raideur;
    case effort_torsion_variable: return unite_couple;
    case effort_amortisseur_variable: return unite_amortissement;
    default: return j == 1 ? unite_force : unite_couple;
    }
}

int32_t unite_abscisse(uint8_t type_abscisse, int32_t composante)
{
    const bool rotation = est_rotation(composante);
    switch (type_abscisse) {
    case abscisse_position: return rotation ? unite_angle : unite_distance;
    case abscisse_vitesse: return rotation ? unite_vitesse_angulaire : unite_vitesse_lineaire;
    case abscisse_longueur: return unite_distance;
    case abscisse_vitesse_loi: return unite_vitesse_lineaire;
    default: return unite_temps;
    }
}

int32_t refuse(const effort_struct& r, const std::string& raison)
{
    affiche_message("L'effort « " + texte_champ(r.nom) + " » " + raison, mt_erreur, {bt_ok}, 0);
    return -1;
}

}  // namespace

bool effort_variable(uint8_t type) { return description(type).variable; }
bool effort_deux_pieces(uint8_t type) { return description(type).deux_pieces; }
bool effort_connu(uint8_t type) { return description(type).connu; }
bool effort_inconnu(uint8_t type) { return description(type).inconnu; }
bool effort_frein(uint8_t type) { return description(type).frein; }

int32_t type_effort_hote(int32_t type_hote, int32_t mode_hote)
{
    if (type_hote < effort_hote_force_fixe || type_hote > effort_hote_frein ||
        mode_hote < mode_effort_constant || mode_hote > mode_effort_inconnu)
        return aucun;
    return table_types_hote[type_hote][mode_hote];
}

int32_t TEffort::initialise(const effort_struct& r, int32_t numero_effort,
                            const Tliaison_nommee& liaison_nommee)
{
    const int32_t type_hote = type_effort_hote(r.type_hote, r.mode_hote);
    const uint8_t type = type_hote == aucun ? type_effort : static_cast<uint8_t>(type_hote);
    if (type >= nb_types_effort) return refuse(r, "est d'un type sans loi d'effort.");
    const bool deux = effort_deux_pieces(type);
    const std::string noms[3] = {{}, texte_champ(r.nom_piece_1), texte_champ(r.nom_piece_2)};
    const int32_t numeros[3] = {0, piece_nommee(noms[1]), deux ? piece_nommee(noms[2]) : 1};
    for (int i = 1; i <= 2; ++i) {
        if (numeros[i] == 0) return refuse(r, "nomme une pièce inconnue : « " + noms[i] + " ».");
    }
    if (lie_a_une_liaison(type) && (r.liaison < 1 || r.liaison > mecanisme.nb_liaisons)) {
        return refuse(r, "nomme une liaison inexistante : " + std::to_string(r.liaison) + ".");
    }

    type_effort = type;
    numero = numero_effort;
    piece[1] = numeros[1];
    piece[2] = deux ? numeros[2] : 0;
    // The variable torsion bar is set up as a one-part load; the part of its other end (the
    // frame when the record names none) is kept for the preparation, which ties both ends.
    piece_torsion = 0;
    if (type == effort_torsion_variable) {
        piece_torsion = piece_nommee(noms[2]);
        if (piece_torsion == 0) piece_torsion = 1;
    }
    for (int i = 1; i <= 2; ++i) {
        point_initial[i] = point_local[i] = point_absolu[i] = lit_vecteur(
            r, i == 1 ? offsetof(effort_struct, point_1) : offsetof(effort_struct, point_2));
    }
    liaison[1] = liaison[2] = r.liaison;
    if (effort_frein(type)) *enregistrement_etat(liaison_nommee) = etat_frein;
    fichier_courbe[1] = texte_champ(r.fichier_courbe_1);
    fichier_courbe[2] = texte_champ(r.fichier_courbe_2);
    courbe[1] = courbe[2] = nullptr;
    parametre = composante = 0;
    type_abscisse = abscisse_aucune;
    if (effort_variable(type)) demande_courbes(r);
    fixe_valeurs_donnees(r, liaison_nommee.glissiere);
    return 0;
}

void TEffort::demande_courbes(const effort_struct& r)
{
    parametre = r.abscisse_courbes;
    composante = r.composante_abscisse < 0 ? -r.composante_abscisse : r.composante_abscisse;
    type_abscisse = type_abscisse_de(type_effort, parametre);
    for (int j = 1; j <= 2; ++j) {
        if (fichier_courbe[j].empty()) continue;
        courbe[j] = nouveau_bloc_courbe(unite_abscisse(type_abscisse, composante),
                                        unite_ordonnee(type_effort, j));
        charge_courbe(fichier_courbe[j], courbe[j], type_abscisse == abscisse_longueur);
    }
}

void TEffort::fixe_valeurs_donnees(const effort_struct& r, bool glissiere)
{
    resultante_donnee = vecteur_3{};
    moment_donne = vecteur_3{};
    composante_frein = sens_frein = mouvement_frein = 0;
    switch (type_effort) {
    case effort_verin: resultante_donnee = axe_x(r.poussee); break;
    case effort_verin_variable: resultante_donnee = axe_x(1.0); break;
    case effort_moteur: moment_donne = axe_x(r.couple); break;
    case effort_ressort:
    case effort_ressort_variable: resultante_donnee = {{r.longueur_libre, r.raideur, 0.0}}; break;
    case effort_torsion:
    case effort_torsion_variable: moment_donne = {{r.angle_libre, r.raideur, 0.0}}; break;
    case effort_frein_constant:
    case effort_frein_variable:
        if (glissiere) {
            resultante_donnee = axe_x(r.couple);
            composante_frein = 4;
        } else {
            moment_donne = axe_x(r.couple);
            composante_frein = 1;
        }
        break;
    case effort_amortisseur_liaison:
    case effort_amortisseur:
    case effort_amortisseur_variable: resultante_donnee = axe_x(r.amortissement); break;
    default:
        resultante_donnee = lit_vecteur(r, offsetof(effort_struct, force));
        moment_donne = lit_vecteur(r, offsetof(effort_struct, moment));
        break;
    }
    resultante_initiale = resultante = resultante_donnee;
    moment_initial = moment = moment_donne;
}

void TEffort::repart()
{
    angle_precedent = 0.0;
    sens_frein = 0;
    if (type_effort == effort_frein_variable) {
        resultante_donnee = resultante_initiale;
        moment_donne = moment_initial;
    }
}

void TEffort::restaure_donnees()
{
    for (int i = 1; i <= 2; ++i) point_local[i] = point_absolu[i] = point_initial[i];
    resultante_donnee = resultante_initiale;
    moment_donne = moment_initial;
}

}  // namespace vorta
