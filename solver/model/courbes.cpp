// Curve blocks of the solver and the requests that the host's curve service answers:
// load (0), evaluate (1) and release (2).
#include "courbes.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "choix.h"
#include "module_state.h"

namespace vorta {

namespace {

enum requete_courbe : int32_t {
    requete_charge = 0,
    requete_evalue = 1,
    requete_libere = 2,
};

// Every block handed out since the last release, in allocation order.
std::vector<std::unique_ptr<courbe_struct>> blocs_courbe;

// The blocks whose curve the host loaded, and why the others were not.
struct etat_chargement {
    const courbe_struct* bloc;
    bool charge;
    std::string raison;
};
std::vector<etat_chargement> chargements;

// The first curve that could not be evaluated during the position being computed.
std::string courbe_en_echec;

etat_chargement& chargement(const courbe_struct* bloc)
{
    for (etat_chargement& c : chargements)
        if (c.bloc == bloc) return c;
    return chargements.emplace_back(etat_chargement{bloc, false, {}});
}

}  // namespace

courbe_struct* nouveau_bloc_courbe(int32_t unite_abscisse, int32_t unite_ordonnee)
{
    auto bloc = std::make_unique<courbe_struct>();
    std::memset(bloc.get(), 0, sizeof(courbe_struct));
    bloc->unite_abscisse = unite_abscisse;
    bloc->unite_ordonnee = unite_ordonnee;
    blocs_courbe.push_back(std::move(bloc));
    return blocs_courbe.back().get();
}

bool charge_courbe(const std::string& fichier, courbe_struct* bloc, bool mode)
{
    if (bloc == nullptr) return false;
    etat_chargement& etat = chargement(bloc);
    etat.charge = false;
    if (mecanisme.courbe_hote == nullptr) {
        etat.raison = "aucun service de courbes n'est installé";
        return false;
    }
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
        const std::string ecrit(bloc->fichier, strnlen(bloc->fichier, sizeof(bloc->fichier)));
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
    const etat_chargement& etat = chargement(bloc);
    raison = etat.raison.empty() ? "elle n'a pas été chargée" : etat.raison;
    return etat.charge;
}

bool evalue_courbe(courbe_struct& bloc, double abscisse, double& valeur_1, double& valeur_2,
                   double& valeur_3)
{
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
    return mobilite.courbe == nullptr ||
           evalue_courbe(*mobilite.courbe, t, position, vitesse, acceleration);
}

void note_echec_evaluation(const std::string& courbe)
{
    if (courbe_en_echec.empty()) courbe_en_echec = courbe;
}

void oublie_echec_evaluation() { courbe_en_echec.clear(); }

const std::string& echec_evaluation() { return courbe_en_echec; }

void libere_courbes()
{
    for (const auto& bloc : blocs_courbe) {
        if (mecanisme.courbe_hote != nullptr && bloc->fichier[0] != '\0') {
            bloc->requete = requete_libere;
            mecanisme.courbe_hote(bloc.get());
        }
    }
    blocs_courbe.clear();
    chargements.clear();
}

}  // namespace vorta
