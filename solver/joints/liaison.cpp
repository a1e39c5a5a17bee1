// The joint base class: set-up from the host record, state reset, coordinate refresh,
// prediction, force directions, static basis, complementary acceleration and results.
#include "liaison.h"

#include <cmath>
#include <cstring>
#include <new>
#include <numbers>
#include <typeinfo>

#include "champs_reels.h"
#include "choix.h"
#include "courbes.h"
#include "donnees.h"
#include "echec.h"
#include "messages.h"
#include "module_state.h"
#include "piece.h"
#include "refus_liaison.h"

namespace vorta {

namespace {

// l_lien_3d ignores the record: fixed stiffness parameter and side-2 turn about y.
constexpr double parametre_lien_3d = 0.12;
constexpr double angle_aux_lien_3d = std::numbers::pi / 2.0;

// The driven motion (1..degre_mobilite) that drives each component k (1..6) of joint j, or 0:
// the first motion naming it, found in one walk over the motions. Whether one does.
bool mouvements_imposes(int32_t j, int32_t (&mouvements)[7])
{
    for (int32_t& m : mouvements) m = 0;
    bool pilotee = false;
    // Walking down lets the lowest number win: if motions 2 and 5 both name component 3, 5 is
    // written first and then replaced by 2. A motion whose component lies outside 1..6 does not
    // make the joint driven.
    for (int32_t m = mecanisme.degre_mobilite; m >= 1; --m) {
        const Tmobilite& mouvement = element(mecanisme.mobilites, m, mecanisme.degre_mobilite);
        if (mouvement.liaison == j && mouvement.composante >= 1 && mouvement.composante <= 6) {
            mouvements[mouvement.composante] = m;
            pilotee = true;
        }
    }
    return pilotee;
}

// Vector from the centre of gravity g to the point p.
vecteur_3 bras_levier(const vecteur_3& p, const vecteur_3& g)
{
    // Made from the differences, not from a copy of p changed in place: its entries read back
    // across the copy's stores wait for them.
    return {{p[1] - g[1], p[2] - g[2], p[3] - g[3]}};
}

void copie_vecteur(const vecteur_3& v, double* destination)
{
    for (int k = 1; k <= 3; ++k) destination[k - 1] = v[k];
}

}  // namespace

// Returns 0 on success, -2 when memory runs out and -1 for a refused record or any other
// exception. Both refusals come before initialise_base, so they leave the joint's fields
// unchanged.
int32_t Tlsn_liaison::initialise(const liaison_struct& enregistrement, int32_t n)
{
    try {
        const std::string noms[3] = {
            {}, texte_champ(enregistrement.nom_piece_1), texte_champ(enregistrement.nom_piece_2)};
        int32_t numeros[3] = {0, piece_nommee(noms[1]), piece_nommee(noms[2])};
        for (int k = 1; k <= 2; ++k) {
            if (numeros[k] != 0) continue;
            affiche_message("La liaison « " + texte_champ(enregistrement.nom) +
                                " » nomme une pièce inconnue : « " + noms[k] + " ».",
                            mt_erreur, {bt_ok}, 0);
            return -1;
        }
        // Empty names take the frame on both sides; one part named on both is refused.
        if (numeros[1] == numeros[2] && !(noms[1].empty() && noms[2].empty())) {
            const std::string faute =
                faute_liaison_sur_elle_meme(texte_champ(enregistrement.nom), noms[1]);
            // The first byte of the refusal text gives way to a capital L to open the sentence, so
            // that text must begin with a one-byte letter.
            affiche_message("L" + faute.substr(1) + " : elle n'est pas ajoutée.", mt_erreur,
                            {bt_ok}, 0);
            return -1;
        }
        initialise_base(enregistrement, n, numeros);
        return 0;
    } catch (const std::bad_alloc&) {
        return -2;
    } catch (...) {
        return -1;
    }
}

// The order matters: lit_parametres tests the type that lit_type has set, the per-type set-up
// replaces general values read before it, and reinitialise then copies the finished reference
// geometry to both sides.
void Tlsn_liaison::initialise_base(const liaison_struct& r, int32_t n,
                                   const int32_t (&numeros_pieces)[3])
{
    numero = n;
    lit_type(r);
    lit_geometrie(r);
    lit_parametres(r, numeros_pieces);

    switch (type_liaison) {
    case l_an:
    case l_rotule: initialise_portee(r); break;
    case l_piv_ar:
    case l_glis_ar: initialise_anti_retour(); break;
    case l_came:
    case l_came_rsg: initialise_came(r); break;
    case l_lien_fl: initialise_lien_flexible(); break;
    case l_lien_3d: initialise_lien_3d(); break;
    default: break;
    }
    if (!est_engrenage_ou_galet(type_liaison)) angle_helice = 0.0;
    reinitialise();
    actualise_position(true);
}

void Tlsn_liaison::lit_type(const liaison_struct& r)
{
    // The variant shares the type of the plain cam; only came_variante keeps the two apart
    // afterwards.
    came_variante = r.code_liaison_hote == code_hote_came_variante;
    const int32_t code = came_variante ? code_hote_came : r.code_liaison_hote;
    // Read before the type, because the type chosen depends on this angle as well as on the code.
    angle_pression = r.parametres[5];
    type_liaison = type_avec_angle_pression(type_par_code(code), angle_pression);
    type_precedent = type_origine = type_liaison;
    fixe_inconnues(type_liaison, type_liaison);
    lignes_relation = table_types_liaison[type_liaison].lignes_relation;
    etat = etat_bilateral;
}

void Tlsn_liaison::lit_geometrie(const liaison_struct& r)
{
    // Index 0 is the reference placement, 1 and 2 the two sides. reinitialise restores the sides
    // from index 0, so a lasting change of geometry has to reach index 0.
    for (int k = 0; k < 3; ++k) {
        centres[k] = lit_vecteur(r, offsetof(liaison_struct, centre));
        axes[k] = lit_matrice(r, offsetof(liaison_struct, axes));
    }
}

void Tlsn_liaison::lit_parametres(const liaison_struct& r, const int32_t (&numeros_pieces)[3])
{
    rayons[1] = r.parametres[0];
    rayons[2] = r.parametres[1];
    viscosite[1] = viscosite[2] = r.viscosite;
    // Friction stays zero except for the types that pass through initialise_portee, which runs
    // later.
    frottement[1] = frottement[2] = 0.0;
    rayon_palier = r.rayon_portee;
    longueur_palier = r.longueur_portee;
    parametre = r.parametres[3];
    angle_aux = r.parametres[4];
    // The helix angle changes sign for l_eng_con. initialise_base later clears it for types that
    // are neither gears nor rollers.
    angle_helice = type_liaison == l_eng_con ? -r.parametres[6] : r.parametres[6];
    nom = texte_champ(r.nom);
    pieces[1] = numeros_pieces[1];
    pieces[2] = numeros_pieces[2];
    came_objet = 0;
    came_fonction = nullptr;
    sens_anti_retour = 0;
    hors_anti_retour = type_liaison != l_piv_ar && type_liaison != l_glis_ar;
    glisse = false;
}

void Tlsn_liaison::initialise_portee(const liaison_struct& r)
{
    frottement[1] = frottement[2] = r.frottement;
    // Replaces the second radius taken from the record's parameters by the bearing radius.
    rayons[2] = r.rayon_portee;
}

void Tlsn_liaison::initialise_anti_retour()
{
    // The comparison is exact: 1.0 gives the positive direction, and any other value, 0 or 0.5 for
    // instance, gives -1.
    sens_anti_retour = parametre == 1.0 ? 1 : -1;
    etat = etat_anti_retour;
}

void Tlsn_liaison::initialise_came(const liaison_struct& r)
{
    came_fonction = r.contact_came;
    came_objet = r.reference_came;
}

void Tlsn_liaison::initialise_lien_flexible()
{
    // Reversing the second and third axes together is a half turn about the first, so the frames
    // keep their handedness. Index 0 is turned too, which makes the change survive a reset.
    for (matrice_3& m : axes) {
        for (int c = 1; c <= 3; ++c) {
            m[2][c] = -m[2][c];
            m[3][c] = -m[3][c];
        }
    }
    // The centre distance becomes the length of the straight run tangent to both radii: with
    // parametre 5 and radii 1 and 4, √(25 - 9) = 4. A radius difference larger than parametre
    // gives a NaN root, which goes to verifie_fini.
    parametre = verifie_fini(
        std::sqrt(parametre * parametre - (rayons[2] - rayons[1]) * (rayons[2] - rayons[1])));
    // Uses the axes already reversed above, so the shift is by rayons[1] along the original second
    // axis. Doing it before the reversal would move the centres the other way.
    for (vecteur_3& c : centres) {
        for (int k = 1; k <= 3; ++k) c[k] -= rayons[1] * axes[0][2][k];
    }
}

void Tlsn_liaison::initialise_lien_3d()
{
    parametre = parametre_lien_3d;
    angle_aux = angle_aux_lien_3d;
}

// Puts the joint back in its reference placement with no motion and no effort. The type, the
// parameters and etat are kept, so an anti-return joint is not returned to its starting state
// here.
void Tlsn_liaison::reinitialise()
{
    centres[1] = centres[2] = centres[0];
    axes[1] = axes[2] = axes[0];
    for (Tetat_liaison* etat_liaison : {&q, &qp, &qpp, &vitesse, &effort}) {
        for (auto& creneau : *etat_liaison) {
            for (double& valeur : creneau) valeur = 0.0;
        }
    }
    jacobien_rotation = matrice_3{};
    rotation_derivee.assign(4, matrice_3{});
    // The angles have just been zeroed, so rotations computed from the old ones must not be
    // reused.
    rotations_calculees.valide = false;
    for (int k = 1; k <= 3; ++k) {
        angles_aux[k] = 0.0;
        sin_aux[k] = 0.0;
        cos_aux[k] = 1.0;
        sin_q[k] = 0.0;
        cos_q[k] = 1.0;
    }
    trigo = {};
    point_contact = vecteur_3{};
    signe = 0;
    vitesse_glissement[precedent] = vitesse_glissement[courant] = 0.0;
    effort_normal_hist[precedent] = effort_normal_hist[courant] = 0.0;
    restitution_courante = restitution;
    glisse = false;
    direction_glissement = {{0.0, 1.0, 0.0}};
    effort_visqueux = vecteur_3{};
    moment_visqueux = vecteur_3{};
    amortissement_ajoute = false;
    // Comes last because it reads the zeroed coordinates. The call is virtual, so a derived joint
    // also recomputes the coordinates it ties together.
    actualise_position(true);
}

// The two tables are chosen separately, so a joint can move as one type while transmitting the
// efforts of another.
void Tlsn_liaison::fixe_inconnues(Ttype_liaison k_cin, Ttype_liaison k_stat)
{
    inconnues_cinematiques = table_types_liaison[k_cin].cinematiques;
    inconnues_statiques = table_types_liaison[k_stat].statiques;
}

void Tlsn_liaison::actualise_position(bool)
{
    // The base version ignores its flag and refreshes only the sines and cosines of the three
    // angles. They are stale after any change to q until this runs.
    for (int k = 1; k <= 3; ++k) sinus_cosinus(k, sin_q[k], cos_q[k]);
}

void Tlsn_liaison::integre_position(double h)
{
    int32_t mouvements[7];
    // A joint that no driven motion names has every coordinate advanced by its rate. (Told by
    // the walk, rather than by the table read back across its stores, which waits for them.)
    if (!mouvements_imposes(numero, mouvements)) {
        // Starts from the previous step's coordinates, not the current ones, so repeating the
        // prediction does not accumulate: from 2 with rate 3 and h = 0.1 it gives 2.3 each time.
        const double* depart = q[precedent];
        const double* taux = qp[courant];
        double* arrivee = q[courant];
        for (int k = 1; k <= 6; ++k) arrivee[k] = depart[k] + taux[k] * h;
        return;
    }
    for (int k = 1; k <= 6; ++k) {
        // Components without a motion take the uniform law and advance by their rate, even when
        // another component of the same joint is driven.
        const int32_t m = mouvements[k];
        const uint8_t loi =
            m > 0 ? element(mecanisme.mobilites, m, mecanisme.degre_mobilite).type_mouvement
                  : static_cast<uint8_t>(mouvement_uniforme);
        switch (loi) {
        case mouvement_courbe_position:
        case mouvement_courbe_vitesse:
            // The curve is read at the end of the step and fills position, velocity and
            // acceleration together. A failed reading is recorded with the curve and joint names.
            if (!valeur_courbe(m, calcul.temps_courant + h, q[courant][k], qp[courant][k],
                               qpp[courant][k]))
                note_echec_evaluation(
                    "La courbe « " +
                    element(mecanisme.mobilites, m, mecanisme.degre_mobilite).fichier_courbe +
                    " » du mouvement imposé de la liaison « " + nom + " »");
            break;
        // A free motion leaves the coordinate untouched: it is not advanced here.
        case mouvement_libre: break;
        default: q[courant][k] = q[precedent][k] + qp[courant][k] * h; break;
        }
    }
}

void Tlsn_liaison::axe_effort(int32_t i, vecteur_3& direction)
{
    // Besides the direction, this sets point_application, which torseurs_statiques reads straight
    // after the call. An override must set both for the components it handles.
    direction = axes[1][i];
    point_application = centres[2];
}

void Tlsn_liaison::axe_liaison(int32_t i, vecteur_3& direction) { direction = axes[1][i]; }

double Tlsn_liaison::puissance() const
{
    const double* w = vitesse[courant];
    const double* e = effort[courant];
    // The indices cross because vitesse holds rotations in 1..3 and translations in 4..6, while
    // effort holds forces first and moments after. Thus w[1] = 2 with e[4] = 3 contributes 6.
    return w[1] * e[4] + w[2] * e[5] + w[3] * e[6] + w[4] * e[1] + w[5] * e[2] + w[6] * e[3];
}

void Tlsn_liaison::acceleration_complementaire(double resultat[7])
{
    const double* d1 = qp[courant];
    const double* d2 = qpp[courant];
    const matrice_3& j = jacobien_rotation;
    // Each product kept in a vector of its own, read by component: not gathered in a table
    // whose entries would be read across the stores that wrote them.
    vecteur_3 p12, p13, p23;
    // Each rotation carries the axes of those after it, hence one product per ordered pair. With
    // rates 2, 3, 0 about perpendicular unit axes x and y, the extra term is 6 along z.
    produit_vectoriel(j[1], j[2], p12);
    produit_vectoriel(j[1], j[3], p13);
    produit_vectoriel(j[2], j[3], p23);
    const double f12 = d1[1] * d1[2], f13 = d1[1] * d1[3], f23 = d1[2] * d1[3];
    vecteur_3 v;
    for (int c = 1; c <= 3; ++c) {
        double x = d2[1] * j[1][c] + d2[2] * j[2][c] + d2[3] * j[3][c];
        x += f12 * p12[c];
        x += f13 * p13[c];
        x += f23 * p23[c];
        v[c] = x;
    }
    // The angular part is projected on the side-1 axes; the translations pass through as plain
    // second derivatives.
    for (int k = 1; k <= 3; ++k) {
        resultat[k] = produit_scalaire(axes[1][k], v);
        resultat[k + 3] = d2[k + 3];
    }
}

int32_t Tlsn_liaison::resultats_liaison(res_liaison_struct& resultat)
{
    try {
        double acceleration[7] = {};
        acceleration_complementaire(acceleration);
        for (int k = 1; k <= 3; ++k) {
            resultat.angles[k - 1] = q[courant][k];
            resultat.deplacements[k - 1] = q[courant][k + 3];
            resultat.vitesse_angulaire[k - 1] = qp[courant][k];
            resultat.vitesse[k - 1] = qp[courant][k + 3];
            resultat.acceleration_angulaire[k - 1] = acceleration[k];
            resultat.acceleration[k - 1] = acceleration[k + 3];
        }

        // The damping is added to a copy of the wrench, so asking twice gives the same record,
        // unless the kind has made it part of the wrench.
        vecteur_3 force = amortissement_ajoute ? vecteur_3{} : effort_visqueux;
        vecteur_3 moment = amortissement_ajoute ? vecteur_3{} : moment_visqueux;
        // The viscous wrench is held in global axes while effort is on the side-1 axes, so it is
        // turned before the two are added.
        produit_matrice_vecteur(force, axes[1], false);
        produit_matrice_vecteur(moment, axes[1], false);
        double total[7] = {};
        for (int k = 1; k <= 3; ++k) {
            total[k] = effort[courant][k] + force[k];
            total[k + 3] = effort[courant][k + 3] + moment[k];
        }
        for (int k = 1; k <= 3; ++k) {
            resultat.force[k - 1] = total[k];
            resultat.moment[k - 1] = total[k + 3];
        }
        copie_vecteur(centres[1], resultat.point);
        copie_vecteur(centres[2], resultat.centre);
        for (int r = 1; r <= 3; ++r) copie_vecteur(axes[1][r], resultat.repere[r - 1]);
        const double* w = vitesse[courant];
        // Uses the total with damping, whereas puissance() takes effort alone. The two agree once
        // the damping is part of effort or when it is zero.
        resultat.puissance = w[1] * total[4] + w[2] * total[5] + w[3] * total[6] + w[4] * total[1] +
                             w[5] * total[2] + w[6] * total[3];
        return 0;
    } catch (...) {
        // The record may be partly filled when this path is taken, so a caller must test the
        // result before using it.
        journal_erreur("Résultats_liaison ");
        return -1;
    }
}

void resultats_sur_repere_contact(const Tlsn_liaison& l, const vecteur_3 (&repere)[3],
                                  sens_contact sens, res_liaison_struct& resultat)
{
    // Reversing the sense changes the sign of velocities, accelerations and efforts alike. The
    // power already in the record therefore stays valid and is left alone, as are the points.
    const double s = sens == sens_contact::oppose ? -1.0 : 1.0;
    for (double* groupe :
         {resultat.vitesse_angulaire, resultat.vitesse, resultat.acceleration_angulaire,
          resultat.acceleration, resultat.force, resultat.moment}) {
        // A copy is needed because the group is overwritten component by component while the later
        // projections still need the old values. This works on side-1 components, so it must run
        // once only, after the base results.
        const vecteur_3 v{{groupe[0], groupe[1], groupe[2]}};
        for (int r = 0; r < 3; ++r) groupe[r] = s * produit_scalaire(v, repere[r]);
    }
    for (int r = 0; r < 3; ++r) {
        const vecteur_3 axe = globale(l, repere[r]);
        for (int k = 1; k <= 3; ++k) resultat.repere[r][k - 1] = axe[k];
    }
}

// Builds the viscous wrench from the relative velocities and adds it to the efforts on part p.
// effort_visqueux and moment_visqueux are added to, not cleared, so whatever they hold on entry
// also goes into torseur.
void Tlsn_liaison::amortit(int32_t p, double torseur[7])
{
    const double mu = viscosite[2];
    const double pi = std::numbers::pi;
    const double r = rayon_palier, lp = longueur_palier;
    const double* w = vitesse[courant];
    double f[4] = {}, m[4] = {};  // components on the side-1 axes
    point_visqueux = centres[2];
    if (est_unilaterale(type_liaison)) {
        // Against the sliding at the contact point, taken at the velocities just solved.
        calcule_normale();
        // Viscosity times disc area times sliding speed: 0.1 with radius 2 and speed 3 gives 0.1 ·
        // π · 4 · 3 ≈ 3.77. The direction is given on axes_glissement and brought to the side-1
        // axes below.
        const double c = mu * pi * r * r * vitesse_glissement[courant];
        const vecteur_3& u = direction_glissement;
        for (int k = 1; k <= 3; ++k)
            f[k] = c * (u[1] * axes_glissement[1][k] + u[2] * axes_glissement[2][k] +
                        u[3] * axes_glissement[3][k]);
        point_visqueux = point_application;
    }
    switch (type_liaison) {
    case l_an:
        // Viscosity times the cylinder's surface 2πr·lp times the speed: 0.1, r = 2, lp = 3 and
        // speed 5 give about 18.85. The moments gain r², one r for the surface speed and one for
        // the lever.
        f[1] = 2.0 * pi * mu * r * lp * w[4];
        m[1] = mu * pi * r * r * r * lp * 2.0 * w[1];
        m[2] = mu * pi * r * r * r * lp * w[2];
        m[3] = mu * pi * r * r * r * lp * w[3];
        break;
    case l_ap_pl:
        f[2] = mu * pi * r * r * w[5];
        f[3] = mu * pi * r * r * w[6];
        m[1] = mu * pi * std::pow(r, 5) * w[1] / 2.0;
        break;
    case l_rotule:
        // The friction of a full sphere summed over its surface, which is the same about every
        // axis, so one coefficient serves all three.
        for (int k = 1; k <= 3; ++k) m[k] = 8.0 / 3.0 * pi * mu * std::pow(r, 4) * w[k];
        break;
    case l_p_gl:
    case l_gl_h:
        f[1] = 2.0 * pi * mu * r * lp * w[4];
        m[1] = 2.0 * pi * mu * r * r * r * lp * w[1];
        break;
    case l_piv:
    case l_piv_ar: m[1] = 2.0 * pi * mu * r * r * r * lp * w[1]; break;
    case l_glis:
    case l_glis_ar: f[1] = 2.0 * pi * mu * r * lp * w[4]; break;
    default: break;
    }
    for (int i = 1; i <= 3; ++i)
        for (int k = 1; k <= 3; ++k) {
            effort_visqueux[k] += f[i] * axes[1][i][k];
            moment_visqueux[k] += m[i] * axes[1][i][k];
        }
    const Tpiece& piece = element(mecanisme.pieces, p, mecanisme.nb_pieces);
    const vecteur_3 g = {{piece.position[4], piece.position[5], piece.position[6]}};
    vecteur_3 bras;
    // Moves the moment to the part's centre of gravity, the point about which torseur is
    // expressed, by adding lever × force.
    produit_vectoriel(bras_levier(point_visqueux, g), effort_visqueux, bras);
    // The wrench is counted positive on part 1 and opposite on part 2, so the pair of calls
    // balances.
    const double s = p == pieces[1] ? 1.0 : -1.0;
    for (int k = 1; k <= 3; ++k) {
        torseur[k] += s * effort_visqueux[k];
        torseur[k + 3] += s * (moment_visqueux[k] + bras[k]);
    }
}

void Tlsn_liaison::ajoute_amortissement()
{
    // Without viscosity, or outside states 3 to 5, effort stays as solved and the flag is not
    // raised.
    if (viscosite[2] == 0.0 || etat < 3 || etat > 5) return;
    const vecteur_3 f = vers_local(axes[1], effort_visqueux);
    vecteur_3 m = vers_local(axes[1], moment_visqueux);
    // effort is expressed about C2, so the moment is carried there from the viscous point. When
    // that point is C2 itself, the transport term is zero.
    const vecteur_3 d = vers_local(axes[1], bras_levier(point_visqueux, centres[2]));
    const vecteur_3 transport = vectoriel(d, f);
    for (int k = 1; k <= 3; ++k) {
        effort[courant][k] += f[k];
        effort[courant][k + 3] += m[k] + transport[k];
    }
    // Tells resultats_liaison that effort already holds the damping, which would otherwise be
    // counted twice. The flag is not tested here, so one solved wrench must receive only one call.
    amortissement_ajoute = true;
}

// Shared source of both static bases. For each transmitted component it hands the writer its
// number, its rank among those present, the sign to apply and the unit wrench about the centre of
// gravity of part p.
template <class Ecriture>
void Tlsn_liaison::torseurs_statiques(int32_t p, Ecriture ecrit)
{
    const Tpiece& piece = element(mecanisme.pieces, p, mecanisme.nb_pieces);
    const vecteur_3 g = {{piece.position[4], piece.position[5], piece.position[6]}};
    // The wrench on part 2 is the opposite of the one on part 1: each is negated as it is
    // written.
    const bool oppose = p == pieces[2];
    int32_t rang = 0;
    // The exact type is tested because a derived joint may override its directions or application
    // point, which this shortcut would bypass. The screw is excluded since its moment also brings
    // an axial force.
    if (typeid(*this) == typeid(Tlsn_liaison) && type_liaison != l_gl_h) {
        // The plain joint's directions are its side-1 axes, its forces applied at C2: they are
        // read where they stand, the lever taken once.
        const vecteur_3 bras = bras_levier(centres[2], g);
        bool force = false;
        for (int e = 1; e <= 6; ++e) {
            const int32_t c = inconnues_statiques[e];
            // An empty entry does not use up a rank: entries 0, 2, 0, 5 give component 2 rank 0
            // and component 5 rank 1.
            if (c == 0) continue;
            double t[6];
            if (c <= 3) {
                const vecteur_3& direction = axes[1][c];
                vecteur_3 moment;
                produit_vectoriel(bras, direction, moment);
                for (int k = 1; k <= 3; ++k) {
                    t[k - 1] = direction[k];
                    t[k + 2] = moment[k];
                }
                force = true;
            } else {
                const vecteur_3& axe = axes[1][c - 3];
                for (int k = 1; k <= 3; ++k) {
                    t[k - 1] = 0.0;
                    t[k + 2] = axe[k];
                }
            }
            ecrit(c, rang++, oppose, t);
        }
        // Keeps the side effect axe_effort would have had, so later readers find the same point on
        // either path.
        if (force) point_application = centres[2];
        return;
    }
    for (int e = 1; e <= 6; ++e) {
        const int32_t c = inconnues_statiques[e];
        if (c == 0) continue;
        double t[6];
        vecteur_3 d;
        if (c <= 3) {
            // Must precede the lever below, since this call places point_application for component
            // c.
            axe_effort(c, d);
            const vecteur_3 direction = lu_par_composantes(d);
            vecteur_3 moment;
            produit_vectoriel(bras_levier(lu_par_composantes(point_application), g), direction,
                              moment);
            for (int k = 1; k <= 3; ++k) {
                t[k - 1] = direction[k];
                t[k + 2] = moment[k];
            }
        } else {
            axe_liaison(c - 3, d);
            for (int k = 1; k <= 3; ++k) {
                t[k - 1] = 0.0;
                t[k + 2] = d[k];
            }
            if (type_liaison == l_gl_h && c == 4) {
                // The screw couples the axial force to the moment about its axis.
                const double k_pas = verifie_fini(2.0 * std::numbers::pi / parametre);
                const vecteur_3& x = axes[1][1];
                vecteur_3 moment;
                produit_vectoriel(bras_levier(point_application, g), x, moment);
                for (int k = 1; k <= 3; ++k) {
                    t[k - 1] = -k_pas * x[k];
                    t[k + 2] = d[k] - k_pas * moment[k];
                }
            }
        }
        ecrit(c, rang++, oppose, t);
    }
}

void Tlsn_liaison::base_statique(int32_t p)
{
    torseurs_statiques(p, [this](int32_t c, int32_t, bool oppose, const double(&t)[6]) {
        // Stored by component number, not by rank, in slots 1 to 6. Components the joint does not
        // transmit keep their old rows.
        double* torseur = base_efforts[c];
        if (oppose)
            for (int k = 0; k < 6; ++k) torseur[k + 1] = -t[k];
        else
            for (int k = 0; k < 6; ++k) torseur[k + 1] = t[k];
    });
}

void Tlsn_liaison::base_statique_opposee(int32_t p, const Mc_bloc_ptr* records,
                                         int32_t premiere_ligne)
{
    // 0 - x of the value base_statique writes (x, or -x on part 2): a zero stays +0.0.
    torseurs_statiques(
        p, [records, premiere_ligne](int32_t, int32_t rang, bool oppose, const double(&t)[6]) {
            // Here the columns are packed by rank, so records needs one block per transmitted
            // component, in the order of inconnues_statiques. With premiere_ligne = 6 the six
            // values fill indices 7 to 12.
            double* colonne = records[rang]->valeurs.data() + premiere_ligne + 1;
            if (oppose)
                for (int k = 0; k < 6; ++k) colonne[k] = 0.0 - -t[k];
            else
                for (int k = 0; k < 6; ++k) colonne[k] = 0.0 - t[k];
        });
}

}  // namespace vorta
