// Parts and loads tied to the joints: every part's arrival joint found along the chains, the
// parts placed from their arrival joints, and the loads' anchors tied to joints and turned.
#include "attaches.h"

#include <string>

#include "chaines.h"
#include "echec.h"
#include "messages.h"
#include "module_state.h"

namespace vorta {

namespace {

// Resets the state parcourt_chaine builds on: part 1, the frame, starts reached with joint 1 as
// its arrival joint, though no chain leads to it. Other parts get 0, which is no joint number and
// which rattache_pieces skips if they stay unreached.
void marque_pieces_non_atteintes()
{
    for (int32_t p = 1; p <= mecanisme.nb_pieces; ++p) {
        Tpiece& piece = element(mecanisme.pieces, p, mecanisme.nb_pieces);
        piece.atteinte = p == 1;
        piece.liaison_arrivee = p == 1 ? 1 : 0;
    }
}

bool toutes_atteintes()
{
    for (int32_t p = 1; p <= mecanisme.nb_pieces; ++p) {
        if (!element(mecanisme.pieces, p, mecanisme.nb_pieces).atteinte) return false;
    }
    return true;
}

// Walks chain c from its starting part when that part is reached, marking each part met for
// the first time with the joint that led to it.
void parcourt_chaine(const chn_struct& chaine)
{
    int32_t piece_courante = chaine.pieces.at(0);
    // A chain starting on a part not yet reached is left alone; rattache_pieces offers it again on
    // a later pass.
    if (!element(mecanisme.pieces, piece_courante, mecanisme.nb_pieces).atteinte) return;
    for (int32_t m = 1; m <= chaine.n; ++m) {
        const int32_t j = chaine.liaisons.at(m);
        const Tlsn_liaison& liaison = element(mecanisme.liaisons, j, mecanisme.nb_liaisons);
        // Crosses the joint to its other part: with a joint between parts 1 and 3, coming from 3
        // gives 1.
        piece_courante =
            liaison.pieces[1] == piece_courante ? liaison.pieces[2] : liaison.pieces[1];
        Tpiece& suivante = element(mecanisme.pieces, piece_courante, mecanisme.nb_pieces);
        // The first joint to reach a part stays its arrival joint. The walk still goes on from
        // that part, because piece_courante has already moved to it.
        if (suivante.atteinte) continue;
        suivante.liaison_arrivee = j;
        suivante.atteinte = true;
    }
}

bool sur_glissiere(int32_t j)
{
    return element(mecanisme.liaisons, j, mecanisme.nb_liaisons).type_liaison == l_glis;
}

}  // namespace

// Needs a part whose arrival joint is set, so rattache_pieces must have run; an unreached part
// holds 0, outside the 1-based table.
Tlsn_liaison& liaison_d_arrivee(const Tpiece& piece)
{
    return element(mecanisme.liaisons, piece.liaison_arrivee, mecanisme.nb_liaisons);
}

void actualise_inertie(Tpiece& piece)
{
    const Tlsn_liaison& liaison = liaison_d_arrivee(piece);
    piece.actualise_inertie(liaison.centres[1], liaison.axes[0]);
}

void oriente(Tpiece& piece, int32_t cote) { piece.oriente(liaison_d_arrivee(piece).axes[cote]); }

void place_centre(Tpiece& piece, int32_t cote)
{
    const Tlsn_liaison& liaison = liaison_d_arrivee(piece);
    piece.place_centre(liaison.centres[cote], liaison.axes[cote]);
}

// Repeats passes over the chains because a chain can start on a part that only a higher-numbered
// chain reaches. If chain 2 starts on a part met by chain 3, pass 1 skips chain 2 and pass 2 walks
// it. The square of the chain count bounds the passes, so a part cut off from the frame ends in
// false instead of an endless loop.
bool rattache_pieces()
{
    marque_pieces_non_atteintes();
    const int32_t passes_max = calcul.nb_chaines * calcul.nb_chaines;
    for (int32_t passe = 0; passe < passes_max && !toutes_atteintes(); ++passe) {
        for (int32_t c = 1; c <= calcul.nb_chaines && !toutes_atteintes(); ++c) {
            parcourt_chaine(element(calcul.chaines, c, calcul.nb_chaines));
        }
    }
    for (int32_t p = 1; p <= mecanisme.nb_pieces; ++p) {
        Tpiece& piece = element(mecanisme.pieces, p, mecanisme.nb_pieces);
        // Skips unreached parts, and also part 1 when the mechanism has no joint, since its joint
        // 1 would then lie beyond the table.
        if (piece.liaison_arrivee < 1 || piece.liaison_arrivee > mecanisme.nb_liaisons) continue;
        const Tlsn_liaison& liaison = liaison_d_arrivee(piece);
        produit_matrices_3(piece.orientation, liaison.axes[liaison.cote_piece(p)],
                           piece.repere_local, false, true);
    }
    return toutes_atteintes();
}

// Takes the lowest-numbered joint that names the part, which need not be its arrival joint. The
// outputs are written only on success.
bool associe_liaison(TEffort& effort, int32_t i, int32_t& liaison_trouvee)
{
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        const Tlsn_liaison& candidate = element(mecanisme.liaisons, j, mecanisme.nb_liaisons);
        if (candidate.pieces[1] != effort.piece[i] && candidate.pieces[2] != effort.piece[i])
            continue;
        const int32_t cote = candidate.cote_piece(effort.piece[i]);
        // Shifts and turns the anchor in place, so a second call without restoring the set-up
        // point would shift it twice; prepare_effort restores first for that reason.
        for (int k = 1; k <= 3; ++k) effort.point_local[i][k] -= candidate.centres[cote][k];
        produit_matrice_vecteur(effort.point_local[i], candidate.axes[0], false);
        effort.liaison[i] = liaison_trouvee = j;
        return true;
    }
    affiche_message(textes[158] + std::to_string(effort.numero) + textes[159], mt_avertissement,
                    {bt_ok}, 0);
    return false;
}

