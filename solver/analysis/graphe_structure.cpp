// Structure graph: the checks, the breadth-first tree from the frame, the cycle
// search by chain merging, the open chains and the paths from the frame.
#include "graphe_structure.h"

#include <algorithm>
#include <new>
#include <utility>

namespace vorta {

namespace {

// The merging passes stop after this many passes per joint: legitimate graphs
// settle in far fewer (each pass lengthens every chain that still merges), so
// reaching it means the merges cycle and the graph is refused.
constexpr std::int32_t passes_fusion_par_liaison = 4;

}  // namespace

// Row 0 of pieces_liaisons is unused, so the joint count is the table's size less one; an empty
// table counts as no joints instead of -1.
Tgraphe_structure::Tgraphe_structure(connexite_mecanisme mecanisme, messages_graphe messages)
    : mecanisme_(std::move(mecanisme)), messages_(std::move(messages))
{
    nb_liaisons_ = mecanisme_.pieces_liaisons.empty()
                       ? 0
                       : static_cast<std::int32_t>(mecanisme_.pieces_liaisons.size()) - 1;
}

std::string Tgraphe_structure::texte(int indice) const { return messages_.texte(indice); }

void Tgraphe_structure::avertit(const std::string& texte) const { messages_.avertit(texte); }

// Reads the sorted pairs that verifie_pieces_liees fills, so it gives no useful answer before that
// check has run.
bool Tgraphe_structure::touche(std::int32_t liaison, std::int32_t piece) const
{
    return pieces_liaison[liaison][0] == piece || pieces_liaison[liaison][1] == piece;
}

// The part must be an end of the joint: a part that is not on it gets the joint's first part back,
// with no error.
std::int32_t Tgraphe_structure::autre_piece(std::int32_t liaison, std::int32_t piece) const
{
    const auto& pl = mecanisme_.pieces_liaisons[liaison];
    return pl[0] == piece ? pl[1] : pl[0];
}

// ---- checks -------------------------------------------------------------------

bool Tgraphe_structure::verifie_pieces_liees()
{
    const std::int32_t np = mecanisme_.nb_pieces;
    std::vector<bool> utilisee(np + 1, false);
    for (std::int32_t j = 1; j <= nb_liaisons_; ++j) {
        const auto& pl = mecanisme_.pieces_liaisons[j];
        pieces_liaison[j] = {std::min(pl[0], pl[1]), std::max(pl[0], pl[1])};
        for (std::int32_t p : pl) {
            if (p >= 1 && p <= np) utilisee[p] = true;
        }
    }
    for (std::int32_t p = 1; p <= np; ++p) {
        if (!utilisee[p]) {
            avertit(texte(texte_graphe::la_piece) + mecanisme_.nom_piece(p) +
                    texte(texte_graphe::liee_a_aucune) + texte(texte_graphe::revoyez_modele));
            return false;
        }
    }
    return true;
}

// Runs the stages in the order they depend on each other: checks, tree, cycles, open chains, then
// the published records. The old chains are dropped at the start, so a failure leaves none from an
// earlier run.
bool Tgraphe_structure::analyse_rerero()
{
    const std::int32_t np = mecanisme_.nb_pieces;
    pieces_liaison.assign(nb_liaisons_ + 1, {0, 0});
    longueurs_branches.assign(2 * (nb_liaisons_ + 1), 0);
    chaines_.clear();
    if (np < 2 || nb_liaisons_ < 1) {
        avertit(texte(texte_graphe::rerero_incorrect) + texte(texte_graphe::nombre_pieces) +
                std::to_string(np) + texte(texte_graphe::nombre_liaisons) +
                std::to_string(nb_liaisons_));
        return false;
    }
    nb_chaines_ = 0;
    // Part numbers index the tables of the later stages directly, so a number outside 1 to np has
    // to be refused before any of them runs.
    for (std::int32_t j = 1; j <= nb_liaisons_; ++j) {
        for (std::int32_t p : mecanisme_.pieces_liaisons[j]) {
            if (p < 1 || p > np) {
                avertit(texte(texte_graphe::rerero_incorrect) + texte(texte_graphe::nombre_pieces) +
                        std::to_string(np) + texte(texte_graphe::nombre_liaisons) +
                        std::to_string(nb_liaisons_));
                return false;
            }
        }
    }
    if (!verifie_pieces_liees()) return false;
    // The open chains need both earlier results: the tree gives their paths, and the cycles tell
    // which parts are already covered.
    if (!construit_arbre() || !cherche_cycles() || !cherche_chaines_ouvertes()) return false;
    if (cree_chn(nb_chaines_) != 0) return false;
    for (std::int32_t k = 1; k <= nb_chaines_; ++k) copie_chaine(k);
    // The working chains are no longer needed once copied, but the tree stays: chemin_piece and
    // construit_chemins still read it.
    chaines_travail.clear();
    return true;
}

// ---- tree ---------------------------------------------------------------------

bool Tgraphe_structure::toutes_atteintes() const
{
    std::vector<bool> atteinte(mecanisme_.nb_pieces + 1, false);
    for (std::int32_t c = 1; c <= nb_branches; ++c) {
        for (std::int32_t ligne = 0; ligne <= longueurs_branches[c]; ligne += 2) {
            atteinte[tab_arbre[c][ligne]] = true;
        }
    }
    return std::all_of(atteinte.begin() + 1, atteinte.end(), [](bool a) { return a; });
}

// Lengthens branch c by the first unused joint at its end part p, then opens a new branch for each
// other unused joint there that leads to a different part. Marking joints as used keeps a joint
// from being crossed twice in the tree, though a part may still appear in several branches.
void Tgraphe_structure::developpe_branche(std::int32_t c, std::vector<bool>& developpee,
                                          std::vector<bool>& utilisee)
{
    const std::int32_t fin = longueurs_branches[c];
    const std::int32_t p = tab_arbre[c][fin];
    // Another branch ending at the same part has already opened the branches leaving it.
    if (developpee[p]) return;
    std::int32_t j = 1;
    while (j <= nb_liaisons_ && (utilisee[j] || !touche(j, p))) ++j;
    if (j > nb_liaisons_) return;  // dead end
    const std::int32_t q = autre_piece(j, p);
    utilisee[j] = true;
    tab_arbre[c].resize(fin + 3);
    tab_arbre[c][fin + 1] = j;
    tab_arbre[c][fin + 2] = q;
    longueurs_branches[c] = fin + 2;
    for (std::int32_t k = j + 1; k <= nb_liaisons_; ++k) {
        if (utilisee[k] || !touche(k, p)) continue;
        utilisee[k] = true;
        // Joint k touches p, so equal sums mean that its other end is q. With p = 2 and q = 5, a
        // joint whose parts add up to 7 leads to 5 again. It stays marked as used but adds no
        // branch.
        if (pieces_liaison[k][0] + pieces_liaison[k][1] == p + q) continue;  // same two parts as j
        // Branch c already holds j and q by now, so only its first fin + 1 rows, up to p, are
        // copied.
        std::vector<std::int32_t> branche(tab_arbre[c].begin(), tab_arbre[c].begin() + fin + 1);
        branche.push_back(k);
        branche.push_back(autre_piece(k, p));
        ++nb_branches;
        if (static_cast<std::int32_t>(tab_arbre.size()) <= nb_branches) {
            tab_arbre.resize(nb_branches + 1);
            longueurs_branches.resize(nb_branches + 1, 0);
        }
        tab_arbre[nb_branches] = std::move(branche);
        longueurs_branches[nb_branches] = fin + 2;
        developpee[p] = true;
    }
}

// Grows the tree from part 1 one wave at a time until the branches contain all the parts.
bool Tgraphe_structure::construit_arbre()
{
    const std::int32_t np = mecanisme_.nb_pieces;
    std::vector<bool> developpee(np + 1, false);
    std::vector<bool> utilisee(nb_liaisons_ + 1, false);
    tab_arbre.assign(2 * (nb_liaisons_ + 1), {});
    longueurs_branches.assign(2 * (nb_liaisons_ + 1), 0);
    nb_branches = 1;
    tab_arbre[1] = {1};
    longueurs_branches[1] = 0;
    for (std::int32_t vague = 1;; ++vague) {
        // The count is fixed before the wave, so branches opened during it wait for the next one
        // and the growth stays breadth-first.
        const std::int32_t b = nb_branches;
        for (std::int32_t c = 1; c <= b; ++c) developpe_branche(c, developpee, utilisee);
        if (toutes_atteintes()) return true;
        // A wave that changes anything uses up at least one joint, so by this many waves the tree
        // has stopped growing and the parts still missing cannot be reached from part 1.
        if (vague > nb_branches * nb_liaisons_) break;
    }
    avertit(texte(texte_graphe::anomalie_structure) +
            " le rerero présente un (des) cycle(s) isolé(s)...");
    return false;
}

// The scan goes through all the branches without stopping, so a part found several times gets its
// path from the last one. In branch {1, 4, 3, 2, 5}, part 5 is on row 4: nombre is 2 and liste is
// {0, 4, 2}, the joints in order from part 1. When the part is missing, a warning is given and the
// outputs are unchanged.
bool Tgraphe_structure::chemin_piece(std::int32_t p, std::int32_t& nombre,
                                     std::vector<std::int32_t>& liste)
{
    bool trouvee = false;
    for (std::int32_t c = 1; c <= nb_branches; ++c) {
        const auto& branche = tab_arbre[c];
        for (std::int32_t ligne = 0; ligne <= longueurs_branches[c]; ligne += 2) {
            if (branche[ligne] != p) continue;
            trouvee = true;
            nombre = ligne / 2;
            liste.assign(nombre + 1, 0);
            for (std::int32_t m = 1; m <= nombre; ++m) liste[m] = branche[2 * m - 1];
        }
    }
    if (!trouvee) {
        avertit(texte(texte_graphe::piece_non_reliee) + " (" + std::to_string(p) + ") " +
                texte(texte_graphe::revoyez_modele));
    }
    return trouvee;
}

// ---- closed chains ------------------------------------------------------------

void Tgraphe_structure::cree_chaines_elementaires()
{
    const std::int32_t np = mecanisme_.nb_pieces;
    chaines_travail.assign(nb_liaisons_ + 1, {});
    std::vector<bool> a_chaine(nb_liaisons_ + 1, false);
    std::int32_t numero = 0;
    for (std::int32_t p = 1; p <= np; ++p) {
        for (std::int32_t j = 1; j <= nb_liaisons_; ++j) {
            if (a_chaine[j] || !touche(j, p)) continue;
            // The search may stop on np without testing it: when no part before it is the other
            // end, np is the one left.
            std::int32_t q = p + 1;
            while (q < np && !touche(j, q)) ++q;
            auto& chaine = chaines_travail[++numero];
            chaine.liste.assign(2 * (nb_liaisons_ + 1), 0);
            chaine.liste[0] = p;
            chaine.liste[1] = j;
            chaine.liste[2] = std::min(q, np);
            chaine.n = 2;
            a_chaine[j] = true;
        }
    }
}

// Joins chain i, read backwards, to the end of chain k, their shared last part being overwritten.
// A merging chain holds a first part, its joints and a last part at row n. With k = {2, 5, 4} and
// i = {1, 3, 4}, k becomes {2, 5, 3, 1} and n goes from 2 to 3.
void Tgraphe_structure::ajoute_chaine_inversee(std::int32_t i, std::int32_t k)
{
    const auto& source = chaines_travail[i];
    auto& cible = chaines_travail[k];
    const std::int32_t longueur = cible.n + source.n - 1;
    if (static_cast<std::int32_t>(cible.liste.size()) <= longueur) cible.liste.resize(longueur + 1);
    std::int32_t position = cible.n;
    for (std::int32_t r = source.n - 1; r >= 0; --r) cible.liste[position++] = source.liste[r];
    cible.n = longueur;
}

// One merge pass after another until a pass merges nothing; false when the passes
// do not settle.
bool Tgraphe_structure::fusionne_chaines()
{
    const std::int32_t limite = passes_fusion_par_liaison * (nb_liaisons_ + 1);
    std::vector<bool> modifiee(nb_liaisons_ + 1);
    for (std::int32_t passe = 1; passe <= limite; ++passe) {
        std::fill(modifiee.begin(), modifiee.end(), false);
        bool fusion = false;
        for (std::int32_t i = 1; i <= nb_liaisons_; ++i) {
            // A chain changed in this pass waits for the next one, both as source and as target.
            if (chaines_travail[i].fermee || modifiee[i]) continue;
            for (std::int32_t k = i + 1; k <= nb_liaisons_; ++k) {
                auto& ck = chaines_travail[k];
                if (ck.fermee || modifiee[k]) continue;
                const auto& ci = chaines_travail[i];
                if (ci.liste[ci.n] == ck.liste[ck.n]) {
                    ajoute_chaine_inversee(i, k);
                    modifiee[k] = true;
                    fusion = true;
                }
                // Closure is tested after the merge, on the new ends; a closed chain is then
                // skipped by the rest of the passes.
                if (ck.liste[ck.n] == ck.liste[0]) ck.fermee = true;
                // Merging compares last parts, so an open chain must keep its higher part last.
                // {2, 5, 3, 1} is turned round into {1, 3, 5, 2}.
                if (ck.liste[ck.n] < ck.liste[0]) {
                    for (std::int32_t r = 0; r <= ck.n / 2; ++r)
                        std::swap(ck.liste[r], ck.liste[ck.n - r]);
                }
            }
        }
        if (!fusion) return true;
    }
    return false;
}

// Keeps the closed chains only and changes their layout: n becomes the number of joints, which are
// stored in reverse order, and the first joint is repeated at row n + 1. {1, 3, 5, 2, 1} with n =
// 4 becomes {1, 2, 5, 3, 2} with n = 3.
void Tgraphe_structure::compacte_cycles()
{
    std::int32_t nombre = 0;
    for (std::int32_t k = 1; k <= nb_liaisons_; ++k) {
        if (!chaines_travail[k].fermee) continue;
        chaine_struct chaine = std::move(chaines_travail[k]);
        std::vector<std::int32_t> liste(std::max<std::size_t>(chaine.liste.size(), chaine.n + 2),
                                        0);
        liste[0] = chaine.liste[0];
        for (std::int32_t m = 1; m < chaine.n; ++m) liste[m] = chaine.liste[chaine.n - m];
        chaine.n -= 1;
        liste[chaine.n + 1] = liste[1];
        chaine.liste = std::move(liste);
        // nombre never exceeds k, and chain k has been moved out, so this cannot overwrite a
        // closed chain still to be read.
        chaines_travail[++nombre] = std::move(chaine);
    }
    chaines_travail.resize(nombre + 1);
    nb_chaines_ = nombre;
}

// Drops the joints a merged cycle crosses out and back, then starts the cycle at
// the part its last and first joints share.
void Tgraphe_structure::nettoie_cycle(chaine_struct& chaine) const
{
    auto& l = chaine.liste;
    // The same joint at both ends is a way out and back to the cycle: joints {4, 2, 7, 4} are
    // reduced to {2, 7}.
    while (chaine.n >= 2 && l[chaine.n] == l[1]) {
        for (std::int32_t m = 1; m <= chaine.n - 1; ++m) l[m] = l[m + 1];
        chaine.n -= 2;
    }
    l[chaine.n + 1] = l[1];
    for (bool retire = true; retire;) {
        retire = false;
        // Two equal neighbours cancel: {3, 6, 6, 2} becomes {3, 2}. The scan then starts again,
        // since the removal can bring another equal pair together.
        for (std::int32_t m = 1; m < chaine.n; ++m) {
            if (l[m] != l[m + 1]) continue;
            for (std::int32_t r = m; r + 2 <= chaine.n; ++r) l[r] = l[r + 2];
            chaine.n -= 2;
            retire = true;
            break;
        }
    }
    l[chaine.n + 1] = l[1];
    if (chaine.n < 1) return;
    const std::int32_t premiere = l[1];
    const std::int32_t derniere = l[chaine.n];
    // With a first joint between parts 2 and 5 and a last one between 5 and 7, the last does not
    // touch 2, so the cycle starts at 5. When both joints link the same two parts, the lower part
    // is taken.
    l[0] = touche(derniere, pieces_liaison[premiere][0]) ? pieces_liaison[premiere][0]
                                                         : pieces_liaison[premiere][1];
}

bool Tgraphe_structure::cherche_cycles()
{
    cree_chaines_elementaires();
    const bool stable = fusionne_chaines();
    // Done even when the merging did not settle, because it sets the count that the warning shows.
    compacte_cycles();
    // A connected graph has joints - parts + 1 independent cycles: 5 joints on 4 parts give 2. Any
    // other count refuses the graph.
    const std::int32_t attendu = nb_liaisons_ - mecanisme_.nb_pieces + 1;
    if (!stable || nb_chaines_ != attendu) {
        avertit(texte(texte_graphe::anomalie_structure) +
                texte(texte_graphe::nombre_cycles_incorrect) + std::to_string(nb_chaines_) + "...");
        return false;
    }
    for (std::int32_t k = 1; k <= nb_chaines_; ++k) nettoie_cycle(chaines_travail[k]);
    // Saved before the open chains are added to nb_chaines_; the closed chains therefore come
    // first in the numbering.
    nb_chaines_fermees_ = nb_chaines_;
    return true;
}

// ---- open chains --------------------------------------------------------------

bool Tgraphe_structure::couverture_pieces(std::vector<bool>& atteinte)
{
    const std::int32_t np = mecanisme_.nb_pieces;
    atteinte.assign(np + 1, false);
    atteinte[1] = true;
    for (std::int32_t k = 1; k <= nb_chaines_; ++k) chaines_travail[k].traitee = false;
    // A useful pass handles at least one chain, so nb_chaines_ passes would be enough; with no
    // chains, part 1 alone is reached.
    for (std::int32_t passe = 1; passe <= nb_chaines_ * nb_chaines_; ++passe) {
        bool change = false;
        for (std::int32_t k = 1; k <= nb_chaines_; ++k) {
            auto& chaine = chaines_travail[k];
            if (chaine.traitee || !atteinte[chaine.liste[0]]) continue;
            for (std::int32_t m = 1; m <= chaine.n; ++m) {
                for (std::int32_t p : pieces_liaison[chaine.liste[m]]) atteinte[p] = true;
            }
            chaine.traitee = true;
            change = true;
        }
        if (!change) break;
    }
    return std::all_of(atteinte.begin() + 1, atteinte.end(), [](bool a) { return a; });
}

// Adds open chains from part 1 until all parts are covered. Each round takes the tree path with
// the best score; the path ends at an uncovered part, so the next coverage gains at least that
// part and the loop ends.
bool Tgraphe_structure::cherche_chaines_ouvertes()
{
    const std::int32_t np = mecanisme_.nb_pieces;
    std::vector<bool> atteinte;
    std::vector<std::int32_t> chemin;
    while (!couverture_pieces(atteinte)) {
        std::int32_t gagnante = 0;
        std::int32_t meilleur = -1;
        std::vector<std::int32_t> chemin_gagnant;
        for (std::int32_t p = 1; p <= np; ++p) {
            if (atteinte[p]) continue;
            std::int32_t nombre = 0;
            if (!chemin_piece(p, nombre, chemin)) return false;
            std::int32_t score = 0;
            for (std::int32_t m = 1; m <= nombre; ++m) {
                // Ends are counted joint by joint, so a part between two joints counts twice. On
                // the path 1, 2, 3 with 2 and 3 uncovered, part 3 scores 1 + 2 = 3 and part 2
                // scores 1, which favours long paths.
                for (std::int32_t q : pieces_liaison[chemin[m]]) score += atteinte[q] ? 0 : 1;
            }
            // The strict comparison keeps the lowest part number on a tie.
            if (score > meilleur) {
                meilleur = score;
                gagnante = p;
                chemin_gagnant = chemin;
                chemin_gagnant.resize(nombre + 1);
            }
        }
        if (gagnante == 0) return false;
        chaine_struct chaine;
        chaine.n = static_cast<std::int32_t>(chemin_gagnant.size()) - 1;
        chaine.liste.assign(std::max(2 * (nb_liaisons_ + 1), chaine.n + 2), 0);
        chaine.liste[0] = 1;
        for (std::int32_t m = 1; m <= chaine.n; ++m) chaine.liste[m] = chemin_gagnant[m];
        chaine.liste[chaine.n + 1] = 1;
        chaines_travail.push_back(std::move(chaine));
        ++nb_chaines_;
    }
    return true;
}

// ---- published records ----------------------------------------------------------

std::int32_t Tgraphe_structure::cree_chn(std::int32_t nombre)
{
    const std::int32_t np = mecanisme_.nb_pieces;
    try {
        table_objets<chn_struct> table(nombre + 1);
        for (std::int32_t k = 1; k <= nombre; ++k) {
            auto chaine = std::make_shared<chn_struct>();
            chaine->vecteurs.resize(np + 2);
            chaine->matrices.resize(np + 2);
            chaine->liaisons.assign(nb_liaisons_ + 2, 0);
            chaine->pieces.assign(np + 2, 0);
            chaine->sens.assign(nb_liaisons_ + 2, type_sens::direct);
            table[k] = std::move(chaine);
        }
        chaines_ = std::move(table);
        return 0;
    } catch (const std::bad_alloc&) {
        return -1;
    } catch (...) {
        return -2;
    }
}

void Tgraphe_structure::copie_chaine(std::int32_t k)
{
    const auto& source = chaines_travail[k];
    auto& chaine = *chaines_[k];
    chaine.fermee = source.fermee;
    chaine.n = source.n;
    // A chain may cross more joints than the mechanism has parts (a merged cycle
    // through a part twice): the per-part tables then grow to hold it.
    if (static_cast<std::int32_t>(chaine.liaisons.size()) < chaine.n + 2) {
        chaine.liaisons.resize(chaine.n + 2, 0);
        chaine.sens.resize(chaine.n + 2, type_sens::direct);
    }
    if (static_cast<std::int32_t>(chaine.pieces.size()) < chaine.n + 2)
        chaine.pieces.resize(chaine.n + 2, 0);
    // The copy includes row 0, the start part, and row n + 1, which is the first joint again for a
    // cycle and 1 for an open chain.
    for (std::int32_t m = 0; m <= chaine.n + 1; ++m) chaine.liaisons[m] = source.liste[m];
    chaine.pieces[0] = source.liste[0];
    for (std::int32_t m = 1; m <= chaine.n; ++m) {
        const auto& pl = mecanisme_.pieces_liaisons[chaine.liaisons[m]];
        // The sense uses the joint's own part order, not the sorted pair: for a joint given as {3,
        // 1}, arriving from part 1 is indirect and leads to part 3. Each part is found from the
        // one before, so pieces[0] has to be set first.
        const bool direct = chaine.pieces[m - 1] == pl[0];
        chaine.pieces[m] = direct ? pl[1] : pl[0];
        chaine.sens[m] = direct ? type_sens::direct : type_sens::indirect;
    }
}

// Row 0 of chemins_ is a filler, and the count goes up only after the record is stored, so
// nb_chemins_ is the index of the newest path. Returns -1 when an exception stops it.
std::int32_t Tgraphe_structure::ajoute_chemin()
{
    try {
        auto chemin = std::make_shared<chm_struct>();
        chemin->liaisons.assign(nb_liaisons_ + 1, 0);
        chemin->pieces.assign(mecanisme_.nb_pieces + 1, 0);
        chemin->sens.assign(nb_liaisons_ + 1, type_sens::direct);
        if (chemins_.empty()) chemins_.resize(1);
        chemins_.push_back(std::move(chemin));
        ++nb_chemins_;
        return 0;
    } catch (...) {
        return -1;
    }
}

// Covers all the parts with tree paths from part 1, each round taking the path that meets the most
// parts not yet marked. An unmarked part gives its own path a score of at least 1, so each round
// marks something new and the loop ends.
bool Tgraphe_structure::construit_chemins()
{
    const std::int32_t np = mecanisme_.nb_pieces;
    std::vector<bool> marquee(np + 1, false);
    marquee[1] = true;
    chemins_.clear();
    chemins_.resize(1);
    nb_chemins_ = 0;
    std::vector<std::int32_t> chemin;
    while (!std::all_of(marquee.begin() + 1, marquee.end(), [](bool m) { return m; })) {
        std::int32_t meilleur = -1;
        std::vector<std::int32_t> chemin_gagnant;
        for (std::int32_t p = 2; p <= np; ++p) {
            std::int32_t nombre = 0;
            if (!chemin_piece(p, nombre, chemin)) return false;
            std::int32_t score = 0;
            std::int32_t courante = 1;
            for (std::int32_t m = 1; m <= nombre; ++m) {
                // The walk follows the parts along the path, so a joint adds only the part it
                // leads to, unlike the score of the open chains.
                courante = autre_piece(chemin[m], courante);
                score += marquee[courante] ? 0 : 1;
            }
            if (score > meilleur) {
                meilleur = score;
                chemin_gagnant.assign(chemin.begin(), chemin.begin() + nombre + 1);
            }
        }
        if (ajoute_chemin() != 0) return false;
        auto& record = *chemins_[nb_chemins_];
        record.n = static_cast<std::int32_t>(chemin_gagnant.size()) - 1;
        if (static_cast<std::int32_t>(record.liaisons.size()) <= record.n) {
            record.liaisons.resize(record.n + 1, 0);
            record.sens.resize(record.n + 1, type_sens::direct);
        }
        if (static_cast<std::int32_t>(record.pieces.size()) <= record.n + 1)
            record.pieces.resize(record.n + 2, 0);
        // Parts are shifted by one row compared with the chains: pieces[m] is the part before
        // joint m and pieces[m + 1] the one after it, so the table needs n + 2 rows.
        record.pieces[1] = 1;
        for (std::int32_t m = 1; m <= record.n; ++m) {
            const std::int32_t j = chemin_gagnant[m];
            const auto& pl = mecanisme_.pieces_liaisons[j];
            const bool direct = record.pieces[m] == pl[0];
            record.liaisons[m] = j;
            record.sens[m] = direct ? type_sens::direct : type_sens::indirect;
            record.pieces[m + 1] = direct ? pl[1] : pl[0];
            marquee[record.pieces[m + 1]] = true;
        }
    }
    return true;
}

}  // namespace vorta
