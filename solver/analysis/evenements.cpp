// Event detection of a dynamic step. Joints are asked from the last to the first; each pending
// event is a contact state (Part of the joint's own logic: etats_contact.h) that the switch
// below turns into its consequence.
#include "evenements.h"

#include <cmath>
#include <vector>

#include "echec.h"
#include "etats_contact.h"
#include "freins.h"
#include "integration.h"
#include "liaison.h"
#include "types_liaison.h"

namespace vorta {

namespace {

// A contact approaching faster than this (m/s) closes: well below any impact speed, above the
// rounding of a velocity solution.
constexpr double approche_minimale = 1e-10;
// Bands of the one-way joints' event location: half a ten-thousandth of the rate or wrench.
constexpr double bande_anti_retour = 5e-5;
// Events later than the earliest by more than this fraction of the nominal step are withdrawn.
constexpr double fraction_simultanee = 1e-3;

bool en_attente(const Tlsn_liaison& l)
{
    if (est_unilaterale(l.type_liaison)) return l.etat == etat_impact || l.etat == etat_decollement;
    if (est_anti_retour(l)) return l.etat == etat_a_liberer || l.etat == etat_a_bloquer;
    return false;
}

// Locates joint l's pending event into a copy of the step: its instant, or -1 when it failed.
double instant_evenement(Tlsn_liaison& l, double pas)
{
    double t = pas;
    int32_t r = -1;
    if (est_anti_retour(l)) {
        if (l.etat == etat_a_liberer)
            r = localise_evenement(l, evenement_effort_anti_retour,
                                   composante_statique_anti_retour(l), bande_anti_retour,
                                   bande_anti_retour, t);
        else
            r = localise_evenement(l, evenement_vitesse_anti_retour, composante_anti_retour(l),
                                   -bande_anti_retour, bande_anti_retour, t);
    } else if (l.etat == etat_impact) {
        r = localise_evenement(l, evenement_distance, 0, 0.0, mecanisme.tolerance_position / 2.0,
                               t);
    } else {
        const double d =
            std::abs(l.effort_normal_hist[precedent] - l.effort_normal_hist[courant]) / 1000.0;
        r = localise_evenement(l, evenement_effort_normal, 0, d, d, t);
    }
    return r < 0 ? -1.0 : t;
}

void retire_attente(Tlsn_liaison& l)
{
    switch (l.etat) {
    case etat_impact: l.etat = etat_separe; break;
    case etat_decollement: l.etat = etat_en_contact; break;
    case etat_a_liberer: l.etat = etat_bloque; break;
    case etat_a_bloquer: l.etat = etat_libre; break;
    default: break;
    }
}

}  // namespace

int32_t etats_contact(Tmecanisme& mecanisme, Tcalcul& calcul, bool localise, double& pas)
{
    int32_t nombre = 0;
    const double tolerance = mecanisme.tolerance_position;
    for (int32_t j = mecanisme.nb_liaisons; j >= 1; --j) {
        Tlsn_liaison& l = liaison_numero(j);
        if (est_unilaterale(l.type_liaison)) {
            switch (l.etat) {
            case etat_separe:
                if (l.vitesse_normale(0) < -approche_minimale &&
                    l.etat_contact(2.0 * tolerance) == 1) {
                    l.etat = etat_impact;
                    ++nombre;
                }
                break;
            case etat_impact: ++nombre; break;
            case etat_en_contact:
                if (l.test_effort_normal() == 1) {
                    l.etat = etat_decollement;
                    ++nombre;
                }
                break;
            default: break;
            }
        } else if (est_anti_retour(l)) {
            const double sens = l.sens_anti_retour;
            if (l.etat == etat_bloque &&
                sens * l.effort[courant][composante_statique_anti_retour(l)] > 0.0) {
                l.etat = etat_a_liberer;
                ++nombre;
            } else if (l.etat == etat_libre &&
                       sens * l.qp[courant][composante_anti_retour(l)] < 0.0) {
                l.etat = etat_a_bloquer;
                ++nombre;
            }
        }
    }
    nombre += evenements_freins(mecanisme, calcul);
    if (localise && nombre > 1 && pas_evenement(mecanisme, calcul, pas) < 0) return -1;
    if (nombre > 0)
        return applique_evenements(mecanisme, calcul, calcul.numero_position > 0 ? pas : 0.0);
    return 0;
}

int32_t pas_evenement(Tmecanisme& mecanisme, Tcalcul& calcul, double& pas)
{
    double tmin = pas;
    std::vector<double> instants(static_cast<size_t>(mecanisme.nb_liaisons) + 1, pas);
    for (int32_t j = mecanisme.nb_liaisons; j >= 1; --j) {
        Tlsn_liaison& l = liaison_numero(j);
        if (!en_attente(l)) continue;
        const double t = instant_evenement(l, pas);
        instants[static_cast<size_t>(j)] = t < 0.0 ? pas : t;
        if (t >= 0.0 && t < tmin) tmin = t;
    }
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        Tlsn_liaison& l = liaison_numero(j);
        if (en_attente(l) &&
            instants[static_cast<size_t>(j)] > tmin + calcul.pas_nominal * fraction_simultanee)
            retire_attente(l);
    }
    pas = tmin;
    return pas_integration(mecanisme, calcul, pas);
}

int32_t applique_evenements(Tmecanisme& mecanisme, Tcalcul& calcul, double pas)
{
    int32_t resultat = -1;
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        Tlsn_liaison& l = liaison_numero(j);
        if (est_unilaterale(l.type_liaison)) {
            if (l.etat == etat_impact) {
                if (pas > 0.0)
                    localise_evenement(l, evenement_distance, 0, 0.0,
                                       mecanisme.tolerance_position / 2.0, calcul.pas_calcul);
                calcul.mode_calcul = mode_choc;
            } else if (l.etat == etat_decollement) {
                test_adherence(l, pas > 1e-8);
            }
        } else if (est_anti_retour(l) && (l.etat == etat_a_liberer || l.etat == etat_a_bloquer)) {
            evenement_anti_retour(l);
        }
    }
    const int32_t freins = applique_evenements_freins(mecanisme, calcul);
    if (freins != 0) resultat = freins;
    return resultat;
}

}  // namespace vorta
