// The preliminary analysis: the fixed order of the structure, closure, kinematic, mobility and
// force steps over the module's mechanism, and the driven motions of the contact joints.
#include "sequences.h"

#include <algorithm>
#include <memory>

#include "choix.h"
#include "cinematique.h"
#include "donnees.h"
#include "effort.h"
#include "fermeture.h"
#include "graphe_mecanisme.h"
#include "hyperstaticites.h"
#include "attaches.h"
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

Tlsn_liaison& liaison(int32_t j)
{
    return element(mecanisme.liaisons, j, mecanisme.nb_liaisons);
}

// Friction and damping in force are set again by the data verification of a study.
void retire_frottements()
{
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        liaison(j).frottement[2] = 0.0;
        liaison(j).viscosite[2] = 0.0;
    }
}

void compte_inconnues_statiques()
{
    calcul.nb_inconnues_statiques = 0;
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j)
        calcul.nb_inconnues_statiques += liaison(j).inconnues_statiques[0];
}

bool verifie_reperes()
{
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j)
        if (!liaison(j).verifie_axes()) return false;
    return true;
}

void geometrie_mecanisme()
{
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) liaison(j).actualise_position(true);
    geometrie_chaines();
    for (int32_t p = 2; p <= mecanisme.nb_pieces; ++p) actualise_inertie(element(mecanisme.pieces, p, mecanisme.nb_pieces));
    decalages_chaines();
}

} // namespace

// The contact joints' free motions take the places right after the driven motions; the other
// unilateral joints keep a spare record after them, so that the table holds one record for
// every joint that can leave contact.
bool ajoute_mobilites_contact()
{
    table_objets<Tmobilite> suite;
    bool contact = false;
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        Tlsn_liaison& l = liaison(j);
        if (l.type_liaison != l_contact) continue;
        contact = true;
        auto mobilite = std::make_shared<Tmobilite>(j, composante_contact);
        mobilite->type_mouvement = mouvement_libre;
        suite.push_back(mobilite);
        for (auto& creneau : l.effort) std::fill(std::begin(creneau), std::end(creneau), 0.0);
    }
    if (!contact) return true;
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        const Tlsn_liaison& l = liaison(j);
        if (est_unilaterale(l.type_liaison) && l.type_liaison != l_contact)
            suite.push_back(std::make_shared<Tmobilite>(j, composante_reserve));
    }
    mecanisme.mobilites.resize(mecanisme.degre_mobilite + 1);
    mecanisme.mobilites.insert(mecanisme.mobilites.end(), suite.begin(), suite.end());
    return true;
}

int32_t analyse_preliminaire(analyse_struct& analyse)
{
    retire_frottements();
    mecanisme.type_etude = etude_mixte;
    if (!analyse_rerero() || !construit_chemins()) return -1;
    if (!alloue_fermeture() || !alloue_systeme_cinematique()) return -1;
    compte_inconnues_statiques();
    if (!verifie_reperes()) return -1;
    rattache_pieces();
    geometrie_mecanisme();
    if (!prepare_efforts()) return -1;
    // The analysis replaces the choices: the rank is that of the whole system.
    mecanisme.degre_mobilite = 0;
    if (analyse_mobilite(0.0, false) < 0) return -1;
    int32_t hyperstatisme = 0;
    degres_structure(calcul.rang_reference, mecanisme.degre_mobilite, hyperstatisme);
    cree_mobilites();
    ajoute_mobilites_contact();
    if (!alloue_systeme_global(hyperstatisme)) return -1;
    calcul.rang_global_reference = calcul_efforts_iteratif(false, calcul.pas_calcul);
    if (calcul.rang_global_reference < 0) return -1;
    mecanisme.degre_hyperstaticite = hyperstatisme;
    cree_hyperstaticites();
    test_modele_statique(false);
    remplit_analyse(analyse);
    return 0;
}

int32_t analyse_secondaire()
{
    retire_frottements();
    if (!verifie_reperes()) return -1;
    rattache_pieces();
    geometrie_mecanisme();
    if (!prepare_efforts()) return -1;
    if (analyse_mobilite(0.0, false) < 0) return -1;
    int32_t hyperstatisme = 0;
    degres_structure(calcul.rang_reference, mecanisme.degre_mobilite, hyperstatisme);
    cree_mobilites();
    cree_hyperstaticites();
    return 0;
}

void evolution_mecanisme()
{
    verifie_reperes();
    geometrie_mecanisme();
    prepare_efforts();
}

} // namespace vorta
