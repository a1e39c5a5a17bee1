// The contact joint: a unilateral contact between two surfaces, one on each part, whose shapes
// only the host knows. The host is told where the parts are (placement callback) and answers
// points of either surface near a query point (surface callback); the solver searches the pair
// of points at minimum distance by a small Newton iteration in the tangent plane and keeps the
// surfaces touching with one position equation, one velocity row, one acceleration row and one
// contact force along the normal.
#pragma once

#include <array>
#include <cstdint>

#include "came.h"
#include "liaison.h"

namespace vorta {

#pragma pack(push, 1)
// The placement record the host's placement callback receives (bloc_placement_contact).
struct Tplacement_contact {
    double centre_1[3];
    double centre_2[3];
    double orientation_1[3][3];
    double orientation_2[3][3];
    uint8_t libre_1[8];
    double point[3];
    uint8_t libre_2[48];
    int32_t drapeau;
};
#pragma pack(pop)
static_assert(sizeof(Tplacement_contact) == 276);

class Tlsn_contact : public Tlsn_liaison {
public:
    Tlsn_contact() { position_sur_reperes = true; }
    // Base set-up, then the rebound data, restitution, friction and both host callbacks;
    // separated at first, in contact when the host's contact point gives a distance within
    // the position tolerance ("Contact pénétrant" otherwise).
    int32_t initialise(const liaison_struct& enregistrement, int32_t n) override;
    int32_t etat_contact(double tolerance) override;
    int32_t test_effort_normal() override;
    void actualise_position(bool complet) override;
    // One surface query of record indice (-2..2): mode 1 the first part's surface, 2 the
    // second's.
    void calcule_point_contact(int32_t mode, int32_t indice, const vecteur_3& point) override;
    double distance_contact(int32_t indice) override;
    int32_t relation_cinematique() override;
    int32_t parametres_formule(int32_t& nb_lignes, std::vector<double>& second_membre,
                               int32_t nb_inconnues) override;
    int32_t lignes_cinematiques(matrice_systeme& systeme, int32_t& ligne) override;
    void calcule_normale() override;
    int32_t mise_a_jour_pas(bool avance) override;
    void prepare_choc(int32_t indice) override;
    void axe_effort(int32_t i, vecteur_3& direction) override;
    double vitesse_normale(int32_t indice) override;
    double acceleration_normale(int32_t indice) override;
    double effort_normal() override;
    int32_t resultats_liaison(res_liaison_struct& resultat) override;

    fonction_placement_contact placement_fonction = nullptr;
    // The last search: the signed distance, the number of passes it took, the contact point
    // (global) and the normal of the first part's surface (side-1 axes, towards part 2).
    double distance = 0.0;
    int32_t passes = 0;
    vecteur_3 point;
    vecteur_3 normale;

    Tenregistrement_came& enregistrement(int32_t i) { return enregistrements[i + 2]; }

private:
    bool en_contact() const { return etat >= 3 && etat <= 5; }
    // Hands the host the placement of both parts with the joint's coordinates q (part 2
    // placed from part 1 through them); the host's answer.
    int32_t place(const double q[7]);
    // 0, or -1 when the host finds no point.
    int32_t interroge(int32_t mode, int32_t indice, const vecteur_3& point);
    // Signed separation at the trial point t (moved to the midpoint of the pair); false when
    // a query fails.
    bool separation(int32_t indice, vecteur_3& t, double& d);
    // The minimum-distance search from t; the distance.
    double recherche(vecteur_3 t);
    // The distance with the coordinates q: placement, then search from the host's point.
    double distance_en(const double q[7]);
    // The distance at the current coordinates, with the contact point and normal kept.
    void evalue_courant();

    alignas(8) std::array<Tenregistrement_came, 5> enregistrements{};
    Tplacement_contact placement{};
    // ∂d/∂q_k of the last position equation.
    double derivees[7] = {};
};

}  // namespace vorta
