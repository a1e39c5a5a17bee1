// The classes of the joint kinds that need more than the base class: gears and rollers,
// point contacts, cams, the contact joint, line, helical, belt, ball and ring joints, and the
// free joint. The kinds' own operations are added to these classes with their kinds.
#pragma once

#include <memory>

#include "came.h"
#include "contact.h"
#include "engrenages.h"
#include "liaison.h"
#include "lineaires.h"

namespace vorta {

// A sphere carried by part 2 on a surface carried by part 1: a plane, a cylinder, a cone or a
// sphere (contacts_ponctuels.cpp). Unilateral: one relation and one force while in contact.
class Tlsn_ponctuelle : public Tlsn_liaison {
public:
    int32_t initialise(const liaison_struct& enregistrement, int32_t n) override;
    int32_t etat_contact(double tolerance) override;
    int32_t test_effort_normal() override;
    void normale_contact(vecteur_3& normale, vecteur_3& point) override;
    void actualise_position(bool complet) override;
    int32_t resultats_liaison(res_liaison_struct& resultat) override;
    double distance_contact(int32_t indice) override;
    int32_t relation_cinematique() override;
    // In contact, one position row keeps the sphere's centre on the surface offset by r2.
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

    // Contact frame on the side-1 axes: rows the normal n' and the tangents t1', t2'.
    matrice_3 repere_contact;
    double distance = 0.0;  // signed distance of the sphere to the surface

protected:
    Tlsn_ponctuelle() { position_sur_reperes = true; }
};
class Tlsn_pt_plan : public Tlsn_ponctuelle {};
class Tlsn_pt_cyl : public Tlsn_ponctuelle {};
class Tlsn_pt_cone : public Tlsn_ponctuelle {};
class Tlsn_pt_sph : public Tlsn_ponctuelle {};

// A joint whose mobilities are chosen one by one: the six int32 flags of the record (rotations
// x, y, z, translations x, y, z) free a motion when equal to 1 and block it otherwise; every
// blocked translation transmits a force and every blocked rotation a moment.
class Tlsn_libre : public Tlsn_liaison {
public:
    int32_t initialise(const liaison_struct& enregistrement, int32_t n) override;
};

// The class a host record asks for, chosen by its code_liaison_hote (and, for the gear codes
// 9, 10 and 12, by its pressure angle); an empty object to be initialised.
std::unique_ptr<Tlsn_liaison> cree_liaison(const liaison_struct& enregistrement);

}  // namespace vorta
