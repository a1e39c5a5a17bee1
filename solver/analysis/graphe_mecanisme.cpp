// The structure graph of the module's mechanism: connectivity read from the joints, messages
// through the host, chains and paths published into the module state.
#include "graphe_mecanisme.h"

#include <memory>

#include "graphe_structure.h"
#include "liaison.h"
#include "messages.h"
#include "module_state.h"
#include "piece.h"

namespace vorta {

namespace {

// Row j holds joint j's two parts in the order the joint gives them, because the senses of the
// chains and paths are later read from that order; row 0 is filler so that rows match joint
// numbers.
connexite_mecanisme connexite_module()
{
    connexite_mecanisme c;
    c.nb_pieces = mecanisme.nb_pieces;
    c.pieces_liaisons.assign(mecanisme.nb_liaisons + 1, {0, 0});
    for (std::int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        const Tlsn_liaison& l = element(mecanisme.liaisons, j, mecanisme.nb_liaisons);
        c.pieces_liaisons[j] = {l.pieces[1], l.pieces[2]};
    }
    // The name is looked up in the module's mechanism when a message needs it, not copied here.
    c.nom_piece = [](std::int32_t p) {
        return element(mecanisme.pieces, p, mecanisme.nb_pieces).nom;
    };
    return c;
}

messages_graphe messages_module()
{
    return {[](int indice) { return textes[indice]; },
            [](const std::string& texte) { affiche_message(texte, mt_avertissement, {bt_ok}, 0); }};
}

}  // namespace

bool analyse_rerero(const Tmecanisme& mecanisme, Tcalcul& calcul)
{
    // The new graph replaces the previous one before it is analysed, so a failed analysis still
    // changes the graph that construit_chemins and chemin_piece work on.
    calcul.graphe_structure =
        std::make_unique<Tgraphe_structure>(connexite_module(), messages_module());
    if (!calcul.graphe_structure->analyse_rerero()) return false;
    calcul.nb_chaines = calcul.graphe_structure->nb_chaines();
    calcul.nb_chaines_fermees = calcul.graphe_structure->nb_chaines_fermees();
    calcul.chaines = calcul.graphe_structure->prend_chaines();
    return true;
}

bool construit_chemins(const Tmecanisme& mecanisme, Tcalcul& calcul)
{
    // Needs the tree left by analyse_rerero; with no graph, or on failure, the published paths
    // stay as they were.
    if (!calcul.graphe_structure || !calcul.graphe_structure->construit_chemins()) return false;
    calcul.nb_chemins = calcul.graphe_structure->nb_chemins();
    calcul.chemins = calcul.graphe_structure->prend_chemins();
    return true;
}

// Without a graph the answer is false and both outputs are left untouched.
bool chemin_piece(std::int32_t p, std::int32_t& nombre, std::vector<std::int32_t>& liste)
{
    return calcul.graphe_structure && calcul.graphe_structure->chemin_piece(p, nombre, liste);
}

}  // namespace vorta
