// The loads' force laws (constant, bound, curve-driven forces and moments, actuators, motors,
// springs, torsion bars, dampers), their share in the parts' equations, power and results.
#include "lois_efforts.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "attaches.h"
#include "cinematique.h"
#include "courbes.h"
#include "echec.h"
#include "freins.h"
#include "liaison.h"
#include "module_state.h"
#include "piece.h"
#include "vecteurs.h"

namespace vorta {

namespace {

// Two anchors closer than this give a load between them no direction.
constexpr double longueur_nulle = 1e-8;
// A direction shorter than this gives a load of unknown intensity no unknown in the equations.
constexpr double direction_nulle = 1e-8;
// A record whose load number entry is 0 is free.
constexpr double identite_libre = 0.0;

const Tpiece& piece(int32_t p) { return element(mecanisme.pieces, p, mecanisme.nb_pieces); }

vecteur_3 fois(double s, const vecteur_3& a) { return {{s * a[1], s * a[2], s * a[3]}}; }
vecteur_3 moins(const vecteur_3& a, const vecteur_3& b)
{
    return {{a[1] - b[1], a[2] - b[2], a[3] - b[3]}};
}
vecteur_3 centre_gravite(int32_t p)
{
    const Tpiece& t = piece(p);
    return {{t.position[4], t.position[5], t.position[6]}};
}

// A vector given on the axes of the frame carried by the load's first joint on part 1's side,
// turned into absolute coordinates.
vecteur_3 tourne_avec_piece(const TEffort& effort, const vecteur_3& v)
{
    const Tlsn_liaison& l = liaison_numero(effort.liaison[1]);
    vecteur_3 r = v;
    produit_matrice_vecteur(r, l.axes[l.cote_piece(effort.piece[1])], true);
    return r;
}

// The abscissa of a curve: time, a joint coordinate or rate, or the value the law hands over.
double abscisse_courbe(const TEffort& effort, double pas, bool forme_coefficient, double loi)
{
    switch (effort.type_abscisse) {
    case abscisse_temps:
        if (forme_coefficient) return calcul.temps_courant + calcul.pas_calcul;
        return calcul.temps_courant + (calcul.numero_position > 0 ? pas : 0.0);
    case abscisse_position: return liaison_numero(effort.parametre).q[courant][effort.composante];
    case abscisse_vitesse: return liaison_numero(-effort.parametre).qp[courant][effort.composante];
    default: return loi;
    }
}

// Curve j of the load at its abscissa: the host's first answer, 0 when the load has no curve.
// A curve the host cannot evaluate gives 0 too and stops the position being computed.
double valeur_courbe_effort(const TEffort& effort, int j, double abscisse)
{
    courbe_struct* bloc = effort.courbe[j];
    if (bloc == nullptr) return 0.0;
    double v1 = 0.0, v2 = 0.0, v3 = 0.0;
    if (!evalue_courbe(*bloc, abscisse, v1, v2, v3)) {
        note_echec_evaluation("La courbe « " + effort.fichier_courbe[j] + " » de l'effort n° " +
                              std::to_string(effort.numero));
        return 0.0;
    }
    return v1;
}

// Scaling form: the vector made unit (null when too short) and multiplied by the curve value.
void echelle(vecteur_3& v, const TEffort& effort, int j, double pas)
{
    normalise(v);
    v = fois(valeur_courbe_effort(effort, j, abscisse_courbe(effort, pas, false, 0.0)), v);
}

// d = anchor 1 − anchor 2, its length and unit vector (null when the anchors meet).
struct entre_ancres {
    vecteur_3 d;
    double longueur = 0.0;
    vecteur_3 u;
};

entre_ancres ancres(const TEffort& effort)
{
    entre_ancres a;
    a.d = moins(effort.point_absolu[1], effort.point_absolu[2]);
    a.longueur = norme(a.d);
    if (a.longueur > longueur_nulle) a.u = fois(1.0 / a.longueur, a.d);
    return a;
}

// The joint axis on the side of the load's part 1 (x1 when that part is the joint's part 1).
const vecteur_3& axe_cote_piece_1(const TEffort& effort)
{
    const Tlsn_liaison& l = liaison_numero(effort.liaison[1]);
    return l.axes[l.pieces[1] == effort.piece[1] ? 1 : 2][1];
}

// The joint axis a motor's torque is written on: x2 when the load's part 2 is the joint's
// part 2, x1 otherwise.
const vecteur_3& axe_moteur(const TEffort& effort)
{
    const Tlsn_liaison& l = liaison_numero(effort.liaison[1]);
    return l.axes[l.pieces[2] == effort.piece[2] ? 2 : 1][1];
}

// Torsion angle of part 2 relative to part 1 about u, continued through whole turns from the
// last one.
double angle_torsion(TEffort& effort, const vecteur_3& u)
{
    double alpha = 0.0;
    vecteur_3 axe;
    Tpiece::rotation_relative(effort.piece[2], effort.piece[1], alpha, axe);
    double theta = alpha * produit_scalaire(axe, u);
    constexpr double pi = std::numbers::pi;
    while (theta - effort.angle_precedent > pi) theta -= 2.0 * pi;
    while (effort.angle_precedent - theta > pi) theta += 2.0 * pi;
    effort.angle_precedent = theta;
    return theta;
}

// The relative speed of anchor 2 on part 2 and anchor 1 on part 1 along u.
double vitesse_relative(const TEffort& effort, const vecteur_3& u)
{
    vecteur_3 v1, v2;
    vitesse_point(effort.point_absolu[1], effort.piece[1], v1);
    vitesse_point(effort.point_absolu[2], effort.piece[2], v2);
    return produit_scalaire(moins(v2, v1), u);
}

// Loads whose two anchors are points of their parts (the others act about a joint).
bool deux_ancres(uint8_t type)
{
    switch (type) {
    case effort_verin:
    case effort_verin_inconnu:
    case effort_verin_variable:
    case effort_ressort:
    case effort_ressort_variable:
    case effort_torsion:
    case effort_torsion_variable:
    case effort_amortisseur:
    case effort_amortisseur_variable: return true;
    default: return false;
    }
}

// Anchors of the joint-bound loads: the joint's centres on its two sides.
void ancres_liaison(TEffort& effort)
{
    const Tlsn_liaison& l = liaison_numero(effort.liaison[1]);
    effort.point_absolu[1] = l.centres[l.cote_piece(effort.piece[1])];
    effort.point_absolu[2] = l.centres[l.cote_piece(effort.piece[2])];
}

void applique_loi(TEffort& effort, double pas)
{
    switch (effort.type_effort) {
    case effort_fixe:
    case effort_fixe_inconnu:
        effort.resultante = effort.resultante_donnee;
        effort.moment = effort.moment_donne;
        return;
    case effort_fixe_variable:
        effort.resultante = effort.resultante_donnee;
        effort.moment = effort.moment_donne;
        echelle(effort.resultante, effort, 1, pas);
        echelle(effort.moment, effort, 2, pas);
        return;
    case effort_lie:
    case effort_lie_inconnu:
    case effort_lie_variable:
        effort.resultante = tourne_avec_piece(effort, effort.resultante_donnee);
        effort.moment = tourne_avec_piece(effort, effort.moment_donne);
        if (effort.type_effort == effort_lie_variable) {
            echelle(effort.resultante, effort, 1, pas);
            echelle(effort.moment, effort, 2, pas);
        }
        return;
    case effort_verin:
        effort.resultante = fois(effort.resultante_donnee[1], ancres(effort).u);
        return;
    case effort_verin_inconnu: {
        const entre_ancres a = ancres(effort);
        if (a.longueur > longueur_nulle) effort.resultante = a.u;
        return;
    }
    case effort_verin_variable:
        effort.resultante = ancres(effort).u;
        echelle(effort.resultante, effort, 1, pas);
        return;
    case effort_moteur: effort.moment = fois(-effort.moment_donne[1], axe_moteur(effort)); return;
    case effort_moteur_inconnu: effort.moment = axe_cote_piece_1(effort); return;
    case effort_moteur_variable:
        effort.moment = axe_moteur(effort);
        echelle(effort.moment, effort, 2, pas);
        return;
    case effort_ressort: {
        const entre_ancres a = ancres(effort);
        const double l0 = effort.resultante_donnee[1], k = effort.resultante_donnee[2];
        effort.resultante = fois(-k * (a.longueur - l0), a.u);
        return;
    }
    case effort_ressort_variable: {
        const entre_ancres a = ancres(effort);
        const double l0 = effort.resultante_donnee[1];
        const double travail =
            valeur_courbe_effort(effort, 1, a.longueur) - valeur_courbe_effort(effort, 1, l0);
        effort.resultante = fois(-travail, a.u);
        return;
    }
    case effort_torsion: {
        const entre_ancres a = ancres(effort);
        const double theta = angle_torsion(effort, a.u);
        // θ turns part 2 about u from part 1: the bar turns part 1 the same way, part 2 back.
        effort.moment = fois(effort.moment_donne[2] * (theta - effort.moment_donne[1]), a.u);
        return;
    }
    case effort_torsion_variable: {
        // The curve gives the bar's stiffness: at the torsion angle in integral form, so that
        // the torque is the stiffness integrated from the free angle; at the time or a joint
        // coordinate as a value, multiplied by the torsion.
        const entre_ancres a = ancres(effort);
        const double theta = angle_torsion(effort, a.u);
        const double theta0 = effort.moment_donne[1];
        const int j = effort.courbe[1] != nullptr ? 1 : 2;
        const double couple =
            effort.type_abscisse == abscisse_longueur
                ? valeur_courbe_effort(effort, j, theta) - valeur_courbe_effort(effort, j, theta0)
                : valeur_courbe_effort(effort, j, abscisse_courbe(effort, pas, true, theta)) *
                      (theta - theta0);
        effort.moment = fois(couple, a.u);
        return;
    }
    case effort_amortisseur_liaison: {
        ancres_liaison(effort);
        const Tlsn_liaison& l = liaison_numero(effort.liaison[1]);
        const double c = effort.resultante_donnee[1];
        if (l.type_liaison == l_piv)
            effort.moment = fois(c * l.qp[courant][1], l.axes[1][1]);
        else
            effort.resultante = fois(c * l.qp[courant][4], l.axes[1][1]);
        return;
    }
    case effort_amortisseur:
    case effort_amortisseur_variable: {
        const entre_ancres a = ancres(effort);
        const double v = vitesse_relative(effort, a.u);
        const double c =
            effort.type_effort == effort_amortisseur
                ? effort.resultante_donnee[1]
                : valeur_courbe_effort(effort, 1, abscisse_courbe(effort, pas, true, std::fabs(v)));
        effort.resultante = fois(c * v, a.u);
        return;
    }
    case effort_frein_constant: loi_frein(effort, pas); return;
    case effort_frein_variable: {
        // The brake value is read from curve 2 at every position: the length of the brake's
        // sense along the joint axis scaled by the curve, so 0 while the brake has no sense.
        vecteur_3 sens = fois(effort.sens_frein, liaison_numero(effort.liaison[1]).axes[1][1]);
        echelle(sens, effort, 2, pas);
        vecteur_3& donnee =
            effort.composante_frein == 4 ? effort.resultante_donnee : effort.moment_donne;
        donnee = vecteur_3{{norme(sens), 0.0, 0.0}};
        loi_frein(effort, pas);
        return;
    }
    // Every kind the set-up gives has its law above.
    default: throw echec_calcul(message_hors_limites);
    }
}

// Entry e of record u of the unknown-load rows.
double& entree_effort(int32_t u, int32_t e)
{
    return calcul.matrice_efforts_inconnus[static_cast<size_t>(u)]->valeurs[static_cast<size_t>(e)];
}

// The record of the load's unknown intensity `partie` (0 force, -1 moment): the one already
// holding it, or the first free one; 0 when none is left.
int32_t enregistrement_inconnu(const TEffort& effort, int32_t partie)
{
    const int32_t ne = calcul.nb_equations_globales;
    for (int32_t u = 1; u <= calcul.nb_inconnues_efforts; ++u) {
        const double numero = entree_effort(u, ne + 1);
        if (numero == identite_libre) return u;
        if (numero == -effort.numero && entree_effort(u, ne + 2) == partie) return u;
    }
    return 0;
}

bool ecrit_inconnue(const TEffort& effort, int32_t partie, const vecteur_3& force,
                    const vecteur_3& moment, int32_t ligne)
{
    const int32_t u = enregistrement_inconnu(effort, partie);
    if (u == 0) return false;
    const int32_t ne = calcul.nb_equations_globales;
    for (int k = 1; k <= 3; ++k) {
        entree_effort(u, ligne + k) = force[k];
        entree_effort(u, ligne + 3 + k) = moment[k];
    }
    entree_effort(u, ne + 1) = -effort.numero;
    entree_effort(u, ne + 2) = partie;
    entree_effort(u, ne + 3) = -3.0;
    entree_effort(u, ne + 4) = -effort.numero;
    return true;
}

}  // namespace

void calcule_efforts(double pas)
{
    for (int32_t n = 1; n <= mecanisme.nb_efforts; ++n) {
        TEffort& effort = element(mecanisme.efforts, n, mecanisme.nb_efforts);
        effort.resultante = vecteur_3{};
        effort.moment = vecteur_3{};
        if (effort.type_effort <= effort_lie_variable) {
            position_point(effort, 1);
        } else if (deux_ancres(effort.type_effort)) {
            position_point(effort, 1);
            position_point(effort, 2);
        } else if (effort.liaison[1] >= 1 && effort.liaison[1] <= mecanisme.nb_liaisons) {
            ancres_liaison(effort);
        }
        applique_loi(effort, pas);
    }
}

bool contribution_effort(const TEffort& effort, int32_t p, int32_t ligne, bool connu)
{
    const bool est_connu = effort_connu(effort.type_effort) || frein_connu(effort);
    if (!est_connu && !effort_inconnu(effort.type_effort) && !frein_inconnu(effort)) return true;
    const int32_t i = p == effort.piece[1] ? 1 : 2;
    const double s = i == 1 ? 1.0 : -1.0;
    const vecteur_3 r = moins(effort.point_absolu[i], centre_gravite(p));
    if (est_connu) {
        if (!connu) return true;
        const vecteur_3 moment = vectoriel(r, effort.resultante);
        for (int k = 1; k <= 3; ++k) {
            calcul.second_membre_bloc_travail[k] += s * effort.resultante[k];
            calcul.second_membre_bloc_travail[3 + k] += s * (effort.moment[k] + moment[k]);
        }
        return true;
    }
    bool place = true;
    if (norme(effort.resultante) > direction_nulle)
        place = ecrit_inconnue(effort, 0, fois(s, effort.resultante),
                               fois(s, vectoriel(r, effort.resultante)), ligne);
    if (norme(effort.moment) > direction_nulle)
        place = ecrit_inconnue(effort, -1, vecteur_3{}, fois(s, effort.moment), ligne) && place;
    return place;
}

double puissance_effort(const TEffort& effort)
{
    // The variable torsion bar gets its second part at its preparation.
    const int ancres_comptees = effort.piece[2] >= 1 ? 2 : 1;
    double p = 0.0;
    for (int i = 1; i <= ancres_comptees; ++i) {
        const int32_t numero = effort.piece[i];
        if (numero < 1 || numero > mecanisme.nb_pieces) continue;
        const Tpiece& t = piece(numero);
        const vecteur_3 omega = {{t.vitesse[1], t.vitesse[2], t.vitesse[3]}};
        vecteur_3 v;
        vitesse_point(effort.point_absolu[i], numero, v);
        const double s = i == 1 ? 1.0 : -1.0;
        p += s * (produit_scalaire(effort.resultante, v) + produit_scalaire(effort.moment, omega));
    }
    return p;
}

int32_t resultats_effort(const TEffort& effort, res_effort_struct& resultat)
{
    try {
        double valeurs[13] = {};
        for (int k = 1; k <= 3; ++k) {
            valeurs[k - 1] = effort.point_absolu[1][k];
            valeurs[2 + k] = effort.point_absolu[2][k];
            valeurs[5 + k] = effort.resultante[k];
            valeurs[8 + k] = effort.moment[k];
        }
        valeurs[12] = verifie_fini(puissance_effort(effort));
        static_assert(sizeof(valeurs) == sizeof(res_effort_struct));
        std::memcpy(&resultat, valeurs, sizeof(valeurs));
        return 0;
    } catch (...) {
        journal_erreur("Résultats_effort ");
        return -1;
    }
}

}  // namespace vorta
