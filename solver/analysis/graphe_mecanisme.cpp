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

// The graph of the last analysis; its tree serves the path queries until the next one.
std::unique_ptr<Tgraphe_structure> graphe_module;

connexite_mecanisme connexite_module()
{
    connexite_mecanisme c;
    c.nb_pieces = mecanisme.nb_pieces;
    c.pieces_liaisons.assign(mecanisme.nb_liaisons + 1, {0, 0});
    for (std::int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        const Tlsn_liaison& l = element(mecanisme.liaisons, j, mecanisme.nb_liaisons);
        c.pieces_liaisons[j] = {l.pieces[1], l.pieces[2]};
    }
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
    graphe_module = std::make_unique<Tgraphe_structure>(connexite_module(), messages_module());
    if (!graphe_module->analyse_rerero()) return false;
    calcul.nb_chaines = graphe_module->nb_chaines();
    calcul.nb_chaines_fermees = graphe_module->nb_chaines_fermees();
    calcul.chaines = graphe_module->prend_chaines();
    return true;
}

bool construit_chemins(const Tmecanisme& mecanisme, Tcalcul& calcul)
{
    if (!graphe_module || !graphe_module->construit_chemins()) return false;
    calcul.nb_chemins = graphe_module->nb_chemins();
    calcul.chemins = graphe_module->prend_chemins();
    return true;
}

bool chemin_piece(std::int32_t p, std::int32_t& nombre, std::vector<std::int32_t>& liste)
{
    return graphe_module && graphe_module->chemin_piece(p, nombre, liste);
}

}  // namespace vorta
