// The contact joint through its two host callbacks: the placement of both parts handed to the
// host, the minimum-distance search over the host's surface points, the contact equation at
// its three levels (the position and acceleration rows from differences of the distance in
// the joint's coordinates), the contact force along the normal, tilted by dry friction, and
// the results on the contact frame.
#include "contact.h"

#include <cmath>

#include "coordonnees.h"
#include "messages.h"
#include "module_state.h"
#include "piece.h"
#include "relations.h"
#include "vecteurs.h"

namespace vorta {

namespace {

// The search's trial steps and the position equation's steps, in position tolerances.
constexpr double pas_recherche_en_tolerances = 100.0;
constexpr double pas_derivees_en_tolerances = 10.0;
constexpr int passes_maximum = 13;
// A separation whose second derivative along a direction is below this (1/m: a radius of
// curvature above a kilometre) is flat along it, whatever the rounding of the differences.
constexpr double courbure_nulle = 1e-3;
// Length of the path step along the coordinate rates for the acceleration row's second
// difference; slower rates than vitesse_nulle give no velocity term.
constexpr double pas_acceleration = 1e-4;
constexpr double vitesse_nulle = 1e-12;

double tolerance()
{
    return mecanisme.tolerance_position > 0.0 ? mecanisme.tolerance_position
                                              : tolerance_position_defaut;
}

vecteur_3 lit(const double v[3]) { return {{v[0], v[1], v[2]}}; }

void ecrit(const vecteur_3& v, double d[3])
{
    for (int k = 0; k < 3; ++k) d[k] = v[k + 1];
}

// The pose of a part carried by a joint side with centre c and axes a, the side having had
// the reference centre c0 and axes a0 when the part's centre of gravity was g0: the centre of
// gravity into g, the orientation (rows: the images of the global axes) into m.
void pose(const vecteur_3& c, const matrice_3& a, const vecteur_3& c0, const matrice_3& a0,
          const vecteur_3& g0, double g[3], double m[3][3])
{
    matrice_3 rotation;
    produit_matrices_3(a, a0, rotation, true, false);
    vecteur_3 bras;
    for (int k = 1; k <= 3; ++k) bras[k] = g0[k] - c0[k];
    produit_matrice_vecteur(bras, rotation, false);
    for (int k = 1; k <= 3; ++k) g[k - 1] = c[k] + bras[k];
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) m[i - 1][j - 1] = rotation[j][i];
}

}  // namespace

int32_t Tlsn_contact::initialise(const liaison_struct& r, int32_t n)
{
    const int32_t statut = Tlsn_liaison::initialise(r, n);
    if (statut != 0) return statut;
    enregistrements = {};
    placement = {};
    vitesse_rebond_limite = r.parametres[4];
    hauteur_rebond_limite = r.parametres[5];
    restitution = restitution_courante = r.parametres[3];
    frottement[1] = frottement[2] = r.frottement;
    came_objet = r.reference_came;
    came_fonction = r.contact_came;
    placement_fonction = r.placement_contact;
    // Read from a mechanism file, the joint waits for its host's callbacks (modifie_liaison),
    // in contact with the lists of its kind.
    if (came_fonction == nullptr || placement_fonction == nullptr) {
        etat = etat_en_contact;
        return 0;
    }
    etat = etat_separe;
    if (etat_contact(0.0) != -1) {
        evalue_courant();
        if (std::abs(distance) >= tolerance())
            affiche_message("Contact pénétrant", mt_avertissement, {bt_ok}, 0);
        else
            etat = etat_en_contact;
    }
    fixe_inconnues(etat == etat_separe ? l_libre : l_contact,
                   etat == etat_separe ? l_libre : l_contact);
    return 0;
}

int32_t Tlsn_contact::place(const double q[7])
{
    if (placement_fonction == nullptr) return -1;
    matrice_3 rotations[4];
    remplit_rotations(parametrage(type_liaison), q[1], q[2], q[3], false, rotations);
    matrice_3 axes_2;
    produit_matrices_3(rotations[0], axes[1], axes_2, true, false);
    vecteur_3 centre_2 = vers_global(axes[1], vecteur_3{{q[4], q[5], q[6]}});
    for (int k = 1; k <= 3; ++k) centre_2[k] += centres[1][k];
    const Tpiece& p1 = element(mecanisme.pieces, pieces[1], mecanisme.nb_pieces);
    const Tpiece& p2 = element(mecanisme.pieces, pieces[2], mecanisme.nb_pieces);
    pose(centres[1], axes[1], centres[0], axes[0], p1.centre, placement.centre_1,
         placement.orientation_1);
    pose(centre_2, axes_2, centres[0], axes[0], p2.centre, placement.centre_2,
         placement.orientation_2);
    placement.drapeau = 1;
    return placement_fonction(came_objet, &placement);
}

