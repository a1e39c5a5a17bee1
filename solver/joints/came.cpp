// Cams through the host's nearest-point callback: queries of displaced follower points, the
// gap with its central-difference derivatives, the contact equation at its three levels, the
// contact force along the normal (tilted by dry friction) and the results on the contact frame.
#include "came.h"

#include <cmath>
#include <cstring>

#include "contact.h"
#include "messages.h"
#include "module_state.h"
#include "relations.h"
#include "vecteurs.h"

namespace vorta {

namespace {

// A contact force within this of zero does not press.
constexpr double force_nulle = 1e-6;
// The derivatives of the gap are taken with steps of this many position tolerances: far
// enough above the host's own rounding, close enough for the curvature of real cams.
constexpr double pas_en_tolerances = 100.0;

// Step h of the central differences: a tolerance of 1e-6 gives h = 1e-4. A zero or negative
// tolerance falls back to the default, so h cannot become a zero divisor through an unset
// tolerance.
double pas_derivees()
{
    const double t = mecanisme.tolerance_position > 0.0 ? mecanisme.tolerance_position
                                                        : tolerance_position_defaut;
    return pas_en_tolerances * t;
}

vecteur_3 lit(const double v[3]) { return {{v[0], v[1], v[2]}}; }

// Moves from the 1-based vectors of the solver to the 0-based arrays of the host's record; lit
// does the reverse.
void ecrit(const vecteur_3& v, double d[3])
{
    for (int k = 0; k < 3; ++k) d[k] = v[k + 1];
}

// Components on the joint's side-1 axes (frame 0, carried by the cam) in global coordinates.
vecteur_3 combinaison(double a, const vecteur_3& u, double b, const vecteur_3& v, double c,
                      const vecteur_3& w)
{
    vecteur_3 r;
    for (int k = 1; k <= 3; ++k) r[k] = a * u[k] + b * v[k] + c * w[k];
    return r;
}

// Permanent contact: the record's seventh kind parameter is 1.0, as for the point contacts.
bool contact_permanent(const liaison_struct& r) { return r.parametres[6] == 1.0; }

}  // namespace

// The base set-up runs first and its refusal is passed on before any cam field is touched. The
// first query must precede etat_depart, which reads the gap that query leaves in record 0.
int32_t Tlsn_came::initialise(const liaison_struct& r, int32_t n)
{
    const int32_t statut = Tlsn_liaison::initialise(r, n);
    if (statut != 0) return statut;
    enregistrements = {};
    // A limit speed below 0 (the host sends -1 when none is given) gives way to the limit
    // height, carried in the pressure angle's place.
    const double vitesse_limite = r.parametres[4];
    // Just one of the two limits is in force: a parameter of 0.5 gives speed 0.5 and height 0,
    // while -1 gives speed 0 and the height read from angle_pression.
    vitesse_rebond_limite = vitesse_limite >= 0.0 ? vitesse_limite : 0.0;
    hauteur_rebond_limite = vitesse_limite >= 0.0 ? 0.0 : angle_pression;
    restitution = restitution_courante = r.parametres[3];
    frottement[1] = frottement[2] = r.frottement;
    for (double& x : q[courant]) x = 0.0;
    // A cam read from a mechanism file waits for its host's callback (cames_avec_contact).
    if (came_fonction == nullptr) {
        // With no callback no gap can be measured, so contact is assumed; etat_au_lancement
        // settles the state by a real query.
        etat = contact_permanent(r) ? etat_bilateral : uint8_t{etat_en_contact};
        return 0;
    }
    // No point of the cam: the host, which gave the profile, words the fault.
    if (interroge(0, vecteur_3{}, true) < 0) return -1;
    etat = contact_permanent(r) ? etat_bilateral : etat_depart();
    inconnues_de_l_etat();
    return 0;
}

int32_t Tlsn_came::etat_au_lancement()
{
    if (interroge(0, vecteur_3{}, false) < 0) return -1;
    // Permanent contact keeps its state whatever the gap, but the query above still runs so that a
    // host without a point stops the launch.
    if (etat == etat_bilateral) return 0;
    etat = etat_depart();
    inconnues_de_l_etat();
    return 0;
}

// Index 2 is record 0, whose point field holds the gap vector after a query, not a position. With
// the follower at q = 0 and radius 5, a nearest point at (-5, 0, 0) in frame 0 gives a zero gap,
// hence contact.
uint8_t Tlsn_came::etat_depart() const
{
    return norme(lit(enregistrements[2].point)) <= mecanisme.tolerance_position ? etat_en_contact
                                                                                : etat_separe;
}

void Tlsn_came::inconnues_de_l_etat()
{
    fixe_inconnues(type_liaison, etat == etat_separe ? l_libre : type_liaison);
}

// Places the follower point in global coordinates, lets the host replace it by the nearest cam
// point, then brings that answer back to frame 0. The same field e.point thus holds query, answer
// and gap in turn, and after a failure it does not hold a gap.
int32_t Tlsn_came::interroge(int32_t indice, const vecteur_3& deplacement, bool complet)
{
    Tenregistrement_came& e = enregistrement(indice);
    if (came_fonction == nullptr) return -1;
    vecteur_3 p{{q[courant][4] + deplacement[1], q[courant][5] + deplacement[2],
                 q[courant][6] + deplacement[3]}};
    produit_matrice_vecteur(p, axes[0], true);
    for (int k = 1; k <= 3; ++k) p[k] += centres[0][k];
    ecrit(p, e.point);
    if (came_fonction(came_objet, &e) == 0) return -1;
    vecteur_3 c = lit(e.point);
    if (complet) {
        vecteur_3 n = lit(e.normale);
        // The contact frame is kept in frame 0, in which the relative coordinates q are expressed
        // too.
        produit_matrice_vecteur(n, axes[0], false);
        vecteur_3 t1 = vectoriel(n, vecteur_3{{0.0, 1.0, 0.0}});
        // When n lies along the second axis the first product vanishes, so the third axis serves
        // instead. For n = (1, 0, 0), t1 is (0, 0, 1) and t2 is (0, 1, 0), which makes (n, t2, t1)
        // right-handed; mise_a_jour_pas counts on that for the sign of its moment.
        if (norme(t1) < seuil_nul) t1 = vectoriel(n, vecteur_3{{0.0, 0.0, 1.0}});
        normalise(t1);
        const vecteur_3 t2 = vectoriel(t1, n);
        ecrit(n, e.normale);
        ecrit(t2, e.tangente_2);
        ecrit(t1, e.tangente_1);
        // Displaced queries must not disturb the joint's contact frame, so only record 0 updates
        // it.
        if (indice == 0) {
            normale = n;
            tangente_2 = t2;
            tangente_1 = t1;
        }
    }
    for (int k = 1; k <= 3; ++k) c[k] -= centres[0][k];
    produit_matrice_vecteur(c, axes[0], false);
    // The gap is the nearest point in frame 0 plus r on the first axis; ecart takes this r out
    // again.
    c[1] += rayons[2];
    ecrit(c, e.point);
    return 0;
}

// A partial query: it renews the record's gap but leaves the joint's contact frame alone.
int32_t Tlsn_came::cree_structure_came(int32_t indice, const vecteur_3& deplacement)
{
    return interroge(indice, deplacement, false);
}

// Renews record 0's gap, then fills one Jacobian column per displaced axis from records 1 and -1.
// For a flat cam face normal to the first axis, the nearest point follows the follower along the
// other two, so J is diagonal with 0, 1, 1. A failure part-way leaves earlier columns already
// replaced.
int32_t Tlsn_came::jacobien_seul()
{
    const double h = pas_derivees();
    if (interroge(0, vecteur_3{}, false) < 0) return -1;
    Tenregistrement_came& zero = enregistrement(0);
    for (int k = 1; k <= 3; ++k) {
        vecteur_3 d;
        d[k] = h;
        if (interroge(1, d, false) < 0) return -1;
        d[k] = -h;
        if (interroge(-1, d, false) < 0) return -1;
        for (int i = 0; i < 3; ++i)
            zero.jacobien[i][k - 1] =
                (enregistrement(1).point[i] - enregistrement(-1).point[i]) / (2.0 * h);
    }
    return 0;
}

// Takes 19 queries when all succeed: one full at the centre, six along the axes and twelve on the
// diagonals. A query without a point ends the work and leaves the derivatives not yet computed at
// their former values, with no status for the caller.
void Tlsn_came::prepare_came()
{
    const double h = pas_derivees();
    if (interroge(0, vecteur_3{}, true) < 0) return;
    Tenregistrement_came& zero = enregistrement(0);
    double g0[3];
    std::memcpy(g0, zero.point, sizeof g0);
    for (int k = 1; k <= 3; ++k) {
        vecteur_3 d;
        d[k] = h;
        if (interroge(1, d, false) < 0) return;
        d[k] = -h;
        if (interroge(-1, d, false) < 0) return;
        for (int i = 0; i < 3; ++i) {
            const double plus = enregistrement(1).point[i], moins = enregistrement(-1).point[i];
            zero.jacobien[i][k - 1] = (plus - moins) / (2.0 * h);
            // Second difference: for a gap component equal to p², the terms are h², 0 and h²,
            // giving 2.
            zero.hessien[i][k - 1][k - 1] = (plus - 2.0 * g0[i] + moins) / (h * h);
        }
    }
    for (int k = 1; k <= 3; ++k)
        for (int l = k + 1; l <= 3; ++l) {
            // Records -2, -1, 1, 2 take the corners (-,-), (-,+), (+,-), (+,+). Records 1 and -1
            // are reused here, so the axis differences above must be finished first.
            const int indices[4] = {-2, -1, 1, 2};
            const double signes[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
            for (int a = 0; a < 4; ++a) {
                vecteur_3 d;
                d[k] = signes[a][0] * h;
                d[l] = signes[a][1] * h;
                if (interroge(indices[a], d, false) < 0) return;
            }
            for (int i = 0; i < 3; ++i) {
                // Mixed difference over the four corners: for a component equal to p_k·p_l the sum
                // is 4h² and the result 1. The value is stored on both sides of the diagonal to
                // keep the matrix symmetric.
                const double v = (enregistrement(2).point[i] - enregistrement(-1).point[i] -
                                  enregistrement(1).point[i] + enregistrement(-2).point[i]) /
                                 (4.0 * h * h);
                zero.hessien[i][k - 1][l - 1] = zero.hessien[i][l - 1][k - 1] = v;
            }
        }
}

// The base update goes first because the queries read the joint's frame and coordinates. A partial
// update refreshes only the gap; the normal, Jacobian and Hessian stay those of the last full one.
void Tlsn_came::actualise_position(bool complet)
{
    Tlsn_liaison::actualise_position(complet);
    if (complet)
        prepare_came();
    else
        interroge(0, vecteur_3{}, false);
}

// The r added here cancels the one interroge put into the gap, so w runs from the nearest cam
// point to the follower's centre. With r = 5, p = 0 and nearest point (-5, 0, 0), g is 0 and w is
// (5, 0, 0).
vecteur_3 Tlsn_came::ecart() const
{
    const Tenregistrement_came& zero = enregistrements[2];
    vecteur_3 w;
    for (int k = 1; k <= 3; ++k) w[k] = q[courant][k + 3] - zero.point[k - 1];
    w[1] += rayons[2];
    return w;
}

// Length of w less the radius, from the last query of record 0: a centre 4.9 from the cam with r =
// 5 gives -0.1, an overlap.
double Tlsn_came::distance_contact(int32_t) { return norme(ecart()) - rayons[2]; }

// Returns 1 for an overlap beyond the tolerance, -1 when apart by more than it, and 0 in between
// or when the host gives no point. The full query also renews the contact frame.
int32_t Tlsn_came::etat_contact(double tolerance)
{
    if (interroge(0, vecteur_3{}, true) < 0) return 0;
    const double d = distance_contact(0);
    if (d < -tolerance) return 1;
    return d > tolerance ? -1 : 0;
}

double Tlsn_came::effort_normal()
{
    return produit_scalaire(vecteur_3{{effort[courant][1], effort[courant][2], effort[courant][3]}},
                            normale);
}

// A pulling force counts as not pressing, like one of 1e-6 or less.
int32_t Tlsn_came::test_effort_normal() { return effort_normal() <= force_nulle ? -1 : 1; }

// Adds the position equation |w|² - r² = 0. The coefficients are minus its derivatives by q4 to
// q6, found from w and I - J, so that coefficients times correction equals the residual. For a
// flat face normal to the first axis only coefficient 4 remains, equal to -2·w1.
int32_t Tlsn_came::parametres_formule(int32_t& nb_lignes, std::vector<double>& second_membre,
                                      int32_t)
{
    if (!en_contact()) return 0;
    if (jacobien_seul() < 0) return -2;
    const double(&j)[3][3] = enregistrement(0).jacobien;
    const vecteur_3 w = ecart();
    // Rows are 1-based and nb_lignes is the last one written, so the vector needs nb_lignes + 1
    // places.
    ++nb_lignes;
    if (static_cast<int32_t>(second_membre.size()) <= nb_lignes)
        second_membre.resize(nb_lignes + 1, 0.0);
    second_membre[nb_lignes] = produit_scalaire(w, w) - rayons[2] * rayons[2];
    for (double& c : coefficients_relation) c = 0.0;
    coefficients_relation[4] = -2.0 * (w[1] * (1.0 - j[0][0]) - w[2] * j[1][0] - w[3] * j[2][0]);
    coefficients_relation[5] = -2.0 * (w[2] * (1.0 - j[1][1]) - w[1] * j[0][1] - w[3] * j[2][1]);
    coefficients_relation[6] = -2.0 * (w[3] * (1.0 - j[2][2]) - w[1] * j[0][2] - w[2] * j[1][2]);
    if (ecriture_lignes.ligne_formule != nullptr)
        ecriture_lignes.ligne_formule(nb_lignes, numero, {4, 5, 6}, coefficients_relation);
    return 0;
}

// The contact equation differentiated twice and halved: w·(I - J)p'' = w·(p'ᵀHp') - |p' - Jp'|².
// It makes no query, so record 0 must already hold the Jacobian and Hessian from prepare_came for
// this position. Returns the number of equations, 0 when apart.
int32_t Tlsn_came::relation_cinematique()
{
    if (!en_contact()) return 0;
    const Tenregistrement_came& zero = enregistrement(0);
    const double(&j)[3][3] = zero.jacobien;
    const vecteur_3 w = ecart();
    coefficients_acceleration[4][1] = w[1] * (1.0 - j[0][0]) - w[2] * j[1][0] - w[3] * j[2][0];
    coefficients_acceleration[5][1] = w[2] * (1.0 - j[1][1]) - w[1] * j[0][1] - w[3] * j[2][1];
    coefficients_acceleration[6][1] = w[3] * (1.0 - j[2][2]) - w[1] * j[0][2] - w[2] * j[1][2];
    const double pp[3] = {qp[courant][4], qp[courant][5], qp[courant][6]};
    double b = 0.0;
    for (int i = 0; i < 3; ++i) {
        double forme = 0.0;
        for (int k = 0; k < 3; ++k)
            for (int l = 0; l < 3; ++l) forme += zero.hessien[i][k][l] * pp[k] * pp[l];
        double jp = 0.0;
        for (int k = 0; k < 3; ++k) jp += j[i][k] * pp[k];
        // Adds one gap component's share: the curvature term of the cam, less the square of the
        // relative velocity not followed by the nearest point.
        b += w[i + 1] * forme - (pp[i] - jp) * (pp[i] - jp);
    }
    calcul.second_membre_bloc_travail[1] = b;
    return 1;
}

int32_t Tlsn_came::lignes_cinematiques(matrice_systeme& systeme, int32_t& ligne)
{
    if (!en_contact()) return 0;
    // Velocity level: the translation along the normal is zero. Place 0 is unused, 1 to 3 are
    // rotations and 4 to 6 translations.
    const double c[7] = {0.0, 0.0, 0.0, 0.0, normale[1], normale[2], normale[3]};
    return ligne_cinematique(systeme, {4, 5, 6}, ligne, *this, c) < 0 ? -1 : 0;
}

// Uses the normal of the last full query and does not recompute it. The velocity is carried from
// the follower's centre to the contact by the lever signe·r along n, then written on (n, t2, t1);
// its length becomes the sliding speed and its unit vector the sliding direction.
void Tlsn_came::calcule_normale()
{
    const double* w = vitesse[courant];
    const double kr = signe * rayons[2];
    const vecteur_3 rotation = vectoriel(vecteur_3{{w[1], w[2], w[3]}}, normale);
    vecteur_3 u;
    for (int k = 1; k <= 3; ++k) u[k] = w[k + 3] + kr * rotation[k];
    vecteur_3 contact{{produit_scalaire(u, normale), produit_scalaire(u, tangente_2),
                       produit_scalaire(u, tangente_1)}};
    vitesse_glissement[courant] = normalise(contact);
    direction_glissement = contact;
    axes_glissement = {{normale, tangente_2, tangente_1}};
}

// Turns the single contact force left in e[1] into three force and three moment components in
// frame 0. That place is overwritten, so x is read first and a second call without a new solution
// would misread a component as the whole force. calcule_normale must come before, as friction
// follows the sliding direction it sets.
int32_t Tlsn_came::mise_a_jour_pas(bool)
{
    calcule_normale();
    double* e = effort[courant];
    const double x = e[1];
    const double mu = frottement[2];
    const vecteur_3& u = direction_glissement;
    double f[4] = {0.0, x, 0.0, 0.0};
    if (mu > 0.0) {
        // With friction x is the whole force: for x = 10 and mu = 0.75 the root is 1.25, so the
        // normal part is 8 and the tangential part 6 in pure sliding. The absolute value makes the
        // tangential sense depend on the sliding direction alone.
        f[1] = x / std::sqrt(1.0 + mu * mu);
        f[2] = std::abs(f[1]) * mu * u[2];
        f[3] = std::abs(f[1]) * mu * u[3];
    }
    const double kr = signe * rayons[2];
    const vecteur_3 force = combinaison(f[1], normale, f[2], tangente_2, f[3], tangente_1);
    // The moment of the force about the follower's centre, lever kr·n times force; the normal part
    // has no arm, so its component is 0.
    const vecteur_3 moment =
        combinaison(0.0, normale, -kr * f[3], tangente_2, kr * f[2], tangente_1);
    for (int k = 1; k <= 3; ++k) {
        e[k] = force[k];
        e[k + 3] = moment[k];
    }
    ajoute_amortissement();
    effort_normal_hist[courant] = effort_normal();
    return 0;
}

// Gives the unit direction of the contact force in global axes, in the same proportions as
// mise_a_jour_pas: mu = 0.75 in pure sliding gives 0.8 along the normal and 0.6 across it. Also
// sets the point where it acts, at signe·r from the follower's centre along n.
void Tlsn_came::axe_effort(int32_t, vecteur_3& d)
{
    const double mu = frottement[2];
    const vecteur_3& u = direction_glissement;
    vecteur_3 local = normale;
    if (mu > 0.0) {
        const vecteur_3 g = combinaison(u[1], normale, u[2], tangente_2, u[3], tangente_1);
        for (int k = 1; k <= 3; ++k) local[k] += signe * mu * g[k];
    }
    d = globale(*this, local);
    normalise(d);
    const vecteur_3 n = globale(*this, normale);
    for (int k = 1; k <= 3; ++k) point_application[k] = centres[2][k] + signe * rayons[2] * n[k];
}

// A negative index selects the preceding step, but both steps are projected on the present normal;
// acceleration_normale does the same.
double Tlsn_came::vitesse_normale(int32_t indice)
{
    const int s = indice < 0 ? precedent : courant;
    return produit_scalaire(vecteur_3{{vitesse[s][4], vitesse[s][5], vitesse[s][6]}}, normale);
}

double Tlsn_came::acceleration_normale(int32_t indice)
{
    const int s = indice < 0 ? precedent : courant;
    return produit_scalaire(vecteur_3{{qpp[s][4], qpp[s][5], qpp[s][6]}}, normale);
}

// The transfer to the contact point must come before the projection on the contact frame, because
// the lever and the velocities are still in frame 0 there.
int32_t Tlsn_came::resultats_liaison(res_liaison_struct& resultat)
{
    if (Tlsn_liaison::resultats_liaison(resultat) != 0) return -1;
    if (came_variante) {
        // Given at the contact point: the cam's point O1 − r·x1, the follower's O2 − r·n, and
        // the moment and velocity carried to the contact by the lever r' = −r·n.
        const double r = rayons[2];
        const vecteur_3 levier{{-r * normale[1], -r * normale[2], -r * normale[3]}};
        const vecteur_3 force = lit(resultat.force);
        const vecteur_3 rotation{{vitesse[courant][1], vitesse[courant][2], vitesse[courant][3]}};
        const vecteur_3 transport = vectoriel(levier, force);
        const vecteur_3 entrainement = vectoriel(rotation, levier);
        const vecteur_3 n = globale(*this, normale);
        for (int k = 0; k < 3; ++k) {
            // With r = 2, n = (1, 0, 0) and force (0, 3, 0), the lever is (-2, 0, 0) and the
            // transport (0, 0, -6), so the third moment component gains 6.
            resultat.moment[k] -= transport[k + 1];
            resultat.vitesse[k] += entrainement[k + 1];
            resultat.point[k] = centres[1][k + 1] - r * axes[1][1][k + 1];
            resultat.centre[k] = centres[2][k + 1] - r * n[k + 1];
        }
    }
    const vecteur_3 repere[3] = {normale, tangente_2, tangente_1};
    resultats_sur_repere_contact(*this, repere, sens_contact::oppose, resultat);
    // State 5 still counts as contact for the rows, yet its force and moment are reported as zero.
    if (etat == 5)
        for (int k = 0; k < 3; ++k) resultat.force[k] = resultat.moment[k] = 0.0;
    return 0;
}

// Stops at the first joint lacking a callback, so the user sees one message. A contact joint needs
// both of its callbacks and never reaches the cam test below; an object that is not a Tlsn_contact
// is refused as well.
bool cames_avec_contact(const Tmecanisme& m)
{
    for (int32_t j = 1; j <= m.nb_liaisons; ++j) {
        const Tlsn_liaison& l = element(m.liaisons, j, m.nb_liaisons);
        if (l.type_liaison == l_contact) {
            const auto* contact = dynamic_cast<const Tlsn_contact*>(&l);
            if (contact != nullptr && contact->came_fonction != nullptr &&
                contact->placement_fonction != nullptr)
                continue;
            affiche_message(texte_contact_sans_fonctions(l.nom), mt_erreur, {bt_ok}, 0);
            return false;
        }
        if ((l.type_liaison != l_came && l.type_liaison != l_came_rsg) ||
            l.came_fonction != nullptr)
            continue;
        affiche_message(texte_came_sans_contact(l.nom), mt_erreur, {bt_ok}, 0);
        return false;
    }
    return true;
}

std::string texte_came_sans_contact(const std::string& nom)
{
    return "La came « " + nom +
           " » n'a pas de fonction de contact : l'hôte ne peut pas donner son profil.";
}

std::string texte_contact_sans_fonctions(const std::string& nom)
{
    return "La liaison de contact « " + nom +
           " » n'a pas ses fonctions de surface et de placement : l'hôte ne peut pas donner "
           "ses surfaces.";
}

// ---- rolling without slipping --------------------------------------------------------

int32_t Tlsn_came_rsg::parametres_formule(int32_t& nb_lignes, std::vector<double>& second_membre,
                                          int32_t nb_inconnues)
{
    // Repeats the test of the base method, which returns 0 both when apart and after writing its
    // row; without it a follower apart would get rolling rows.
    if (!en_contact()) return 0;
    const int32_t statut = Tlsn_came::parametres_formule(nb_lignes, second_membre, nb_inconnues);
    // Rolling is measured from the preceding position, so position 0 has the contact row alone.
    if (statut < 0 || calcul.numero_position <= 0) return statut;
    const double* w = vitesse[courant];
    const vecteur_3& n = normale;
    const double r = rayons[2];
    // Displacement since the preceding position, less r times the second and third components of w
    // × n. The first component is left to the contact row.
    const double residus[2] = {q[courant][5] - q[precedent][5] - r * (w[3] * n[1] - w[1] * n[3]),
                               q[courant][6] - q[precedent][6] - r * (w[1] * n[2] - w[2] * n[1])};
    for (int a = 0; a < 2; ++a) {
        ++nb_lignes;
        if (static_cast<int32_t>(second_membre.size()) <= nb_lignes)
            second_membre.resize(nb_lignes + 1, 0.0);
        second_membre[nb_lignes] = residus[a];
        for (double& c : coefficients_relation) c = 0.0;
        // Minus the derivative by the translation only; the rotation terms are held constant. A
        // change of 0.3 against a rolled 0.2 leaves a residual of 0.1 and asks for a correction of
        // -0.1.
        coefficients_relation[5 + a] = -1.0;
        if (ecriture_lignes.ligne_formule != nullptr)
            ecriture_lignes.ligne_formule(nb_lignes, numero, {5 + a}, coefficients_relation);
    }
    return 0;
}

int32_t Tlsn_came_rsg::lignes_cinematiques(matrice_systeme& systeme, int32_t& ligne)
{
    if (!en_contact()) return 0;
    const vecteur_3& n = normale;
    const double r = rayons[2];
    // The three components of v - r(w × n) = 0, which replace the base's single normal row: no
    // sliding and no separation at the contact.
    const double rangees[3][7] = {{0.0, 0.0, -r * n[3], r * n[2], 1.0, 0.0, 0.0},
                                  {0.0, r * n[3], 0.0, -r * n[1], 0.0, 1.0, 0.0},
                                  {0.0, -r * n[2], r * n[1], 0.0, 0.0, 0.0, 1.0}};
    // Each set names the columns its row can fill, so it must follow the places of the nonzero
    // terms above.
    const std::set<int32_t> ensembles[3] = {{2, 3, 4}, {1, 3, 5}, {1, 2, 6}};
    for (int a = 0; a < 3; ++a)
        if (ligne_cinematique(systeme, ensembles[a], ligne, *this, rangees[a]) < 0) return -1;
    return 0;
}

}  // namespace vorta
