// Reading the study conditions whole before anything of the module state changes, then
// storing them through the same routines as the host's own choices; writing them back.
#include "conditions_etude.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "choix.h"
#include "choix_etude.h"
#include "conditions_initiales.h"
#include "donnees.h"
#include "echec.h"
#include "messages.h"
#include "module_state.h"

namespace vorta {
namespace {

constexpr const char* procedure_lecture = "Lecture_conditions_initiales";
constexpr const char* procedure_ecriture = "Enregistrement_conditions_initiales";

mobilite_struct enregistrement_mobilite(const condition_mobilite& m)
{
    mobilite_struct r{};
    ecrit_choix_mobilite(m, r);
    return r;
}

void applique(const conditions_etude& c)
{
    mecanisme.type_etude = static_cast<uint8_t>(c.type_etude);
    for (int32_t i = 1; i <= static_cast<int32_t>(c.mobilites.size()); ++i) {
        const mobilite_struct m = enregistrement_mobilite(c.mobilites[static_cast<size_t>(i - 1)]);
        enregistre_mobilite(i, m);
    }
    mecanisme.nb_positions = c.nb_positions;
    mecanisme.duree_etude = c.duree_etude;
    if (c.type_etude < etude_statique) return;
    for (int32_t j = 1; j <= static_cast<int32_t>(c.hyperstaticites.size()); ++j) {
        const condition_hyperstaticite& h = c.hyperstaticites[static_cast<size_t>(j - 1)];
        Thyperstaticite& record =
            element(mecanisme.hyperstaticites, j, mecanisme.degre_hyperstaticite);
        record.liaison = h.liaison;
        record.composante = h.composante;
        record.valeur = h.valeur;
    }
}

conditions_etude conditions_du_module()
{
    conditions_etude c;
    c.type_etude = mecanisme.type_etude;
    for (int32_t i = 1; i <= mecanisme.degre_mobilite; ++i) {
        const Tmobilite& m = element(mecanisme.mobilites, i, mecanisme.degre_mobilite);
        c.mobilites.push_back({m.type_mouvement, m.liaison, m.composante, m.position_initiale,
                               m.position_finale, m.vitesse_initiale, m.fichier_courbe});
    }
    c.nb_positions = mecanisme.nb_positions;
    c.duree_etude = mecanisme.duree_etude;
    for (int32_t j = 1; j <= mecanisme.degre_hyperstaticite; ++j) {
        const Thyperstaticite& h =
            element(mecanisme.hyperstaticites, j, mecanisme.degre_hyperstaticite);
        c.hyperstaticites.push_back({h.liaison, h.composante, h.valeur});
    }
    return c;
}

}  // namespace

std::string fichier_conditions_initiales()
{
    return std::filesystem::path(mecanisme.fichier_mecanisme).replace_extension(".vsc").string();
}

int32_t lit_conditions_initiales()
{
    std::ifstream fichier(fichier_conditions_initiales(), std::ios::binary);
    if (!fichier) {
        journal_erreur(procedure_lecture);
        return -1;
    }
    const std::string texte{std::istreambuf_iterator<char>(fichier),
                            std::istreambuf_iterator<char>()};
    const lecture_conditions lu = lit_texte_conditions(texte);
    std::string refus = lu.erreur;
    if (lu.conditions)
        refus = verifie_conditions(*lu.conditions, mecanisme.degre_mobilite,
                                   mecanisme.degre_hyperstaticite, mecanisme.nb_liaisons);
    if (!refus.empty()) {
        affiche_message(refus, mt_avertissement, {bt_ok}, 0);
        return -1;
    }
    applique(*lu.conditions);
    return 0;
}

void ecrit_conditions_initiales()
{
    const auto texte = texte_conditions_solveur(conditions_du_module(), mecanisme.nb_efforts > 0);
    if (!texte) {
        journal_erreur(procedure_ecriture);
        return;
    }
    std::ofstream fichier(fichier_conditions_initiales(), std::ios::binary | std::ios::trunc);
    fichier << *texte;
    fichier.close();
    if (!fichier) journal_erreur(procedure_ecriture);
}

}  // namespace vorta
