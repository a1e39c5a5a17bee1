// The helical joint (the axial translation follows the rotation by the pitch) and the line
// contact (no rotation that would lift one end of the line).
#include <cmath>
#include <numbers>

#include "lineaires.h"
#include "relations.h"
#include "vecteurs.h"

namespace vorta {

namespace {

// Translation per radian of the screw.
double avance_par_radian(const Tlsn_liaison& l) { return l.parametre / (2.0 * std::numbers::pi); }

Tequations_position une_equation(std::set<int32_t> composantes)
{
    Tequations_position eq;
    eq.n = 1;
    eq.composantes[0] = std::move(composantes);
    return eq;
}

constexpr int ordre_unique[6] = {0, 1, 2, 3, 4, 5};

}  // namespace

// ---- helical joint -----------------------------------------------------------------

void Tlsn_gl_h::actualise_position(bool complet)
{
    // The translation is a slave of the rotation: whatever stood in coordinate 4 is overwritten.
    // With parametre 10 and a rotation of π, the advance is 10 / 2π · π = 5.
    q[courant][4] = q[courant][1] * avance_par_radian(*this);
    Tlsn_liaison::actualise_position(complet);
}

void Tlsn_gl_h::integre_position(double h)
{
    Tlsn_liaison::integre_position(h);
    // The base prediction advances coordinate 4 on its own, or from a driven motion. Recomputing
    // it from the new rotation afterwards keeps both on the thread, so this must stay after the
    // base call.
    q[courant][4] = q[courant][1] * avance_par_radian(*this);
}

int32_t Tlsn_gl_h::parametres_formule(int32_t& nb_lignes, std::vector<double>& second_membre,
                                      int32_t)
{
    const double k = avance_par_radian(*this);
    return lignes_position(
        *this, une_equation({1, 4}), [k](const Tjet x[7], Tjet e[6]) { e[0] = k * x[1] - x[4]; },
        nb_lignes, second_membre);
}

int32_t Tlsn_gl_h::relation_cinematique()
{
    const double k = avance_par_radian(*this);
    // The equation is linear with a constant k, so its jets carry no velocity-product term. Its
    // sign is opposite to that in parametres_formule, but both vanish for the same x[4] = k ·
    // x[1].
    return lignes_acceleration(
        *this, une_equation({1, 4}), [k](const Tjet x[7], Tjet e[6]) { e[0] = x[4] - k * x[1]; },
        ordre_unique);
}

int32_t Tlsn_gl_h::lignes_cinematiques(matrice_systeme& systeme, int32_t& ligne)
{
    // Coefficients by component, with index 0 unused: this is the derivative of x[4] - k · x[1].
    const double c[7] = {0.0, -avance_par_radian(*this), 0.0, 0.0, 1.0, 0.0, 0.0};
    return ligne_cinematique(systeme, {1, 4}, ligne, *this, c) < 0 ? -1 : 0;
}

// Needs a nonzero parametre. With k the advance per radian, force -M/k does the power -M·ω on the
// translation k·ω and cancels the M·ω of the moment, so the thread neither gives nor takes energy.
int32_t Tlsn_gl_h::mise_a_jour_pas(bool)
{
    // The axial force is carried by the thread: it follows from the moment about the axis.
    effort[courant][1] = -effort[courant][4] / avance_par_radian(*this);
    return 0;
}

// ---- line contact --------------------------------------------------------------------

int32_t Tlsn_rect::parametres_formule(int32_t& nb_lignes, std::vector<double>& second_membre,
                                      int32_t)
{
    return lignes_position(
        *this, une_equation({3}), [](const Tjet x[7], Tjet e[6]) { e[0] = x[3]; }, nb_lignes,
        second_membre);
}

int32_t Tlsn_rect::relation_cinematique()
{
    return lignes_acceleration(
        *this, une_equation({3}), [](const Tjet x[7], Tjet e[6]) { e[0] = x[3]; }, ordre_unique);
}

int32_t Tlsn_rect::lignes_cinematiques(matrice_systeme& systeme, int32_t& ligne)
{
    // The row is the angular velocity along x1 × y2, the direction axe_liaison gives for component
    // 3. With y2 turned by θ about x1 the coefficients are -sin θ and cos θ; at θ = 0 only
    // component 3 remains.
    const vecteur_3& y2 = axes[2][2];
    const double c[7] = {
        0.0, 0.0, -produit_scalaire(axes[1][3], y2), produit_scalaire(axes[1][2], y2), 0.0,
        0.0, 0.0};
    return ligne_cinematique(systeme, {2, 3}, ligne, *this, c) < 0 ? -1 : 0;
}

void Tlsn_rect::axe_effort(int32_t i, vecteur_3& d)
{
    // Any other index leaves both d and point_application as they were.
    if (i != 1) return;
    d = axes[1][1];
    point_application = centres[2];
}

void Tlsn_rect::axe_liaison(int32_t i, vecteur_3& d)
{
    if (i != 3) return;
    produit_vectoriel(axes[1][1], axes[2][2], d);
}

int32_t Tlsn_rect::resultats_liaison(res_liaison_struct& resultat)
{
    if (Tlsn_liaison::resultats_liaison(resultat) != 0) return -1;
    const vecteur_3& x = axes[1][1];
    // The line's direction on the side-1 axes, turned by the first angle, then taken to global
    // axes before the cross product with x.
    vecteur_3 ligne{{0.0, std::cos(q[courant][1]), std::sin(q[courant][1])}};
    produit_matrice_vecteur(ligne, axes[1], true);
    vecteur_3 z;
    produit_vectoriel(x, ligne, z);
    const vecteur_3 reperes[3] = {x, ligne, z};
    for (int r = 0; r < 3; ++r)
        for (int k = 1; k <= 3; ++k) resultat.repere[r][k - 1] = reperes[r][k];
    // Replaces the coordinate rates the base call wrote with the components of vitesse, so this
    // must follow that call.
    for (int k = 1; k <= 3; ++k) {
        resultat.vitesse_angulaire[k - 1] = vitesse[courant][k];
        resultat.vitesse[k - 1] = vitesse[courant][k + 3];
    }
    return 0;
}

}  // namespace vorta
