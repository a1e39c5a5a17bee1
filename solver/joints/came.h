// Cams: a follower (a roller of radius r, a point when r = 0) carried by part 2 kept against a
// cam surface carried by part 1, whose shape only the host knows: the solver asks the host's
// callback for the surface point nearest to a query point and builds the gap, the contact frame
// and their derivatives (by central differences) from its answers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "liaison.h"
#include "module_state.h"

namespace vorta {

#pragma pack(push, 1)
// One cam evaluation record, as the host's callback sees it.
struct Tenregistrement_came {
    double point[3];  // in: query point; out: nearest point; then the gap vector g
    uint8_t libre_1[16];
    double normale[3];     // out: unit vector from the nearest point towards the query point
    double tangente_2[3];  // second tangent (solver)
    double tangente_1[3];  // first tangent (solver)
    int32_t mode;          // query mode of the contact joint (1 first part, 2 second part)
    double distance;       // out: distance from the query point to the nearest point
    uint8_t libre_2[20];
    double jacobien[3][3];    // record 0: J[i][k] = ∂g_i/∂p_k
    double hessien[3][3][3];  // record 0: H_i[k][l] = ∂²g_i/∂p_k∂p_l
};
#pragma pack(pop)
static_assert(sizeof(Tenregistrement_came) == 432);
static_assert(offsetof(Tenregistrement_came, normale) == 40);
static_assert(offsetof(Tenregistrement_came, mode) == 112);
static_assert(offsetof(Tenregistrement_came, distance) == 116);
static_assert(offsetof(Tenregistrement_came, jacobien) == 144);

class Tlsn_came : public Tlsn_liaison {
public:
    Tlsn_came() { position_sur_reperes = true; }
    // Base set-up, then the follower radius, friction, restitution and rebound limits, and a
    // first query: -1 when the host gives no point (the host words that fault).
    int32_t initialise(const liaison_struct& enregistrement, int32_t n) override;
    // The query again when a calculation starts: -1 when the host gives no point; otherwise,
    // unless in permanent contact, the state and its unknown lists by the test of initialise.
    int32_t etat_au_lancement();
    int32_t etat_contact(double tolerance) override;
    int32_t test_effort_normal() override;
    void actualise_position(bool complet) override;
    // The gap and its first and second derivatives in record 0.
    void prepare_came() override;
    // One query of record indice (-2..2) at the follower point displaced by deplacement: 0, or
    // -1 when the host finds no point.
    int32_t cree_structure_came(int32_t indice, const vecteur_3& deplacement) override;
    int32_t resultats_liaison(res_liaison_struct& resultat) override;
    double distance_contact(int32_t indice) override;
    int32_t relation_cinematique() override;
    int32_t parametres_formule(int32_t& nb_lignes, std::vector<double>& second_membre,
                               int32_t nb_inconnues) override;
    int32_t lignes_cinematiques(matrice_systeme& systeme, int32_t& ligne) override;
    void calcule_normale() override;
    int32_t mise_a_jour_pas(bool avance) override;
    void axe_effort(int32_t i, vecteur_3& direction) override;
    double vitesse_normale(int32_t indice) override;
    double acceleration_normale(int32_t indice) override;
    double effort_normal() override;

    // Record i, i in -2..2.
    Tenregistrement_came& enregistrement(int32_t i) { return enregistrements[i + 2]; }

protected:
    // The follower writes its rows in contact only (states 3 to 5).
    bool en_contact() const { return etat >= 3 && etat <= 5; }
    // Full query: the host's answer, its contact frame, the gap; -1 when no point.
    int32_t interroge(int32_t indice, const vecteur_3& deplacement, bool complet);
    // The Jacobian of the gap by central differences (records -1, 0, +1): 0 or -1.
    int32_t jacobien_seul();
    // w = p − g + r·e1 from record 0.
    vecteur_3 ecart() const;
    // In contact (3) when the gap of record 0 is within the position tolerance, else apart (1).
    uint8_t etat_depart() const;
    // The unknown lists of the state: a cam apart keeps its motions and transmits nothing.
    void inconnues_de_l_etat();

    // Aligned so that the records' arrays of doubles (at offsets 0, 40, 64, 88, 144, 216) are.
    alignas(8) std::array<Tenregistrement_came, 5> enregistrements{};
    // The contact frame of the last full query of record 0, in frame-0 components: the
    // normal n (towards the follower) and the tangents t2 and t1.
    vecteur_3 normale, tangente_2, tangente_1;
};

// A cam whose roller rolls without slipping.
class Tlsn_came_rsg : public Tlsn_came {
public:
    int32_t parametres_formule(int32_t& nb_lignes, std::vector<double>& second_membre,
                               int32_t nb_inconnues) override;
    int32_t lignes_cinematiques(matrice_systeme& systeme, int32_t& ligne) override;
};

// False, after one message, when a cam of the mechanism has no contact callback, or a contact
// joint lacks one of its two callbacks: a joint read from a mechanism file until its host
// gives them (modifie_liaison).
bool cames_avec_contact(const Tmecanisme& mecanisme);
// The messages that refuse a cam without a contact callback, and a contact joint without its
// surface or placement callback.
std::string texte_came_sans_contact(const std::string& nom);
std::string texte_contact_sans_fonctions(const std::string& nom);

}  // namespace vorta
