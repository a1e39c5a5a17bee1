// Contact states of the joints that change nature: leaving and regaining contact (with the
// driven motion that follows the joint), bounces, one-way joints, the stick test of a brake,
// the location of an event in a step and the sliding-stop warning.
#include "etats_contact.h"

#include <cmath>
#include <string>
#include <utility>

#include "choix.h"
#include "choix_etude.h"
#include "echec.h"
#include "freins.h"
#include "integration.h"
#include "liaison.h"
#include "mise_en_calcul.h"
#include "mobilite.h"
#include "plateforme.h"
#include "types_liaison.h"

namespace vorta {

namespace {

// An acceleration of the normal above this (m/s²) separates the contact whatever the speeds.
constexpr double acceleration_separation = 1e-6;
// Below this the normal acceleration is taken as 0.1 m/s² for the rebound height.
constexpr double acceleration_rebond_minimale = 0.1;
constexpr double restitution_nulle = 1e-6;
constexpr double hauteur_nulle = 1e-6;
constexpr double approche_minimale = 1e-10;
// A braked relative velocity must exceed this (rad/s or m/s) before its reversal counts.
constexpr double vitesse_frein_nulle = 1e-6;
constexpr double inversion_frein = 2e-6;

int32_t nombre_enregistrements() { return static_cast<int32_t>(mecanisme.mobilites.size()) - 1; }

Tmobilite& mobilite(int32_t i) { return element(mecanisme.mobilites, i, nombre_enregistrements()); }

// Driven motion 1..degre_mobilite on joint j and component c (any component when c is 0), or 0.
int32_t mouvement_de(int32_t j, int32_t c)
{
    for (int32_t i = 1; i <= mecanisme.degre_mobilite; ++i)
        if (mobilite(i).liaison == j && (c == 0 || mobilite(i).composante == c)) return i;
    return 0;
}

// Appends a driven motion on (j, c): free in a dynamic study, uniform otherwise.
void ajoute_mouvement(int32_t j, int32_t c)
{
    const int32_t n = mecanisme.degre_mobilite + 1;
    if (static_cast<int32_t>(mecanisme.mobilites.size()) <= n) mecanisme.mobilites.resize(n + 1);
    auto m = std::make_shared<Tmobilite>(j, c);
    m->type_mouvement =
        mecanisme.type_etude == etude_dynamique ? mouvement_libre : mouvement_uniforme;
    m->vitesse_initiale = liaison_numero(j).qp[courant][c];
    mecanisme.mobilites[n] = std::move(m);
    mecanisme.degre_mobilite = n;
    ++calcul.nb_mobilites_ajoutees;
}

// Takes one driven motion away: the one on joint j (component c, any when 0), else the free
// one whose removal leaves the kinematics determined. True when one was removed.
bool retire_mouvement(int32_t j, int32_t c)
{
    const int32_t n = mecanisme.degre_mobilite;
    if (const int32_t i = mouvement_de(j, c); i > 0) {
        std::swap(mecanisme.mobilites[i], mecanisme.mobilites[n]);
        mecanisme.degre_mobilite = n - 1;
        return true;
    }
    for (int32_t i = n; i >= 1; --i) {
        const Tmobilite& essai = mobilite(i);
        if (essai.type_mouvement != mouvement_libre) continue;
        // The trial solves the kinematics without this motion, which rewrites its rate: kept
        // to drive it again if it cannot be given up. Nothing else is solved again here: the
        // next trial solves from the driven rates, and every caller solves after this.
        double& taux = liaison_numero(essai.liaison).vitesse[courant][essai.composante];
        const double taux_avant = taux;
        std::swap(mecanisme.mobilites[i], mecanisme.mobilites[n]);
        mecanisme.degre_mobilite = n - 1;
        resolution_cinematique(calcul.pas_calcul, true);
        int32_t rang = 0, mobilite_trouvee = 0, hyperstatisme = 0;
        degres_structure(calcul, rang, mobilite_trouvee, hyperstatisme);
        if (mobilite_trouvee == mecanisme.degre_mobilite) return true;
        mecanisme.degre_mobilite = n;
        std::swap(mecanisme.mobilites[i], mecanisme.mobilites[n]);
        taux = taux_avant;
    }
    return false;
}

void liste_effort_normal(Tlsn_liaison& l) { l.inconnues_statiques = {1, 1, 0, 0, 0, 0, 0}; }

}  // namespace

int32_t perte_contact(Tlsn_liaison& l, uint8_t s, bool restaure)
{
    calcul.decollement_en_attente = false;
    l.etat = s;
    l.fixe_inconnues(l_came, l_libre);
    if (mouvement_de(l.numero, 4) > 0) return -1;
    ajoute_mouvement(l.numero, 4);
    transfere_mobilite(l.numero, false);
    recompte_libres();
    l.restitution_courante = l.restitution;
    if (restaure) pas_jusqu_a_position();
    return 0;
}

int32_t reprise_contact(Tlsn_liaison& l)
{
    if (l.etat == etat_en_contact) return 1;
    l.etat = etat_en_contact;
    l.fixe_inconnues(l.type_liaison, l.type_liaison);
    const bool retire = retire_mouvement(l.numero, 4);
    if (retire) --calcul.nb_mobilites_ajoutees;
    recompte_libres();
    resolution_cinematique(calcul.pas_calcul, true);
    liste_effort_normal(l);
    return retire ? 1 : -1;
}

bool test_rebond(const Tlsn_liaison& l, int32_t mode)
{
    Tlsn_liaison& j = const_cast<Tlsn_liaison&>(l);
    const double e = mode == 0 ? l.restitution : 1.0;
    const double vn = j.vitesse_normale(0);
    const double an = j.acceleration_normale(0);
    if (an > acceleration_separation) return true;
    const double g = an >= -acceleration_rebond_minimale ? acceleration_rebond_minimale : -an;
    const double h = (vn * e) * (vn * e) / (2.0 * g);
    if (l.hauteur_rebond_limite > hauteur_nulle && std::abs(l.hauteur_rebond_limite) <= h)
        return true;
    return l.hauteur_rebond_limite < hauteur_nulle &&
           std::abs(l.vitesse_rebond_limite) <= std::abs(vn);
}

void debut_choc(Tlsn_liaison& l, bool premiere)
{
    if (!est_unilaterale(l.type_liaison)) return;
    if (premiere) {
        l.etat_sauve = l.etat;
        l.restitution_courante = l.restitution;
    }
    if (l.etat == etat_impact) {
        if (!test_rebond(l, 0))
            l.restitution_courante = 0.0;
        else if (premiere)
            l.restitution_courante = l.restitution;
    } else if (l.etat == etat_en_contact && std::abs(l.restitution_courante) > restitution_nulle) {
        perte_contact(l, etat_separe, false);
    }
}

int32_t fin_choc(Tlsn_liaison& l)
{
    if (!est_unilaterale(l.type_liaison)) return 1;
    if (l.etat == etat_separe && l.etat_sauve == etat_en_contact) {
        if (l.vitesse_normale(0) > approche_minimale) return 1;
        if (test_rebond(l, 1)) {
            l.etat = etat_impact;
            liste_effort_normal(l);
            calcul.mode_calcul = 16;
            return -1;
        }
        reprise_contact(l);
        return 1;
    }
    if (l.etat == etat_impact) {
        if (std::abs(l.restitution_courante) >= restitution_nulle) {
            l.etat = etat_separe;
            l.inconnues_statiques = {};
        } else {
            reprise_contact(l);
        }
    }
    return 1;
}

bool est_anti_retour(const Tlsn_liaison& l)
{
    return l.type_liaison == l_piv_ar || l.type_liaison == l_glis_ar;
}

int32_t composante_anti_retour(const Tlsn_liaison& l) { return l.type_liaison == l_piv_ar ? 1 : 4; }

int32_t composante_statique_anti_retour(const Tlsn_liaison& l)
{
    return l.type_liaison == l_piv_ar ? 4 : 1;
}

int32_t libere_anti_retour(Tlsn_liaison& l)
{
    l.etat = etat_libre;
    l.fixe_inconnues(l.type_liaison, l.type_liaison);
    const int32_t c = composante_anti_retour(l);
    if (mouvement_de(l.numero, c) > 0) return -1;
    ajoute_mouvement(l.numero, c);
    recompte_libres();
    return 1;
}

int32_t bloque_anti_retour(Tlsn_liaison& l)
{
    if (l.etat == etat_en_contact) return 1;
    l.fixe_inconnues(l_encastr, l_encastr);
    int32_t resultat = 1;
    if (!retire_mouvement(l.numero, 0)) {
        l.etat = etat_libre;
        l.fixe_inconnues(l.type_liaison, l.type_liaison);
        resultat = -1;
    } else {
        l.etat = etat_bloque;
        --calcul.nb_mobilites_ajoutees;
        const int32_t c = composante_anti_retour(l);
        for (const Tcreneau s : {precedent, courant}) {
            l.qp[s][c] = 0.0;
            l.vitesse[s][c] = 0.0;
        }
    }
    recompte_libres();
    resolution_cinematique(calcul.pas_calcul, true);
    return resultat;
}

int32_t bloque_anti_retours()
{
    auto candidats = [](uint8_t etat) {
        std::vector<Tlsn_liaison*> r;
        for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j)
            if (est_anti_retour(liaison_numero(j)) && liaison_numero(j).etat == etat)
                r.push_back(&liaison_numero(j));
        return r;
    };
    if (calcul.numero_position == 0) {
        for (;;) {
            Tlsn_liaison* choisi = nullptr;
            double pire = -1e-6;
            for (Tlsn_liaison* l : candidats(etat_a_bloquer)) {
                const double v = l->sens_anti_retour * l->qp[courant][composante_anti_retour(*l)];
                if (v < pire) {
                    pire = v;
                    choisi = l;
                }
            }
            if (choisi == nullptr) break;
            // A joint that cannot lock is free again: the next most reversed one is tried.
            bloque_anti_retour(*choisi);
        }
        for (Tlsn_liaison* l : candidats(etat_a_bloquer)) l->etat = etat_libre;
        return 1;
    }
    int32_t resultat = 1;
    for (Tlsn_liaison* l : candidats(etat_a_bloquer)) {
        if (bloque_anti_retour(*l) > 0) continue;
        resultat = -1;
        for (Tlsn_liaison* bloque : candidats(etat_bloque)) {
            libere_anti_retour(*bloque);
            if (bloque_anti_retour(*l) > 0) {
                resultat = 1;
                break;
            }
            bloque_anti_retour(*bloque);
        }
    }
    return resultat;
}

