// Bilateral joints that need more than the base class: the line contact, the helical joint,
// the belt (flexible link between two pulleys), and the ball and ring joints with their dry
// friction.
#pragma once

#include "liaison.h"

namespace vorta {

// Line contact: normal x1, contact line along the side-2 y axis; the rotation that would lift
// one end of the line stays zero.
class Tlsn_rect : public Tlsn_liaison {
public:
    int32_t relation_cinematique() override;
    int32_t parametres_formule(int32_t& nb_lignes, std::vector<double>& second_membre,
                               int32_t nb_inconnues) override;
    int32_t lignes_cinematiques(matrice_systeme& systeme, int32_t& ligne) override;
    void axe_effort(int32_t i, vecteur_3& direction) override;
    void axe_liaison(int32_t i, vecteur_3& direction) override;
    int32_t resultats_liaison(res_liaison_struct& resultat) override;
};

// Helical joint of pitch p along x1 (negative for a left-hand thread): q4 = p·q1 / 2π.
class Tlsn_gl_h : public Tlsn_liaison {
public:
    void actualise_position(bool complet) override;
    int32_t relation_cinematique() override;
    int32_t parametres_formule(int32_t& nb_lignes, std::vector<double>& second_membre,
                               int32_t nb_inconnues) override;
    int32_t lignes_cinematiques(matrice_systeme& systeme, int32_t& ligne) override;
    int32_t mise_a_jour_pas(bool avance) override;
    void integre_position(double h) override;
};

// Belt or chain from a pulley of radius r1 (part 1) to one of radius r2 (part 2; negative
// for a crossed belt); the span angle θ is the joint's coordinate 0.
class Tlsn_lien_fl : public Tlsn_liaison {
public:
    Tlsn_lien_fl() { position_sur_reperes = true; }
    void actualise_position(bool complet) override;
    int32_t relation_cinematique() override;
    int32_t parametres_formule(int32_t& nb_lignes, std::vector<double>& second_membre,
                               int32_t nb_inconnues) override;
    int32_t lignes_cinematiques(matrice_systeme& systeme, int32_t& ligne) override;
    int32_t mise_a_jour_pas(bool avance) override;
    void axe_effort(int32_t i, vecteur_3& direction) override;
    int32_t resultats_liaison(res_liaison_struct& resultat) override;
};

// Ball joint of radius rayons[2]; with dry friction the force is solved along a trial contact
// direction that follows the solution.
class Tlsn_rotule : public Tlsn_liaison {
public:
    // The wrench from the solution and the friction angles, then the viscous damping.
    int32_t mise_a_jour_pas(bool avance) override;
    void axe_effort(int32_t i, vecteur_3& direction) override;

private:
    void effort_de_la_solution();
};

// Ring (linear annular) joint of radius rayons[2], sliding along x1; with dry friction the
// radial force is solved along a trial direction in the y1-z1 plane.
class Tlsn_lin_an : public Tlsn_liaison {
public:
    // The wrench from the solution and the friction angle, then the viscous damping.
    int32_t mise_a_jour_pas(bool avance) override;
    void axe_effort(int32_t i, vecteur_3& direction) override;

private:
    void effort_de_la_solution();
};

}  // namespace vorta