// Inverse of the change made in associe_liaison, with the axes of the part's own side: a local
// point (2, 0, 0) lands at the side's centre plus twice its first axis. Works on a copy, so
// point_local stays valid for the next position.
void position_point(TEffort& effort, int32_t i)
{
    const Tlsn_liaison& porteuse =
        element(mecanisme.liaisons, effort.liaison[i], mecanisme.nb_liaisons);
    const int32_t cote = porteuse.cote_piece(effort.piece[i]);
    vecteur_3 p = effort.point_local[i];
    produit_matrice_vecteur(p, porteuse.axes[cote], true);
    for (int k = 1; k <= 3; ++k) effort.point_absolu[i][k] = porteuse.centres[cote][k] + p[k];
}

bool prepare_effort(TEffort& effort)
{
    effort.restaure_donnees();
    int32_t j = 0;
    // Reads effort.liaison[1] only when called, so fixed and linked loads must be tied first;
    // motors and brakes already carry their joint number.
    const auto repere_reference = [&effort]() -> const matrice_3& {
        return element(mecanisme.liaisons, effort.liaison[1], mecanisme.nb_liaisons).axes[0];
    };
    switch (effort.type_effort) {
    case effort_fixe:
    case effort_fixe_inconnu:
    case effort_fixe_variable:
    case effort_lie:
    case effort_lie_inconnu:
    case effort_lie_variable:
        if (!associe_liaison(effort, 1, j)) return false;
        // Relies on the order of the load kinds: the three linked kinds must be numbered from
        // effort_lie up and the fixed ones below. Only linked loads have their force and moment
        // expressed in the joint's frame; fixed ones keep the components given.
        if (effort.type_effort >= effort_lie) {
            produit_matrice_vecteur(effort.resultante_donnee, repere_reference(), false);
            produit_matrice_vecteur(effort.moment_donne, repere_reference(), false);
        }
        return true;
    case effort_verin:
    case effort_verin_inconnu:
    case effort_verin_variable:
    case effort_ressort:
    case effort_ressort_variable:
    case effort_amortisseur:
    case effort_amortisseur_variable:
        // Both ends must be tied; a failure at end 1 stops there, so one warning at most is shown.
        return associe_liaison(effort, 1, j) && associe_liaison(effort, 2, j);
    case effort_moteur:
        effort.point_local[1] = effort.point_local[2] = vecteur_3{};
        // Only the first component, the one on the joint's first axis, is kept.
        effort.moment_donne[2] = effort.moment_donne[3] = 0.0;
        return true;
    case effort_moteur_inconnu:
    case effort_moteur_variable:
        effort.point_local[1] = effort.point_local[2] = vecteur_3{};
        // Here the moment holds a direction, the joint's first axis, rather than a given value.
        effort.moment_donne = repere_reference()[1];
        return true;
    case effort_torsion_variable:
        // Its second end is tied like that of the constant bar.
        effort.piece[2] = effort.piece_torsion;
        [[fallthrough]];
    case effort_torsion: {
        if (!associe_liaison(effort, 1, j) || !associe_liaison(effort, 2, j)) return false;
        vecteur_3 axe;
        // Records the present relative rotation of the two parts as the starting angle; the axis
        // returned with it is not used.
        Tpiece::rotation_relative(effort.piece[2], effort.piece[1], effort.angle_precedent, axe);
        return true;
    }
    case effort_frein_constant:
        effort.point_local[1] = effort.point_local[2] = vecteur_3{};
        // On a slider the brake acts by a force, so the moment is cleared; on other joints the
        // force is cleared instead.
        if (sur_glissiere(effort.liaison[1]))
            effort.moment_donne = vecteur_3{};
        else
            effort.resultante_donnee = vecteur_3{};
        return true;
    case effort_frein_variable:
        effort.point_local[1] = effort.point_local[2] = vecteur_3{};
        if (sur_glissiere(effort.liaison[1]))
            effort.resultante_donnee = repere_reference()[1];
        else
            effort.moment_donne = repere_reference()[1];
        return true;
    default: return true;
    }
}

// Loads before the failing one stay prepared and later ones are untouched.
bool prepare_efforts()
{
    for (int32_t n = 1; n <= mecanisme.nb_efforts; ++n) {
        if (!prepare_effort(element(mecanisme.efforts, n, mecanisme.nb_efforts))) return false;
    }
    return true;
}

}  // namespace vorta