int32_t Tlsn_contact::interroge(int32_t mode, int32_t indice, const vecteur_3& p)
{
    if (came_fonction == nullptr) return -1;
    Tenregistrement_came& e = enregistrement(indice);
    e.mode = mode;
    ecrit(p, e.point);
    return came_fonction(came_objet, &e) == 0 ? -1 : 0;
}

void Tlsn_contact::calcule_point_contact(int32_t mode, int32_t indice, const vecteur_3& p)
{
    interroge(mode, indice, p);
}

bool Tlsn_contact::separation(int32_t indice, vecteur_3& t, double& d)
{
    if (interroge(2, indice, t) < 0) return false;
    const vecteur_3 p2 = lit(enregistrement(indice).point);
    if (interroge(1, indice, t) < 0) return false;
    const vecteur_3 p1 = lit(enregistrement(indice).point);
    vecteur_3 n = lit(enregistrement(indice).normale);
    normalise(n);
    d = 0.0;
    for (int k = 1; k <= 3; ++k) {
        d += (p2[k] - p1[k]) * n[k];
        t[k] = 0.5 * (p1[k] + p2[k]);
    }
    d -= rayons[2];
    return true;
}

double Tlsn_contact::recherche(vecteur_3 t)
{
    const double tol = tolerance();
    const double h = pas_recherche_en_tolerances * tol;
    // With no answer at all the surfaces count as apart.
    double d0 = 1.0 / tol;
    passes = 0;
    for (int passe = 1; passe <= passes_maximum; ++passe) {
        passes = passe;
        if (!separation(0, t, d0)) break;
        vecteur_3 t1 = lit(enregistrement(0).tangente_2);
        vecteur_3 t2 = lit(enregistrement(0).tangente_1);
        if (normalise(t1) == 0.0 || normalise(t2) == 0.0) break;
        double d[3][3];
        d[1][1] = d0;
        bool complet = true;
        for (int a = -1; a <= 1 && complet; ++a)
            for (int b = -1; b <= 1 && complet; ++b) {
                if (a == 0 && b == 0) continue;
                vecteur_3 voisin;
                for (int k = 1; k <= 3; ++k) voisin[k] = t[k] + h * (a * t1[k] + b * t2[k]);
                complet = separation(1, voisin, d[a + 1][b + 1]);
            }
        if (!complet) break;
        const double ga = (d[2][1] - d[0][1]) / (2.0 * h);
        const double gb = (d[1][2] - d[1][0]) / (2.0 * h);
        const double daa = (d[2][1] + d[0][1] - 2.0 * d0) / (h * h);
        const double dbb = (d[1][2] + d[1][0] - 2.0 * d0) / (h * h);
        const double dab = (d[2][2] - d[2][0] - d[0][2] + d[0][0]) / (4.0 * h * h);
        // A flat direction (a cylinder along its axis, a plane) takes no step; the curved
        // one, if any, a step of its own.
        const double det = daa * dbb - dab * dab;
        const bool courbe_a = std::abs(daa) > courbure_nulle;
        const bool courbe_b = std::abs(dbb) > courbure_nulle;
        double alpha = 0.0, beta = 0.0;
        if (courbe_a && courbe_b && std::abs(det) > courbure_nulle * courbure_nulle) {
            alpha = (-ga * dbb + gb * dab) / det;
            beta = (-gb * daa + ga * dab) / det;
        } else {
            if (courbe_a) alpha = -ga / daa;
            if (courbe_b) beta = -gb / dbb;
        }
        for (int k = 1; k <= 3; ++k) t[k] += alpha * t1[k] + beta * t2[k];
        if (std::abs(alpha) < tol && std::abs(beta) < tol) break;
    }
    point = t;
    return d0;
}

double Tlsn_contact::distance_en(const double q[7])
{
    place(q);
    return recherche(lit(placement.point));
}

void Tlsn_contact::evalue_courant()
{
    distance = distance_en(q[courant]);
    vecteur_3 n = lit(enregistrement(0).normale);
    normalise(n);
    normale = vers_local(axes[1], n);
}

