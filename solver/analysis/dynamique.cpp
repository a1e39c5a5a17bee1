// Inertia terms of the parts' equations of motion. A part's path from the frame follows the
// arrival joints; walking it composes the velocity-dependent accelerations (the coordinate
// accelerations held at zero) and, joint by joint, the coefficients of each coordinate
// acceleration in the part's angular acceleration and in the acceleration of its centre of
// gravity. Both come from the same walk, so the two agree wherever the cycles close.
#include "dynamique.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "composantes.h"
#include "echec.h"
#include "etat_analyse.h"
#include "liaison.h"
#include "module_state.h"
#include "operations_vecteurs.h"
#include "piece.h"
#include "systeme_global.h"

namespace vorta {

namespace {

Tpiece& piece(int32_t p) { return element(mecanisme.pieces, p, mecanisme.nb_pieces); }

using namespace operations;

// Translation (q4, q5, q6) or its rate on the joint's side-1 axes, in global coordinates.
vecteur_3 sur_axes(const Tlsn_liaison& l, const double* valeurs)
{
    vecteur_3 d;
    for (int i = 1; i <= 3; ++i) d = plus(d, fois(valeurs[3 + i], l.axes[1][i]));
    return d;
}

}  // namespace

std::vector<int32_t> chemin_depuis_bati(int32_t p)
{
    std::vector<int32_t> joints;
    chemin_depuis_bati(p, joints);
    return joints;
}

void chemin_depuis_bati(int32_t p, std::vector<int32_t>& joints)
{
    // Walked from the part back to the frame, then turned round.
    joints.clear();
    int32_t courante = p;
    for (int32_t pas = 0; courante != 1 && pas < mecanisme.nb_pieces; ++pas) {
        const int32_t j = piece(courante).liaison_arrivee;
        if (j < 1 || j > mecanisme.nb_liaisons) {
            joints.clear();
            return;
        }
        joints.push_back(j);
        const Tlsn_liaison& l = liaison_numero(j);
        courante = l.pieces[1] == courante ? l.pieces[2] : l.pieces[1];
    }
    if (courante != 1) joints.clear();
    std::reverse(joints.begin(), joints.end());
}

namespace {

// The motion of the body reached by the walk (etat_dynamique::parcours).
using parcours = etat_dynamique::parcours;

// The sliding term of joint l for the body's ω and W: W × d + ω × (ω × d) + 2 ω × v.
vecteur_3 glissement(const parcours& m, const Tlsn_liaison& l)
{
    const vecteur_3 d = sur_axes(l, l.q[courant]);
    const vecteur_3 v = sur_axes(l, l.qp[courant]);
    return plus(plus(vectoriel(m.w, d), centripete(m.omega, d)), fois(2.0, vectoriel(m.omega, v)));
}

// Crosses joint l from its part 1 (s = +1) or from its part 2 (s = -1). A joint whose sliding
// term changes nothing (glissement_neutre) has it left out.
void traverse(parcours& m, const Tlsn_liaison& l, int32_t s)
{
    const double* qp = l.qp[courant];
    vecteur_3 omega[5];
    if (s > 0) {
        m.va(l.centres[1]);
        if (!glissement_neutre(l, m.omega, m.w, m.acceleration))
            m.acceleration = plus(m.acceleration, glissement(m, l));
        m.point = l.centres[2];
        omega[1] = m.omega;
        for (int k = 1; k <= 3; ++k)
            omega[k + 1] = plus(omega[k], fois(qp[k], l.jacobien_rotation[k]));
        for (int k = 1; k <= 3; ++k)
            m.w = plus(m.w, fois(qp[k], vectoriel(omega[k], l.jacobien_rotation[k])));
        m.omega = omega[4];
        return;
    }
    m.va(l.centres[2]);
    omega[4] = m.omega;
    for (int k = 3; k >= 1; --k)
        omega[k] = moins(omega[k + 1], fois(qp[k], l.jacobien_rotation[k]));
    for (int k = 1; k <= 3; ++k)
        m.w = moins(m.w, fois(qp[k], vectoriel(omega[k], l.jacobien_rotation[k])));
    m.omega = omega[1];
    if (!glissement_neutre(l, m.omega, m.w, m.acceleration))
        m.acceleration = moins(m.acceleration, glissement(m, l));
    m.point = l.centres[1];
}

}  // namespace

// The part's matrix (on its own axes, which are the global ones in the assembly position)
// turned by its orientation, Oᵀ·I·O.
matrice_3 inertie_globale(const Tpiece& p)
{
    matrice_3 a, r;
    produit_matrices_3(p.inertie, p.orientation, a, false, false);
    produit_matrices_3(p.orientation, a, r, true, false);
    return r;
}

namespace {

// m·v.
vecteur_3 applique(const matrice_3& m, vecteur_3 v)
{
    produit_matrice_vecteur(v, m, false);
    return v;
}

}  // namespace

namespace {

// The path of the part being written; its storage lives in the layer's work record
// (dynamique_etat.h), kept from one call to the next.
std::vector<int32_t>& chemin = travail_analyse.dynamique.chemin;

}  // namespace

namespace {

// The walk's state on each body it reached from the frame during the pass over the parts'
// equations under way, by part, and the pass under way: their storage lives in the layer's
// work record (dynamique_etat.h).
using parcours_garde = etat_dynamique::parcours_garde;
std::vector<parcours_garde>& parcours_corps = travail_analyse.dynamique.parcours_corps;
bool& parcours_partages = travail_analyse.dynamique.parcours_partages;
uint32_t& passe_parcours = travail_analyse.dynamique.passe_parcours;

// Whether the walk's state after the first joint of a part's path is the same whichever part
// it starts from: from the centre of gravity g the first move, with ω and W still +0.0, adds
// zeros of either sign to an acceleration of +0.0, which stays +0.0, as long as the move is
// finite. The state then depends on the joints alone.
bool depart_neutre(const Tlsn_liaison& premiere, int32_t s, const vecteur_3& g)
{
    const vecteur_3 r = moins(s > 0 ? premiere.centres[1] : premiere.centres[2], g);
    return std::isfinite(r[1]) && std::isfinite(r[2]) && std::isfinite(r[3]);
}

// The coefficients of the coordinate accelerations of joint l, crossed with sign s, in the
// equations of a part of mass `masse`, inertia i_g and centre of gravity g: into the joint's
// block and its unknowns' records at equations premiere_ligne+1..+6.
void bloc_inertie(Tlsn_liaison& l, int32_t s, double masse, const matrice_3& i_g,
                  const vecteur_3& g, int32_t premiere_ligne)
{
    const vecteur_3 bras = moins(g, l.centres[2]);
    const Mc_bloc_ptr* records = records_cinematiques(l, premiere_ligne);
    int32_t rang = 0;
    for (int e = 1; e <= 6; ++e) {
        const int32_t code = l.inconnues_cinematiques[e];
        if (code == 0) continue;
        vecteur_3 angulaire, lineaire;
        torseur_coordonnee(l, code, s, bras, angulaire, lineaire);
        const vecteur_3 moment = applique(i_g, angulaire);
        // Each value stored in both places as it is made: a copy of the block read back
        // whole would read the stores just made across their bounds, which waits for them.
        double* bloc = l.bloc_cinematique[code];
        double* record = records[rang++]->valeurs.data() + premiere_ligne;
        for (int i = 1; i <= 3; ++i) {
            bloc[i] = record[i] = masse * lineaire[i];
            bloc[3 + i] = record[3 + i] = moment[i];
        }
    }
}

}  // namespace

void partage_parcours(bool partage)
{
    parcours_partages = partage;
    const auto pieces = static_cast<size_t>(std::max(mecanisme.nb_pieces, 0)) + 1;
    if (partage && parcours_corps.size() < pieces) parcours_corps.resize(pieces);
    if (++passe_parcours == 0) {
        // After a wrap-around no state kept may be taken for one of the new pass.
        for (parcours_garde& garde : parcours_corps) garde.passe = 0;
        passe_parcours = 1;
    }
}

void termes_inertie(int32_t numero, int32_t premiere_ligne)
{
    const Tpiece& p = piece(numero);
    chemin_depuis_bati(numero, chemin);
    if (chemin.empty()) throw echec_calcul(message_hors_limites);
    // The walk back from the part found every joint of the path in its table.
    auto joint = [](int32_t j) -> Tlsn_liaison& {
        return *mecanisme.liaisons[static_cast<size_t>(j)];
    };
    const vecteur_3 g = {{p.position[4], p.position[5], p.position[6]}};
    const matrice_3 i_g = inertie_globale(p);

    // Each joint of the path has its block written whole for each of its kinematic unknowns,
    // the only entries read.
    int32_t corps = 1;
    for (const int32_t j : chemin) {
        Tlsn_liaison& l = joint(j);
        const int32_t s = l.pieces[1] == corps ? 1 : -1;
        bloc_inertie(l, s, p.masse, i_g, g, premiere_ligne);
        corps = s > 0 ? l.pieces[2] : l.pieces[1];
    }

    // The walk from the frame, taken up after the longest beginning of the path already walked
    // for another part when the states agree (depart_neutre).
    const Tlsn_liaison& premiere = joint(chemin.front());
    const bool partage =
        parcours_partages && depart_neutre(premiere, premiere.pieces[1] == 1 ? 1 : -1, g);
    parcours m;
    m.point = g;
    size_t repris = 0;
    corps = 1;
    if (partage) {
        int32_t atteint = 1;
        for (size_t k = 0; k < chemin.size(); ++k) {
            const Tlsn_liaison& l = joint(chemin[k]);
            atteint = l.pieces[1] == atteint ? l.pieces[2] : l.pieces[1];
            const parcours_garde& garde = parcours_corps[static_cast<size_t>(atteint)];
            if (garde.passe != passe_parcours) break;
            m = garde.m;
            repris = k + 1;
            corps = atteint;
        }
    }
    for (size_t k = repris; k < chemin.size(); ++k) {
        const Tlsn_liaison& l = joint(chemin[k]);
        const int32_t s = l.pieces[1] == corps ? 1 : -1;
        traverse(m, l, s);
        corps = s > 0 ? l.pieces[2] : l.pieces[1];
        if (partage) parcours_corps[static_cast<size_t>(corps)] = {m, passe_parcours};
    }
    m.va(g);

    const vecteur_3 gyroscopique = vectoriel(m.omega, applique(i_g, m.omega));
    const vecteur_3 angulaire = applique(i_g, m.w);
    for (int k = 1; k <= 3; ++k) {
        calcul.second_membre_bloc_travail[k] -= p.masse * m.acceleration[k];
        calcul.second_membre_bloc_travail[k + 3] -= angulaire[k] + gyroscopique[k];
    }
}

}  // namespace vorta
