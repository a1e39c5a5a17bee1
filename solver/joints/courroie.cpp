// The belt: a span from pulley 1 (radius r1) to pulley 2 (radius r2), its angle θ held as the
// joint's coordinate 0; two position equations, one velocity row in which the rate of θ is
// eliminated, and the tension along the span.
#include <cmath>
#include <iterator>

#include "lineaires.h"
#include "relations.h"
#include "vecteurs.h"

namespace vorta {

namespace {

using std::cos;
using std::sin;

// The span's geometry: the free length L between the pulleys and the two radii.
struct Tcourroie {
    double L, r1, r2;
};

Tcourroie courroie(const Tlsn_liaison& l) { return {l.parametre, l.rayons[1], l.rayons[2]}; }

// The two position equations over θ (component 0), q1, q5 and q6.
template <class T>
void equations(const Tcourroie& c, const T x[7], T e[6])
{
    const T& theta = x[0];
    const T st = sin(theta), ct = cos(theta), s = sin(x[1]), co = cos(x[1]);
    const double d = c.r1 - c.r2;
    e[0] = (s - st) * c.L + (co - ct - theta * st) * d + x[5] - c.r2 * x[1] * st;
    e[1] = c.r2 * x[1] * ct + (theta * ct + s - st) * d + x[6] - (co - ct) * c.L;
}

Tequations_position equations_courroie()
{
    Tequations_position eq;
    eq.n = 2;
    eq.composantes[0] = {0, 1, 5, 6};
    eq.composantes[1] = {0, 1, 5, 6};
    return eq;
}

// a and b: the lever of the span about C2 on the side-1 y and z axes.
struct Tbras {
    double a, b;
};

Tbras bras(const Tlsn_liaison& l)
{
    const Tcourroie c = courroie(l);
    const double st = l.sin_aux[1], ct = l.cos_aux[1];
    const double s = l.sin_q[1], co = l.cos_q[1];
    return {c.r2 * ct + c.L * s + (c.r1 - c.r2) * co, c.r2 * st + (c.r1 - c.r2) * s - c.L * co};
}

}  // namespace

void Tlsn_lien_fl::actualise_position(bool complet)
{
    Tlsn_liaison::actualise_position(complet);
    const double theta = q[courant][0];
    angles_aux[1] = theta;
    angles_aux[2] = theta - q[courant][1];
    for (int k = 1; k <= 2; ++k) {
        cos_aux[k] = std::cos(angles_aux[k]);
        sin_aux[k] = std::sin(angles_aux[k]);
    }
    const Tcourroie c = courroie(*this);
    const double s = c.L + c.r2 * q[courant][1] + (c.r1 - c.r2) * theta;
    const double st = sin_aux[1], ct = cos_aux[1];
    for (int k = 1; k <= 3; ++k)
        point_application[k] = centres[1][k] + (c.r1 * ct + s * st) * axes[1][2][k] -
                               (s * ct - c.r1 * st) * axes[1][3][k];
}

int32_t Tlsn_lien_fl::parametres_formule(int32_t& nb_lignes, std::vector<double>& second_membre,
                                         int32_t)
{
    const Tcourroie c = courroie(*this);
    return lignes_position(
        *this, equations_courroie(), [&c](const Tjet x[7], Tjet e[6]) { equations(c, x, e); },
        nb_lignes, second_membre);
}

int32_t Tlsn_lien_fl::lignes_cinematiques(matrice_systeme& systeme, int32_t& ligne)
{
    const auto [a, b] = bras(*this);
    const double st = sin_aux[1], ct = cos_aux[1];
    const double c[7] = {0.0, a * ct + b * st, 0.0, 0.0, 0.0, -st, ct};
    return ligne_cinematique(systeme, {1, 5, 6}, ligne, *this, c) < 0 ? -1 : 0;
}

int32_t Tlsn_lien_fl::relation_cinematique()
{
    // The row sin θ·f1 − cos θ·f2 has no θ̈; θ̇ follows from the first derivatives.
    const Tcourroie c = courroie(*this);
    auto f = [&c](const Tjet x[7], Tjet e[6]) { equations(c, x, e); };
    double valeurs[6] = {};
    double derivees[6][7] = {};
    derivees_partielles(f, q[courant], valeurs, derivees);
    const double st = std::sin(q[courant][0]), ct = std::cos(q[courant][0]);
    const double portee = c.L + c.r2 * q[courant][1] + (c.r1 - c.r2) * q[courant][0];
    double direction[7] = {};
    double projection = 0.0;
    for (int k = 1; k <= 6; ++k) {
        direction[k] = qp[courant][k];
        projection += (ct * derivees[0][k] + st * derivees[1][k]) * direction[k];
    }
    direction[0] = portee != 0.0 ? projection / portee : 0.0;
    Tjet e[6];
    evalue(f, q[courant], direction, e);
    for (int k = 1; k <= 6; ++k)
        coefficients_acceleration[k][1] = st * derivees[0][k] - ct * derivees[1][k];
    calcul.second_membre_bloc_travail[1] = -(st * e[0].d2 - ct * e[1].d2);
    return 1;
}

int32_t Tlsn_lien_fl::mise_a_jour_pas(bool)
{
    const double x = effort[courant][1];
    const double st = sin_aux[1], ct = cos_aux[1];
    const vecteur_3 force{{0.0, -x * st, x * ct}};
    const auto [a, b] = bras(*this);
    vecteur_3 moment;
    produit_vectoriel(force, vecteur_3{{0.0, a, b}}, moment);
    for (int k = 1; k <= 3; ++k) {
        effort[courant][k] = force[k];
        effort[courant][k + 3] = moment[k];
    }
    return 0;
}

void Tlsn_lien_fl::axe_effort(int32_t, vecteur_3& d)
{
    d = globale(*this, vecteur_3{{0.0, -sin_aux[1], cos_aux[1]}});
    normalise(d);
    const auto [a, b] = bras(*this);
    const vecteur_3 levier = globale(*this, vecteur_3{{0.0, a, b}});
    for (int k = 1; k <= 3; ++k) point_application[k] = centres[2][k] + levier[k];
}

int32_t Tlsn_lien_fl::resultats_liaison(res_liaison_struct& resultat)
{
    if (Tlsn_liaison::resultats_liaison(resultat) != 0) return -1;
    const double st = sin_aux[1], ct = cos_aux[1];
    const vecteur_3 tangence = globale(*this, vecteur_3{{0.0, rayons[1] * ct, rayons[1] * st}});
    for (int k = 0; k < 3; ++k)
        resultat.point[k] = resultat.centre[k] = centres[1][k + 1] + tangence[k + 1];
    const vecteur_3 locaux[3] = {{{1.0, 0.0, 0.0}}, {{0.0, -ct, -st}}, {{0.0, st, -ct}}};
    // Each group of the base results (the coordinate rates, the complementary acceleration and
    // the force, side-1 components), reported along the span axes: its first component zero, the
    // other two negated.
    double* const champs[] = {resultat.vitesse_angulaire, resultat.vitesse,
                              resultat.acceleration_angulaire, resultat.acceleration,
                              resultat.force};
    vecteur_3 valeurs[std::size(champs)];
    for (size_t g = 0; g < std::size(champs); ++g)
        valeurs[g] = vecteur_3{{champs[g][0], champs[g][1], champs[g][2]}};
    for (int r = 0; r < 3; ++r) {
        const vecteur_3 axe = globale(*this, locaux[r]);
        for (int k = 1; k <= 3; ++k) resultat.repere[r][k - 1] = axe[k];
        const double signe = r == 0 ? 0.0 : -1.0;
        for (size_t g = 0; g < std::size(champs); ++g)
            champs[g][r] = signe * produit_scalaire(valeurs[g], locaux[r]);
        resultat.moment[r] = 0.0;
    }
    return 0;
}

}  // namespace vorta
