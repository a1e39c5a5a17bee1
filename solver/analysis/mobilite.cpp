// Mobility analysis: velocity solution, degrees of mobility and hyperstatism, suggested and
// chosen driven motions.
#include "mobilite.h"

#include <cmath>
#include <memory>

#include "choix.h"
#include "choix_etude.h"
#include "cinematique.h"
#include "composantes.h"
#include "fermeture.h"
#include "freins.h"
#include "liaison.h"
#include "module_state.h"

namespace vorta {

namespace {

// Coordinate rate that marks the driven motion whose influence is computed: any value
// works, this one is easy to tell apart in the joints' twists.
constexpr double vitesse_marqueur = 1.23456789;

// Slot 0 of the list is never a record, so three slots mean two records. The count includes the
// one-sided joints' records placed after the first degre_mobilite ones.
int32_t nombre_enregistrements() { return static_cast<int32_t>(mecanisme.mobilites.size()) - 1; }

Tmobilite& mobilite(int32_t i) { return element(mecanisme.mobilites, i, nombre_enregistrements()); }

// A joint twist component at or below this does not move under the marker rate: rounding of
// the velocity solution, far below the marker.
constexpr double vitesse_nulle = 1e-8;

int32_t nombre_inconnues_cinematiques(const Tlsn_liaison& l)
{
    int32_t n = 0;
    for (int k = 1; k <= 6; ++k)
        if (l.inconnues_cinematiques[k] != 0) ++n;
    return n;
}

// Whether one of driven motions 1..n drives component c of joint j.
bool composante_pilotee(int32_t j, int32_t c, int32_t n)
{
    for (int32_t i = 1; i <= n; ++i)
        if (mobilite(i).liaison == j && mobilite(i).composante == c) return true;
    return false;
}

}  // namespace

// Builds the velocity system, adds its right-hand side, then triangulates it to get the rank, in
// that order since each step works on the result of the one before. When the right-hand side step
// answers 1, the result is the number of unknowns beyond the rank (nu = 7, rank 5 gives 2); any
// other answer is returned unchanged.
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
    // Without `resout` only the system, its rank and the determinacy flag are refreshed; the solve
    // and the derivatives are skipped.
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
    // At position 0 the twists are used as they stand; later positions rebuild them from the rates
    // before anything is solved.
    if (calcul.numero_position > 0) vitesses_depuis_derivees();
    if (positions) {
        if (!position_geometrique(pas)) return -1;
        // The prediction evaluated the curves at the new time: their rates drive the velocities.
        vitesses_des_mouvements_courbes();
    }
    return resolution_cinematique(pas, true);
}

// Reads the counts left by the last triangulation. With 6 equations, 7 unknowns and rank 5, the
// mobility is 2 and the hyperstatism 1.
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
        // Growing the list leaves null pointers in any slots skipped, which is why loops over the
        // records test the pointer first.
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
    oublie_mobilites();
    mecanisme.mobilites.clear();
    mecanisme.mobilites.resize(mecanisme.degre_mobilite + 1);
    for (int32_t i = 1; i <= mecanisme.degre_mobilite; ++i) {
        // Columns past the rank belong to the unknowns the equations leave free, one per degree of
        // mobility. The last triangulation must therefore still be the one that gave
        // degre_mobilite.
        const identite_inconnue id = identite_colonne(calcul.rang_cinematique + i);
        cree_mobilite(i, id.liaison, id.composante);
    }
    // Moves the last motion to the front and shifts the others back by one: A, B, C becomes C, A,
    // B. Going down from the end keeps each pointer from being overwritten before it is copied.
    if (mecanisme.degre_mobilite >= 2) {
        auto derniere = mecanisme.mobilites[mecanisme.degre_mobilite];
        for (int32_t i = mecanisme.degre_mobilite; i > 1; --i)
            mecanisme.mobilites[i] = mecanisme.mobilites[i - 1];
        mecanisme.mobilites[1] = derniere;
    }
    // One-sided joints get a record on component 1 after the mobilities. The list size is the next
    // free index because slot 0 counts in it, and loops bounded by degre_mobilite do not reach
    // these records.
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j)
        if (est_unilaterale(element(mecanisme.liaisons, j, mecanisme.nb_liaisons).type_liaison))
            cree_mobilite(static_cast<int32_t>(mecanisme.mobilites.size()), j, 1);
    return true;
}