int32_t Tlsn_contact::etat_contact(double)
{
    const int32_t reponse = place(q[courant]);
    return reponse < -1 ? -1 : (reponse > 1 ? 1 : reponse);
}

int32_t Tlsn_contact::test_effort_normal()
{
    return effort_normal() <= effort_negligeable ? -1 : 1;
}

void Tlsn_contact::actualise_position(bool complet)
{
    Tlsn_liaison::actualise_position(complet);
    if (etat >= etat_impact && etat <= etat_decollement && placement_fonction != nullptr &&
        came_fonction != nullptr)
        evalue_courant();
}

double Tlsn_contact::distance_contact(int32_t)
{
    evalue_courant();
    return distance;
}

int32_t Tlsn_contact::parametres_formule(int32_t& nb_lignes, std::vector<double>& second_membre,
                                         int32_t)
{
    if (!en_contact()) return 0;
    const double h = pas_derivees_en_tolerances * tolerance();
    double q0[7];
    for (int k = 0; k <= 6; ++k) q0[k] = q[courant][k];
    for (int k = 1; k <= 6; ++k) {
        double qd[7];
        for (int c = 0; c <= 6; ++c) qd[c] = q0[c];
        qd[k] = q0[k] + h;
        const double plus = distance_en(qd);
        qd[k] = q0[k] - h;
        const double moins = distance_en(qd);
        derivees[k] = (plus - moins) / (2.0 * h);
    }
    evalue_courant();
    ++nb_lignes;
    if (static_cast<int32_t>(second_membre.size()) <= nb_lignes)
        second_membre.resize(nb_lignes + 1, 0.0);
    second_membre[nb_lignes] = distance;
    coefficients_relation[0] = 0.0;
    for (int k = 1; k <= 6; ++k) coefficients_relation[k] = -derivees[k];
    if (ecriture_lignes.ligne_formule != nullptr)
        ecriture_lignes.ligne_formule(nb_lignes, numero, {1, 2, 3, 4, 5, 6}, coefficients_relation);
    return 0;
}

int32_t Tlsn_contact::relation_cinematique()
{
    if (!en_contact()) return 0;
    std::vector<double> residus;
    int32_t lignes = 0;
    const auto ecriture = ecriture_lignes.ligne_formule;
    ecriture_lignes.ligne_formule = nullptr;
    parametres_formule(lignes, residus, 0);
    ecriture_lignes.ligne_formule = ecriture;
    for (int k = 1; k <= 6; ++k) coefficients_acceleration[k][1] = derivees[k];
    // The velocity term: minus the second derivative of the distance along the path q + t·q̇.
    double vitesse_q = 0.0;
    for (int k = 1; k <= 6; ++k) vitesse_q += qp[courant][k] * qp[courant][k];
    vitesse_q = std::sqrt(vitesse_q);
    double b = 0.0;
    if (vitesse_q > vitesse_nulle) {
        const double s = pas_acceleration / vitesse_q;
        double plus[7], moins[7];
        for (int k = 0; k <= 6; ++k) {
            plus[k] = q[courant][k] + (k > 0 ? s * qp[courant][k] : 0.0);
            moins[k] = q[courant][k] - (k > 0 ? s * qp[courant][k] : 0.0);
        }
        const double d0 = distance;
        const double dp = distance_en(plus), dm = distance_en(moins);
        b = -(dp - 2.0 * d0 + dm) / (s * s);
        evalue_courant();
    }
    calcul.second_membre_bloc_travail[1] = b;
    return 1;
}

int32_t Tlsn_contact::lignes_cinematiques(matrice_systeme& systeme, int32_t& ligne)
{
    if (!en_contact()) return 0;
    vecteur_3 r;
    for (int k = 1; k <= 3; ++k) r[k] = point[k] - centres[2][k];
    const vecteur_3 m = vectoriel(vers_local(axes[1], r), normale);
    const double c[7] = {0.0, m[1], m[2], m[3], normale[1], normale[2], normale[3]};
    return ligne_cinematique(systeme, {1, 2, 3, 4, 5, 6}, ligne, *this, c) < 0 ? -1 : 0;
}

void Tlsn_contact::calcule_normale()
{
    if (etat < etat_impact || etat > etat_decollement) return;
    const double* w = vitesse[courant];
    vecteur_3 r;
    for (int k = 1; k <= 3; ++k) r[k] = point[k] - centres[2][k];
    const vecteur_3 rotation = vectoriel(vecteur_3{{w[1], w[2], w[3]}}, vers_local(axes[1], r));
    vecteur_3 u;
    for (int k = 1; k <= 3; ++k) u[k] = w[k + 3] + rotation[k];
    // Only the tangential part slides.
    glissement_tangentiel(*this, u, normale);
}

