// Fourth-order Runge-Kutta step of the free motions. Each free motion is one coordinate of one
// joint; the stages evaluate its acceleration by solving the whole mechanism at the stage's
// state, so the closure of the cycles and every joint force follow the free coordinates.
#include "integration.h"

#include "choix.h"
#include "coordonnees.h"
#include "elimination_etapes.h"
#include "etats_contact.h"
#include "liaison.h"
#include "mobilite.h"
#include "module_state.h"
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

bool est_ponctuelle(Ttype_liaison type) { return type >= l_pt_plan && type <= l_pt_sph; }

// The force solution of a stage. In a dynamic study without friction or gears it is a single
// build and solve, eliminated in the pivot order kept from the last total pivoting as long as
// that order holds (the systems of successive stages and steps differ by the motion over a
// fraction of a step); other studies and models that iterate keep the full search.
int32_t efforts_etape(Tmecanisme& mecanisme, Tcalcul& calcul, int32_t etape, double decalage)
{
    const Tsolution solution = etape == 0 ? Tsolution::avance : Tsolution::sur_place;
    if (mecanisme.type_etude != etude_dynamique || calcul.nb_liaisons_frottement != 0 ||
        calcul.nb_engrenages != 0) {
        oublie_ordre_pivots();
        return calcul_efforts_iteratif(mecanisme, calcul, solution, decalage);
    }
    calcul.efforts_convergents = true;
    raz_systeme_global(0, 0);
    calcul_efforts_par(solution, decalage, triangule_global_ordre_repris);
    return calcul.rang_global;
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
    calcul.temps_formule = calcul.temps_courant + decalage;
    if (analyse_mobilite(mecanisme, calcul, decalage, true) < 0) return -1;
    const int32_t resultat = efforts_etape(mecanisme, calcul, etape, decalage);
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
