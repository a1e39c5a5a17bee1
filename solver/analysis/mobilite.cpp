// Mobility analysis: velocity solution, degrees of mobility and hyperstatism, suggested and
// chosen driven motions.
#include "mobilite.h"

#include <memory>

#include "choix.h"
#include "cinematique.h"
#include "fermeture.h"
#include "liaison.h"
#include "module_state.h"

namespace vorta {

namespace {

// Coordinate rate that marks the driven motion whose influence is computed: any value
// works, this one is easy to tell apart in the joints' twists.
constexpr double vitesse_marqueur = 1.23456789;

int32_t nombre_enregistrements() { return static_cast<int32_t>(mecanisme.mobilites.size()) - 1; }

Tmobilite& mobilite(int32_t i) { return element(mecanisme.mobilites, i, nombre_enregistrements()); }

}  // namespace

int32_t resolution_cinematique(double pas, bool resout)
{
    calcul.nb_equations_cinematiques = nombre_equations_cinematiques(false);
    int32_t nu = 0;
    systeme_cinematique(calcul.matrice_cinematique, calcul.vecteur_cinematique, nu);
    const int32_t s =
        second_membre_cinematique(calcul.matrice_cinematique, calcul.vecteur_cinematique, nu);
    calcul.rang_cinematique = triangule_cinematique(
        calcul.matrice_cinematique, calcul.vecteur_cinematique, calcul.colonnes_cinematiques,
        calcul.nb_equations_cinematiques, calcul.nb_inconnues_libres);
    if (resout) {
        resout_cinematique();
        Vitesse_absolue();
        derivees_depuis_vitesses(pas);
    }
    calcul.cinematique_determinee = calcul.rang_cinematique == calcul.nb_inconnues_libres;
    return s == 1 ? nu - calcul.rang_cinematique : s;
}

int32_t analyse_mobilite(Tmecanisme& mecanisme, Tcalcul& calcul, double pas, bool positions)
{
    if (calcul.numero_position > 0) vitesses_depuis_derivees();
    if (positions && !position_geometrique(pas)) return -1;
    return resolution_cinematique(pas, true);
}

void degres_structure(const Tcalcul& calcul, int32_t& rang, int32_t& mobilite,
                      int32_t& hyperstatisme)
{
    rang = calcul.rang_cinematique;
    mobilite = calcul.nb_inconnues_cinematiques - calcul.rang_cinematique;
    hyperstatisme = calcul.nb_equations_cinematiques - calcul.rang_cinematique;
}

int32_t cree_mobilite(int32_t index, int32_t liaison, int32_t composante)
{
    try {
        if (static_cast<int32_t>(mecanisme.mobilites.size()) <= index)
            mecanisme.mobilites.resize(index + 1);
        mecanisme.mobilites[index] = std::make_shared<Tmobilite>(liaison, composante);
        return 0;
    } catch (...) {
        return -1;
    }
}

bool cree_mobilites(Tmecanisme& mecanisme, const Tcalcul& calcul)
{
    mecanisme.mobilites.clear();
    mecanisme.mobilites.resize(mecanisme.degre_mobilite + 1);
    for (int32_t i = 1; i <= mecanisme.degre_mobilite; ++i) {
        const identite_inconnue id = identite_colonne(calcul.rang_cinematique + i);
        cree_mobilite(i, id.liaison, id.composante);
    }
    if (mecanisme.degre_mobilite >= 2) {
        auto derniere = mecanisme.mobilites[mecanisme.degre_mobilite];
        for (int32_t i = mecanisme.degre_mobilite; i > 1; --i)
            mecanisme.mobilites[i] = mecanisme.mobilites[i - 1];
        mecanisme.mobilites[1] = derniere;
    }
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j)
        if (est_unilaterale(element(mecanisme.liaisons, j, mecanisme.nb_liaisons).type_liaison))
            cree_mobilite(static_cast<int32_t>(mecanisme.mobilites.size()), j, 1);
    return true;
}

int32_t influence_mobilite(int32_t m)
{
    for (int32_t i = 1; i <= nombre_enregistrements(); ++i)
        if (mecanisme.mobilites[i]) mecanisme.mobilites[i]->active = i == m;
    const Tmobilite& choisie = mobilite(m);
    Tlsn_liaison& l = element(mecanisme.liaisons, choisie.liaison, mecanisme.nb_liaisons);
    // The marker is the driven coordinate's rate; the right-hand side reads the relative twist,
    // which gets it too. Both are put back afterwards.
    double& rate = l.qp[courant][choisie.composante];
    double& torseur = l.vitesse[courant][choisie.composante];
    const double sauvee = rate;
    const double torseur_sauve = torseur;
    rate = torseur = vitesse_marqueur;
    calcul.nb_equations_cinematiques = nombre_equations_cinematiques(false);
    int32_t nu = 0;
    systeme_cinematique(calcul.matrice_cinematique, calcul.vecteur_cinematique, nu);
    second_membre_cinematique(calcul.matrice_cinematique, calcul.vecteur_cinematique, nu);
    calcul.rang_cinematique = triangule_cinematique(
        calcul.matrice_cinematique, calcul.vecteur_cinematique, calcul.colonnes_cinematiques,
        calcul.nb_equations_cinematiques, calcul.nb_inconnues_libres);
    resout_cinematique();
    rate = sauvee;
    torseur = torseur_sauve;
    for (int32_t i = 1; i <= nombre_enregistrements(); ++i)
        if (mecanisme.mobilites[i]) mecanisme.mobilites[i]->active = true;
    return 1;
}

int32_t verifie_mobilites()
{
    const int32_t r = resolution_cinematique(calcul.pas_calcul, true);
    if (r < 0) return -r;
    return calcul.rang_cinematique - calcul.rang_reference;
}

}  // namespace vorta
