// Refusal of the joints whose parameters would make the kind's equations divide by zero, and of
// the cam and contact joints the host gives without their callbacks.
#include "refus_liaison.h"

#include <cmath>

#include "came.h"
#include "donnees.h"
#include "messages.h"
#include "types_liaison.h"
#include "vecteurs.h"

namespace vorta {

namespace {

// A radius sum, pitch or span below this is no length at all: far under any part's size and
// far above the rounding of a length typed in millimetres.
constexpr double longueur_nulle = 1e-12;

}  // namespace

Ttype_liaison type_d_enregistrement(const liaison_struct& r)
{
    const int32_t code =
        r.code_liaison_hote == code_hote_came_variante ? code_hote_came : r.code_liaison_hote;
    return type_avec_angle_pression(type_par_code(code), r.parametres[5]);
}

namespace {

// The parameter fault of the record's kind, or empty.
std::string parametre_invalide(Ttype_liaison type, const liaison_struct& r)
{
    const double r1 = r.parametres[0], r2 = r.parametres[1];
    switch (type) {
    case l_gl_h:
        if (!(std::abs(r.parametres[3]) > longueur_nulle)) return "a un pas d'hélice nul";
        break;
    case l_eng_cyl:
    case l_galet_cyl:
        if (!(std::abs(r1 + r2) > longueur_nulle)) return "a des rayons dont la somme est nulle";
        break;
    case l_lien_fl: {
        const double d = r.parametres[3];
        const double portee = d * d - (r2 - r1) * (r2 - r1);
        if (!(portee > longueur_nulle * longueur_nulle))
            return "a un brin de longueur nulle (entraxe trop court pour ses rayons)";
        break;
    }
    case l_pt_cone:
        if (!(std::abs(std::cos(r.parametres[5])) >= seuil_nul))
            return "a un cône de demi-angle droit";
        break;
    default: break;
    }
    if (est_engrenage_dente(type) && !(std::abs(std::cos(r.parametres[6])) >= seuil_nul))
        return "a un angle d'hélice droit";
    return {};
}

}  // namespace

std::string refus_liaison(const liaison_struct& r, Torigine_liaison origine)
{
    const Ttype_liaison type = type_d_enregistrement(r);
    const std::string debut = "La liaison « " + texte_champ(r.nom) + " » ";
    const std::string faute = parametre_invalide(type, r);
    if (!faute.empty()) return debut + faute + " : elle n'est pas ajoutée.";
    if ((type == l_came || type == l_came_rsg) && r.contact_came == nullptr &&
        origine == Torigine_liaison::hote)
        return texte_came_sans_contact(texte_champ(r.nom));
    if (type == l_contact && (r.contact_came == nullptr || r.placement_contact == nullptr) &&
        origine == Torigine_liaison::hote)
        return texte_contact_sans_fonctions(texte_champ(r.nom));
    return {};
}

std::string faute_liaison_sur_elle_meme(const std::string& liaison, const std::string& piece)
{
    return "la liaison « " + liaison + " » relie la pièce « " + piece + " » à elle-même";
}

bool liaison_acceptee(const liaison_struct& r, Torigine_liaison origine)
{
    const std::string refus = refus_liaison(r, origine);
    if (refus.empty()) return true;
    affiche_message(refus, mt_erreur, {bt_ok}, 0);
    return false;
}

}  // namespace vorta
