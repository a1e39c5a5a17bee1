// Structure graph of a mechanism: spanning tree from the frame, independent cycles
// found by merging joint chains, open chains covering every part, paths from the frame.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chaines.h"
#include "module_state.h"

namespace vorta {

// What the graph needs to know of a mechanism: its parts and the two parts of
// every joint. Tables are 1-based, entry 0 unused; part 1 is the frame.
struct connexite_mecanisme {
    std::int32_t nb_pieces = 0;
    // Part 1 and part 2 of each joint, as the joint holds them.
    std::vector<std::array<std::int32_t, 2>> pieces_liaisons;
    std::function<std::string(std::int32_t)> nom_piece;  // a part's name for messages
};

// How the graph reports a fault to the user: the solver's message texts (by their
// index in the text table) and a warning box with a single OK button.
struct messages_graphe {
    std::function<std::string(int)> texte;
    std::function<void(const std::string&)> avertit;
};

// Indices of the message texts the graph uses.
namespace texte_graphe {
inline constexpr int revoyez_modele = 164;
inline constexpr int anomalie_structure = 165;
inline constexpr int nombre_cycles_incorrect = 166;
inline constexpr int piece_non_reliee = 167;
inline constexpr int rerero_incorrect = 168;
inline constexpr int nombre_pieces = 169;
inline constexpr int nombre_liaisons = 170;
inline constexpr int la_piece = 171;
inline constexpr int liee_a_aucune = 172;
}  // namespace texte_graphe

// The structure graph and its working tables. Call analyse_rerero, then
// construit_chemins; the results stay valid until the next analysis.
class Tgraphe_structure {
public:
    Tgraphe_structure(connexite_mecanisme mecanisme, messages_graphe messages);

    // Checks the graph, builds the tree, the closed chains then the open chains and
    // stores them as chn_struct records, the closed ones first. False (after a
    // warning) when the graph is not a connected mechanism.
    bool analyse_rerero();
    // Decomposes the tree into paths from the frame; needs a successful analyse_rerero.
    bool construit_chemins();
    // Joints of the tree path from the frame to part p (entries 1..count of the
    // list); count 0 for the frame. False (after a warning) when p is in no branch.
    bool chemin_piece(std::int32_t p, std::int32_t& nombre, std::vector<std::int32_t>& liste);

    std::int32_t nb_chaines() const { return nb_chaines_; }
    std::int32_t nb_chaines_fermees() const { return nb_chaines_fermees_; }
    std::int32_t nb_chemins() const { return nb_chemins_; }
    // Entries 1..nb_chaines (entry 0 empty); ownership passes to the caller.
    table_objets<chn_struct> prend_chaines() { return std::move(chaines_); }
    table_objets<chm_struct> prend_chemins() { return std::move(chemins_); }
    const table_objets<chn_struct>& chaines() const { return chaines_; }
    const table_objets<chm_struct>& chemins() const { return chemins_; }

private:
    // A chain while it is built: during the cycle search entry 0 is the start part,
    // then joints, and entry `n` the end part; once stored, entries 1..n are joints.
    struct chaine_struct {
        std::vector<std::int32_t> liste;
        std::int32_t n = 0;
        bool fermee = false;
        bool traitee = false;
    };

    bool verifie_pieces_liees();
    bool construit_arbre();
    void developpe_branche(std::int32_t c, std::vector<bool>& developpee,
                           std::vector<bool>& utilisee);
    bool toutes_atteintes() const;
    bool cherche_cycles();
    void cree_chaines_elementaires();
    bool fusionne_chaines();
    void ajoute_chaine_inversee(std::int32_t i, std::int32_t k);
    void compacte_cycles();
    void nettoie_cycle(chaine_struct& chaine) const;
    bool couverture_pieces(std::vector<bool>& atteinte);
    bool cherche_chaines_ouvertes();
    std::int32_t cree_chn(std::int32_t nombre);
    std::int32_t ajoute_chemin();
    void copie_chaine(std::int32_t k);
    std::int32_t autre_piece(std::int32_t liaison, std::int32_t piece) const;
    bool touche(std::int32_t liaison, std::int32_t piece) const;
    void avertit(const std::string& texte) const;
    std::string texte(int indice) const;

    connexite_mecanisme mecanisme_;
    messages_graphe messages_;
    std::int32_t nb_liaisons_ = 0;

    std::vector<std::array<std::int32_t, 2>> pieces_liaison;  // (smaller, larger) part
    std::vector<std::vector<std::int32_t>> tab_arbre;         // one column per branch
    std::vector<std::int32_t> longueurs_branches;             // last row of each branch
    std::int32_t nb_branches = 0;
    std::vector<chaine_struct> chaines_travail;

    std::int32_t nb_chaines_ = 0;
    std::int32_t nb_chaines_fermees_ = 0;
    std::int32_t nb_chemins_ = 0;
    table_objets<chn_struct> chaines_;
    table_objets<chm_struct> chemins_;
};

}  // namespace vorta
