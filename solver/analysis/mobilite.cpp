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

int32_t rang_reference = 0;
double pas_calcul = 0.0;

namespace {

// Coordinate rate that marks the driven motion whose influence is computed: any value
// works, this one is easy to tell apart in the joints' twists.
constexpr double vitesse_marqueur = 1.23456789;

int32_t nombre_enregistrements()
{
    return static_cast<int32_t>(mobilites.size()) - 1;
}

Tmobilite& mobilite(int32_t i)
{
    return element(mobilites, i, nombre_enregistrements());
}

} // namespace

int32_t resolution_cinematique(double pas, bool resout)
{
    nb_equations_cinematiques = nombre_equations_cinematiques(false);
    int32_t nu = 0;
    systeme_cinematique(matrice_cinematique, vecteur_cinematique, nu);
    const int32_t s = second_membre_cinematique(matrice_cinematique, vecteur_cinematique, nu);
    rang_cinematique = triangule_cinematique(matrice_cinematique, vecteur_cinematique,
        colonnes_cinematiques, nb_equations_cinematiques, nb_inconnues_libres);
    if (resout) {
        resout_cinematique();
        Vitesse_absolue();
        derivees_depuis_vitesses(pas);
    }
    cinematique_determinee = rang_cinematique == nb_inconnues_libres;
    return s == 1 ? nu - rang_cinematique : s;
}

int32_t analyse_mobilite(double pas, bool positions)
{
    if (numero_position > 0) vitesses_depuis_derivees();
    if (positions && !position_geometrique(pas)) return -1;
    return resolution_cinematique(pas, true);
}

void degres_structure(int32_t& rang, int32_t& mobilite, int32_t& hyperstatisme)
{
    rang = rang_cinematique;
    mobilite = nb_inconnues_cinematiques - rang_cinematique;
    hyperstatisme = nb_equations_cinematiques - rang_cinematique;
}

int32_t cree_mobilite(int32_t index, int32_t liaison, int32_t composante)
{
    try {
        if (static_cast<int32_t>(mobilites.size()) <= index) mobilites.resize(index + 1);
        mobilites[index] = std::make_shared<Tmobilite>(liaison, composante);
        return 0;
    } catch (...) {
        return -1;
    }
}

bool cree_mobilites()
{
    mobilites.clear();
    mobilites.resize(degre_mobilite + 1);
    for (int32_t i = 1; i <= degre_mobilite; ++i) {
        const identite_inconnue id = identite_colonne(rang_cinematique + i);
        cree_mobilite(i, id.liaison, id.composante);
    }
    if (degre_mobilite >= 2) {
        auto derniere = mobilites[degre_mobilite];
        for (int32_t i = degre_mobilite; i > 1; --i) mobilites[i] = mobilites[i - 1];
        mobilites[1] = derniere;
    }
    for (int32_t j = 1; j <= nb_liaisons; ++j)
        if (est_unilaterale(element(liaisons, j, nb_liaisons).type_liaison))
            cree_mobilite(static_cast<int32_t>(mobilites.size()), j, 1);
    return true;
}

int32_t influence_mobilite(int32_t m)
{
    for (int32_t i = 1; i <= nombre_enregistrements(); ++i)
        if (mobilites[i]) mobilites[i]->active = i == m;
    const Tmobilite& choisie = mobilite(m);
    Tlsn_liaison& l = element(liaisons, choisie.liaison, nb_liaisons);
    // The right-hand side reads the driven component's relative twist, so the marker goes
    // there (the coordinate rate would not reach the solution).
    double& rate = l.vitesse[courant][choisie.composante];
    const double sauvee = rate;
    rate = vitesse_marqueur;
    nb_equations_cinematiques = nombre_equations_cinematiques(false);
    int32_t nu = 0;
    systeme_cinematique(matrice_cinematique, vecteur_cinematique, nu);
    second_membre_cinematique(matrice_cinematique, vecteur_cinematique, nu);
    rang_cinematique = triangule_cinematique(matrice_cinematique, vecteur_cinematique,
        colonnes_cinematiques, nb_equations_cinematiques, nb_inconnues_libres);
    resout_cinematique();
    rate = sauvee;
    for (int32_t i = 1; i <= nombre_enregistrements(); ++i)
        if (mobilites[i]) mobilites[i]->active = true;
    return 1;
}

int32_t verifie_mobilites()
{
    const int32_t r = resolution_cinematique(pas_calcul, true);
    if (r < 0) return -r;
    return rang_cinematique - rang_reference;
}

} // namespace vorta
