// The chain geometry (the changes of frame and the offsets between consecutive joints on each
// part) and the placing of the joints' frames by walks along the chains from the frame.
#include <cstdint>
#include <span>
#include <vector>

#include "chaines.h"
#include "coordonnees.h"
#include "etat_analyse.h"
#include "fermeture.h"
#include "fermeture_partage.h"
#include "liaison.h"
#include "module_state.h"
#include "operations_vecteurs.h"
#include "piece.h"
#include "vecteurs.h"

namespace vorta {

using operations::moins;

namespace {

// Calls f(chaine, joint, next joint, part) for every two consecutive joints of every chain
// and the part they meet on (an open chain's last joint has no next one).
template <class F>
void pour_chaque_jonction(F&& f)
{
    for (int32_t k = 1; k <= calcul.nb_chaines; ++k) {
        chn_struct& chaine = element(calcul.chaines, k, calcul.nb_chaines);
        const int32_t dernier = chaine.fermee ? chaine.n : chaine.n - 1;
        for (int32_t a = 1; a <= dernier; ++a)
            f(chaine, liaison_numero(chaine.liaisons[a]), liaison_numero(chaine.liaisons[a + 1]),
              chaine.pieces[a]);
    }
}

}  // namespace

void geometrie_chaines(Tmecanisme& mecanisme, const Tcalcul& calcul)
{
    parcours_valide = false;
    placement_valide = false;
    pour_chaque_jonction(
        [](chn_struct& chaine, const Tlsn_liaison& j, const Tlsn_liaison& suivante, int32_t p) {
            produit_matrices_3(j.axes[j.cote_piece(p)], suivante.axes[suivante.cote_piece(p)],
                               chaine.matrices[p], false, true);
        });
}

// The offset between the two joints that meet on a part is taken between the centres that
// part carries, so that it stays right when a joint's translation is not zero.
void decalages_chaines(Tmecanisme& mecanisme, const Tcalcul& calcul)
{
    pour_chaque_jonction([](chn_struct& chaine, const Tlsn_liaison& j, const Tlsn_liaison& suivante,
                            int32_t p) {
        vecteur_3 o = moins(suivante.centres[suivante.cote_piece(p)], j.centres[j.cote_piece(p)]);
        produit_matrice_vecteur(o, j.axes[j.cote_piece(p)], false);
        chaine.vecteurs[p] = o;
    });
}

namespace {

// The frame (origin and axes as rows) carried along a chain while it is walked.
struct repere_courant {
    vecteur_3 o;
    matrice_3 m;
};

// Starting frame of a chain: the first joint's frame on the frame's side, or the set-up
// placement of the first joint relative to the start part's arrival joint carried over to
// that joint's current frame.
repere_courant repere_depart(const chn_struct& chaine)
{
    const int32_t depart = chaine.pieces[0];
    const Tlsn_liaison& j = liaison_numero(chaine.liaisons[1]);
    if (depart == 1) {
        const int32_t cote = j.cote_piece(1);
        return {j.centres[cote], j.axes[cote]};
    }
    const Tlsn_liaison& t =
        liaison_numero(element(mecanisme.pieces, depart, mecanisme.nb_pieces).liaison_arrivee);
    const int32_t e = t.cote_piece(depart);
    repere_courant r;
    matrice_3 relatif;
    produit_matrices_3(j.axes[0], t.axes[0], relatif, false, true);
    produit_matrices_3(relatif, t.axes[e], r.m, false, false);
    vecteur_3 d = moins(j.centres[0], t.centres[0]);
    produit_matrice_vecteur(d, t.axes[0], false);
    produit_matrice_vecteur(d, t.axes[e], true);
    for (int k = 1; k <= 3; ++k) r.o[k] = t.centres[e][k] + d[k];
    return r;
}

using pas_placement = etat_placement_chaines::pas_placement;
using chaine_placee = etat_placement_chaines::chaine_placee;

// The storage lives in the analysis layer's work record (placement_chaines_etat.h); each name is
// bound to its field once.
std::vector<pas_placement>& pas_placements = travail_analyse.placement_chaines.pas_placements;
std::vector<chaine_placee>& chaines_placees = travail_analyse.placement_chaines.chaines_placees;

// Works out the placing's walks: a chain is walked once its starting part is placed, in
// passes over the chains in their order; the parts a walk places are those whose arrival
// joint it crosses.
void etablit_placement()
{
    pas_placements.clear();
    chaines_placees.clear();
    // Parts placed, joints written, chains walked.
    std::vector<uint8_t> placee(mecanisme.nb_pieces + 1, 0);
    std::vector<uint8_t> ecrite(mecanisme.nb_liaisons + 1, 0);
    std::vector<uint8_t> parcourue(calcul.nb_chaines + 1, 0);
    placee[1] = 1;
    for (int32_t passe = 1; passe <= calcul.nb_chaines; ++passe) {
        bool reste = false;
        for (int32_t k = 1; k <= calcul.nb_chaines; ++k) {
            const chn_struct& chaine = element(calcul.chaines, k, calcul.nb_chaines);
            if (parcourue[k] != 0) continue;
            if (placee[chaine.pieces[0]] == 0) {
                reste = true;
                continue;
            }
            for (int32_t a = 1; a <= chaine.n; ++a) {
                const int32_t arrivee =
                    element(mecanisme.pieces, chaine.pieces[a], mecanisme.nb_pieces)
                        .liaison_arrivee;
                for (int32_t b = 1; b <= chaine.n; ++b)
                    if (chaine.liaisons[b] == arrivee) placee[chaine.pieces[a]] = 1;
            }
            chaine_placee c;
            c.chaine = k;
            c.premier = static_cast<int32_t>(pas_placements.size());
            for (int32_t a = 1; a <= chaine.n; ++a) {
                pas_placement pas;
                pas.numero = chaine.liaisons[a];
                pas.piece = chaine.pieces[a];
                pas.direct = chaine.sens[a] == direct;
                pas.ecrit = ecrite[pas.numero] == 0;
                pas.c_identite = est_identite(chaine.matrices[pas.piece]);
                ecrite[pas.numero] = 1;
                pas_placements.push_back(pas);
            }
            c.fin = static_cast<int32_t>(pas_placements.size());
            chaines_placees.push_back(c);
            parcourue[k] = 1;
        }
        if (!reste) break;
    }
    placement_valide = true;
}

// One crossing of the placing's walk: the frame r moves from joint j's entry side (its part 1
// when direct) to the part reached, whose offset from the joint is o; with ecrit the joint's
// frames on both sides are written on the way. The side reached is turned by the transpose of
// the crossing rotation: the rotation R(q) gives the side-2 axes on the side-1 axes as its
// columns, as the relative twists and the closure equations take it.
//
// Component k of the frame's origin and column k of its axes move on with column k alone (the
// turned axes Rᵀ·m, the joint's translation and the offset, both given on axes as rows, turned
// into global components): the crossing takes them column by column through registers, every
// value written where it is kept as it is made.
template <bool direct>
void traverse_placement(repere_courant& r, Tlsn_liaison& j, const vecteur_3& o, bool ecrit)
{
    constexpr int32_t entree = direct ? 1 : 2;
    constexpr int32_t sortie = 3 - entree;
    // The rotation's entries read one at a time: it was just written so.
    const matrice_3& rot = j.rotation_derivee[0];
    const double r11 = rot[1][1], r12 = rot[1][2], r13 = rot[1][3];
    const double r21 = rot[2][1], r22 = rot[2][2], r23 = rot[2][3];
    const double r31 = rot[3][1], r32 = rot[3][2], r33 = rot[3][3];
    const vecteur_3 t = translation_liaison(j);
    for (int k = 1; k <= 3; ++k) {
        const double m1 = r.m[1][k], m2 = r.m[2][k], m3 = r.m[3][k];
        const double t1 = r11 * m1 + r21 * m2 + r31 * m3;
        const double t2 = r12 * m1 + r22 * m2 + r32 * m3;
        const double t3 = r13 * m1 + r23 * m2 + r33 * m3;
        const double o_entree = r.o[k];
        const double o_sortie = direct ? o_entree + (m1 * t[1] + m2 * t[2] + m3 * t[3])
                                       : o_entree + -(t1 * t[1] + t2 * t[2] + t3 * t[3]);
        const double decalage = t1 * o[1] + t2 * o[2] + t3 * o[3];
        if (ecrit) {
            j.centres[entree][k] = o_entree;
            j.axes[entree][1][k] = m1;
            j.axes[entree][2][k] = m2;
            j.axes[entree][3][k] = m3;
            j.centres[sortie][k] = o_sortie;
            j.axes[sortie][1][k] = t1;
            j.axes[sortie][2][k] = t2;
            j.axes[sortie][3][k] = t3;
        }
        r.o[k] = o_sortie + decalage;
        r.m[1][k] = t1;
        r.m[2][k] = t2;
        r.m[3][k] = t3;
    }
}

// Walks one chain from its starting frame; a joint's frames are written the first time the
// walk meets it.
void parcourt_chaine(const chaine_placee& c, bool derivees)
{
    const chn_struct& chaine = element(calcul.chaines, c.chaine, calcul.nb_chaines);
    repere_courant r = repere_depart(chaine);
    // The tables the crossings read, taken once: no crossing changes them.
    const std::span<Tlsn_liaison* const> tenues(liaisons_tenues);
    const derivees_rotation* const derivees_liaisons = derivees_par_liaison.data();
    for (int32_t i = c.premier; i < c.fin; ++i) {
        const pas_placement& pas = pas_placements[i];
        Tlsn_liaison& j = tenue(tenues, pas.numero);
        matrices_rotation(j, derivees ? derivees_liaisons[pas.numero] : aucune_derivee, pas.direct);
        const vecteur_3& o = chaine.vecteurs[pas.piece];
        if (pas.direct)
            traverse_placement<true>(r, j, o, pas.ecrit);
        else
            traverse_placement<false>(r, j, o, pas.ecrit);
        // The change of frame on the part, when there is one, turns the axes just turned.
        if (!pas.c_identite) produit_matrices_3(chaine.matrices[pas.piece], r.m, r.m, true, false);
    }
}

}  // namespace

void place_chaines_tenues(bool derivees)
{
    if (!placement_valide) etablit_placement();
    for (const chaine_placee& c : chaines_placees) parcourt_chaine(c, derivees);
}

void place_chaines(bool derivees)
{
    tient_liaisons();
    place_chaines_tenues(derivees);
}

}  // namespace vorta
