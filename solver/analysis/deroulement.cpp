// init_calcul, verification_donnees and position_suivante: what each resets or checks, in
// which order, and which step routine a position runs.
#include "deroulement.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "came.h"
#include "chocs.h"
#include "choix.h"
#include "choix_etude.h"
#include "coordonnees.h"
#include "courbes.h"
#include "donnees.h"
#include "echec.h"
#include "effort.h"
#include "etats_contact.h"
#include "evenements.h"
#include "freins.h"
#include "integration.h"
#include "liaison.h"
#include "messages.h"
#include "mise_en_calcul.h"
#include "module_state.h"
#include "pas_position.h"
#include "piece.h"
#include "types_liaison.h"

namespace vorta {
namespace {

bool est_came(Ttype_liaison type) { return type == l_came || type == l_came_rsg; }

// A cam is queried again when a calculation starts; its state there is decided as when it was
// added (the gap of its follower's own point), with the unknown lists of that state.
int32_t prepare_came(Tlsn_liaison& l)
{
    auto* came = dynamic_cast<Tlsn_came*>(&l);
    return came == nullptr ? -1 : came->etat_au_lancement();
}

// Step routines by calculation mode and sub-mode.
struct routine_pas {
    uint8_t mode;
    uint8_t sous_mode;
    int32_t (*pas)(Tmecanisme& mecanisme, Tcalcul& calcul);
};
constexpr std::array<routine_pas, 5> routines_pas = {{
    {mode_positions, sous_mode_depart, &pas_position},
    {mode_positions, sous_mode_suite, &pas_position},
    {mode_positions, sous_mode_frein_bloque, &pas_frein_bloque},
    {mode_choc, 0, &traitement_choc},
    {mode_apres_choc, 0, &relache_apres_choc},
}};

// The shock modes run their routine whatever the sub-mode.
bool routine_choisie(const routine_pas& routine, const Tcalcul& calcul)
{
    if (routine.mode != calcul.mode_calcul) return false;
    return routine.mode != mode_positions || routine.sous_mode == calcul.sous_mode_calcul;
}

// What the previous position left pending: contacts whose release was located leave contact,
// and a step shortened onto a one-way joint's event is brought back onto the grid.
void decisions_en_attente(Tmecanisme& mecanisme, Tcalcul& calcul)
{
    if (calcul.decollement_en_attente) {
        for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
            Tlsn_liaison& l = element(mecanisme.liaisons, j, mecanisme.nb_liaisons);
            if (l.etat == etat_decollement) perte_contact(l, etat_separe, true);
        }
    }
    if (calcul.pas_reduit_anti_retour) {
        calcul.pas_reduit_anti_retour = false;
        pas_jusqu_a_position();
    }
}

// Joints whose friction the force study takes into account.
bool frottement_compte(const Tlsn_liaison& l)
{
    if (est_unilaterale(l.type_liaison)) return l.frottement[1] > 0.0 || l.viscosite[1] > 0.0;
    switch (l.type_liaison) {
    case l_an:
    case l_rotule:
    case l_gl_h:
    case l_eng_g: return l.frottement[1] > 0.0;
    default: return false;
    }
}

// A driven motion or a load of the study whose curve the host could not load refuses the study:
// computed at 0 it would give results that look right. False after the message naming the
// curve and the reason.
bool courbes_chargees(const Tmecanisme& mecanisme)
{
    std::string raison;
    auto refuse = [&raison](const std::string& fichier, const std::string& de_quoi) {
        affiche_message("La courbe « " + fichier + " » " + de_quoi +
                            " ne peut pas être chargée : " + raison + ".",
                        mt_erreur, {bt_ok}, 0);
        return false;
    };
    const int32_t n = static_cast<int32_t>(mecanisme.mobilites.size()) - 1;
    for (int32_t i = 1; i <= mecanisme.degre_mobilite; ++i) {
        const Tmobilite& m = element(mecanisme.mobilites, i, n);
        if (!mouvement_courbe(m.type_mouvement)) continue;
        if (courbe_chargee(m.courbe, raison)) continue;
        const Tlsn_liaison& l = element(mecanisme.liaisons, m.liaison, mecanisme.nb_liaisons);
        return refuse(m.fichier_courbe, "du mouvement imposé de la liaison « " + l.nom + " »");
    }
    // Loads count in the force studies only.
    if (mecanisme.type_etude < etude_statique) return true;
    for (int32_t e = 1; e <= mecanisme.nb_efforts; ++e) {
        const TEffort& effort = element(mecanisme.efforts, e, mecanisme.nb_efforts);
        if (!effort_variable(effort.type_effort)) continue;
        for (int j = 1; j <= 2; ++j) {
            if (effort.fichier_courbe[j].empty() || courbe_chargee(effort.courbe[j], raison))
                continue;
            return refuse(effort.fichier_courbe[j], "de l'effort n° " + std::to_string(e));
        }
    }
    return true;
}

// The joints' contact states and unknown lists as the study started (contacts, one-way joints,
// brakes) are kept with the motions when its data are verified and put back at the next start.
void retient_etats(const Tmecanisme& mecanisme)
{
    retient_mobilites();
    calcul.etats_depart.clear();
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        const Tlsn_liaison& l = element(mecanisme.liaisons, j, mecanisme.nb_liaisons);
        calcul.etats_depart.push_back({mecanisme.liaisons[static_cast<size_t>(j)], l.type_liaison,
                                       l.etat, l.inconnues_cinematiques, l.inconnues_statiques});
    }
}

