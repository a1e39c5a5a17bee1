// The calculation set-up: driven motions into their joints, sizing of the global system, the
// model tests run before a study and at the end of the preliminary analysis, and the step
// that brings the time back onto the positions' grid.
#include "mise_en_calcul.h"

#include <cmath>
#include <string>

#include "choix.h"
#include "cinematique.h"
#include "echec.h"
#include "effort.h"
#include "liaison.h"
#include "lois_efforts.h"
#include "messages.h"
#include "mobilite.h"
#include "module_state.h"
#include "systeme_global.h"
#include "types_liaison.h"

namespace vorta {

namespace {

constexpr int32_t aide_mouvements_pilotes = 701;
// A right-hand side entry past the rank above this leaves an equation unbalanced; a
// coefficient above it makes an undetermined unknown matter. Four orders above the global
// pivot threshold, so that the rounding left in eliminated rows never counts.
constexpr double residu_admis = 1e-6;

bool etude_a_une_unite_par_position()
{
    return mecanisme.type_etude == etude_geometrique || mecanisme.type_etude == etude_statique;
}

void place_mouvement(const Tmobilite& m)
{
    Tlsn_liaison& l = element(mecanisme.liaisons, m.liaison, mecanisme.nb_liaisons);
    const int32_t c = m.composante;
    if (c < 1 || c > 6) throw echec_calcul(message_hors_limites);
    l.qp[courant][c] = m.vitesse_initiale;
    // The velocity solution of a study's first position starts from the relative twists (later
    // positions rebuild them from the rates): the driven component gets its rate there too.
    l.vitesse[courant][c] = m.vitesse_initiale;
    l.qpp[courant][c] = m.acceleration_initiale;
    l.q[courant][c] = m.position_initiale;
    l.q[precedent][c] = m.position_initiale;
}

// Load unknowns the global system reserves room for (every brake, stuck or not).
int32_t inconnues_efforts_reservees()
{
    int32_t n = 0;
    for (int32_t e = 1; e <= mecanisme.nb_efforts; ++e)
        n += inconnues_d_effort(element(mecanisme.efforts, e, mecanisme.nb_efforts), true);
    return n;
}

// Kinds of the undetermined unknowns of the last global solve.
struct inconnues_indeterminees {
    int32_t cinematiques = 0;
    int32_t statiques = 0;
    int32_t efforts = 0;
};

inconnues_indeterminees compte_indeterminees()
{
    inconnues_indeterminees n;
    for (int32_t u = calcul.rang_global + 1; u <= calcul.nb_inconnues_globales; ++u) {
        switch (type_inconnue(u)) {
        case inconnue_cinematique: ++n.cinematiques; break;
        case inconnue_statique: ++n.statiques; break;
        case inconnue_effort: ++n.efforts; break;
        default: break;
        }
    }
    return n;
}

bool second_membre_equilibre()
{
    for (int32_t e = calcul.rang_global + 1; e <= calcul.nb_equations_globales; ++e)
        if (std::fabs(calcul.second_membre_global[static_cast<size_t>(e)]) >= residu_admis)
            return false;
    return true;
}

// The force solution without any load, in a mixed study: the undetermined static unknowns
// are those the imposed hyperstatic components must cover.
void solution_sans_efforts(Tmecanisme& mecanisme, Tcalcul& calcul)
{
    const uint8_t type_etude = mecanisme.type_etude;
    const int32_t nb_efforts = mecanisme.nb_efforts;
    mecanisme.type_etude = etude_mixte;
    mecanisme.nb_efforts = 0;
    try {
        calcul_efforts_iteratif(mecanisme, calcul, Tsolution::sur_place, calcul.pas_calcul);
    } catch (...) {
        mecanisme.type_etude = type_etude;
        mecanisme.nb_efforts = nb_efforts;
        throw;
    }
    mecanisme.type_etude = type_etude;
    mecanisme.nb_efforts = nb_efforts;
}

// True when every entry of record u in equations 1..rank is negligible: the unknown is
// undetermined without mattering to the determined ones.
bool inconnue_sans_effet(int32_t u)
{
    for (int32_t e = 1; e <= calcul.rang_global; ++e)
        if (std::fabs(
                calcul.matrice_globale[static_cast<size_t>(u)]->valeurs[static_cast<size_t>(e)]) >=
            residu_admis)
            return false;
    return true;
}

// The refusal of driven motions that leave the kinematics undetermined: -1 after its message.
int32_t mouvements_pilotes_incorrects()
{
    affiche_message("Choix des mouvements pilotes incorrect.", mt_avertissement, {bt_abandonner},
                    aide_mouvements_pilotes);
    return -1;
}

// The force test of a static, mixed or dynamic study, with its loads: 0 when the study can
// run. An imposed driven motion needs no unknown load of its own when the mechanism balances
// without one (a balanced flywheel turned at a steady speed): only the force solution's
// residual decides.
int32_t test_etude_des_efforts(Tmecanisme& mecanisme, Tcalcul& calcul)
{
    calcule_efforts(0.0);
    calcul_efforts_iteratif(mecanisme, calcul, Tsolution::sur_place, calcul.pas_calcul);
    // The kinematic flag is the module's own: a kinematic unknown left undetermined with an
    // effect clears it, and the analysis record reports it.
    bool& cinematique = calcul.cinematique_determinee;
    bool statique = true, efforts = true;
    int32_t n_cinematiques = 0, n_statiques = 0;
    std::string texte;
    for (int32_t u = calcul.rang_global + 1; u <= calcul.nb_inconnues_globales; ++u) {
        const identite_globale r = identite_inconnue_globale(u);
        const std::string numeros = std::to_string(r.code) + " de la liaison n° " +
                                    std::to_string(r.numero) + " n'est pas calculable...";
        const int32_t type = type_inconnue(u);
        if (type == inconnue_effort) {
            efforts = false;
            texte =
                "Le nombre d'efforts inconnus est incorrect ou ils sont incompatibles avec "
                "les mouvements imposés (" +
                std::to_string(r.numero) + ", " + std::to_string(r.code) + ").";
            break;
        }
        const bool sans_effet = inconnue_sans_effet(u);
        if (type == inconnue_cinematique) {
            ++n_cinematiques;
            if (!sans_effet) {
                cinematique = false;
                texte = "La composante cinématique n° " + numeros;
                break;
            }
        } else if (type == inconnue_statique) {
            ++n_statiques;
            if (!sans_effet) {
                statique = false;
                texte = "La composante d'effort n° " + numeros;
                break;
            }
        }
    }
    calcul.statique_possible =
        cinematique && statique && efforts &&
        mecanisme.degre_mobilite - calcul.nb_mobilites_libres == n_cinematiques &&
        n_statiques == mecanisme.degre_hyperstaticite;
    if (calcul.statique_possible && !second_membre_equilibre()) {
        calcul.statique_possible = false;
        texte = "Il manque un effort inconnu associé à un mouvement d'entrée imposé.";
    }
    if (!calcul.statique_possible) texte += "\rL'étude ne sera pas effectuée.";
    if (!texte.empty())
        affiche_message(texte, mt_avertissement, {bt_ok, bt_aide}, aide_mouvements_pilotes);
    return calcul.statique_possible ? 0 : -1;
}

}  // namespace

void prepare_mouvements_pilotes(Tmecanisme& mecanisme, Tcalcul& calcul)
{
    calcul.nb_mobilites_libres = 0;
    for (int32_t i = 1; i <= mecanisme.degre_mobilite; ++i) {
        Tmobilite& m = element(mecanisme.mobilites, i, mecanisme.degre_mobilite);
        calcul.pas_calcul = 1.0;
        if (m.type_mouvement == mouvement_libre) ++calcul.nb_mobilites_libres;
        if (etude_a_une_unite_par_position()) {
            mecanisme.duree_etude =
                mecanisme.nb_positions != 0 ? static_cast<double>(mecanisme.nb_positions) : 1.0;
            if (m.type_mouvement == mouvement_uniforme)
                m.vitesse_initiale =
                    (m.position_finale - m.position_initiale) / mecanisme.duree_etude;
        } else if (mecanisme.nb_positions != 0) {
            calcul.pas_calcul = mecanisme.duree_etude / mecanisme.nb_positions;
        }
        calcul.pas_nominal = calcul.pas_calcul;
        place_mouvement(m);
    }
}

bool alloue_systeme_global(const Tmecanisme& mecanisme, Tcalcul& calcul,
                           int32_t degre_hyperstatisme)
{
    calcul.nb_engrenages = 0;
    int32_t lignes_relation = 0;
    int32_t inconnues_liaisons = 0;
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        const Tlsn_liaison& l = element(mecanisme.liaisons, j, mecanisme.nb_liaisons);
        if (l.type_liaison >= l_eng_cyl && l.type_liaison <= l_galet_cr) ++calcul.nb_engrenages;
        lignes_relation += l.lignes_relation;
        inconnues_liaisons += entrees_non_nulles(l.inconnues_cinematiques) +
                              entrees_non_nulles(l.inconnues_statiques);
    }
    calcul.nb_inconnues_efforts = inconnues_efforts_reservees();
    dimensionne_systeme_global(6 * calcul.nb_chaines_fermees + 6 * (mecanisme.nb_pieces - 1) +
                                   lignes_relation + degre_hyperstatisme,
                               calcul.nb_inconnues_efforts + inconnues_liaisons,
                               calcul.nb_inconnues_efforts);
    return true;
}

