// Gears and friction rollers: the position equations of each kind (written once for the three
// levels of rows), the turning angles and contact point, the tooth normal, the wrench and the
// results on the frame turned with the first element.
#include "engrenages.h"

#include <cmath>
#include <numbers>

#include "module_state.h"
#include "relations.h"
#include "vecteurs.h"

namespace vorta {

namespace {

using std::cos;
using std::sin;

// The geometry the position equations read.
struct Tgeometrie {
    Ttype_liaison type;
    // Either radius can be negative: initialise may change the sign of both, and every formula
    // below then works on the signed values.
    double r1, r2;
    double t;       // tan β: the axial share of the tooth normal
    double sb, cb;  // sine and cosine of β (worm)
};

// Read afresh from the joint at each call, so the radii carry the signs that initialise settled.
Tgeometrie geometrie(const Tlsn_liaison& l)
{
    return {l.type_liaison,
            l.rayons[1],
            l.rayons[2],
            tangente(l.angle_helice),
            std::sin(l.angle_helice),
            std::cos(l.angle_helice)};
}

// Component sets of each kind's position equations, in the order they are written.
Tequations_position equations_du_type(Ttype_liaison type)
{
    // Each set must name every coordinate the matching entry of equations() reads. For l_eng_g
    // that is q1, q3, q4, q5 and q6. A term added to an equation needs its coordinate added here
    // as well.
    Tequations_position eq;
    switch (type) {
    case l_eng_cyl:
    case l_pign_cr:
        eq.n = 1;
        eq.composantes[0] = {1, 4, 5, 6};
        break;
    case l_eng_g:
        eq.n = 1;
        eq.composantes[0] = {1, 3, 4, 5, 6};
        break;
    case l_eng_con:
        eq.n = 1;
        eq.composantes[0] = {1, 2};
        break;
    case l_galet_cyl:
    case l_galet_cr:
        eq.n = 5;
        eq.composantes[0] = {2};
        eq.composantes[1] = {3};
        eq.composantes[2] = {4};
        eq.composantes[3] = {1, 5};
        eq.composantes[4] = {1, 6};
        break;
    case l_galet_con:
        eq.n = 5;
        eq.composantes[0] = {3};
        eq.composantes[1] = {1, 2};
        eq.composantes[2] = {2, 4};
        eq.composantes[3] = {1, 2, 5};
        eq.composantes[4] = {1, 2, 6};
        break;
    default: break;
    }
    return eq;
}

// Order of the acceleration rows among the position equations.
const int* ordre_acceleration(Ttype_liaison type)
{
    // The first five entries of roue and cone are permutations of 0..4, one for each of the five
    // equations of those kinds. The closing 5 only fills the table to six entries.
    static const int direct[6] = {0, 1, 2, 3, 4, 5};
    static const int roue[6] = {3, 4, 0, 1, 2, 5};
    static const int cone[6] = {2, 3, 4, 1, 0, 5};
    if (type == l_galet_cyl || type == l_galet_cr) return roue;
    if (type == l_galet_con) return cone;
    return direct;
}

// The position equations e(q) = 0 of each kind, the turning angles being functions of q.
template <class T>
void equations(const Tgeometrie& g, const T q[7], T e[6])
{
    // Both the position rows and the acceleration rows come from these expressions. The velocity
    // rows, the angles in actualise_position and the closed forms in integre_position are written
    // out separately, so a change here has to be carried into them by hand.
    const double r1 = g.r1, r2 = g.r2;
    switch (g.type) {
    case l_eng_cyl: {
        // Solves r1·θ1 + r2·θ2 = t·q4 with θ2 = q1 + θ1. With r1 = 20, r2 = 40, t = 0 and q1 =
        // 0.3, θ1 is -0.2 and θ2 is 0.1, so the arcs are -4 and 4 and cancel. The sum r1 + r2 is a
        // divisor and must not be zero.
        const T theta1 = (g.t * q[4] - r2 * q[1]) / (r1 + r2);
        const T theta2 = q[1] + theta1;
        e[0] = r2 * sin(theta2) + (q[5] + r1) * sin(theta1) + q[6] * cos(theta1);
        break;
    }
    case l_galet_cyl: {
        const T theta1 = -r2 * q[1] / (r1 + r2);
        e[0] = q[2];
        e[1] = q[3];
        e[2] = q[4];
        // These last two equations are the closed forms of q5 and q6 in integre_position with all
        // terms moved to one side. The three before them hold q2, q3 and q4 at zero.
        e[3] = r2 * cos(q[1]) + q[5] + r1 - (r1 + r2) * cos(theta1);
        e[4] = (r1 + r2) * sin(theta1) + r2 * sin(q[1]) + q[6];
        break;
    }
    case l_pign_cr:
        // Zero when the travel q6·cos q1 - (r1 + q5)·sin q1 equals -(r1·q1 + t·q4), the same
        // travel that actualise_position divides by the cosine of θ2.
        e[0] = (q[5] + r1) * sin(q[1]) - q[6] * cos(q[1]) - g.t * q[4] - r1 * q[1];
        break;
    case l_galet_cr:
        e[0] = q[2];
        e[1] = q[3];
        e[2] = q[4];
        e[3] = (1.0 - q[1] * sin(q[1]) - cos(q[1])) * r1 + q[5];
        e[4] = (q[1] * cos(q[1]) - sin(q[1])) * r1 + q[6];
        break;
    case l_eng_g: {
        // Written with cos β and sin β in place of the normal's nz and nx: the same equation
        // scaled by the normal's in-plane length, defined for every flank.
        const T theta1 = -q[1];
        const T theta3 = q[3];
        // With q4, q5 and q6 as integre_position sets them, the sine and cosine terms cancel and
        // r1·q1·cos β + r2·q3·sin β = 0 remains, the ratio between the two turning angles.
        e[0] = (q[6] * cos(theta1) + q[5] * sin(theta1) + (sin(theta1) - theta1) * r1) * g.cb +
               ((theta3 - sin(theta3)) * r2 + q[4]) * g.sb;
        break;
    }
    // Fixes the ratio of the two angles only: with r1 = 20 and r2 = 40, q1 = 0.3 gives q2 = -0.15.
    // The coordinates q4 to q6 do not enter the equation; integre_position sets them.
    case l_eng_con: e[0] = -r1 * q[1] - r2 * q[2]; break;
    case l_galet_con: {
        const T theta1 = -q[1];
        const T theta2 = q[2];
        e[0] = q[3];
        e[1] = r1 * theta1 - r2 * theta2;
        e[2] = q[4] - (1.0 - cos(theta2)) * r2;
        e[3] = (1.0 - cos(theta1)) * r1 + q[5] - r2 * sin(theta2) * sin(theta1);
        e[4] = r1 * sin(theta1) + q[6] - r2 * sin(theta2) * cos(theta1);
        break;
    }
    default: break;
    }
}

// Components on the side-1 axes, in global coordinates.
vecteur_3 locale(const Tlsn_liaison& l, const vecteur_3& global)
{
    vecteur_3 v = global;
    produit_matrice_vecteur(v, l.axes[1], false);
    return v;
}

// A vector turned by the angle whose cosine and sine are given about the side-1 x axis, the
// way the first element's frame turns.
vecteur_3 tourne_x(const vecteur_3& v, double c, double s)
{
    // With c = 0 and s = 1, (0, 1, 0) becomes (0, 0, 1). To follow the frame used in
    // resultats_liaison, whose second axis is (0, cos θ1, -sin θ1), the caller passes -sin θ1.
    return {{v[1], v[2] * c - v[3] * s, v[3] * c + v[2] * s}};
}

bool est_conique(Ttype_liaison type) { return type == l_eng_con || type == l_galet_con; }

}  // namespace

// Separates the joints held by one force along the tooth normal, with a single velocity row, from
// the rollers, which have five rows and whose solved moments are kept.
bool Tlsn_engrenage::dentee() const { return est_engrenage_dente(type_liaison); }

int32_t Tlsn_engrenage::initialise(const liaison_struct& r, int32_t n)
{
    const int32_t statut = Tlsn_liaison::initialise(r, n);
    if (statut != 0) return statut;
    frottement[1] = frottement[2] = r.frottement;
    // This value lasts only for the kinds that are not conical. For the conical ones
    // direction_effort, called at the end of this method, replaces it with the polar angle of the
    // two radii.
    angle_aux = r.parametres[4];
    const double delta = angle_polaire(rayons[2], rayons[1]);
    cos_cone = std::cos(delta);
    sin_cone = std::sin(delta);
    // Makes the first radius positive when it is negative and the smaller in size: -20 and 50
    // become 20 and -50. The ratio r2/(r1 + r2) that gives θ1 stays 5/3, since both terms change
    // sign. A pair such as -50 and 20 is left alone.
    if (rayons[1] < 0.0 && -rayons[1] < rayons[2]) {
        rayons[1] = -rayons[1];
        rayons[2] = -rayons[2];
    }
    signe = 1;
    for (int k = 1; k <= 3; ++k) {
        angles_aux[k] = 0.0;
        cos_aux[k] = 1.0;
        sin_aux[k] = 0.0;
    }
    // The full placing must come before direction_effort, which takes the contact point from
    // point_contact, and signe must already be set, since it chooses the flank. The normal stored
    // here gives mise_a_jour_pas a direction before axe_effort has run.
    actualise_position(true);
    direction_effort(direction_effort_locale, point_application, false);
    direction_effort_copie = direction_effort_locale;
    return 0;
}

// Gives the unit tooth normal d on the side-1 axes and the contact point p in global coordinates.
// For the conical kinds it also writes angle_aux, which the velocity rows, axe_liaison and
// mise_a_jour_pas read for l_galet_con, so a call has an effect beyond its two outputs.
void Tlsn_engrenage::direction_effort(vecteur_3& d, vecteur_3& p, bool tournee)
{
    const double alpha = std::abs(angle_pression);
    const double b = angle_helice;
    if (est_conique(type_liaison)) {
        const double a = signe * angle_pression;
        angle_aux = angle_polaire(rayons[2], rayons[1]);
        const double cd = std::cos(angle_aux), sd = std::sin(angle_aux);
        // The normal of the other kinds, (cos a·sin b, -sin a, cos a·cos b), turned about the
        // third axis by the angle just computed. Its length stays 1.
        d = {{cd * std::cos(a) * std::sin(b) - sd * std::sin(a),
              -cd * std::sin(a) - sd * std::cos(a) * std::sin(b), std::cos(a) * std::cos(b)}};
    } else {
        // At a pressure angle of 20° and b = 0, signe 1 gives (0, -0.342, 0.940) and signe -1
        // gives (0, -0.342, -0.940): the first and third components change side and the second
        // stays. With signe 0 the pressure angle drops out.
        const double a = signe == -1 ? std::numbers::pi - alpha : signe * alpha;
        d = {{std::cos(a) * std::sin(b), -std::sin(a), std::cos(a) * std::cos(b)}};
    }
    if (tournee) d = tourne_x(d, cos_aux[1], -sin_aux[1]);
    // point_contact runs from the contact point to centre 2 on the side-1 axes, so it is
    // subtracted from that centre. The same convention makes force × point_contact the moment
    // about centre 2 in the methods below.
    p = centres[2];
    for (int j = 1; j <= 3; ++j)
        for (int k = 1; k <= 3; ++k) p[k] -= point_contact[j] * axes[1][j][k];
}

void Tlsn_engrenage::actualise_position(bool complet)
{
    // The base placing comes first because the rack kinds read cos_q and sin_q below.
    Tlsn_liaison::actualise_position(complet);
    const double* x = q[courant];
    const double r1 = rayons[1], r2 = rayons[2];
    const double t = tangente(angle_helice);
    // An angle that a kind does not set stays zero, so its cosine is 1 and its sine 0. For l_eng_g
    // this holds for θ2.
    double theta[4] = {0.0, 0.0, 0.0, 0.0};
    switch (type_liaison) {
    case l_eng_cyl:
        // The same expression as in equations(). The two must agree, or the contact point and the
        // normal would belong to another position than the one the equations solve.
        theta[1] = (t * x[4] - r2 * x[1]) / (r1 + r2);
        theta[2] = x[1] + theta[1];
        break;
    case l_galet_cyl:
        theta[1] = -r2 * x[1] / (r1 + r2);
        theta[2] = x[1] + theta[1];
        break;
    case l_eng_con:
    case l_galet_con:
        theta[1] = -x[1];
        theta[2] = x[2];
        break;
    case l_eng_g:
        theta[1] = -x[1];
        theta[3] = x[3];
        break;
    case l_pign_cr:
    case l_galet_cr:
        theta[1] = -x[1];
        theta[2] = angle_polaire(x[6] * cos_q[1] - (r1 + x[5]) * sin_q[1], x[4]);
        break;
    default: break;
    }
    for (int k = 1; k <= 3; ++k) {
        angles_aux[k] = theta[k];
        cos_aux[k] = std::cos(theta[k]);
        sin_aux[k] = std::sin(theta[k]);
    }
    // A partial placing refreshes the angles only; point_contact and terme_auxiliaire keep the
    // values of the last full one.
    if (!complet) return;
    const double c1 = cos_aux[1], s1 = sin_aux[1], c2 = cos_aux[2], s2 = sin_aux[2];
    const double c3 = cos_aux[3], s3 = sin_aux[3];
    vecteur_3& pc = point_contact;
    switch (type_liaison) {
    case l_eng_cyl:
    case l_galet_cyl:
        pc = {{0.0, r2 * ((1.0 - c2) * c1 - s2 * s1), -r2 * (s2 * c1 + (1.0 - c2) * s1)}};
        break;
    case l_eng_con:
    case l_galet_con: pc = {{(1.0 - c2) * r2, r2 * s1 * s2, r2 * c1 * s2}}; break;
    case l_eng_g: {
        const double h = x[6] * c1 + (r1 + x[5]) * s1;
        terme_auxiliaire = h;
        pc = {{r2 * s3, (1.0 - c3) * r2 * c1 + h * s1, h * c1 - (1.0 - c3) * r2 * s1}};
        break;
    }
    case l_pign_cr:
    case l_galet_cr: {
        // h·cos θ2 is the rack's travel; h itself only where the cosine allows it.
        const double course = type_liaison == l_pign_cr ? -(r1 * x[1] + t * x[4]) : -r1 * x[1];
        // When the cosine is too small to divide by, terme_auxiliaire keeps its previous value,
        // which integre_position goes on using for l_pign_cr.
        if (std::abs(c2) > seuil_nul) terme_auxiliaire = course / c2;
        pc = {{x[4], x[5] - (cos_q[1] - 1.0) * r1, x[6] - r1 * sin_q[1]}};
        break;
    }
    default: break;
    }
}

int32_t Tlsn_engrenage::parametres_formule(int32_t& nb_lignes, std::vector<double>& second_membre,
                                           int32_t)
{
    const Tgeometrie g = geometrie(*this);
    return lignes_position(
        *this, equations_du_type(type_liaison),
        [&g](const Tjet x[7], Tjet e[6]) { equations(g, x, e); }, nb_lignes, second_membre);
}

int32_t Tlsn_engrenage::relation_cinematique()
{
    const Tgeometrie g = geometrie(*this);
    return lignes_acceleration(
        *this, equations_du_type(type_liaison),
        [&g](const Tjet x[7], Tjet e[6]) { equations(g, x, e); }, ordre_acceleration(type_liaison));
}

int32_t Tlsn_engrenage::lignes_cinematiques(matrice_systeme& systeme, int32_t& ligne)
{
    const vecteur_3& pc = point_contact;
    if (dentee()) {
        vecteur_3 n, p;
        direction_effort(n, p, true);
        // The velocity at the contact is v - ω × pc. Its component along n is n·v + (n × pc)·ω, so
        // the cross product gives the three angular coefficients and n the three linear ones. The
        // point p is not used here.
        const vecteur_3 m = vectoriel(n, pc);
        const double c[7] = {0.0, m[1], m[2], m[3], n[1], n[2], n[3]};
        return ligne_cinematique(systeme, {1, 2, 3, 4, 5, 6}, ligne, *this, c);
    }
    struct Trangee {
        std::set<int32_t> composantes;
        double c[7];
    };
    std::vector<Trangee> rangees;
    // The first three rows cancel the contact velocity v - ω × pc along each side-1 axis. The last
    // two cancel the rotation about the second and third directions of axe_liaison, and the same
    // two vectors carry the moments in mise_a_jour_pas, so the three places must change together.
    if (type_liaison == l_galet_con) {
        const double sd = std::sin(angle_aux), cd = std::cos(angle_aux);
        const double c1 = cos_aux[1], s1 = sin_aux[1];
        rangees = {{{2, 3, 4}, {0, 0, -pc[3], pc[2], 1, 0, 0}},
                   {{1, 3, 5}, {0, pc[3], 0, -pc[1], 0, 1, 0}},
                   {{1, 2, 6}, {0, -pc[2], pc[1], 0, 0, 0, 1}},
                   {{1, 2, 3}, {0, sd, cd * c1, -cd * s1, 0, 0, 0}},
                   {{2, 3}, {0, 0, s1, c1, 0, 0, 0}}};
    } else {
        // The first two rows hold the angular rates 2 and 3 at zero, which is why the contact
        // velocity rows after them keep only the terms in rate 1.
        rangees = {{{2}, {0, 0, 1, 0, 0, 0, 0}},
                   {{3}, {0, 0, 0, 1, 0, 0, 0}},
                   {{4}, {0, 0, 0, 0, 1, 0, 0}},
                   {{1, 5}, {0, pc[3], 0, 0, 0, 1, 0}},
                   {{1, 6}, {0, -pc[2], 0, 0, 0, 0, 1}}};
    }
    for (const Trangee& r : rangees)
        if (ligne_cinematique(systeme, r.composantes, ligne, *this, r.c) < 0) return -1;
    return 0;
}

void Tlsn_engrenage::calcule_normale()
{
    if (type_liaison != l_eng_g) return;
    const double* w = vitesse[courant];
    if (signe == 0) signe = signe_tolerance(effort[courant][3], 1e-6);
    const vecteur_3 omega{{w[1], w[2], w[3]}};
    const vecteur_3 transport = vectoriel(omega, point_contact);
    vecteur_3 u{{w[4] - transport[1], w[5] - transport[2], w[6] - transport[3]}};
    // The sliding velocity is taken to global axes before it is normalised, so
    // direction_glissement is a global vector. axe_effort adds it as it stands, while
    // mise_a_jour_pas first brings it back to the side-1 axes.
    u = globale(*this, u);
    const double v = normalise(u);
    vitesse_glissement[courant] = v;
    direction_glissement = u;
}

void Tlsn_engrenage::axe_effort(int32_t i, vecteur_3& d)
{
    if (!dentee()) {
        // For a roller the force directions are the side-1 axes themselves; direction_effort is
        // called only to refresh point_application and its normal is dropped.
        d = axes[1][i];
        vecteur_3 n;
        direction_effort(n, point_application, true);
        return;
    }
    direction_effort(direction_effort_locale, point_application, true);
    // mise_a_jour_pas rebuilds the force from this copy, so the force of the step lies along the
    // normal used here, even if signe changes in between.
    direction_effort_copie = direction_effort_locale;
    d = globale(*this, direction_effort_copie);
    if (type_liaison == l_eng_g && frottement[2] > 0.0)
        for (int k = 1; k <= 3; ++k) d[k] += frottement[2] * direction_glissement[k];
    // Adding friction lengthens the vector: a coefficient of 0.1 at right angles to the normal
    // gives a length of about 1.005. Normalising keeps the solved unknown equal to the size of the
    // whole force.
    normalise(d);
}

void Tlsn_engrenage::axe_liaison(int32_t i, vecteur_3& d)
{
    if (type_liaison != l_galet_con || i == 1) {
        d = axes[1][i];
        return;
    }
    const double sd = std::sin(angle_aux), cd = std::cos(angle_aux);
    const double c1 = cos_aux[1], s1 = sin_aux[1];
    const vecteur_3 local = i == 2 ? vecteur_3{{sd, cd * c1, -cd * s1}} : vecteur_3{{0.0, s1, c1}};
    d = globale(*this, local);
}

int32_t Tlsn_engrenage::mise_a_jour_pas(bool)
{
    double* e = effort[courant];
    const vecteur_3& pc = point_contact;
    if (dentee()) {
        vecteur_3 d = direction_effort_copie;
        // The solved unknown sits in e[3], which the loop below overwrites with a force component,
        // so it is read first. A second call on the same slot would take that component for the
        // intensity.
        const double intensite = e[3];
        if (type_liaison == l_eng_g) {
            if (signe == 0) calcule_normale();
            const vecteur_3 g = locale(*this, direction_glissement);
            for (int k = 1; k <= 3; ++k) d[k] += frottement[2] * g[k];
            normalise(d);
        } else {
            // Takes effect at the next direction_effort; the force written below still uses the
            // normal stored in direction_effort_copie.
            signe = signe_tolerance(intensite, 0.0);
        }
        for (int k = 1; k <= 3; ++k) e[k] = intensite * d[k];
        const vecteur_3 m = vectoriel(vecteur_3{{e[1], e[2], e[3]}}, pc);
        for (int k = 1; k <= 3; ++k) e[k + 3] = m[k];
        return 0;
    }
    if (type_liaison == l_galet_con) {
        // The two solved moments act about the axes turned with the cone.
        const double sd = std::sin(angle_aux), cd = std::cos(angle_aux);
        const double c1 = cos_aux[1], s1 = sin_aux[1];
        // Both moments are saved first because e[5] and e[6] are overwritten with side-1
        // components that each mix the two.
        const double m2 = e[5], m3 = e[6];
        e[4] = m2 * sd;
        e[5] = m2 * cd * c1 + m3 * s1;
        e[6] = -m2 * cd * s1 + m3 * c1;
    }
    const vecteur_3 m = vectoriel(vecteur_3{{e[1], e[2], e[3]}}, pc);
    // Here the moment of the contact force about centre 2 is added to the solved moments, whereas
    // the toothed branch replaces them.
    for (int k = 1; k <= 3; ++k) e[k + 3] += m[k];
    return 0;
}

void Tlsn_engrenage::integre_position(double h)
{
    // The coordinates the geometry fixes follow from the sines and cosines the joint holds,
    // those of its last placing; the placing after them brings its angles up to date.
    Tlsn_liaison::integre_position(h);
    double* x = q[courant];
    const double r1 = rayons[1], r2 = rayons[2];
    const double c1 = cos_q[1], s1 = sin_q[1], c2 = cos_q[2], s2 = sin_q[2], c3 = cos_q[3],
                 s3 = sin_q[3];
    switch (type_liaison) {
    case l_eng_cyl:
    case l_galet_cyl:
        // Put into the equation of l_eng_cyl, these values leave r2·sin θ2 - r2·sin(q1 + θ1),
        // which is zero. With radii 20 and 40, q1 = 0.3 and θ1 = -0.2, x[5] is about 0.59 and x[6]
        // about 0.10.
        x[5] = (r1 + r2) * cos_aux[1] - r2 * c1 - r1;
        x[6] = -(r1 + r2) * sin_aux[1] - r2 * s1;
        break;
    case l_eng_con:
    case l_galet_con:
        x[4] = (1.0 - c2) * r2;
        x[5] = (c1 - 1.0) * r1 - r2 * s1 * s2;
        x[6] = r2 * c1 * s2 + r1 * s1;
        break;
    case l_eng_g:
        x[4] = r2 * s3;
        x[5] = (r1 + r2) * c1 - r1 - r2 * c1 * c3;
        x[6] = (r1 + r2) * s1 - r2 * s1 * c3;
        break;
    case l_pign_cr: {
        // The rack's travel along its contact line, h·cos δ with δ the auxiliary angle.
        const double course = terme_auxiliaire * std::cos(angle_aux);
        x[5] = (c1 - 1.0) * r1 - course * s1;
        x[6] = course * c1 + r1 * s1;
        break;
    }
    case l_galet_cr:
        x[4] = tangente(angle_aux) * r1 * x[1];
        x[5] = (x[1] * s1 - 1.0 + c1) * r1;
        x[6] = (s1 - x[1] * c1) * r1;
        break;
    default: break;
    }
    // A full placing is needed because the coordinates just overwritten move the contact point and
    // the angles derived from them.
    actualise_position(true);
}

int32_t Tlsn_engrenage::resultats_liaison(res_liaison_struct& resultat)
{
    if (Tlsn_liaison::resultats_liaison(resultat) != 0) return -1;
    const double c = cos_aux[1], s = sin_aux[1];
    const vecteur_3 x = axes[1][1];
    vecteur_3 y, z;
    for (int k = 1; k <= 3; ++k) {
        // The side-1 y and z axes turned by -θ1 about x, the frame in which tourne_x gives the
        // normal. At θ1 = 90°, y becomes the old -z and z the old y.
        y[k] = axes[1][2][k] * c - axes[1][3][k] * s;
        z[k] = axes[1][3][k] * c + axes[1][2][k] * s;
    }
    const vecteur_3 tournees[3] = {x, y, z};
    for (int r = 0; r < 3; ++r)
        for (int k = 1; k <= 3; ++k) resultat.repere[r][k - 1] = tournees[r][k];

    const double r1 = rayons[1], r2 = rayons[2];
    const double c2 = cos_aux[2], s2 = sin_aux[2], c3 = cos_aux[3], s3 = sin_aux[3];
    const matrice_3& a2 = axes[2];
    vecteur_3 point = centres[2];
    for (int k = 1; k <= 3; ++k) {
        switch (type_liaison) {
        case l_eng_cyl:
        case l_galet_cyl: point[k] += r2 * (s2 * a2[3][k] + (1.0 - c2) * a2[2][k]); break;
        case l_eng_con:
        case l_galet_con: point[k] += r2 * ((1.0 - c2) * a2[1][k] - s2 * a2[3][k]); break;
        case l_eng_g: point[k] -= r2 * (s3 * a2[1][k] - (1.0 - c3) * a2[2][k]); break;
        default:
            // The rack kinds start from centre 1, so the point is assigned instead of being
            // shifted from centre 2 as in the other cases.
            point[k] =
                centres[1][k] + r1 * (sin_q[1] * axes[1][3][k] + (cos_q[1] - 1.0) * axes[1][2][k]);
            break;
        }
    }
    for (int k = 0; k < 3; ++k) resultat.point[k] = resultat.centre[k] = point[k + 1];

    if (type_liaison == l_eng_cyl || type_liaison == l_galet_cyl || type_liaison == l_galet_cr) {
        // Index 0, the component along the joint's x axis, keeps the base result; only the two
        // transverse ones are cleared. l_pign_cr enters none of these branches and keeps all its
        // base rates.
        resultat.deplacements[1] = resultat.deplacements[2] = 0.0;
        resultat.vitesse[1] = resultat.vitesse[2] = 0.0;
        resultat.acceleration[1] = resultat.acceleration[2] = 0.0;
    } else if (est_conique(type_liaison)) {
        const double* w = vitesse[courant];
        for (int k = 0; k < 3; ++k)
            resultat.deplacements[k] = resultat.vitesse[k] = resultat.acceleration[k] = 0.0;
        resultat.vitesse_angulaire[1] = w[2] * c - w[3] * s;
        resultat.vitesse_angulaire[2] = w[3] * c + w[2] * s;
    } else if (type_liaison == l_eng_g) {
        const double* w = vitesse[courant];
        const vecteur_3 omega{{w[1], w[2], w[3]}};
        const vecteur_3 transport = vectoriel(omega, point_contact);
        // The reported linear velocity is the sliding velocity at the contact, v - ω × pc, in
        // place of the rate of centre 2.
        const vecteur_3 glissement = globale(
            *this, vecteur_3{{w[4] - transport[1], w[5] - transport[2], w[6] - transport[3]}});
        const vecteur_3 rotation = globale(*this, omega);
        for (int r = 0; r < 3; ++r) {
            resultat.vitesse_angulaire[r] = produit_scalaire(rotation, tournees[r]);
            resultat.vitesse[r] = produit_scalaire(glissement, tournees[r]);
        }
    }

    // The wrench on the turned frame; the toothed pairs report no moment.
    const double f[4] = {0.0, resultat.force[0], resultat.force[1], resultat.force[2]};
    // f and m are copies because the results are overwritten in place: the third turned component
    // still needs the old second one. With θ1 = 90°, a force (0, 0, 10) is reported as (0, -10,
    // 0).
    const double m[4] = {0.0, resultat.moment[0], resultat.moment[1], resultat.moment[2]};
    if (type_liaison == l_eng_g) {
        const vecteur_3 force = globale(*this, vecteur_3{{f[1], f[2], f[3]}});
        for (int r = 0; r < 3; ++r) resultat.force[r] = produit_scalaire(force, tournees[r]);
    } else {
        resultat.force[0] = f[1];
        resultat.force[1] = f[2] * c - f[3] * s;
        resultat.force[2] = f[3] * c + f[2] * s;
    }
    if (dentee()) {
        for (double& v : resultat.moment) v = 0.0;
    } else {
        resultat.moment[0] = m[1];
        resultat.moment[1] = m[2] * c - m[3] * s;
        resultat.moment[2] = m[3] * c + m[2] * s;
    }
    resultat.puissance = 0.0;
    return 0;
}

}  // namespace vorta
