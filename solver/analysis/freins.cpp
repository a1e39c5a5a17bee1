// Brakes of a dynamic study. A brake acts along the x axis of its joint on the braked component
// (1, the rotation: a moment; 4, the translation: a force). While its joint slips (contact
// state 6) the brake is a known load against the relative motion; when that motion reverses
// within a step the brake sticks at the located instant (state 12): the free driven motion it
// is tied to becomes an imposed one at rest, and the brake's intensity an unknown of the
// global system; when the intensity needed exceeds the brake value it releases (back to 6).
#include "freins.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "choix.h"
#include "choix_etude.h"
#include "deroulement.h"
#include "etats_contact.h"
#include "integration.h"
#include "liaison.h"
#include "messages.h"
#include "mise_en_calcul.h"
#include "mobilite.h"
#include "systeme_global.h"
#include "types_liaison.h"

namespace vorta {

namespace {

// Relative speeds (rad/s or m/s) within this are at rest for a brake.
constexpr double vitesse_arret = 1e-6;
// A stuck brake holds while the intensity needed is below its value by more than this.
constexpr double marge_blocage = 1e-8;
constexpr double valeur_frein_sans_mouvement_libre = 1e8;

TEffort& effort(int32_t n) { return element(mecanisme.efforts, n, mecanisme.nb_efforts); }

bool est_frein(const TEffort& e) { return effort_frein(e.type_effort); }

// The brake value: the given force x of a translation brake, the given moment x of a rotation
// brake.
double valeur_frein(const TEffort& e)
{
    return std::abs(e.composante_frein == 4 ? e.resultante_donnee[1] : e.moment_donne[1]);
}

// The intensity the brake transmits along x1 now.
double intensite(const TEffort& e)
{
    const vecteur_3& x1 = liaison_numero(e.liaison[1]).axes[1][1];
    return produit_scalaire(e.composante_frein == 4 ? e.resultante : e.moment, x1);
}

int32_t signe(double v, double e) { return signe_tolerance(v, e); }

Tmobilite* mouvement(const TEffort& e)
{
    const int32_t n = static_cast<int32_t>(mecanisme.mobilites.size()) - 1;
    if (e.mouvement_frein < 1 || e.mouvement_frein > n) return nullptr;
    return mecanisme.mobilites[static_cast<size_t>(e.mouvement_frein)].get();
}

// The brake's direction by the rule of sub-mode regle: slipping (6), against the motion
// (speed, else acceleration, else the intensity transmitted); stuck (11), against the motion
// of the position before.
void sens_frein_selon(TEffort& e, uint8_t regle)
{
    const Tlsn_liaison& l = liaison_numero(e.liaison[1]);
    const int32_t c = e.composante_frein;
    if (regle == sous_mode_depart) {
        int32_t s = signe(l.qp[courant][c], vitesse_arret);
        if (s == 0) s = signe(l.qpp[courant][c], vitesse_arret);
        if (s == 0) s = signe(intensite(e), 0.0);
        e.sens_frein = s;
    } else if (regle == sous_mode_frein_bloque) {
        int32_t s = -signe(l.qp[precedent][c], 0.0);
        if (s == 0) s = -signe(l.qpp[precedent][c], 0.0);
        e.sens_frein = s;
    }
}

void actualise_sens_frein(TEffort& e) { sens_frein_selon(e, calcul.sous_mode_calcul); }

// The brake sticks (with an event search when localise); the search's result, or 1.
int32_t blocage_frein(TEffort& e, bool localise)
{
    Tlsn_liaison& l = liaison_numero(e.liaison[1]);
    const int32_t c = e.composante_frein;
    int32_t r = 1;
    if (localise)
        r = localise_evenement(l, evenement_vitesse, c, 0.0, vitesse_arret, calcul.pas_calcul);
    if (r != 1) return r;
    l.etat = etat_frein_bloque;
    calcul.sous_mode_calcul = sous_mode_frein_bloque;
    if (Tmobilite* m = mouvement(e)) {
        m->type_mouvement = mouvement_uniforme;
        Tlsn_liaison& guidee = liaison_numero(m->liaison);
        if (std::abs(guidee.qp[courant][m->composante]) < 100.0 * vitesse_arret) {
            guidee.qpp[courant][m->composante] = 0.0;
            // At rest: the imposed motion holds the coordinate where it stopped.
            for (const Tcreneau s : {precedent, courant}) {
                guidee.qp[s][m->composante] = 0.0;
                guidee.vitesse[s][m->composante] = 0.0;
            }
        }
    }
    recompte_libres();
    return 1;
}

// The brake releases (with an event search when localise); the search's result, or 1.
int32_t deblocage_frein(TEffort& e, bool localise)
{
    Tlsn_liaison& l = liaison_numero(e.liaison[1]);
    calcul.effort_examine = e.numero;
    int32_t r = 1;
    if (localise)
        r = localise_evenement(
            l, e.composante_frein == 4 ? evenement_frein_translation : evenement_frein_rotation,
            e.composante_frein, std::abs(valeur_frein(e) + vitesse_arret), vitesse_arret,
            calcul.pas_calcul);
    if (r != 1) return r;
    if (Tmobilite* m = mouvement(e)) m->type_mouvement = mouvement_libre;
    recompte_libres();
    l.etat = etat_frein_glisse;
    calcul.sous_mode_calcul = 6;
    actualise_sens_frein(e);
    return 1;
}

// 1 (joint state 13) when the stuck brake cannot hold any more, else 0.
int32_t test_blocage_frein(TEffort& e)
{
    if (!est_frein(e)) return 0;
    if (std::abs(intensite(e)) - valeur_frein(e) < -marge_blocage) return 0;
    liaison_numero(e.liaison[1]).etat = etat_frein_a_liberer;
    calcul.sous_mode_calcul = etat_frein_a_liberer;
    return 1;
}

// Joint kinds whose free motion a brake may take over.
bool porte_mouvement_freine(uint8_t type)
{
    switch (type) {
    case l_rect:
    case l_an:
    case l_ap_pl:
    case l_rotule:
    case l_p_gl:
    case l_piv:
    case l_gl_h:
    case l_glis: return true;
    default: return false;
    }
}

// The free motion a brake on coordinate c of joint j takes over when none is on that
// coordinate itself: the free motions on the joint kinds above that move it are tried in
// order, and each replaces the one chosen so far when its joint has fewer kinematic unknowns
// or its coordinate is lower (the translations counted as 4). 0 when none moves it.
int32_t mouvement_libre_du_frein(int32_t j, int32_t c)
{
    int32_t choisi = 0;
    int32_t inconnues_choisi = 0, composante_choisi = 0;
    for (int32_t i = 1; i <= mecanisme.degre_mobilite; ++i) {
        const Tmobilite& m = element(mecanisme.mobilites, i, mecanisme.degre_mobilite);
        if (m.type_mouvement != mouvement_libre) continue;
        const Tlsn_liaison& porteuse = liaison_numero(m.liaison);
        if (!porte_mouvement_freine(porteuse.type_liaison)) continue;
        influence_mobilite(i);
        if (std::abs(liaison_numero(j).vitesse[courant][c]) <= 1e-8) continue;
        const int32_t inconnues = entrees_non_nulles(porteuse.inconnues_cinematiques);
        const int32_t composante = std::min(m.composante, 4);
        if (choisi == 0 || inconnues_choisi > inconnues || composante_choisi > composante) {
            choisi = i;
            inconnues_choisi = inconnues;
            composante_choisi = composante;
        }
    }
    return choisi;
}

}  // namespace

void loi_frein(TEffort& e, double)
{
    const Tlsn_liaison& l = liaison_numero(e.liaison[1]);
    const vecteur_3& x1 = l.axes[1][1];
    const double s = e.sens_frein;
    for (int k = 1; k <= 3; ++k) {
        e.resultante[k] = e.composante_frein == 4 ? s * x1[k] : 0.0;
        e.moment[k] = e.composante_frein == 4 ? 0.0 : s * x1[k];
    }
    if (l.etat == etat_frein_glisse || l.etat == etat_frein_a_bloquer) {
        const double f = std::abs(e.resultante_donnee[1]), m = std::abs(e.moment_donne[1]);
        for (int k = 1; k <= 3; ++k) {
            e.resultante[k] *= f;
            e.moment[k] *= m;
        }
    }
}

bool frein_connu(const TEffort& e)
{
    if (!est_frein(e)) return false;
    const uint8_t etat = liaison_numero(e.liaison[1]).etat;
    return etat == etat_frein_glisse || etat == etat_frein_a_bloquer;
}

bool frein_inconnu(const TEffort& e)
{
    if (!est_frein(e)) return false;
    const uint8_t etat = liaison_numero(e.liaison[1]).etat;
    return etat == etat_frein_bloque || etat == etat_frein_a_liberer;
}

int32_t verifie_frein(Tmecanisme& mecanisme, TEffort& e, bool montre)
{
    const std::string texte =
        "Un effort de type frein n'est utilisable que dans une étude dynamique, associé à un "
        "mouvement libre...";
    bool libre = false;
    for (int32_t i = 1; i <= mecanisme.degre_mobilite; ++i)
        libre = libre || element(mecanisme.mobilites, i, mecanisme.degre_mobilite).type_mouvement ==
                             mouvement_libre;
    const int32_t j = e.liaison[1];
    const int32_t c = e.composante_frein;
    if (!libre) {
        affiche_message(texte, mt_avertissement, {bt_ok}, 0);
        e.type_effort = effort_frein_constant;
        e.resultante_donnee[1] = valeur_frein_sans_mouvement_libre;
        liaison_numero(j).etat = etat_frein_glisse;
    }
    e.mouvement_frein = 0;
    for (int32_t i = 1; i <= mecanisme.degre_mobilite; ++i) {
        const Tmobilite& m = element(mecanisme.mobilites, i, mecanisme.degre_mobilite);
        if (m.liaison == j && m.composante == c) e.mouvement_frein = i;
    }
    if (e.mouvement_frein == 0) e.mouvement_frein = mouvement_libre_du_frein(j, c);
    if (e.mouvement_frein != 0) return 1;
    if (montre) affiche_message(texte, mt_avertissement, {bt_ok}, 0);
    return -1;
}

int32_t verifie_freins(Tmecanisme& mecanisme, bool montre)
{
    int32_t resultat = 1;
    bool freins = false;
    for (int32_t n = 1; n <= mecanisme.nb_efforts; ++n) {
        TEffort& e = effort(n);
        if (!est_frein(e)) continue;
        freins = true;
        if (verifie_frein(mecanisme, e, montre) < 0) resultat = -1;
    }
    // The influence runs left their velocities: the study's own are solved again.
    if (freins) resolution_cinematique(calcul.pas_calcul, true);
    return resultat;
}

void prepare_freins(Tmecanisme& mecanisme, Tcalcul&)
{
    for (int32_t n = 1; n <= mecanisme.nb_efforts; ++n) {
        TEffort& e = effort(n);
        if (!est_frein(e)) continue;
        const Tlsn_liaison& l = liaison_numero(e.liaison[1]);
        if (l.etat == etat_frein_glisse &&
            std::abs(l.vitesse[courant][e.composante_frein]) < vitesse_arret)
            blocage_frein(e, false);
    }
    // Each brake by the rule of its own state: a brake stuck at the start must not set the
    // sub-mode whose rule would turn the brakes still slipping along their motion.
    for (int32_t n = 1; n <= mecanisme.nb_efforts; ++n) {
        TEffort& e = effort(n);
        if (!est_frein(e)) continue;
        const uint8_t etat = liaison_numero(e.liaison[1]).etat;
        sens_frein_selon(e, etat == etat_frein_glisse ? sous_mode_depart : calcul.sous_mode_calcul);
    }
}

int32_t evenements_freins(Tmecanisme& mecanisme, Tcalcul&)
{
    int32_t n_evenements = 0;
    for (int32_t n = 1; n <= mecanisme.nb_efforts; ++n) {
        TEffort& e = effort(n);
        if (!est_frein(e)) continue;
        Tlsn_liaison& l = liaison_numero(e.liaison[1]);
        if (l.etat == etat_frein_glisse)
            n_evenements += inversion_glissement(l, e.composante_frein);
        else if (l.etat == etat_frein_bloque)
            n_evenements += test_blocage_frein(e);
    }
    return n_evenements;
}

namespace {

// Fraction of the nominal step within which brake events count as simultaneous.
constexpr double fraction_simultanee = 1e-3;

bool evenement_frein_en_attente(const TEffort& e)
{
    if (!est_frein(e)) return false;
    const uint8_t etat = liaison_numero(e.liaison[1]).etat;
    return etat == etat_frein_a_bloquer || etat == etat_frein_a_liberer;
}

// The instant of a brake's pending event within a copy of the step (the step when the search
// fails): where its motion stops for a stick, where the intensity needed reaches the brake's
// value for a release.
double instant_frein(TEffort& e, double pas)
{
    Tlsn_liaison& l = liaison_numero(e.liaison[1]);
    const int32_t c = e.composante_frein;
    double t = pas;
    int32_t r = -1;
    if (l.etat == etat_frein_a_bloquer) {
        r = localise_evenement(l, evenement_vitesse, c, 0.0, vitesse_arret, t);
    } else {
        calcul.effort_examine = e.numero;
        r = localise_evenement(l, c == 4 ? evenement_frein_translation : evenement_frein_rotation,
                               c, std::abs(valeur_frein(e) + vitesse_arret), vitesse_arret, t);
    }
    return r == 1 ? t : pas;
}

// Several brake events in one step: each is located, and those later than the earliest are
// withdrawn (a stick back to slipping, a release back to stuck), as the joints' own are. The
// brakes found stuck or released at the end of the step would otherwise switch at the
// earliest instant, where their own test does not hold yet.
void garde_premiers_evenements_freins(Tmecanisme& mecanisme, Tcalcul& calcul)
{
    int32_t nombre = 0;
    for (int32_t n = 1; n <= mecanisme.nb_efforts; ++n)
        if (evenement_frein_en_attente(effort(n))) ++nombre;
    if (nombre < 2) return;
    std::vector<double> instants(static_cast<size_t>(mecanisme.nb_efforts) + 1, 0.0);
    double tmin = calcul.pas_calcul;
    for (int32_t n = 1; n <= mecanisme.nb_efforts; ++n) {
        TEffort& e = effort(n);
        if (!evenement_frein_en_attente(e)) continue;
        const double t = instant_frein(e, calcul.pas_calcul);
        instants[static_cast<size_t>(n)] = t;
        tmin = std::min(tmin, t);
    }
    for (int32_t n = 1; n <= mecanisme.nb_efforts; ++n) {
        TEffort& e = effort(n);
        if (!evenement_frein_en_attente(e) ||
            instants[static_cast<size_t>(n)] <= tmin + calcul.pas_nominal * fraction_simultanee)
            continue;
        Tlsn_liaison& l = liaison_numero(e.liaison[1]);
        l.etat = l.etat == etat_frein_a_bloquer ? etat_frein_glisse : etat_frein_bloque;
    }
}

}  // namespace

int32_t applique_evenements_freins(Tmecanisme& mecanisme, Tcalcul& calcul)
{
    int32_t resultat = 0;
    const bool localise = calcul.numero_position > 0;
    if (localise) garde_premiers_evenements_freins(mecanisme, calcul);
    bool instant_fixe = false;
    for (int32_t n = 1; n <= mecanisme.nb_efforts; ++n) {
        TEffort& e = effort(n);
        if (!est_frein(e)) continue;
        Tlsn_liaison& l = liaison_numero(e.liaison[1]);
        // Once an event has set the step's instant, the others, found at the same instant, are
        // applied there: searching again would integrate the step anew from its start with the
        // brakes already switched.
        if (l.etat == etat_frein_a_bloquer) {
            if (blocage_frein(e, localise && !instant_fixe) == 1) instant_fixe = localise;
        } else if (l.etat == etat_frein_a_liberer) {
            resultat = deblocage_frein(e, localise && !instant_fixe);
            if (resultat == 1) instant_fixe = localise;
            // The position is solved again, the brake slipping, where the release was found:
            // at the start, or at the located instant without moving the free motions on.
            if (resultat == 1) {
                if (localise)
                    etape_integration(mecanisme, calcul, 0, calcul.pas_calcul, calcul.pas_calcul,
                                      0.0);
                else
                    pas_integration(mecanisme, calcul, 0.0);
            }
        }
    }
    return resultat;
}

int32_t pas_frein_bloque(Tmecanisme& mecanisme, Tcalcul& calcul)
{
    for (int32_t passe = 1; passe <= mecanisme.nb_liaisons; ++passe) {
        calcul.pas_calcul = 0.0;
        resolution_cinematique(0.0, true);
        calcul_efforts_iteratif(mecanisme, calcul, Tsolution::sur_place, 0.0);
        calcul.sous_mode_calcul = 12;
        int32_t r = 0;
        for (int32_t n = 1; n <= mecanisme.nb_efforts; ++n) {
            TEffort& e = effort(n);
            if (!est_frein(e) || liaison_numero(e.liaison[1]).etat != etat_frein_bloque) continue;
            if (test_blocage_frein(e) == 1)
                r = deblocage_frein(e, false);
            else
                liaison_numero(e.liaison[1]).etat = etat_frein_bloque;
        }
        if (r == 1) r = calcul_efforts_iteratif(mecanisme, calcul, Tsolution::sur_place, 0.0);
        if (r >= 0) break;
    }
    pas_jusqu_a_position();
    return 1;
}

void libere_freins_choc(Tmecanisme& mecanisme, Tcalcul&)
{
    for (int32_t n = 1; n <= mecanisme.nb_efforts; ++n) {
        TEffort& e = effort(n);
        if (!est_frein(e)) continue;
        const uint8_t etat = liaison_numero(e.liaison[1]).etat;
        if (etat == etat_frein_bloque || etat == etat_frein_a_liberer) deblocage_frein(e, false);
    }
}

void reprend_freins_choc(Tmecanisme& mecanisme, Tcalcul& calcul)
{
    bool bloques = false;
    for (int32_t n = 1; n <= mecanisme.nb_efforts; ++n) {
        TEffort& e = effort(n);
        if (!est_frein(e)) continue;
        Tlsn_liaison& l = liaison_numero(e.liaison[1]);
        // A stick found in the step of the impact is decided by the motion after it.
        if (std::abs(l.vitesse[courant][e.composante_frein]) < vitesse_arret) {
            blocage_frein(e, false);
            bloques = true;
        } else {
            l.etat = etat_frein_glisse;
            const uint8_t sous_mode = calcul.sous_mode_calcul;
            calcul.sous_mode_calcul = 6;
            actualise_sens_frein(e);
            calcul.sous_mode_calcul = sous_mode;
        }
    }
    // The impact took no time: the positions go on with the ordinary step, the stuck brakes'
    // intensities solved with the mechanism at rest on them after the impact.
    if (bloques) calcul.sous_mode_calcul = sous_mode_suite;
}

double valeur_frein_examine(int32_t k, double& cible, double bande)
{
    if (calcul.effort_examine < 1 || calcul.effort_examine > mecanisme.nb_efforts) return 0.0;
    const TEffort& e = effort(calcul.effort_examine);
    const vecteur_3& x1 = liaison_numero(e.liaison[1]).axes[1][1];
    const vecteur_3& v = k == evenement_frein_rotation ? e.moment : e.resultante;
    if (e.type_effort == effort_frein_variable) cible = std::abs(produit_scalaire(v, x1)) + bande;
    return std::abs(produit_scalaire(v, x1));
}

}  // namespace vorta
