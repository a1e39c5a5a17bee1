// Gears and friction rollers: a pair of toothed or friction elements, the first (radius r1)
// carried by part 1, the second (radius r2) by part 2. All six relative coordinates move; a
// toothed pair binds them by one relation row (no relative velocity along the tooth normal at
// the contact point) and transmits one force along that normal, a friction pair by five
// (rolling without sliding) and transmits a force and two moments.
#pragma once

#include "liaison.h"

namespace vorta {

class Tlsn_engrenage : public Tlsn_liaison {
public:
    int32_t initialise(const liaison_struct& enregistrement, int32_t n) override;
    // Tooth normal on the side-1 axes for the loaded flank (signe), turned by θ1 when asked,
    // and the contact point in global coordinates.
    void direction_effort(vecteur_3& d, vecteur_3& p, bool tournee) override;
    // Turning angles θ1..θ3 from the coordinates, and the contact vector when complet.
    void actualise_position(bool complet) override;
    int32_t resultats_liaison(res_liaison_struct& resultat) override;
    int32_t relation_cinematique() override;
    int32_t parametres_formule(int32_t& nb_lignes, std::vector<double>& second_membre,
                               int32_t nb_inconnues) override;
    int32_t lignes_cinematiques(matrice_systeme& systeme, int32_t& ligne) override;
    // The worm's sliding velocity at the contact point; nothing for the other kinds.
    void calcule_normale() override;
    // Completes the wrench on the side-1 axes about C2 from the solved components.
    int32_t mise_a_jour_pas(bool avance) override;
    // Base prediction, then the coordinates the geometry fixes.
    void integre_position(double h) override;
    void axe_effort(int32_t i, vecteur_3& direction) override;
    void axe_liaison(int32_t i, vecteur_3& direction) override;

    // Toothed pair (one relation row, one force) or friction pair.
    bool dentee() const;

protected:
    Tlsn_engrenage() { position_sur_reperes = true; }
};

class Tlsn_eng_cyl : public Tlsn_engrenage {};
class Tlsn_eng_con : public Tlsn_engrenage {};
class Tlsn_eng_g : public Tlsn_engrenage {};
class Tlsn_pign_cr : public Tlsn_engrenage {};
class Tlsn_galet_cyl : public Tlsn_engrenage {};
class Tlsn_galet_con : public Tlsn_engrenage {};
class Tlsn_galet_cr : public Tlsn_engrenage {};

}  // namespace vorta
