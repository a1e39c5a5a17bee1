// The preliminary analysis: the fixed order of the structure, closure, kinematic, mobility and
// force steps over the module's mechanism, and the driven motions of the contact joints.
#include "sequences.h"

#include <algorithm>
#include <memory>

#include "attaches.h"
#include "came.h"
#include "choix.h"
#include "cinematique.h"
#include "donnees.h"
#include "effort.h"
#include "fermeture.h"
#include "graphe_mecanisme.h"
#include "hyperstaticites.h"
#include "liaison.h"
#include "mise_en_calcul.h"
#include "mobilite.h"
#include "module_state.h"
#include "piece.h"
#include "systeme_global.h"

namespace vorta {

namespace {

// Study kind every preliminary analysis starts from: mixed.
// Component of the free driven motion of a contact joint: the translation along its normal.
constexpr int32_t composante_contact = 4;
// Component of the spare record of a unilateral joint.
constexpr int32_t composante_reserve = 1;

Tlsn_liaison& liaison(const Tmecanisme& mecanisme, int32_t j)
{
    return element(mecanisme.liaisons, j, mecanisme.nb_liaisons);
}

// The start of both analyses: friction and damping in force are set again by the data
// verification of a study, and a release left pending by a study before is no more.
void debut_analyse(const Tmecanisme& mecanisme, Tcalcul& calcul)
{
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        liaison(mecanisme, j).frottement[2] = 0.0;
        liaison(mecanisme, j).viscosite[2] = 0.0;
    }
    calcul.decollement_en_attente = false;
}

void compte_inconnues_statiques(const Tmecanisme& mecanisme, Tcalcul& calcul)
{
    calcul.nb_inconnues_statiques = 0;
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j)
        calcul.nb_inconnues_statiques += liaison(mecanisme, j).inconnues_statiques[0];
}

bool verifie_reperes(const Tmecanisme& mecanisme)
{
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j)
        if (!liaison(mecanisme, j).verifie_axes()) return false;
    return true;
}

void geometrie_mecanisme(Tmecanisme& mecanisme, const Tcalcul& calcul)
{
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j)
        liaison(mecanisme, j).actualise_position(true);
    geometrie_chaines(mecanisme, calcul);
    for (int32_t p = 2; p <= mecanisme.nb_pieces; ++p)
        actualise_inertie(element(mecanisme.pieces, p, mecanisme.nb_pieces));
    decalages_chaines(mecanisme, calcul);
}

}  // namespace

// The contact joints' free motions take the places right after the driven motions; the other
// unilateral joints keep a spare record after them, so that the table holds one record for
// every joint that can leave contact.
bool ajoute_mobilites_contact(Tmecanisme& mecanisme)
{
    table_objets<Tmobilite> suite;
    bool contact = false;
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        Tlsn_liaison& l = liaison(mecanisme, j);
        if (l.type_liaison != l_contact) continue;
        contact = true;
        auto mobilite = std::make_shared<Tmobilite>(j, composante_contact);
        mobilite->type_mouvement = mouvement_libre;
        suite.push_back(mobilite);
        for (auto& creneau : l.effort) std::fill(std::begin(creneau), std::end(creneau), 0.0);
    }
    if (!contact) return true;
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        const Tlsn_liaison& l = liaison(mecanisme, j);
        if (est_unilaterale(l.type_liaison) && l.type_liaison != l_contact)
            suite.push_back(std::make_shared<Tmobilite>(j, composante_reserve));
    }
    mecanisme.mobilites.resize(mecanisme.degre_mobilite + 1);
    mecanisme.mobilites.insert(mecanisme.mobilites.end(), suite.begin(), suite.end());
    return true;
}

int32_t analyse_preliminaire(Tmecanisme& mecanisme, Tcalcul& calcul, analyse_struct& analyse)
{
    debut_analyse(mecanisme, calcul);
    mecanisme.type_etude = etude_mixte;
    if (!analyse_rerero(mecanisme, calcul) || !construit_chemins(mecanisme, calcul)) return -1;
    if (!alloue_fermeture(mecanisme, calcul) || !alloue_systeme_cinematique(mecanisme, calcul))
        return -1;
    compte_inconnues_statiques(mecanisme, calcul);
    if (!verifie_reperes(mecanisme)) return -1;
    if (!cames_avec_contact(mecanisme)) return -1;
    rattache_pieces();
    geometrie_mecanisme(mecanisme, calcul);
    if (!prepare_efforts()) return -1;
    // The analysis replaces the choices: the rank is that of the whole system.
    mecanisme.degre_mobilite = 0;
    if (analyse_mobilite(mecanisme, calcul, 0.0, false) < 0) return -1;
    int32_t hyperstatisme = 0;
    degres_structure(calcul, calcul.rang_reference, mecanisme.degre_mobilite, hyperstatisme);
    cree_mobilites(mecanisme, calcul);
    ajoute_mobilites_contact(mecanisme);
    if (!alloue_systeme_global(mecanisme, calcul, hyperstatisme)) return -1;
    // No component is imposed while the analysis looks for the ones to impose.
    mecanisme.degre_hyperstaticite = 0;
    calcul.rang_global_reference =
        calcul_efforts_iteratif(mecanisme, calcul, Tsolution::sur_place, calcul.pas_calcul);
    if (calcul.rang_global_reference < 0) return -1;
    mecanisme.degre_hyperstaticite = hyperstatisme;
    cree_hyperstaticites(mecanisme, calcul);
    test_modele_statique(mecanisme, calcul, false);
    remplit_analyse(analyse);
    return 0;
}

int32_t analyse_secondaire(Tmecanisme& mecanisme, Tcalcul& calcul)
{
    debut_analyse(mecanisme, calcul);
    if (!verifie_reperes(mecanisme)) return -1;
    if (!cames_avec_contact(mecanisme)) return -1;
    rattache_pieces();
    geometrie_mecanisme(mecanisme, calcul);
    if (!prepare_efforts()) return -1;
    if (analyse_mobilite(mecanisme, calcul, 0.0, false) < 0) return -1;
    int32_t hyperstatisme = 0;
    degres_structure(calcul, calcul.rang_reference, mecanisme.degre_mobilite, hyperstatisme);
    cree_mobilites(mecanisme, calcul);
    cree_hyperstaticites(mecanisme, calcul);
    return 0;
}

void evolution_mecanisme(Tmecanisme& mecanisme, Tcalcul& calcul)
{
    verifie_reperes(mecanisme);
    geometrie_mecanisme(mecanisme, calcul);
    prepare_efforts();
}

}  // namespace vorta