int32_t evenement_anti_retour(Tlsn_liaison& l)
{
    constexpr double bande = 0.0001 / 2.0;
    int32_t resultat = 1;
    if (l.etat == etat_a_bloquer) {
        if (calcul.numero_position > 0)
            resultat =
                localise_evenement(l, evenement_vitesse_anti_retour, composante_anti_retour(l),
                                   -bande, bande, calcul.pas_calcul);
        bloque_anti_retours();
    } else if (l.etat == etat_a_liberer) {
        if (calcul.numero_position > 0)
            resultat = localise_evenement(l, evenement_effort_anti_retour,
                                          composante_statique_anti_retour(l), bande, bande,
                                          calcul.pas_calcul);
        libere_anti_retour(l);
    } else {
        return -1;
    }
    calcul.pas_reduit_anti_retour = true;
    return resultat;
}

int32_t inversion_glissement(Tlsn_liaison& l, int32_t c)
{
    const double w_avant = l.vitesse[precedent][c];
    const double w = l.vitesse[courant][c];
    // A motion that comes to rest exactly at the end of the step sticks too: it would never
    // reverse, and the brake would push it back the other way.
    const bool arretee = std::abs(w) <= vitesse_frein_nulle;
    if (std::abs(w_avant) > vitesse_frein_nulle && (w * w_avant < -inversion_frein || arretee)) {
        l.etat = etat_frein_a_bloquer;
        calcul.sous_mode_calcul = 11;
        return 1;
    }
    return 0;
}