// Solves the velocities with motion m alone active, so the joints' twists show what it moves.
// Those twists remain afterwards: a caller needing the real velocities must solve again.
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
    // Every record becomes active again, whatever its state was before the call.
    for (int32_t i = 1; i <= nombre_enregistrements(); ++i)
        if (mecanisme.mobilites[i]) mecanisme.mobilites[i]->active = true;
    return 1;
}

// Moves the last driven motion to a joint component that it sets moving, preferring joints with
// few kinematic unknowns, then solves again and updates the free motion count, the brakes and the
// released joint.
int32_t transfere_mobilite(int32_t liaison_liberee, bool ajuste_pas)
{
    const int32_t n = mecanisme.degre_mobilite;
    Tmobilite& ajoutee = mobilite(n);
    const int32_t j0 = ajoutee.liaison;
    const int32_t c0 = ajoutee.composante;
    int32_t choisie = j0, composante = c0;
    influence_mobilite(n);
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        const Tlsn_liaison& l = liaison_numero(j);
        if (est_unilaterale(l.type_liaison) || est_engrenage_ou_galet(l.type_liaison)) continue;
        const int32_t inconnues = nombre_inconnues_cinematiques(l);
        for (int e = 1; e <= 6; ++e) {
            const int32_t k = l.inconnues_cinematiques[e];
            if (k == 0) continue;
            if (std::fabs(l.vitesse[courant][k]) <= vitesse_nulle) continue;
            // Stops at n - 1 because motion n is the one being moved.
            if (composante_pilotee(j, k, n - 1)) continue;
            const int32_t inconnues_choisie =
                nombre_inconnues_cinematiques(liaison_numero(choisie));
            // The comparison is with the best choice so far: a joint with 1 unknown replaces one
            // with 3, while on a tie only a rotation outside the starting joint does, so the last
            // such rotation wins.
            if (inconnues < inconnues_choisie ||
                (j != j0 && inconnues == inconnues_choisie && est_rotation(k))) {
                choisie = j;
                composante = k;
            }
        }
    }
    // Replaces the marker solution with the real one while the motion is still in its old place,
    // so the rate read below is the one the new component already has.
    resolution_cinematique(calcul.pas_calcul, true);
    if (choisie != j0 || composante != c0) {
        ajoutee.type_mouvement =
            mecanisme.type_etude == etude_dynamique ? mouvement_libre : mouvement_uniforme;
        ajoutee.liaison = choisie;
        ajoutee.composante = composante;
        ajoutee.vitesse_initiale = liaison_numero(choisie).vitesse[courant][composante];
    }
    if (ajoutee.type_mouvement == mouvement_libre) ++calcul.nb_mobilites_libres;
    // The brakes are tied again: the motion may now be the one on a braked coordinate.
    verifie_freins(mecanisme, false);
    Tlsn_liaison& liberee = liaison_numero(liaison_liberee);
    liberee.restitution_courante = liberee.restitution;
    // Leaves the rest of the nominal step: 0.01 with 0.004 already taken gives 0.006.
    if (ajuste_pas) calcul.pas_calcul = calcul.pas_nominal - calcul.pas_calcul;
    return 1;
}

// A negative solver answer comes back with its sign changed; otherwise the result is the rank's
// change from the reference, 0 when unchanged and negative when rank was lost.
int32_t verifie_mobilites()
{
    const int32_t r = resolution_cinematique(calcul.pas_calcul, true);
    if (r < 0) return -r;
    return calcul.rang_cinematique - calcul.rang_reference;
}

}  // namespace vorta
