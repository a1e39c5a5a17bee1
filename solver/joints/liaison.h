// The joint base class Tlsn_liaison: geometry on both sides, kind and unknown lists, state
// slots, friction and damping parameters, and the virtual operations every analysis calls.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "algebre.h"
#include "module_state.h"
#include "records.h"
#include "types_liaison.h"
#include "vecteurs.h"

namespace vorta {

// Slots of the state arrays: the position before the step and the one being computed; a third
// slot is kept zeroed for the steps that need a spare copy.
enum Tcreneau : int { precedent = 0, courant = 1, nb_creneaux = 3 };

// Seven doubles per slot; element 0 is read only by the belt joint (its span angle).
using Tetat_liaison = double[nb_creneaux][7];

// Contact states (etat) that the set-up writes.
constexpr uint8_t etat_bilateral = 4;    // state after initialisation
constexpr uint8_t etat_anti_retour = 8;  // one-way kinds after initialisation

// Contact states (etat) of the joints that change nature.
enum Tetat_contact : uint8_t {
    etat_separe = 1,             // unilateral joint out of contact
    etat_impact = 2,             // unilateral joint closing: impact pending
    etat_en_contact = 3,         // unilateral joint in contact
    etat_contact_permanent = 4,  // never released
    etat_decollement = 5,        // the normal force pulls: release pending
    etat_frein_glisse = 6,       // brake slipping
    etat_bloque = 7,             // one-way joint locked
    etat_libre = 8,              // one-way joint free
    etat_a_liberer = 9,          // one-way joint, release pending
    etat_a_bloquer = 10,         // one-way joint, locking pending
    etat_frein_a_bloquer = 11,   // brake, sticking pending
    etat_frein_bloque = 12,      // brake stuck
    etat_frein_a_liberer = 13,   // brake, release pending
};

// A contact force within this (N) neither presses nor pulls.
constexpr double effort_negligeable = 1e-6;
// A sliding velocity shorter than this (m/s) gives no sliding direction.
constexpr double glissement_nul = 1e-8;

// A joint between part pieces[1] and part pieces[2]. Kinematic values describe part 2
// relative to part 1 on the axes of the frame carried by part 1; the wrench is the action of
// part 2 on part 1.
class Tlsn_liaison {
public:
    Tlsn_liaison() = default;
    virtual ~Tlsn_liaison() = default;
    Tlsn_liaison(const Tlsn_liaison&) = delete;
    Tlsn_liaison& operator=(const Tlsn_liaison&) = delete;

    // --- Virtual operations, in their slot order ---

    // Sets the joint up from a host record as joint number n: 0, -1 on a failure, -2 when
    // memory runs out. A part name that matches no part is refused (status -1, one message)
    // before anything of the joint changes.
    virtual int32_t initialise(const liaison_struct& enregistrement, int32_t n);
    // Direction d and application point p of the transmitted force of the gear kinds.
    virtual void direction_effort(vecteur_3& d, vecteur_3& p, bool tournee) {}
    // Contact test of the unilateral kinds: 1 penetrating, 0 in contact, -1 separated.
    virtual int32_t etat_contact(double tolerance) { return 0; }
    // 1 when the normal force of a unilateral kind pulls.
    virtual int32_t test_effort_normal() { return 0; }
    virtual void normale_contact(vecteur_3& normale, vecteur_3& point) {}
    // Refreshes what depends on the coordinates: the sines and cosines of q1..q3.
    virtual void actualise_position(bool complet);
    // Sine and cosine of coordinate k (1..3) at its current value, taken again only when the
    // coordinate changed.
    void sinus_cosinus(int k, double& s, double& c)
    {
        const double x = q[courant][k];
        if (!trigo.valide[k] || std::memcmp(&trigo.q[k], &x, sizeof x) != 0) reprend_trigo(k, x);
        s = trigo.s[k];
        c = trigo.c[k];
    }
    virtual void prepare_came() {}
    // Builds the cam evaluation records; -1 fails the calculation start.
    virtual int32_t cree_structure_came(int32_t indice, const vecteur_3& deplacement) { return 0; }
    virtual void calcule_point_contact(int32_t mode, int32_t indice, const vecteur_3& point) {}
    // Relative angular acceleration of the rotation coordinates on the side-1 axes (1..3),
    // then the second derivatives of the translations (4..6).
    virtual void acceleration_complementaire(double resultat[7]);
    // Fills the joint's result record: 0, or -1 after a logged failure.
    virtual int32_t resultats_liaison(res_liaison_struct& resultat);
    // Signed contact distance of the unilateral kinds.
    virtual double distance_contact(int32_t indice) { return 0.0; }
    // Acceleration rows of the kinds with relation rows; the number of rows written.
    virtual int32_t relation_cinematique() { return 0; }
    // Position rows for the loop closure: adds the kind's rows after nb_lignes.
    virtual int32_t parametres_formule(int32_t& nb_lignes, std::vector<double>& second_membre,
                                       int32_t nb_inconnues)
    {
        return 0;
    }
    // Velocity rows of the kinematic system, written after ligne.
    virtual int32_t lignes_cinematiques(matrice_systeme& systeme, int32_t& ligne) { return 0; }
    virtual void calcule_normale() {}
    virtual int32_t mise_a_jour_pas(bool avance) { return 0; }
    // Predicts the coordinates after a step h: driven motions by their law, the others by
    // their rate.
    virtual void integre_position(double h);
    virtual int32_t test_adherence(bool localise) { return 1; }
    virtual void prepare_choc(int32_t indice) {}
    // Direction of static force component i (1..3), global coordinates; sets
    // point_application.
    virtual void axe_effort(int32_t i, vecteur_3& direction);
    // Axis i (1..3) of the frame carried by part 1.
    virtual void axe_liaison(int32_t i, vecteur_3& direction);
    virtual double vitesse_normale(int32_t indice) { return 0.0; }
    virtual double acceleration_normale(int32_t indice) { return 0.0; }
    virtual double effort_normal() { return 0.0; }