namespace {

double grandeur(Tlsn_liaison& l, int32_t k, int32_t c, double& cible, double bande)
{
    switch (k) {
    case evenement_effort_anti_retour: return l.sens_anti_retour * l.effort[courant][c];
    case evenement_vitesse_anti_retour: return l.sens_anti_retour * l.qp[courant][c];
    case evenement_effort_normal: return l.effort_normal_hist[courant];
    case evenement_distance: return l.distance_contact(0);
    case evenement_vitesse: return l.qp[courant][c];
    case evenement_frein_rotation:
    case evenement_frein_translation: return valeur_frein_examine(k, cible, bande);
    default: return 0.0;
    }
}

}  // namespace

int32_t localise_evenement(Tlsn_liaison& l, int32_t k, int32_t c, double a, double b, double& pas)
{
    if (pas_integration(mecanisme, calcul, 0.0) < 0) return -1;
    double cible = a;
    grandeur(l, k, c, cible, b);
    double t_bas = 0.0, t_haut = pas;
    if (pas_integration(mecanisme, calcul, t_haut) < 0) return -1;
    double g_haut = grandeur(l, k, c, cible, b) - cible;
    double g = g_haut;
    double essai = t_haut;
    for (int32_t n = 0;; ++n) {
        // The state after the last halving is not tested: the search has then failed.
        if (n == bissections_max) {
            // Given up: the mechanism is left where the whole step takes it.
            pas_integration(mecanisme, calcul, pas);
            return -1;
        }
        if (std::abs(g) < 1.1 * b) break;
        essai = (t_bas + t_haut) / 2.0;
        if (pas_integration(mecanisme, calcul, essai) < 0) return -1;
        g = grandeur(l, k, c, cible, b) - cible;
        if (g * g_haut <= 0.0) {
            t_bas = essai;
        } else {
            t_haut = essai;
            g_haut = g;
        }
    }
    if (essai != pas && pas_integration(mecanisme, calcul, essai) < 0) return -1;
    pas = essai;
    return 1;
}

