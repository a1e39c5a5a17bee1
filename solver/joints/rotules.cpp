// Ball and ring joints: without dry friction their forces are solved on the side-1 axes and
// only their direction is recorded; with it the force is solved along a trial contact
// direction, corrected after each solution until the transverse components vanish, and then
// rebuilt on the friction cone.
#include <cmath>
#include <numbers>

#include "lineaires.h"
#include "module_state.h"
#include "vecteurs.h"

namespace vorta {

namespace {

// Transverse force components within this share of the normal one: the trial direction has
// settled.
constexpr double part_transverse = 1e-3;

void fixe_angle(Tlsn_liaison& l, int k, double a)
{
    l.angles_aux[k] = a;
    l.cos_aux[k] = std::cos(a);
    l.sin_aux[k] = std::sin(a);
}

// Sliding velocity at the friction point, on the side-1 axes: its speed and direction.
void glissement(Tlsn_liaison& l, const vecteur_3& vg, const vecteur_3& repli)
{
    vecteur_3 u = vg;
    const double v = normalise(u);
    l.vitesse_glissement[courant] = v;
    if (v <= seuil_nul) {
        u = repli;
        normalise(u);
    }
    l.direction_glissement = u;
    l.signe = 1;
}

// Direction (side-1 components) turned into global coordinates and normalised.
void direction_globale(const Tlsn_liaison& l, const vecteur_3& locale, vecteur_3& d)
{
    d = globale(l, locale);
    normalise(d);
}

}  // namespace

// ---- ball joint ------------------------------------------------------------------------

void Tlsn_rotule::axe_effort(int32_t i, vecteur_3& d)
{
    const double mu = frottement[2];
    if (mu <= 0.0) {
        Tlsn_liaison::axe_effort(i, d);
        return;
    }
    const double ct = cos_aux[1], st = sin_aux[1], cp = cos_aux[2], sp = sin_aux[2];
    const double rb = rayons[2];
    const vecteur_3 e{{cp * ct, cp * st, sp}};
    const double* w = vitesse[courant];
    const vecteur_3 r{{rb * e[1], rb * e[2], rb * e[3]}};
    vecteur_3 vg;
    produit_vectoriel(vecteur_3{{w[1], w[2], w[3]}}, r, vg);
    glissement(*this, vg, vecteur_3{{-st - sp * ct, ct - sp * st, cp}});
    const vecteur_3& u = direction_glissement;
    switch (i) {
    case 1:
        direction_globale(*this, {{mu * u[1] + e[1], mu * u[2] + e[2], mu * u[3] + e[3]}}, d);
        break;
    case 2: direction_globale(*this, {{-st, ct, 0.0}}, d); break;
    default: direction_globale(*this, {{-sp * ct, -sp * st, cp}}, d); break;
    }
    const vecteur_3 point = globale(*this, r);
    for (int k = 1; k <= 3; ++k) point_application[k] = centres[2][k] + point[k];
}

int32_t Tlsn_rotule::mise_a_jour_pas(bool)
{
    effort_de_la_solution();
    ajoute_amortissement();
    return 0;
}

void Tlsn_rotule::effort_de_la_solution()
{
    double* f = effort[courant];
    const double mu = frottement[2];
    if (mu <= 0.0) {
        fixe_angle(*this, 1, angle_polaire(f[1], f[2]));
        fixe_angle(*this, 2, angle_polaire(cos_aux[1] * f[1] + sin_aux[1] * f[2], f[3]));
        return;
    }
    const double fn = f[1] / std::sqrt(1.0 + mu * mu);
    if (std::abs(f[2]) > part_transverse * std::abs(fn) ||
        std::abs(f[3]) > part_transverse * std::abs(fn)) {
        // Half the angle of the force from the trial direction; where the normal force pulls
        // (Fn < 0) the polar angle holds the half turn towards the other side (π + atan).
        fixe_angle(*this, 1, angles_aux[1] + angle_polaire(fn * cos_aux[2], f[2]) / 2.0);
        fixe_angle(*this, 2, angles_aux[2] + angle_polaire(fn, f[3]) / 2.0);
        calcul.efforts_convergents = false;
        return;
    }
    const double ct = cos_aux[1], st = sin_aux[1], cp = cos_aux[2], sp = sin_aux[2];
    const vecteur_3 e{{cp * ct, cp * st, sp}};
    const vecteur_3& u = direction_glissement;
    vecteur_3 force;
    for (int k = 1; k <= 3; ++k) force[k] = fn * (mu * u[k] + e[k]);
    vecteur_3 moment;
    produit_vectoriel(vecteur_3{{rayons[2] * e[1], rayons[2] * e[2], rayons[2] * e[3]}}, force,
                      moment);
    for (int k = 1; k <= 3; ++k) {
        f[k] = force[k];
        f[k + 3] = moment[k];
    }
}

// ---- ring joint ------------------------------------------------------------------------

void Tlsn_lin_an::axe_effort(int32_t i, vecteur_3& d)
{
    const double mu = frottement[2];
    if (mu <= 0.0) {
        Tlsn_liaison::axe_effort(i, d);
        return;
    }
    const double ct = cos_aux[1], st = sin_aux[1], r = rayons[2];
    const double* w = vitesse[courant];
    const vecteur_3 vg{{w[2] * r * st - w[3] * r * ct + w[4], -w[1] * r * st, w[1] * r * ct}};
    glissement(*this, vg, vecteur_3{{0.0, -st, ct}});
    const vecteur_3& u = direction_glissement;
    if (i == 2)
        direction_globale(*this, {{mu * u[1], mu * u[2] + ct, mu * u[3] + st}}, d);
    else if (i == 3)
        direction_globale(*this, {{0.0, -st, ct}}, d);
    else
        d = axes[1][i];
    const vecteur_3 point = globale(*this, vecteur_3{{0.0, r * ct, r * st}});
    for (int k = 1; k <= 3; ++k) point_application[k] = centres[2][k] + point[k];
}

int32_t Tlsn_lin_an::mise_a_jour_pas(bool)
{
    effort_de_la_solution();
    ajoute_amortissement();
    return 0;
}

void Tlsn_lin_an::effort_de_la_solution()
{
    double* f = effort[courant];
    const double mu = frottement[2];
    if (mu <= 0.0) {
        fixe_angle(*this, 1, angle_polaire(f[2], f[3]));
        return;
    }
    const double fn = f[2] / std::sqrt(1.0 + mu * mu);
    // The trial angle and transverse force of the previous pass, for the secant step.
    double& angle_precedent = angles_aux[2];
    double& transverse_precedente = angles_aux[3];
    const double theta = angles_aux[1];
    // A pass whose normal force pulls the ring inwards has not found the contact side yet.
    if (std::abs(f[3]) > part_transverse * std::abs(fn) || fn < 0.0) {
        calcul.efforts_convergents = false;
        double suivant = theta + angle_polaire(fn, f[3]);
        if (transverse_precedente != 0.0 && transverse_precedente != f[3])
            suivant = (theta * transverse_precedente - angle_precedent * f[3]) /
                      (transverse_precedente - f[3]);
        angle_precedent = theta;
        transverse_precedente = f[3];
        fixe_angle(*this, 1, suivant);
        return;
    }
    angle_precedent = theta;
    transverse_precedente = 0.0;
    const double ct = cos_aux[1], st = sin_aux[1], r = rayons[2];
    const vecteur_3& u = direction_glissement;
    const double force[4] = {0.0, fn * mu * u[1], fn * (mu * u[2] + ct), fn * (mu * u[3] + st)};
    f[1] = force[1];
    f[2] = force[2];
    f[3] = force[3];
    f[4] = r * (force[3] * ct - force[2] * st);
    f[5] = r * force[1] * st;
    f[6] = -r * force[1] * ct;
}

}  // namespace vorta