    // --- Plain operations ---

    // 1 when part p is the joint's part 1, otherwise 2.
    int32_t cote_piece(int32_t p) const { return pieces[1] == p ? 1 : 2; }
    // Power of the transmitted wrench in the relative motion (current slot).
    double puissance() const;
    // Re-seats the frames on the reference and zeroes every state slot.
    void reinitialise();
    // Takes the kinematic list of kind row k_cin and the static list of row k_stat.
    void fixe_inconnues(Ttype_liaison k_cin, Ttype_liaison k_stat);
    // Wrench of each static unknown on part p, reduced at its centre of gravity.
    void base_statique(int32_t p);
    // The same wrenches negated (0 - x of what base_statique writes into base_efforts), the
    // i-th static unknown's six written into records[i] at equations premiere_ligne+1..+6;
    // base_efforts is left as it is.
    void base_statique_opposee(int32_t p, const Mc_bloc_ptr* records, int32_t premiere_ligne);
    // Viscous damping of the lubricated joint in its relative motion: sets effort_visqueux and
    // moment_visqueux (global axes) and adds their wrench on part p, reduced at its centre of
    // gravity, to torseur[1..6] (force, then moment). Bearings and slides are damped by their
    // relative twist, point contacts, cams and contact joints by the sliding velocity at their
    // contact point; only while in contact (states 3 to 5).
    // The joints without damping (most of them) are told apart here, without a call.
    void amortissement_visqueux(int32_t p, double torseur[7])
    {
        effort_visqueux = {};
        moment_visqueux = {};
        amortissement_ajoute = false;
        if (!amortissable(type_liaison)) return;
        if (etat < 3 || etat > 5) return;
        if (viscosite[2] == 0.0) return;
        amortit(p, torseur);
    }
    // Adds the damping of the last build to the wrench (side-1 axes), its moment carried from
    // the point where it acts to C2: the contact, cam, ball and ring kinds call it once they
    // have completed their wrench from the solution, so that the damping is part of it.
    void ajoute_amortissement();
    // Normalises the reference axes and re-seats both sides on them; false, after one
    // warning, when an axis is null.
    bool verifie_axes();

    // --- Data ---

