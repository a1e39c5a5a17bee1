// Point contacts: a sphere (centre O2, radius r2) carried by part 2 on a plane, a cylinder, a
// cone or a sphere carried by part 1. The joint keeps its six coordinates; while in contact one
// relation keeps the sphere on the surface and one force component, along the normal or along
// a generatrix of the friction cone, is transmitted.
//
// Record parameters: p1 the surface radius r1, p2 the sphere radius r2 (negative inside the
// surface), p3 the offset c of the surface along x1, p4 the restitution, p5 the limit rebound
// speed (negative: the limit rebound height is p6 instead), p6 the cone's half-angle, p7 1.0
// for a contact never released.
#include <cmath>
#include <numbers>

#include "classes_liaisons.h"
#include "echec.h"
#include "module_state.h"
#include "relations.h"

namespace vorta {

namespace {

// Angles of plane vectors (X, Y) whose component is within this of zero: the angle rule.
constexpr double composante_nulle = 1e-8;

// Angle of (X, Y) in [-π/2, 3π/2).
double angle_plan(double x, double y)
{
    const double pi = std::numbers::pi;
    // The threshold also keeps the division away from zero. The arctangent covers only the right
    // half-plane, so a negative x adds π: (-1, -1) gives π/4 + π = 5π/4.
    if (x > composante_nulle) return std::atan(y / x);
    if (x < -composante_nulle) return std::atan(y / x) + pi;
    if (y > composante_nulle) return pi / 2.0;
    if (y < -composante_nulle) return 3.0 * pi / 2.0;
    // A vector too short to have a direction gets angle 0, so a sphere centre on the surface's
    // axis still has a definite normal, along x1.
    return 0.0;
}

// The test is a range, so it depends on the numeric order of the state constants.
bool en_contact(uint8_t etat) { return etat >= etat_en_contact && etat <= etat_decollement; }

vecteur_3 combine(double a, const vecteur_3& u, double b, const vecteur_3& v)
{
    return {{a * u[1] + b * v[1], a * u[2] + b * v[2], a * u[3] + b * v[3]}};
}

}  // namespace

int32_t Tlsn_ponctuelle::initialise(const liaison_struct& r, int32_t n)
{
    const int32_t statut = Tlsn_liaison::initialise(r, n);
    if (statut != 0) return statut;
    frottement[1] = frottement[2] = r.frottement;
    // Zero marks that no slip sign has been used yet; the first friction update then reports the
    // forces as not converged, unless signe is 0 too.
    for (int32_t& s : signes_glissement) s = 0;
    decalage = r.parametres[2];
    restitution = restitution_courante = r.parametres[3];
    const double vitesse_limite = r.parametres[4];
    // At most one of the two rebound limits is non-zero. With p5 = 0.2 the speed limit is 0.2 and
    // the height limit 0; with p5 = -1 the speed limit is 0 and the height limit comes from
    // angle_pression.
    vitesse_rebond_limite = vitesse_limite >= 0.0 ? vitesse_limite : 0.0;
    hauteur_rebond_limite = vitesse_limite >= 0.0 ? 0.0 : angle_pression;
    if (rayons[2] < 0.0) decalage = -decalage;
    // The offset must already have its final sign here. Afterwards r1 + c gives back the radius of
    // the record while r1 alone is the reduced one: a radius of 50 with an offset of 2 leaves r1 =
    // 48 and r1 + c = 50. The cone formulas use both.
    if (type_liaison == l_pt_cone) rayons[1] -= decalage;
    // The distance must be computed before the state is chosen, since etat_contact only reads the
    // stored value.
    actualise_position(true);
    // A permanent contact skips the distance test. Otherwise only a gap beyond the tolerance
    // starts separated; a penetrating sphere starts in contact, like a touching one.
    if (r.parametres[6] == 1.0)
        etat = etat_contact_permanent;
    else
        etat = etat_contact(mecanisme.tolerance_position) == -1 ? etat_separe : etat_en_contact;
    if (etat == etat_separe)
        fixe_inconnues(l_libre, l_libre);
    else
        fixe_inconnues(l_came, l_came);
    return 0;
}

void Tlsn_ponctuelle::actualise_position(bool complet)
{
    // The base update comes first; the contact frame, distance and application point below are
    // then rebuilt together from the current coordinates.
    Tlsn_liaison::actualise_position(complet);
    const double* q = this->q[courant];
    const double r1 = rayons[1], r2 = rayons[2], c = decalage;
    const double x = q[4], y = q[5], z = q[6];
    const vecteur_3 ex = {{1, 0, 0}}, ey = {{0, 1, 0}}, ez = {{0, 0, 1}};
    if (type_liaison == l_pt_plan) {
        repere_contact = {{ex, ey, ez}};
        distance = x + c - r2;
    } else {
        // The coordinate x is counted from a point r1 + c away from the surface's axis. For a
        // cylinder with r1 = 20, r2 = 5 and c = 5, x = y = 0 gives rho = 25 and a distance of 0,
        // and x = 1 gives a gap of 1.
        const double gx = r1 + c + x, gy = y;
        const double rho = std::hypot(gx, gy);
        const double theta = angle_plan(gx, gy);
        angles_aux[1] = theta;
        const vecteur_3 e = combine(std::cos(theta), ex, std::sin(theta), ey);
        const vecteur_3 t1 = combine(-std::sin(theta), ex, std::cos(theta), ey);
        if (type_liaison == l_pt_cyl) {
            repere_contact = {{e, t1, ez}};
            distance = rho - (r1 + r2);
        } else if (type_liaison == l_pt_cone) {
            const double a = angle_pression;
            angles_aux[2] = a;
            repere_contact = {{combine(std::cos(a), e, std::sin(a), ez), t1,
                               combine(std::cos(a), ez, -std::sin(a), e)}};
            // The cone's radius at height z is r1 - z·tan(a); the cosine turns the radial gap into
            // one measured along the normal. With a = 60°, a radial gap of 10 is 5 along the
            // normal, which a sphere of radius 5 just fills.
            distance = (rho - (r1 - z * std::tan(a))) * std::cos(a) - r2;
        } else {
            // phi is minus the elevation of the centre, so the normal points from the surface's
            // centre to the sphere's. With rho = 3 and z = 4 it is 0.6·e + 0.8·ez, at 5 from the
            // centre.
            const double phi = -angle_plan(rho, z);
            angles_aux[2] = phi;
            repere_contact = {{combine(std::cos(phi), e, -std::sin(phi), ez), t1,
                               combine(std::cos(phi), ez, std::sin(phi), e)}};
            distance = std::sqrt(rho * rho + z * z) - (r1 + r2);
        }
    }
    // A sphere inside the surface moves away from it towards the axis, so the sign turns to keep a
    // gap positive. With r1 = 20 and r2 = -5, rho = 14 gives 14 - 15 = -1, hence a gap of 1.
    if (r2 < 0.0) distance = -distance;
    const vecteur_3 n = vers_global(axes[1], repere_contact[1]);
    // A negative r2 moves the point outwards from the sphere's centre, onto the inner face of the
    // surface.
    for (int k = 1; k <= 3; ++k) point_application[k] = centres[2][k] - r2 * n[k];
}

// Returns the value left by the last actualise_position; nothing is recomputed here.
double Tlsn_ponctuelle::distance_contact(int32_t) { return distance; }

int32_t Tlsn_ponctuelle::etat_contact(double tolerance)
{
    // Gives 1 for penetration, 0 for touching and -1 for apart, both limits counting as touching.
    // With a tolerance of 0.001, distances of -0.002, 0.001 and 0.002 give 1, 0 and -1.
    if (distance < -tolerance) return 1;
    return std::abs(distance) <= tolerance ? 0 : -1;
}

int32_t Tlsn_ponctuelle::test_effort_normal()
{
    // Tests the force stored by mise_a_jour_pas when avance is true, not the one being solved. The
    // contact holds only if that force is not negligible and has the sign of r2, which is negative
    // for a sphere inside the surface.
    const double n = effort_normal_hist[courant];
    if (std::abs(n) <= effort_negligeable || n * rayons[2] <= 0.0) return -1;
    return 1;
}

void Tlsn_ponctuelle::normale_contact(vecteur_3& normale, vecteur_3& point)
{
    normale = vers_global(axes[1], repere_contact[1]);
    // The point returned is the sphere's centre; the contact point goes into point_application as
    // a side effect.
    point = centres[2];
    for (int k = 1; k <= 3; ++k)
        point_application[k] = centres[2][k] + signe * std::abs(rayons[2]) * normale[k];
}

int32_t Tlsn_ponctuelle::relation_cinematique()
{
    // The return value is the number of relations supplied: 0 while apart, 1 in contact.
    if (!en_contact(etat)) return 0;
    const double* q = this->q[courant];
    const double* v = vitesse[courant];
    const double r1 = rayons[1], r2 = rayons[2], c = decalage;
    const double x = q[4] + c + r1, y = q[5], z = q[6];
    // Each curved surface uses half the second time derivative of its squared equation in
    // parametres_formule, with the velocity terms moved to b. On a cylinder with x = 25, y = 0 and
    // v[5] = 10, 25·x'' = -100 gives x'' = -4, the centripetal value 10²/25. The plane's equation
    // is linear, so its b stays 0.
    double a[4] = {}, b = 0.0;
    switch (type_liaison) {
    case l_pt_plan: a[1] = 1.0; break;
    case l_pt_cyl:
        a[1] = x;
        a[2] = y;
        b = -(v[4] * v[4] + v[5] * v[5]);
        break;
    case l_pt_cone: {
        const double t = std::tan(angle_pression);
        a[1] = x;
        a[2] = y;
        a[3] = -(z * t - r1 - r2 / std::cos(angle_pression)) * t;
        // The radius allowed to the centre varies with z at the rate v[6]·t; its square enters the
        // equation with a minus sign, so this term has the opposite sign to the others.
        b = -(v[4] * v[4] + v[5] * v[5]) + (v[6] * t) * (v[6] * t);
        break;
    }
    default:
        a[1] = x;
        a[2] = y;
        a[3] = z;
        b = -(v[4] * v[4] + v[5] * v[5] + v[6] * v[6]);
        break;
    }
    for (int k = 1; k <= 3; ++k) coefficients_acceleration[k + 3][1] = a[k];
    calcul.second_membre_bloc_travail[1] = b;
    return 1;
}

int32_t Tlsn_ponctuelle::parametres_formule(int32_t& nb_lignes, std::vector<double>& second_membre,
                                            int32_t)
{
    if (!en_contact(etat)) return 0;
    // The translations each surface's equation reads, kept so that no row allocates.
    static const std::set<int32_t> sur_x = {4}, sur_xy = {4, 5}, sur_xyz = {4, 5, 6};
    const double* q = this->q[courant];
    const double r1 = rayons[1], r2 = rayons[2], c = decalage;
    const double x = q[4] + c + r1, y = q[5], z = q[6];
    // Cleared first because each case sets only the translations it depends on. The coefficients
    // are minus the gradient of f and the right-hand side is f, so the row is a Newton step
    // towards f = 0. For a cylinder with r1 + r2 = 25, x = 26 and y = 0, f = 51 and the
    // coefficient is -52, a step of about -0.98.
    for (double& k : coefficients_relation) k = 0.0;
    double f = 0.0;
    const std::set<int32_t>* composantes = &sur_xyz;
    switch (type_liaison) {
    case l_pt_plan:
        f = q[4] + c - r2;
        coefficients_relation[4] = -1.0;
        composantes = &sur_x;
        break;
    case l_pt_cyl:
        f = y * y + x * x - (r1 + r2) * (r1 + r2);
        coefficients_relation[4] = -2.0 * x;
        coefficients_relation[5] = -2.0 * y;
        composantes = &sur_xy;
        break;
    case l_pt_cone: {
        const double t = std::tan(angle_pression);
        // This is minus the radius of the circle the sphere's centre may occupy at height z;
        // squaring removes the sign. With r1 = 20, z = 0, r2 = 5 and a 60° angle it is -(20 + 10)
        // = -30, and rho = 30 indeed gives a zero distance.
        const double rayon = z * t - r1 - r2 / std::cos(angle_pression);
        f = y * y + x * x - rayon * rayon;
        coefficients_relation[4] = -2.0 * x;
        coefficients_relation[5] = -2.0 * y;
        coefficients_relation[6] = 2.0 * rayon * t;
        break;
    }
    default:
        f = z * z + y * y + x * x - (r1 + r2) * (r1 + r2);
        coefficients_relation[4] = -2.0 * x;
        coefficients_relation[5] = -2.0 * y;
        coefficients_relation[6] = -2.0 * z;
        break;
    }
    ++nb_lignes;
    // Rows are numbered from 1, so row nb_lignes needs a vector of at least nb_lignes + 1 entries.
    if (static_cast<int32_t>(second_membre.size()) <= nb_lignes)
        second_membre.resize(nb_lignes + 1, 0.0);
    second_membre[nb_lignes] = f;
    // Without a row writer the right-hand side is still filled in.
    if (ecriture_lignes.ligne_formule != nullptr)
        ecriture_lignes.ligne_formule(nb_lignes, numero, *composantes, coefficients_relation);
    return 0;
}

int32_t Tlsn_ponctuelle::lignes_cinematiques(matrice_systeme& systeme, int32_t& ligne)
{
    if (!en_contact(etat)) return 0;
    const int32_t ne = calcul.nb_equations_cinematiques;
    // ligne is the last row already used; it is advanced before the bounds check so that no write
    // goes past the kinematic equations.
    ++ligne;
    if (ligne > ne) throw echec_calcul(message_hors_limites);
    for (int32_t u = 1; u <= calcul.nb_inconnues_cinematiques; ++u) {
        std::vector<double>& r = systeme.at(static_cast<size_t>(u))->valeurs;
        // Below its ne equation rows each column stores which joint and component its unknown
        // belongs to. Codes 4 to 6 are translations and take normal components 1 to 3, so code 5
        // takes the second.
        const int32_t code = static_cast<int32_t>(r[static_cast<size_t>(ne + entree_composante)]);
        const bool propre =
            static_cast<int32_t>(r[static_cast<size_t>(ne + entree_liaison)]) == numero &&
            code >= 4;
        // Columns of other unknowns are set to zero explicitly, so the row keeps no earlier value.
        // Rotations get zero too: turning the sphere about its centre does not move it along the
        // normal.
        r[static_cast<size_t>(ligne)] = propre ? repere_contact[1][code - 3] : 0.0;
    }
    return 1;
}

void Tlsn_ponctuelle::calcule_normale()
{
    const double* w = vitesse[courant];
    const double s = signe * std::abs(rayons[2]);
    const vecteur_3 omega = {{w[1], w[2], w[3]}};
    vecteur_3 rotation;
    produit_vectoriel(omega, repere_contact[1], rotation);
    // Velocity at the contact point: that of the sphere's centre plus the rotation acting on an
    // arm of s along the normal.
    vecteur_3 u = {{w[4] + s * rotation[1], w[5] + s * rotation[2], w[6] + s * rotation[3]}};
    // Only the tangential part slides.
    glissement_tangentiel(*this, u, repere_contact[1]);
}

int32_t Tlsn_ponctuelle::mise_a_jour_pas(bool avance)
{
    calcule_normale();
    // On entry this slot holds the single unknown, the force along the axis given by axe_effort;
    // the code below overwrites it with a component. It must be read first, and the update must
    // not be repeated without a newly solved force.
    const double x = effort[courant][1];
    const double mu = frottement[2];
    const vecteur_3& n = repere_contact[1];
    if (mu > 0.0) {
        // The unknown runs along a generatrix of the friction cone, so it is split into normal and
        // tangential parts. With mu = 0.75 and x = 10, fn = 8 and the friction is 6 along a unit
        // slip direction. The absolute value keeps the friction's direction independent of the
        // sign of fn.
        const double fn = x / std::sqrt(1.0 + mu * mu);
        vecteur_3 f;
        for (int k = 1; k <= 3; ++k) f[k] = fn * n[k] + std::abs(fn) * mu * direction_glissement[k];
        vecteur_3 m;
        // The product with n drops the normal part of f, so only friction contributes to the
        // moment about the sphere's centre.
        produit_vectoriel(n, f, m);
        const double sigma = type_liaison == l_pt_plan ? 1.0 : -1.0;
        for (int k = 1; k <= 3; ++k) {
            effort[courant][k] = f[k];
            effort[courant][k + 3] = sigma * signe * rayons[2] * m[k];
        }
        // The friction state settles when the sign the force axis was built with holds.
        if (signes_glissement[0] != signe) calcul.efforts_convergents = false;
        signes_glissement[0] = signe;
    } else {
        for (int k = 1; k <= 3; ++k) effort[courant][k] = x * n[k];
    }
    ajoute_amortissement();
    // Stored last, so the history reflects the effort as it stands after ajoute_amortissement.
    if (avance) effort_normal_hist[courant] = effort_normal();
    return 0;
}

double Tlsn_ponctuelle::effort_normal()
{
    // Valid once mise_a_jour_pas has turned the solved unknown into force components.
    const vecteur_3 f = {{effort[courant][1], effort[courant][2], effort[courant][3]}};
    return produit_scalaire(f, repere_contact[1]);
}

void Tlsn_ponctuelle::axe_effort(int32_t i, vecteur_3& direction)
{
    vecteur_3 d = repere_contact[i];
    // Only the normal axis is tilted by friction; the tangents stay as they are. The tilted axis
    // is parallel to the force rebuilt in mise_a_jour_pas only if signe matches the sign of the
    // normal force.
    const double k = i == 1 ? signe * frottement[2] : 0.0;
    for (int c = 1; c <= 3; ++c) d[c] += k * direction_glissement[c];
    normalise(d);
    direction = vers_global(axes[1], d);
    const vecteur_3 n = vers_global(axes[1], repere_contact[1]);
    for (int c = 1; c <= 3; ++c) point_application[c] = centres[2][c] - rayons[2] * n[c];
}

double Tlsn_ponctuelle::vitesse_normale(int32_t indice)
{
    // Index 0 reads the current step and other values the previous one, but both are projected on
    // the current normal.
    const double* v = vitesse[indice == 0 ? courant : precedent];
    const vecteur_3 t = {{v[4], v[5], v[6]}};
    return produit_scalaire(t, repere_contact[1]);
}

double Tlsn_ponctuelle::acceleration_normale(int32_t indice)
{
    const double* a = qpp[indice == 0 ? courant : precedent];
    const vecteur_3 t = {{a[4], a[5], a[6]}};
    return produit_scalaire(t, repere_contact[1]);
}

void Tlsn_ponctuelle::prepare_choc(int32_t)
{
    for (double& c : coefficients_relation) c = 0.0;
    for (int k = 1; k <= 3; ++k) coefficients_relation[k + 3] = repere_contact[1][k];
    // The row asks for a normal velocity after the shock of minus the restitution times the one
    // before: with 0.5, an approach at -2 leaves at +1.
    calcul.second_membre_bloc_travail[1] = -restitution_courante * vitesse_normale(-1);
}

int32_t Tlsn_ponctuelle::resultats_liaison(res_liaison_struct& resultat)
{
    const int32_t statut = Tlsn_liaison::resultats_liaison(resultat);
    if (statut != 0) return statut;
    // Given at the contact point on the contact frame (n, t1, t2) with the joint's own sign:
    // the normal force, the action of the sphere on the surface, is the first component (−m·g
    // for a ball of weight m·g resting on a plane whose normal points up), and a point contact
    // transmits no moment.
    for (int k = 1; k <= 3; ++k) resultat.centre[k - 1] = point_application[k];
    const vecteur_3 repere[3] = {repere_contact[1], repere_contact[2], repere_contact[3]};
    resultats_sur_repere_contact(*this, repere, sens_contact::propre, resultat);
    // Runs after the frame conversion so that these zeros replace what it wrote. A contact in the
    // etat_decollement state reports no force, whatever effort still holds.
    for (int k = 0; k < 3; ++k) {
        resultat.moment[k] = 0.0;
        if (etat == etat_decollement) resultat.force[k] = 0.0;
    }
    return 0;
}

}  // namespace vorta