int32_t test_modele_dynamique(Tmecanisme& mecanisme, Tcalcul& calcul)
{
    try {
        prepare_mouvements_pilotes(mecanisme, calcul);
        analyse_mobilite(mecanisme, calcul, 0.0, false);
        if (!calcul.cinematique_determinee) return mouvements_pilotes_incorrects();
        if (mecanisme.type_etude == etude_geometrique || mecanisme.type_etude == etude_cinematique)
            return 0;
        // The loads are tested in the reference position, the mechanism left unclosed: a start
        // position the driven motions cannot reach is met by the study's first position.
        solution_sans_efforts(mecanisme, calcul);
        if (compte_indeterminees().statiques != mecanisme.degre_hyperstaticite) {
            affiche_message("\rChoix des composantes hyperstatiques incorrect.", mt_avertissement,
                            {bt_abandonner}, 0);
            return -1;
        }
        // The force solution without loads lost the kinematics: refused with no message of
        // the solver's own (the host reports the refusal).
        if (!calcul.cinematique_determinee) return -1;
        return test_etude_des_efforts(mecanisme, calcul);
    } catch (...) {
        journal_erreur("Test_modele_dynamique");
    }
    return -1;
}

int32_t test_modele_statique(Tmecanisme& mecanisme, Tcalcul& calcul, bool montre)
{
    try {
        const std::string debut = "--- Analyse statique ---\r";
        std::string texte = debut;
        prepare_mouvements_pilotes(mecanisme, calcul);
        analyse_mobilite(mecanisme, calcul, 0.0, false);
        if (!calcul.cinematique_determinee) return -1;
        calcule_efforts(0.0);
        calcul_efforts_iteratif(mecanisme, calcul, Tsolution::sur_place, calcul.pas_calcul);
        const inconnues_indeterminees n = compte_indeterminees();
        calcul.statique_possible = second_membre_equilibre();
        if (!calcul.statique_possible)
            texte = "L'équilibre est impossible dans la position de référence";
        calcul.statique_possible = calcul.statique_possible &&
                                   n.statiques == mecanisme.degre_hyperstaticite && n.efforts == 0;
        if (n.efforts > 0 || n.statiques > mecanisme.degre_hyperstaticite)
            texte = textes[64] + " (" +
                    std::to_string(n.statiques - mecanisme.degre_hyperstaticite) + ")";
        if (n.efforts == 0 && calcul.rang_global != calcul.rang_global_reference)
            texte += "\r" + textes[63];
        if (n.cinematiques - calcul.nb_inconnues_efforts > 0) {
            texte += "\rIl manque " + std::to_string(n.cinematiques - calcul.nb_inconnues_efforts) +
                     " effort(s) inconnu(s) associé(s) à un (des) mouvement(s) d'entrée.";
            if (calcul.statique_possible)
                texte += ",\rmais l'équilibre est possible dans la position de référence";
        }
        if (montre && texte != debut)
            affiche_message(texte, mt_avertissement, {bt_ok, bt_aide}, aide_mouvements_pilotes);
        return calcul.statique_possible ? 0 : -1;
    } catch (...) {
        journal_erreur("Test_modele_statique");
    }
    return -1;
}

void pas_jusqu_a_position()
{
    const double i = std::trunc(calcul.temps_courant / calcul.pas_nominal);
    calcul.pas_calcul = (i + 1.0) * calcul.pas_nominal - calcul.temps_courant;
}

}  // namespace vorta