    bool came_variante = false;  // cam given with host code 23
    // The kind's position rows or its coordinate refresh read the placed frames, not the
    // coordinates alone (contacts, cams, gears, belts): the closure then places the mechanism
    // after every correction instead of after the last one only.
    bool position_sur_reperes = false;
    int32_t came_objet = 0;  // host reference of a cam link
    fonction_contact_came came_fonction = nullptr;
    Ttype_liaison type_liaison = l_lien_3d;
    uint8_t type_precedent = l_lien_3d;  // kind last accepted
    uint8_t type_origine = l_lien_3d;    // kind before the hyperstatism search
    vecteur_3 centres[3];                // reference centre, C1, C2
    matrice_3 axes[3];                   // reference axes, axes carried by part 1, by part 2
    double angles_aux[4] = {};           // [1..3] auxiliary turning or contact angles
    double cos_aux[4] = {1, 1, 1, 1};
    double sin_aux[4] = {};
    double sin_q[4] = {};  // [1..3] sines and cosines of q1..q3
    double cos_q[4] = {1, 1, 1, 1};
    // Sines and cosines of q1..q3 and the coordinates they were taken from, bit for bit.
    struct trigo_coordonnees {
        double q[4] = {};
        double s[4] = {};
        double c[4] = {};
        bool valide[4] = {};
    };
    trigo_coordonnees trigo;
    vecteur_3 point_contact;            // contact point to C2, joint frame (gears, rollers)
    vecteur_3 direction_effort_locale;  // unit force direction in the joint frame (gears)
    vecteur_3 direction_effort_copie;
    std::vector<matrice_3> rotation_derivee;  // R(q1, q2, q3) and its three partial derivatives
    double rayons[3] = {};                    // [1..2] radii of the two elements, contact offsets
    double viscosite[3] = {};                 // [1..2] viscous damping coefficient
    double frottement[3] = {};                // [1..2] Coulomb friction coefficient
    int32_t pieces[3] = {};                   // [1..2] part numbers
    double decalage = 0.0;                    // offset of the contact kinds
    double parametre = 0.0;                   // pitch, one-way flag, restitution... by kind

    // What rotation_derivee was last computed from, so that the same coordinates are not
    // turned into matrices again (valide is cleared wherever rotation_derivee is reset).
    struct cle_rotations {
        double q[3] = {};
        int32_t parametrage = -1;
        bool direct = true;
        unsigned derivees = 0;  // which derivatives, bit k for the one along q_k
        bool valide = false;
    } rotations_calculees;