// Puts back what a run changed, unless the joints are no longer those kept.
void rend_etats(Tmecanisme& mecanisme)
{
    rend_mobilites();
    bool memes = static_cast<int32_t>(calcul.etats_depart.size()) == mecanisme.nb_liaisons;
    for (int32_t j = 1; memes && j <= mecanisme.nb_liaisons; ++j) {
        const Tlsn_liaison& l = element(mecanisme.liaisons, j, mecanisme.nb_liaisons);
        const Tetat_depart_liaison& e = calcul.etats_depart[static_cast<size_t>(j - 1)];
        memes = e.liaison.lock().get() == &l && e.type == l.type_liaison;
    }
    if (memes) {
        for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
            Tlsn_liaison& l = element(mecanisme.liaisons, j, mecanisme.nb_liaisons);
            const Tetat_depart_liaison& e = calcul.etats_depart[static_cast<size_t>(j - 1)];
            l.etat = e.etat;
            l.inconnues_cinematiques = e.cinematiques;
            l.inconnues_statiques = e.statiques;
        }
    }
    calcul.etats_depart.clear();
}

// A time for a message, to fifteen significant digits.
std::string texte_temps(double t)
{
    char texte[32];
    std::snprintf(texte, sizeof texte, "%.15g", t);
    return texte;
}

void compte_frottements(const Tmecanisme& mecanisme, Tcalcul& calcul)
{
    calcul.nb_liaisons_frottement = 0;
    if (mecanisme.type_etude < etude_statique) return;
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        Tlsn_liaison& l = element(mecanisme.liaisons, j, mecanisme.nb_liaisons);
        if (frottement_compte(l)) ++calcul.nb_liaisons_frottement;
        l.frottement[2] = l.frottement[1];
        l.viscosite[2] = l.viscosite[1];
    }
}

}  // namespace

int32_t lance_calcul(Tmecanisme& mecanisme, Tcalcul& calcul)
{
    if (!cames_avec_contact(mecanisme)) return -1;
    rend_etats(mecanisme);
    for (int32_t e = 1; e <= mecanisme.nb_efforts; ++e)
        element(mecanisme.efforts, e, mecanisme.nb_efforts).repart();
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        Tlsn_liaison& l = element(mecanisme.liaisons, j, mecanisme.nb_liaisons);
        l.reinitialise();
        if (est_came(l.type_liaison) && prepare_came(l) < 0) return -1;
        for (int32_t& signe : l.signes_glissement) signe = 0;
        if (l.type_liaison == l_lien_3d) l.q[courant][2] = l.angle_aux;
    }
    for (int32_t p = 1; p <= mecanisme.nb_pieces; ++p)
        element(mecanisme.pieces, p, mecanisme.nb_pieces).raz_cinematique();
    calcul.mode_calcul = mode_positions;
    calcul.sous_mode_calcul = sous_mode_depart;
    calcul.temps_courant = 0.0;
    calcul.avertir_arret_glissement = true;
    calcul.decollement_en_attente = false;
    calcul.pas_reduit_anti_retour = false;
    calcul.nb_mobilites_ajoutees = 0;
    oublie_solution_finale();
    return 0;
}

int32_t verifie_donnees(Tmecanisme& mecanisme, Tcalcul& calcul, analyse_struct& analyse)
{
    retient_etats(mecanisme);
    if (!courbes_chargees(mecanisme)) return -1;
    const int32_t resultat = test_modele_dynamique(mecanisme, calcul);
    calcul.numero_position = 0;
    if (resultat != 0) return resultat;
    remplit_analyse(analyse);
    compte_frottements(mecanisme, calcul);
    if (mecanisme.type_etude >= etude_statique) verifie_freins(mecanisme, true);
    return 0;
}

int32_t position_suivante_calcul(Tmecanisme& mecanisme, Tcalcul& calcul)
{
    for (const auto& routine : routines_pas) {
        if (!routine_choisie(routine, calcul)) continue;
        decisions_en_attente(mecanisme, calcul);
        copie_etat(precedent, courant);
        oublie_echec_evaluation();
        const double temps = calcul.temps_courant;
        const double pas = calcul.numero_position > 0 ? calcul.pas_calcul : 0.0;
        const int32_t resultat = routine.pas(mecanisme, calcul);
        if (!echec_evaluation().empty()) {
            // A value the host could not give: the study stops at this position, which is not
            // counted; the time stays that of the last position computed.
            calcul.temps_courant = temps;
            affiche_message(echec_evaluation() + " ne peut pas être évaluée à la position n° " +
                                std::to_string(calcul.numero_position) +
                                " (t = " + texte_temps(temps + pas) + " s) : le calcul s'arrête.",
                            mt_erreur, {bt_ok}, 0);
            return -1;
        }
        if (resultat < 0) return -1;
        ++calcul.numero_position;
        return 0;
    }
    return -1;
}

}  // namespace vorta
