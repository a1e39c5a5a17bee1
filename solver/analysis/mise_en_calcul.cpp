// The calculation set-up: driven motions into their joints, sizing of the global system, the
// model tests run before a study and at the end of the preliminary analysis, and the step
// that brings the time back onto the positions' grid.
#include "mise_en_calcul.h"

#include <cmath>
#include <string>

#include "choix.h"
#include "echec.h"
#include "cinematique.h"
#include "effort.h"
#include "liaison.h"
#include "messages.h"
#include "mobilite.h"
#include "module_state.h"
#include "systeme_global.h"
#include "types_liaison.h"

namespace vorta {

double pas_nominal = 1.0;
int32_t nb_engrenages = 0;
int32_t rang_global_reference = 0;

namespace {

constexpr int32_t aide_mouvements_pilotes = 701;
// A right-hand side entry past the rank above this leaves an equation unbalanced; a
// coefficient above it makes an undetermined unknown matter.
constexpr double residu_admis = 1e-6;


bool etude_a_une_unite_par_position() {
  return type_etude == etude_geometrique || type_etude == etude_statique;
}

void place_mouvement(const Tmobilite& m) {
  Tlsn_liaison& l = element(liaisons, m.liaison, nb_liaisons);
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
int32_t inconnues_efforts_reservees() {
  int32_t n = 0;
  for (int32_t e = 1; e <= nb_efforts; ++e) n += inconnues_d_effort(element(efforts, e, nb_efforts), true);
  return n;
}

int32_t entrees_non_nulles(const Tliste_inconnues& liste) {
  int32_t n = 0;
  for (int i = 1; i <= 6; ++i) n += liste[i] != 0 ? 1 : 0;
  return n;
}

// Kinds of the undetermined unknowns of the last global solve.
struct inconnues_indeterminees {
  int32_t cinematiques = 0;
  int32_t statiques = 0;
  int32_t efforts = 0;
};

inconnues_indeterminees compte_indeterminees() {
  inconnues_indeterminees n;
  for (int32_t u = rang_global + 1; u <= nb_inconnues_globales; ++u) {
    switch (type_inconnue(u)) {
      case inconnue_cinematique: ++n.cinematiques; break;
      case inconnue_statique: ++n.statiques; break;
      case inconnue_effort: ++n.efforts; break;
      default: break;
    }
  }
  return n;
}

bool second_membre_equilibre() {
  for (int32_t e = rang_global + 1; e <= nb_equations_globales; ++e)
    if (std::fabs(second_membre_global[static_cast<size_t>(e)]) >= residu_admis) return false;
  return true;
}

int32_t refuse_etude_des_efforts() {
  affiche_message(
      "Les études statiques, mixtes et dynamiques ne sont pas encore calculées par cette "
      "version du solveur.",
      mt_avertissement, {bt_abandonner}, aide_mouvements_pilotes);
  return -1;
}

}  // namespace

void prepare_mouvements_pilotes() {
  nb_mobilites_libres = 0;
  for (int32_t i = 1; i <= degre_mobilite; ++i) {
    Tmobilite& m = element(mobilites, i, degre_mobilite);
    pas_calcul = 1.0;
    if (m.type_mouvement == mouvement_libre) ++nb_mobilites_libres;
    if (etude_a_une_unite_par_position()) {
      duree_etude = nb_positions != 0 ? static_cast<double>(nb_positions) : 1.0;
      if (m.type_mouvement == mouvement_uniforme)
        m.vitesse_initiale = (m.position_finale - m.position_initiale) / duree_etude;
    } else if (nb_positions != 0) {
      pas_calcul = duree_etude / nb_positions;
    }
    pas_nominal = pas_calcul;
    place_mouvement(m);
  }
}

bool alloue_systeme_global(int32_t degre_hyperstatisme) {
  nb_engrenages = 0;
  int32_t lignes_relation = 0;
  int32_t inconnues_liaisons = 0;
  for (int32_t j = 1; j <= nb_liaisons; ++j) {
    const Tlsn_liaison& l = element(liaisons, j, nb_liaisons);
    if (l.type_liaison >= l_eng_cyl && l.type_liaison <= l_galet_cr) ++nb_engrenages;
    lignes_relation += l.lignes_relation;
    inconnues_liaisons += entrees_non_nulles(l.inconnues_cinematiques) +
                          entrees_non_nulles(l.inconnues_statiques);
  }
  nb_inconnues_efforts = inconnues_efforts_reservees();
  dimensionne_systeme_global(
      6 * nb_chaines_fermees + 6 * (nb_pieces - 1) + lignes_relation + degre_hyperstatisme,
      nb_inconnues_efforts + inconnues_liaisons, nb_inconnues_efforts);
  return true;
}

int32_t test_modele_dynamique() {
  try {
    prepare_mouvements_pilotes();
    analyse_mobilite(0.0, false);
    if (!cinematique_determinee) {
      affiche_message("Choix des mouvements pilotes incorrect.", mt_avertissement, {bt_abandonner},
                      aide_mouvements_pilotes);
      return -1;
    }
    if (type_etude == etude_geometrique || type_etude == etude_cinematique) return 0;
    return refuse_etude_des_efforts();
  } catch (...) {
    journal_erreur("Test_modele_dynamique");
  }
  return -1;
}

int32_t test_modele_statique(bool montre) {
  try {
    const std::string debut = "--- Analyse statique ---\r";
    std::string texte = debut;
    prepare_mouvements_pilotes();
    analyse_mobilite(0.0, false);
    if (!cinematique_determinee) return -1;
    calcul_efforts_iteratif(false, pas_calcul);
    const inconnues_indeterminees n = compte_indeterminees();
    statique_possible = second_membre_equilibre();
    if (!statique_possible) texte = "L'équilibre est impossible dans la position de référence";
    statique_possible = statique_possible && n.statiques == degre_hyperstaticite && n.efforts == 0;
    if (n.efforts > 0 || n.statiques > degre_hyperstaticite)
      texte = textes[64] + " (" + std::to_string(n.statiques - degre_hyperstaticite) + ")";
    if (n.efforts == 0 && rang_global != rang_global_reference) texte += "\r" + textes[63];
    if (n.cinematiques - nb_inconnues_efforts > 0) {
      texte += "\rIl manque " + std::to_string(n.cinematiques - nb_inconnues_efforts) +
               " effort(s) inconnu(s) associé(s) à un (des) mouvement(s) d'entrée.";
      if (statique_possible) texte += ",\rmais l'équilibre est possible dans la position de référence";
    }
    if (montre && texte != debut)
      affiche_message(texte, mt_avertissement, {bt_ok, bt_aide}, aide_mouvements_pilotes);
    return statique_possible ? 0 : -1;
  } catch (...) {
    journal_erreur("Test_modele_statique");
  }
  return -1;
}

void pas_jusqu_a_position() {
  const double i = std::trunc(temps_courant / pas_nominal);
  pas_calcul = (i + 1.0) * pas_nominal - temps_courant;
}

}  // namespace vorta
