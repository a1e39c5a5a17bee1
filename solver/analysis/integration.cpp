// Fourth-order Runge-Kutta step of the free motions. Each free motion is one coordinate of one
// joint; the stages evaluate its acceleration by solving the whole mechanism at the stage's
// state, so the closure of the cycles and every joint force follow the free coordinates.
#include "integration.h"

#include <bit>
#include <cstring>
#include <type_traits>
#include <vector>

#include "choix.h"
#include "coordonnees.h"
#include "effort.h"
#include "etats_contact.h"
#include "liaison.h"
#include "mobilite.h"
#include "module_state.h"
#include "piece.h"
#include "systeme_global.h"
#include "types_liaison.h"

namespace vorta {

namespace {

struct etape_rk {
    int32_t numero;
    double fraction_decalage;  // of h
    double c;
};
constexpr etape_rk etapes_rk[4] = {{1, 0.0, 0.5}, {2, 0.5, 0.5}, {3, 0.5, 1.0}, {4, 1.0, 0.0}};

// The final solution of the last step is kept for the first stage of the next one: both solve
// the same mechanism at the same time from the same state, so the stage takes it as it stands
// when nothing has moved in between (the model's change counter, the time, and every
// coordinate, rate, acceleration, twist and wrench of the joints and every part's motion, bit
// for bit).

// Calls f on each block of what a solution depends on or leaves: the joints' coordinates,
// rates, accelerations, twists and wrenches (courant slot), their contact states, signs and
// unknown lists, the parts' motion, the loads' state, the driven and free motions. The blocks of
// seven values kept in the joints and parts are given with their size as a constant, so that
// f's loops over them are compiled whole.
template <class F>
void parcourt_etat(const Tcalcul& calcul, F&& f)
{
    constexpr std::integral_constant<size_t, 7> sept;
    static_assert(sizeof(Tetat_liaison) / nb_creneaux == sept * sizeof(double));
    double v[16];
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        Tlsn_liaison& l = element(mecanisme.liaisons, j, mecanisme.nb_liaisons);
        for (Tetat_liaison* e : {&l.q, &l.qp, &l.qpp, &l.vitesse, &l.effort})
            f((*e)[courant], sept);
        int n = 0;
        v[n++] = l.effort_normal_hist[courant];
        v[n++] = l.vitesse_glissement[courant];
        v[n++] = l.etat;
        v[n++] = l.signe;
        for (int i = 1; i <= 6; ++i) v[n++] = l.inconnues_cinematiques[i];
        for (int i = 1; i <= 6; ++i) v[n++] = l.inconnues_statiques[i];
        f(v, static_cast<size_t>(n));
    }
    for (int32_t p = 1; p <= mecanisme.nb_pieces; ++p) {
        Tpiece& piece = element(mecanisme.pieces, p, mecanisme.nb_pieces);
        f(piece.position, sept);
        f(piece.vitesse, sept);
        f(piece.acceleration, sept);
    }
    for (int32_t e = 1; e <= mecanisme.nb_efforts; ++e) {
        const TEffort& effort = element(mecanisme.efforts, e, mecanisme.nb_efforts);
        int n = 0;
        for (const vecteur_3* x : {&effort.resultante, &effort.moment})
            for (int k = 1; k <= 3; ++k) v[n++] = (*x)[k];
        v[n++] = effort.angle_precedent;
        v[n++] = effort.sens_frein;
        v[n++] = effort.mouvement_frein;
        f(v, static_cast<size_t>(n));
    }
    for (int32_t i = 1; i < static_cast<int32_t>(mecanisme.mobilites.size()); ++i) {
        const Tmobilite* m = mecanisme.mobilites[static_cast<size_t>(i)].get();
        if (m == nullptr) continue;
        v[0] = m->liaison;
        v[1] = m->composante;
        v[2] = m->type_mouvement;
        v[3] = m->active ? 1.0 : 0.0;
        f(v, size_t{4});
    }
    v[0] = calcul.nb_mobilites_libres;
    v[1] = calcul.mode_calcul;
    v[2] = calcul.sous_mode_calcul;
    v[3] = mecanisme.degre_mobilite;
    f(v, size_t{4});
}

size_t taille_etat(const Tcalcul& calcul)
{
    size_t n = 0;
    parcourt_etat(calcul, [&](const double*, auto k) { n += k; });
    return n;
}

void garde_solution_finale(Tcalcul& calcul, double temps)
{
    Tsolution_gardee& finale = calcul.solution_finale;
    finale.valide = false;
    size_t i = 0;
    bool tient = true;
    double* etat = finale.etat.data();
    const size_t capacite = finale.etat.size();
    parcourt_etat(calcul, [&](const double* x, auto k) {
        tient = tient && i + k <= capacite;
        if (tient)
            for (size_t n = 0; n < k; ++n) etat[i + n] = x[n];
        i += k;
    });
    if (!tient) return;
    finale.taille = i;
    finale.compteur = calcul.modifications;
    finale.temps = temps;
    finale.valide = true;
}

// Whether the state is the kept one bit for bit: the differences of the values' bits are
// gathered without a branch per value, and tested once.
bool solution_finale_reprise(const Tcalcul& calcul, double temps)
{
    const Tsolution_gardee& finale = calcul.solution_finale;
    if (!calcul.reprise_permise || !finale.valide || finale.compteur != calcul.modifications ||
        std::memcmp(&finale.temps, &temps, sizeof(double)) != 0)
        return false;
    size_t i = 0;
    bool tient = true;
    uint64_t difference = 0;
    const double* etat = finale.etat.data();
    const size_t taille = finale.taille;
    parcourt_etat(calcul, [&](const double* x, auto k) {
        tient = tient && i + k <= taille;
        if (tient)
            for (size_t n = 0; n < k; ++n)
                difference |= std::bit_cast<uint64_t>(etat[i + n]) ^ std::bit_cast<uint64_t>(x[n]);
        i += k;
    });
    return tient && difference == 0 && i == taille;
}

bool est_ponctuelle(Ttype_liaison type) { return type >= l_pt_plan && type <= l_pt_sph; }

// The force solution of a stage or of a kinematic, static or mixed position: a build and solve
// with total pivoting, repeated while friction or gears ask for it; a geometric study solves no
// forces. In a dynamic study without friction or gears the final solution is kept for the next
// step's first stage.
int32_t efforts_etape(Tmecanisme& mecanisme, Tcalcul& calcul, int32_t etape, double decalage)
{
    const Tsolution solution = etape == 0 ? Tsolution::avance : Tsolution::sur_place;
    calcul.solution_finale.valide = false;
    const int32_t rang = calcul_efforts_iteratif(mecanisme, calcul, solution, decalage);
    if (etape == 0 && mecanisme.type_etude == etude_dynamique && rang >= 0 &&
        calcul.nb_liaisons_frottement == 0 && calcul.nb_engrenages == 0)
        garde_solution_finale(calcul, calcul.temps_courant + decalage);
    return rang;
}

}  // namespace