int32_t Tlsn_contact::mise_a_jour_pas(bool avance)
{
    calcule_normale();
    double* e = effort[courant];
    const double x = e[1];
    const double mu = frottement[2];
    vecteur_3 f;
    if (mu > 0.0) {
        const double fn = x / std::sqrt(1.0 + mu * mu);
        for (int k = 1; k <= 3; ++k)
            f[k] = fn * normale[k] + std::abs(fn) * mu * direction_glissement[k];
        if (signes_glissement[0] != signe) calcul.efforts_convergents = false;
        signes_glissement[0] = signe;
    } else {
        for (int k = 1; k <= 3; ++k) f[k] = x * normale[k];
    }
    // The force acts at the contact point: its moment about the side-2 centre.
    vecteur_3 r;
    for (int k = 1; k <= 3; ++k) r[k] = point[k] - centres[2][k];
    const vecteur_3 m = vectoriel(vers_local(axes[1], r), f);
    for (int k = 1; k <= 3; ++k) {
        e[k] = f[k];
        e[k + 3] = m[k];
    }
    if (calcul.numero_position > 0 && x > effort_negligeable && etat != etat_decollement &&
        etat != etat_bilateral)
        etat = etat_decollement;
    ajoute_amortissement();
    if (avance) effort_normal_hist[courant] = effort_normal();
    return 0;
}

void Tlsn_contact::prepare_choc(int32_t)
{
    vecteur_3 r;
    for (int k = 1; k <= 3; ++k) r[k] = point[k] - centres[2][k];
    const vecteur_3 m = vectoriel(vers_local(axes[1], r), normale);
    coefficients_relation[0] = 0.0;
    for (int k = 1; k <= 3; ++k) {
        coefficients_relation[k] = m[k];
        coefficients_relation[k + 3] = normale[k];
    }
    double avant = 0.0;
    for (int k = 1; k <= 6; ++k) avant += coefficients_relation[k] * vitesse[precedent][k];
    calcul.second_membre_bloc_travail[1] = -restitution_courante * avant;
}

void Tlsn_contact::axe_effort(int32_t, vecteur_3& direction)
{
    vecteur_3 d = normale;
    if (etat != etat_impact) {
        const double k = signe * frottement[2];
        for (int c = 1; c <= 3; ++c) d[c] += k * direction_glissement[c];
    }
    normalise(d);
    direction = vers_global(axes[1], d);
    point_application = point;
}

double Tlsn_contact::vitesse_normale(int32_t indice)
{
    const double* v = vitesse[indice < 0 ? precedent : courant];
    vecteur_3 r;
    for (int k = 1; k <= 3; ++k) r[k] = point[k] - centres[2][k];
    const vecteur_3 m = vectoriel(vers_local(axes[1], r), normale);
    double s = 0.0;
    for (int k = 1; k <= 3; ++k) s += m[k] * v[k] + normale[k] * v[k + 3];
    return s;
}

double Tlsn_contact::acceleration_normale(int32_t indice)
{
    const double* a = qpp[indice < 0 ? precedent : courant];
    return produit_scalaire(vecteur_3{{a[4], a[5], a[6]}}, normale);
}

double Tlsn_contact::effort_normal()
{
    return produit_scalaire(vecteur_3{{effort[courant][1], effort[courant][2], effort[courant][3]}},
                            normale);
}

int32_t Tlsn_contact::resultats_liaison(res_liaison_struct& resultat)
{
    if (Tlsn_liaison::resultats_liaison(resultat) != 0) return -1;
    // The contact frame: the normal and the host's first tangent made square to it.
    vecteur_3 t1 = vers_local(axes[1], lit(enregistrement(0).tangente_2));
    const double p = produit_scalaire(t1, normale);
    for (int k = 1; k <= 3; ++k) t1[k] -= p * normale[k];
    if (normalise(t1) == 0.0) {
        t1 = vectoriel(normale, vecteur_3{{0.0, 0.0, 1.0}});
        if (normalise(t1) == 0.0) t1 = vecteur_3{{0.0, 1.0, 0.0}};
    }
    const vecteur_3 repere[3] = {normale, t1, vectoriel(normale, t1)};
    resultats_sur_repere_contact(*this, repere, sens_contact::oppose, resultat);
    return 0;
}

}  // namespace vorta
