// Reading the study conditions whole, then storing what fits the model, in file order, through
// the same routines as the host's own choices; writing them back.
#include "conditions_etude.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "choix.h"
#include "choix_etude.h"
#include "conditions_initiales.h"
#include "donnees.h"
#include "echec.h"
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

// Stores what the model accepts of the conditions, in file order, as a read that stops at its
// first refusal leaves them: the kind, the motions (each through the host's own choice), the
// position count and duration, the imposed hyperstatic components.
void applique(const conditions_etude& c, const conditions_acceptees& acceptees)
{
    mecanisme.type_etude = static_cast<uint8_t>(c.type_etude);
    for (std::size_t i = 0; i < acceptees.mobilites; ++i)
        enregistre_mobilite(static_cast<int32_t>(i + 1), enregistrement_mobilite(c.mobilites[i]));
    if (acceptees.nb_positions_seul) mecanisme.nb_positions = c.nb_positions;
    if (!acceptees.positions_et_duree) return;
    mecanisme.nb_positions = c.nb_positions;
    mecanisme.duree_etude = c.duree_etude;
    for (std::size_t j = 0; j < acceptees.hyperstaticites; ++j) {
        const condition_hyperstaticite& h = c.hyperstaticites[j];
        Thyperstaticite& record = element(mecanisme.hyperstaticites, static_cast<int32_t>(j + 1),
                                          mecanisme.degre_hyperstaticite);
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
    // A refused file is not reported here: the host names the file and the line in its own
    // message.
    const lecture_conditions lu = lit_texte_conditions(texte);
    if (!lu.conditions) {
        // Refused half-way: what was read before the refusing line stays, as when the file
        // is read whole and the model refuses a line.
        if (lu.type_etude)
            applique(lu.lues, verifie_lecture_interrompue(lu, mecanisme.degre_mobilite,
                                                          mecanisme.degre_hyperstaticite,
                                                          mecanisme.nb_liaisons));
        return -1;
    }
    const conditions_acceptees acceptees =
        verifie_conditions(*lu.conditions, mecanisme.degre_mobilite, mecanisme.degre_hyperstaticite,
                           mecanisme.nb_liaisons);
    applique(*lu.conditions, acceptees);
    return acceptees.refus.empty() ? 0 : -1;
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