    double angle_aux = 0.0;
    double angle_pression = 0.0;
    double angle_helice = 0.0;
    double terme_auxiliaire = 0.0;
    double sin_cone = 0.0;
    double cos_cone = 1.0;
    double rayon_palier = 0.0;
    double longueur_palier = 0.0;
    double restitution = 0.0;
    double restitution_courante = 0.0;
    vecteur_3 effort_visqueux;  // viscous damping force and moment
    vecteur_3 moment_visqueux;
    vecteur_3 point_visqueux;  // where the damping force acts
    // The damping is in effort (ajoute_amortissement), not only in effort_visqueux.
    bool amortissement_ajoute = false;
    // Axes, on the side-1 axes (rows), of the components of direction_glissement: the side-1
    // axes themselves, or a contact frame for the kinds that keep the sliding direction on it.
    matrice_3 axes_glissement = {{{{1, 0, 0}}, {{0, 1, 0}}, {{0, 0, 1}}}};
    Tetat_liaison qpp = {};      // coordinate second derivatives
    Tetat_liaison qp = {};       // coordinate rates
    Tetat_liaison q = {};        // coordinates: 1-3 rotations, 4-6 translations
    Tetat_liaison vitesse = {};  // relative twist: angular, then linear velocity of C2
    Tetat_liaison effort = {};   // wrench of part 2 on part 1: force, then moment
    double coefficients_relation[7] = {};
    matrice_3 jacobien_rotation;  // rows: directions of the three angle rates
    double bloc_cinematique[7][7] = {};
    double omega_cycle[5] = {};
    double omega_chaine[5] = {};
    vecteur_3 derivee_axes_cycle;
    vecteur_3 derivee_axes_chaine;
    double bloc_impulsion[7][7] = {};
    double coefficients_acceleration[7][7] = {};
    double base_efforts[7][7] = {};  // [c][1..6] wrench of static unknown c on a part
    int32_t numero = 0;
    int32_t signe = 0;
    int32_t lignes_relation = 0;
    int32_t sens_anti_retour = 0;  // one-way kinds: +1 or -1
    Tliste_inconnues inconnues_cinematiques = {};
    Tliste_inconnues inconnues_statiques = {};
    std::string nom;  // 8-bit name from the record
    bool hors_anti_retour = true;
    bool glisse = false;
    uint8_t etat = etat_bilateral;
    uint8_t etat_sauve = etat_bilateral;
    double effort_normal_hist[2] = {};  // [previous, current]
    double vitesse_glissement[2] = {};
    vecteur_3 direction_glissement;
    vecteur_3 point_application;
    double vitesse_rebond_limite = 0.0;
    double hauteur_rebond_limite = 0.0;
    int32_t signes_glissement[3] = {};  // last three signs of the sliding-speed variation

protected:
    // Sets the base fields from the record (kind, geometry, parameters, parts) and resets
    // the state; the body of initialise without its failure frame.
    void initialise_base(const liaison_struct& enregistrement, int32_t n,
                         const int32_t (&numeros_pieces)[3]);

private:
    // The wrench t of each static unknown on part p, reduced at its centre of gravity, handed
    // to ecrit(code, rank among the static unknowns, whether p is part 2, t).
    template <class Ecriture>
    void torseurs_statiques(int32_t p, Ecriture ecrit);
    // The kinds that can be damped: point contacts, bearings and slides, cams and contacts.
    static constexpr bool amortissable(Ttype_liaison t)
    {
        return est_unilaterale(t) || (t >= l_an && t <= l_glis_ar);
    }
    // The damping of a lubricated joint in contact: the body of amortissement_visqueux.
    void amortit(int32_t p, double torseur[7]);
    // Takes the sine and cosine of coordinate k at its value x.
    void reprend_trigo(int k, double x)
    {
        trigo.q[k] = x;
        trigo.s[k] = std::sin(x);
        trigo.c[k] = std::cos(x);
        trigo.valide[k] = true;
    }
    // The steps of initialise_base: the kind (the cam variant read as a cam), the reference
    // frame on all three slots, the parameters common to every kind and the two parts.
    void lit_type(const liaison_struct& enregistrement);
    void lit_geometrie(const liaison_struct& enregistrement);
    void lit_parametres(const liaison_struct& enregistrement, const int32_t (&numeros_pieces)[3]);
    // What each family of kinds reads or derives beyond the common parameters.
    // Annular and ball joints: Coulomb friction and the bearing radius as the second radius.
    void initialise_portee(const liaison_struct& enregistrement);
    // One-way pivot and slider: the allowed sense (parameter 1 forward) and their state.
    void initialise_anti_retour();
    // Cams: the host's contact callback and its reference.
    void initialise_came(const liaison_struct& enregistrement);
    // Belt: the frame turned half about x, the free span between the pulleys, and the centres
    // moved onto the first pulley's rim.
    void initialise_lien_flexible();
    // 3-D link: its fixed parameter and auxiliary angle.
    void initialise_lien_3d();
};

// The global components of a vector given on the joint's side-1 axes.
inline vecteur_3 globale(const Tlsn_liaison& l, const vecteur_3& local)
{
    return vers_global(l.axes[1], local);
}

// The sign of a contact's results on its contact frame: point contacts keep the joint's own
// values (motion of part 2 relative to part 1, action of part 2 on part 1); cams and the
// contact joint report the opposite, the action on the contact.
enum class sens_contact { propre, oppose };

// Turns a contact joint's results onto its contact frame: repere holds the normal and the two
// tangents on the side-1 axes. The velocities, accelerations and the wrench become their
// components along the frame's axes, with the sign sens gives, and the record's axes become
// the frame's axes in absolute components.
void resultats_sur_repere_contact(const Tlsn_liaison& l, const vecteur_3 (&repere)[3],
                                  sens_contact sens, res_liaison_struct& resultat);

// Keeps the part of the sliding velocity u at a contact that is tangent to the unit normal:
// its magnitude in l.vitesse_glissement[courant], its direction in l.direction_glissement (zero
// at or below glissement_nul).
inline void glissement_tangentiel(Tlsn_liaison& l, vecteur_3 u, const vecteur_3& normale)
{
    const double n = produit_scalaire(u, normale);
    for (int k = 1; k <= 3; ++k) u[k] -= n * normale[k];
    const double v = norme(u);
    l.vitesse_glissement[courant] = v;
    if (v <= glissement_nul)
        u = vecteur_3{};
    else
        for (int k = 1; k <= 3; ++k) u[k] /= v;
    l.direction_glissement = u;
}

// Joint j (1..nb_liaisons) of the mechanism; a raised failure outside that range.
inline Tlsn_liaison& liaison_numero(int32_t j)
{
    return element(mecanisme.liaisons, j, mecanisme.nb_liaisons);
}

}  // namespace vorta