int32_t test_adherence(Tlsn_liaison& l, bool localise)
{
    const double d =
        std::abs(l.effort_normal_hist[precedent] - l.effort_normal_hist[courant]) / 1000.0;
    int32_t r = 1;
    if (localise) r = localise_evenement(l, evenement_effort_normal, 0, d, d, calcul.pas_calcul);
    if (r == 1) calcul.decollement_en_attente = true;
    return r;
}

int32_t test_arret_glissement(Tlsn_liaison& l)
{
    try {
        const double v = l.vitesse_glissement[courant];
        const double v_avant = l.vitesse_glissement[precedent];
        l.glisse = signe_tolerance(2.0 * v - v_avant, 0.0) >= 0;
        if (!calcul.avertir_arret_glissement || l.frottement[2] <= 0.0) return 0;
        const int32_t s = signe_tolerance(v - v_avant, 0.0);
        const int32_t s1 = l.signes_glissement[1], s2 = l.signes_glissement[2];
        int32_t resultat = 0;
        if (s1 * s2 < 0 && s2 * s < 0) {
            calcul.avertir_arret_glissement = false;
            const std::string texte =
                "Arrêt du glissement à la position n° " + std::to_string(calcul.numero_position) +
                ".\r\nLa direction de l'effort de contact est indéterminée\r\net il" +
                " est recommandé d'interrompre le calcul.\r\n\r\nCliquez" +
                " sur [Ignorer] pour continuer quand même";
            if (boite_avertissement(texte, avertissement_abandon_ignorer) == mr_abandonner)
                resultat = -1;
        }
        l.signes_glissement[1] = s2;
        l.signes_glissement[2] = s;
        return resultat;
    } catch (...) {
        return 0;
    }
}

}  // namespace vorta
