// The work behind init_donnees, end_donnees and ajoute_type_etude, and the analysis record
// filled from the module state.
#include "donnees.h"

#include "courbes.h"
#include "messages.h"
#include "module_state.h"

namespace vorta {

namespace {

constexpr char separateur = '/';

// File names are appended directly to the result: "/opt/solveur" becomes "/opt/solveur/". An empty
// text stays empty, because a lone "/" would turn a relative name into one at the root.
std::string repertoire(const std::string& texte)
{
    if (texte.empty() || texte.back() == separateur) return texte;
    return texte + separateur;
}

}  // namespace

int32_t installe_donnees(const donnees_init_struct& donnees)
{
    reinitialise_donnees();
    mecanisme.repertoire_solveur = repertoire(texte_champ(donnees.repertoire_solveur));
    mecanisme.repertoire_travail = repertoire(texte_champ(donnees.repertoire_travail));
    mecanisme.fichier_aide = mecanisme.repertoire_solveur + "vorta.hlp";
    // Built from the stored directory, which must already end with its separator: "/tmp/etude" and
    // "bielle" give "/tmp/etude/bielle.VOR".
    mecanisme.fichier_mecanisme =
        mecanisme.repertoire_travail + texte_champ(donnees.nom_mecanisme) + ".VOR";
    return charge_textes();
}

void termine_donnees() { demande_liberation_courbes(); }

void fixe_type_etude(const type_etude_struct& etude)
{
    mecanisme.nb_positions = etude.nb_positions;
    // The range is tested before narrowing to 8 bits, where 256 would pass as 0. A kind out of
    // range keeps the previous one, while count and duration are still replaced.
    if (etude.type_etude >= etude_geometrique && etude.type_etude <= etude_dynamique)
        mecanisme.type_etude = static_cast<uint8_t>(etude.type_etude);
    mecanisme.duree_etude = etude.duree;
}

void remplit_analyse(analyse_struct& analyse)
{
    analyse.nb_cycles = calcul.nb_chaines_fermees;
    // Each closed loop gives 6 equations, of which the hyperstatic degree counts the redundant
    // ones. A planar four-bar linkage with four revolute joints has 1 loop, mobility 1 and degree
    // 3: 6 + 1 - 3 = 4 joint unknowns.
    analyse.nb_inconnues_cinematiques =
        6 * calcul.nb_chaines_fermees + mecanisme.degre_mobilite - mecanisme.degre_hyperstaticite;
    analyse.degre_hyperstaticite = mecanisme.degre_hyperstaticite;
    analyse.degre_mobilite = mecanisme.degre_mobilite;
    analyse.nb_inconnues_statiques = calcul.nb_inconnues_statiques;
    analyse.nb_inconnues_efforts = calcul.nb_inconnues_efforts;
    analyse.nb_positions = mecanisme.nb_positions;
    analyse.type_etude = mecanisme.type_etude;
    analyse.duree = mecanisme.duree_etude;
    // In the record 0 means yes and -1 means no, so these two fields cannot be tested as booleans.
    analyse.cinematique_determinee = calcul.cinematique_determinee ? 0 : -1;
    analyse.statique_possible = calcul.statique_possible ? 0 : -1;
}

}  // namespace vorta
