// Curve blocks of the solver and the requests that the host's curve service answers:
// load (0), evaluate (1) and release (2).
#include "courbes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "choix.h"
#include "effort.h"
#include "module_state.h"

namespace vorta {

namespace {

enum requete_courbe : int32_t {
    requete_charge = 0,
    requete_evalue = 1,
    requete_libere = 2,
};

// Load states are found by block address. The first request for a block adds an entry marked not
// loaded, so a mere query through courbe_chargee can add one too.
Tchargement_courbe& chargement(const courbe_struct* bloc)
{
    for (Tchargement_courbe& c : calcul.chargements_courbe)
        if (c.bloc == bloc) return c;
    return calcul.chargements_courbe.emplace_back(Tchargement_courbe{bloc, false, {}});
}

}  // namespace

courbe_struct* nouveau_bloc_courbe(int32_t unite_abscisse, int32_t unite_ordonnee)
{
    auto bloc = std::make_unique<courbe_struct>();
    std::memset(bloc.get(), 0, sizeof(courbe_struct));
    bloc->unite_abscisse = unite_abscisse;
    bloc->unite_ordonnee = unite_ordonnee;
    // The pool holds owning pointers, so a block keeps its address when the pool grows. Loads,
    // motions and load states rely on that, since they keep the bare address.
    calcul.blocs_courbe.push_back(std::move(bloc));
    return calcul.blocs_courbe.back().get();
}

bool charge_courbe(const std::string& fichier, courbe_struct* bloc, bool mode)
{
    if (bloc == nullptr) return false;
    Tchargement_courbe& etat = chargement(bloc);
    // Cleared before the checks, so an early return leaves the block marked not loaded even if an
    // earlier load of it succeeded.
    etat.charge = false;
    if (mecanisme.courbe_hote == nullptr) {
        etat.raison = "aucun service de courbes n'est installé";
        return false;
    }
    // The test is >= because one byte must remain for the terminating zero.
    if (fichier.size() >= sizeof(bloc->fichier)) {
        etat.raison = "son nom dépasse 255 caractères";
        return false;
    }
    std::memset(bloc->fichier, 0, sizeof(bloc->fichier));
    std::memcpy(bloc->fichier, fichier.data(), fichier.size());
    bloc->requete = requete_charge;
    bloc->mode = mode ? 1 : 0;
    etat.charge = mecanisme.courbe_hote(bloc) > 0;
    if (!etat.charge) {
        // The host may have filled the whole field without a terminating zero, so the length is
        // bounded by the field size.
        const std::string ecrit(bloc->fichier, strnlen(bloc->fichier, sizeof(bloc->fichier)));
        // Only a changed, non-empty field counts as a reason. If "came.crb" was asked for and
        // comes back unchanged, the general text is used; if "format inconnu" comes back, that is
        // kept.
        etat.raison = ecrit != fichier && !ecrit.empty()
                          ? ecrit
                          : "le service de courbes de l'hôte ne peut pas la lire";
        std::memset(bloc->fichier, 0, sizeof(bloc->fichier));
        std::memcpy(bloc->fichier, fichier.data(), fichier.size());
    }
    return etat.charge;
}

bool courbe_chargee(const courbe_struct* bloc, std::string& raison)
{
    if (bloc == nullptr) {
        raison = "aucune courbe n'a été demandée";
        return false;
    }
    const Tchargement_courbe& etat = chargement(bloc);
    // The text is set even when the curve is loaded, and may then be left from an earlier failure,
    // so it has meaning only when the result is false.
    raison = etat.raison.empty() ? "elle n'a pas été chargée" : etat.raison;
    return etat.charge;
}

bool evalue_courbe(courbe_struct& bloc, double abscisse, double& valeur_1, double& valeur_2,
                   double& valeur_3)
{
    // Cleared first, so every failing return below leaves zeros and never a partial result.
    valeur_1 = valeur_2 = valeur_3 = 0.0;
    if (mecanisme.courbe_hote == nullptr) return false;
    bloc.requete = requete_evalue;
    bloc.abscisse = abscisse;
    if (mecanisme.courbe_hote(&bloc) <= 0) return false;
    // A value that is not a finite number is no value: the curve could not be evaluated there.
    if (!std::isfinite(bloc.valeur_1) || !std::isfinite(bloc.valeur_2) ||
        !std::isfinite(bloc.valeur_3))
        return false;
    valeur_1 = bloc.valeur_1;
    valeur_2 = bloc.valeur_2;
    valeur_3 = bloc.valeur_3;
    return true;
}

bool valeur_courbe(int32_t n, double t, double& position, double& vitesse, double& acceleration)
{
    position = vitesse = acceleration = 0.0;
    const Tmobilite& mobilite =
        element(mecanisme.mobilites, n, static_cast<int32_t>(mecanisme.mobilites.size()) - 1);
    // The block's outputs are position, speed and acceleration in that order in both modes: value
    // and two derivatives in mode 0, integral, value and derivative in mode 1.
    return mobilite.courbe == nullptr ||
           evalue_courbe(*mobilite.courbe, t, position, vitesse, acceleration);
}

void note_echec_evaluation(const std::string& courbe)
{
    if (calcul.courbe_en_echec.empty()) calcul.courbe_en_echec = courbe;
}

void oublie_echec_evaluation() { calcul.courbe_en_echec.clear(); }

const std::string& echec_evaluation() { return calcul.courbe_en_echec; }

void demande_liberation_courbes()
{
    if (mecanisme.courbe_hote == nullptr) return;
    auto libere = [](courbe_struct* bloc) {
        if (bloc == nullptr) return;
        bloc->requete = requete_libere;
        mecanisme.courbe_hote(bloc);
    };
    // Loads are numbered from 1, hence the + 1 for an exclusive bound. A negative count is raised
    // to 0 before the conversion to size_t, where -1 would become a huge number. With a count of 3
    // but only 3 slots, the loop stops after load 2.
    const auto nb_efforts = std::min(static_cast<size_t>(std::max(mecanisme.nb_efforts, 0)) + 1,
                                     mecanisme.efforts.size());
    for (size_t e = 1; e < nb_efforts; ++e) {
        const TEffort* effort = mecanisme.efforts[e].get();
        if (effort == nullptr || !effort_variable(effort->type_effort)) continue;
        // TEffort creates a block only for a named file. Whether the load succeeded is not
        // checked, so the host can also receive request 2 for a curve it refused.
        for (int j = 1; j <= 2; ++j)
            if (!effort->fichier_courbe[j].empty()) libere(effort->courbe[j]);
    }
    for (const auto& mobilite : mecanisme.mobilites)
        if (mobilite && mouvement_courbe(mobilite->type_mouvement)) libere(mobilite->courbe);
}

}  // namespace vorta