int32_t etape_integration(Tmecanisme& mecanisme, Tcalcul& calcul, int32_t etape, double decalage,
                          double h, double c)
{
    const int32_t libres = calcul.nb_mobilites_libres;
    auto libre = [&](int32_t i) -> Tmobilite* {
        Tmobilite& m = element(mecanisme.mobilites, i, mecanisme.degre_mobilite);
        return m.type_mouvement == mouvement_libre ? &m : nullptr;
    };
    auto joint = [&](const Tmobilite& m) -> Tlsn_liaison& {
        return element(mecanisme.liaisons, m.liaison, mecanisme.nb_liaisons);
    };
    if (etape == 1 && libres > 0) {
        copie_etat(courant, precedent);
        for (int32_t i = 1; i <= mecanisme.degre_mobilite; ++i)
            if (Tmobilite* m = libre(i)) m->kp[1] = h * joint(*m).qp[courant][m->composante];
    }
    int32_t resultat = 0;
    if (etape == 1 && solution_finale_reprise(calcul, calcul.temps_courant + decalage)) {
        ++calcul.etapes_reprises;
        resultat = calcul.rang_global;
    } else {
        if (analyse_mobilite(mecanisme, calcul, decalage, true) < 0) return -1;
        resultat = efforts_etape(mecanisme, calcul, etape, decalage);
    }
    if (resultat < 0 || etape == 0) return resultat;
    for (int32_t i = 1; i <= mecanisme.degre_mobilite; ++i) {
        Tmobilite* m = libre(i);
        if (m == nullptr) continue;
        Tlsn_liaison& l = joint(*m);
        const int32_t k = m->composante;
        m->kv[etape] = h * l.qpp[courant][k];
        if (etape < 4) {
            l.qp[courant][k] = l.qp[precedent][k] + c * m->kv[etape];
            m->kp[etape + 1] = h * l.qp[courant][k];
            l.q[courant][k] = l.q[precedent][k] + c * m->kp[etape];
        } else {
            l.qp[courant][k] =
                l.qp[precedent][k] + (m->kv[1] + 2.0 * m->kv[2] + 2.0 * m->kv[3] + m->kv[4]) / 6.0;
            l.q[courant][k] =
                l.q[precedent][k] + (m->kp[1] + 2.0 * m->kp[2] + 2.0 * m->kp[3] + m->kp[4]) / 6.0;
        }
    }
    return resultat;
}

void modele_modifie()
{
    ++calcul.modifications;
    calcul.solution_finale.valide = false;
}

uint64_t compteur_modifications() { return calcul.modifications; }

void oublie_solution_finale()
{
    calcul.solution_finale.valide = false;
    calcul.etapes_reprises = 0;
    calcul.solution_finale.etat.assign(taille_etat(calcul), 0.0);
}

void reprise_solution_finale(bool permise)
{
    calcul.reprise_permise = permise;
    calcul.solution_finale.valide = false;
}

int64_t etapes_reprises() { return calcul.etapes_reprises; }

int32_t pas_integration(Tmecanisme& mecanisme, Tcalcul& calcul, double h)
{
    if (calcul.nb_mobilites_libres > 0) {
        for (const etape_rk& e : etapes_rk)
            if (etape_integration(mecanisme, calcul, e.numero, e.fraction_decalage * h, h, e.c) < 0)
                return -1;
    }
    if (etape_integration(mecanisme, calcul, 0, h, h, 0.0) < 0) return -1;
    int32_t resultat = 0;
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        Tlsn_liaison& l = element(mecanisme.liaisons, j, mecanisme.nb_liaisons);
        if (est_ponctuelle(l.type_liaison) && test_arret_glissement(l) < 0) resultat = -1;
    }
    return resultat;
}

}  // namespace vorta
