// Shocks. The impact is computed on velocities: the unknowns are every joint's relative twist
// components just after the impact and the impulses of the joints' force components; the
// equations are the velocity closure of the mechanism, the impulse-momentum equations of every
// moving part (its momentum after the impact less the impulses it received equals its momentum
// before) and Newton's law n·v+ = -e (n·v-) at every impacting contact. Passes repeat while a
// contact that was closed comes out approaching (it bounces in its turn).
#include "chocs.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "choix.h"
#include "cinematique.h"
#include "composantes.h"
#include "coordonnees.h"
#include "deroulement.h"
#include "dynamique.h"
#include "echec.h"
#include "effort.h"
#include "etats_contact.h"
#include "evenements.h"
#include "freins.h"
#include "liaison.h"
#include "lois_efforts.h"
#include "messages.h"
#include "mise_en_calcul.h"
#include "mobilite.h"
#include "systeme_global.h"
#include "types_liaison.h"

namespace vorta {

namespace {

Tpiece& piece(int32_t p) { return element(mecanisme.pieces, p, mecanisme.nb_pieces); }

struct inconnue_choc {
    int32_t liaison;  // joint, or load number for an impulse of a load
    int32_t code;     // component code; for a load 0 its force, -1 its moment
    int32_t type;     // 1 twist component after the impact, 2 impulse of a wrench component,
                      // 3 impulse of a load of unknown intensity
};

TEffort& effort(int32_t n) { return element(mecanisme.efforts, n, mecanisme.nb_efforts); }

// The imposed (not free) driven motion on component code of joint j.
bool mouvement_impose(int32_t j, int32_t code)
{
    for (int32_t i = 1; i <= mecanisme.degre_mobilite; ++i) {
        const Tmobilite& m = element(mecanisme.mobilites, i, mecanisme.degre_mobilite);
        if (m.liaison == j && m.composante == code && m.type_mouvement != mouvement_libre)
            return true;
    }
    return false;
}

// The count of imposed hyperstatic components.
int32_t nb_composantes_imposees()
{
    return std::min<int32_t>(mecanisme.degre_hyperstaticite,
                             static_cast<int32_t>(mecanisme.hyperstaticites.size()) - 1);
}

// The value imposed on static component code of joint j.
double valeur_imposee(int32_t j, int32_t code)
{
    for (int32_t h = 1; h <= nb_composantes_imposees(); ++h) {
        const Thyperstaticite* c = mecanisme.hyperstaticites[static_cast<size_t>(h)].get();
        if (c != nullptr && c->liaison == j && c->composante == code) return c->valeur;
    }
    return 0.0;
}

// Logs every driven motion that is not free and whose joint has no kinematic unknown of its
// coordinate: the impact cannot keep it.
void verifie_mouvements_imposes()
{
    for (int32_t i = 1; i <= mecanisme.degre_mobilite; ++i) {
        const Tmobilite& m = element(mecanisme.mobilites, i, mecanisme.degre_mobilite);
        if (m.type_mouvement == mouvement_libre) continue;
        const Tliste_inconnues& liste = liaison_numero(m.liaison).inconnues_cinematiques;
        bool trouvee = false;
        for (int k = 1; k <= 6; ++k) trouvee = trouvee || liste[k] == m.composante;
        if (!trouvee) journal_erreur("matrice_inc_cin_choc");
    }
}

// One impact computation from the velocities the previous pass left.
void calcul_choc()
{
    copie_etat(courant, precedent);
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        Tlsn_liaison& l = liaison_numero(j);
        if (l.type_liaison >= l_pt_plan && l.type_liaison <= l_pt_sph) l.signe = 1;
        if (est_engrenage_dente(l.type_liaison)) l.signe = 1;
        for (int k = 1; k <= 6; ++k) l.qpp[courant][k] = l.qpp[precedent][k];
        if (est_unilaterale(l.type_liaison) && l.etat == etat_impact)
            l.inconnues_statiques = {1, 1, 0, 0, 0, 0, 0};
    }

    verifie_mouvements_imposes();
    // Unknowns: the twist components (those of imposed motions are known), then the impulses.
    std::vector<inconnue_choc> inconnues;
    std::vector<inconnue_choc> imposees;
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        const Tlsn_liaison& l = liaison_numero(j);
        for (int i = 1; i <= 6; ++i)
            if (const int32_t c = l.inconnues_cinematiques[i]; c != 0)
                (mouvement_impose(j, c) ? imposees : inconnues).push_back({j, c, 1});
    }
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        const Tlsn_liaison& l = liaison_numero(j);
        if (l.etat == etat_separe) continue;
        for (int i = 1; i <= 6; ++i)
            if (const int32_t c = l.inconnues_statiques[i]; c != 0) inconnues.push_back({j, c, 2});
    }
    // Loads of unknown intensity (a motor or an actuator holding an imposed motion) act by
    // impulses too, along the directions their laws give now. A brake is never one: a stuck
    // brake is released for the impact.
    if (mecanisme.nb_efforts > 0) calcule_efforts(0.0);
    for (int32_t n = 1; n <= mecanisme.nb_efforts; ++n) {
        const TEffort& e = effort(n);
        if (!effort_inconnu(e.type_effort)) continue;
        if (norme(e.resultante) > direction_effort_nulle) inconnues.push_back({n, 0, 3});
        if (norme(e.moment) > direction_effort_nulle) inconnues.push_back({n, -1, 3});
    }
    auto indice = [&](int32_t j, int32_t code, int32_t type) -> int32_t {
        for (size_t u = 0; u < inconnues.size(); ++u)
            if (inconnues[u].liaison == j && inconnues[u].code == code && inconnues[u].type == type)
                return static_cast<int32_t>(u) + 1;
        return 0;
    };

    // The velocity closure of the cycles and the joints' kinematic rows.
    calcul.nb_equations_cinematiques = nombre_equations_cinematiques(false);
    int32_t nu_cin = 0;
    systeme_cinematique(calcul.matrice_cinematique, calcul.vecteur_cinematique, nu_cin);
    const int32_t ne_cin = calcul.nb_equations_cinematiques;
    int32_t impacts = 0;
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j)
        if (est_unilaterale(liaison_numero(j).type_liaison) &&
            liaison_numero(j).etat == etat_impact)
            ++impacts;
    const int32_t ne = ne_cin + 6 * (mecanisme.nb_pieces - 1) + impacts;
    const int32_t nu = static_cast<int32_t>(inconnues.size());
    matrice_systeme m;
    for (int32_t u = 0; u <= nu; ++u)
        m.push_back(std::make_unique<Mc_bloc_struct>(Mc_bloc_struct{
            std::vector<double>(static_cast<size_t>(ne + nb_entrees_identite + 1), 0.0)}));
    std::vector<double> b(static_cast<size_t>(ne + nb_entrees_identite + 1), 0.0);
    auto coefficient = [&](int32_t u, int32_t e) -> double& {
        return m[static_cast<size_t>(u)]->valeurs[static_cast<size_t>(e)];
    };
    for (int32_t u = 1; u <= nu; ++u) {
        coefficient(u, ne + entree_liaison) = inconnues[static_cast<size_t>(u - 1)].liaison;
        coefficient(u, ne + entree_composante) = inconnues[static_cast<size_t>(u - 1)].code;
        coefficient(u, ne + entree_type) = inconnues[static_cast<size_t>(u - 1)].type;
    }
    // A known twist component moves to the right-hand side of the equations it enters.
    auto colonne = [&](int32_t j, int32_t code, int32_t e, double valeur) {
        if (mouvement_impose(j, code))
            b[static_cast<size_t>(e)] -= valeur * liaison_numero(j).vitesse[courant][code];
        else if (const int32_t u = indice(j, code, 1))
            coefficient(u, e) += valeur;
    };
    for (int32_t r = 1; r <= nu_cin; ++r) {
        const std::vector<double>& record =
            calcul.matrice_cinematique[static_cast<size_t>(r)]->valeurs;
        const auto j = static_cast<int32_t>(record[static_cast<size_t>(ne_cin + entree_liaison)]);
        const auto code =
            static_cast<int32_t>(record[static_cast<size_t>(ne_cin + entree_composante)]);
        for (int32_t e = 1; e <= ne_cin; ++e)
            if (record[static_cast<size_t>(e)] != 0.0)
                colonne(j, code, e, record[static_cast<size_t>(e)]);
    }

    // Impulse-momentum of every moving part.
    int32_t ligne = ne_cin;
    for (int32_t p = 2; p <= mecanisme.nb_pieces; ++p, ligne += 6) {
        const Tpiece& corps = piece(p);
        const matrice_3 i_g = inertie_globale(corps);
        const vecteur_3 g = {{corps.position[4], corps.position[5], corps.position[6]}};
        int32_t courante = 1;
        for (const int32_t j : chemin_depuis_bati(p)) {
            const Tlsn_liaison& l = liaison_numero(j);
            const double s = l.pieces[1] == courante ? 1.0 : -1.0;
            courante = s > 0 ? l.pieces[2] : l.pieces[1];
            for (int i = 1; i <= 6; ++i) {
                const int32_t code = l.inconnues_cinematiques[i];
                if (code == 0) continue;
                vecteur_3 angulaire, lineaire;
                if (est_rotation(code)) {
                    for (int k = 1; k <= 3; ++k) angulaire[k] = s * l.axes[1][code][k];
                    vecteur_3 bras;
                    for (int k = 1; k <= 3; ++k) bras[k] = g[k] - l.centres[2][k];
                    produit_vectoriel(angulaire, bras, lineaire);
                } else {
                    for (int k = 1; k <= 3; ++k)
                        lineaire[k] = s * l.axes[1][axe_translation(code)][k];
                }
                vecteur_3 moment = angulaire;
                produit_matrice_vecteur(moment, i_g, false);
                for (int k = 1; k <= 3; ++k) {
                    colonne(j, code, ligne + k, corps.masse * lineaire[k]);
                    colonne(j, code, ligne + 3 + k, moment[k]);
                }
            }
        }
        for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
            Tlsn_liaison& l = liaison_numero(j);
            if ((l.pieces[1] != p && l.pieces[2] != p) || l.etat == etat_separe) continue;
            for (auto& rangee : l.base_efforts)
                for (double& x : rangee) x = 0.0;
            l.base_statique(p);
            for (int i = 1; i <= 6; ++i) {
                const int32_t code = l.inconnues_statiques[i];
                const int32_t u = code != 0 ? indice(j, code, 2) : 0;
                if (u == 0) continue;
                for (int k = 1; k <= 6; ++k) coefficient(u, ligne + k) -= l.base_efforts[code][k];
            }
        }
        for (int32_t n = 1; n <= mecanisme.nb_efforts; ++n) {
            const TEffort& e = effort(n);
            if (e.piece[1] != p && e.piece[2] != p) continue;
            const double s = e.piece[1] == p ? 1.0 : -1.0;
            vecteur_3 bras = e.point_absolu[e.piece[1] == p ? 1 : 2];
            for (int k = 1; k <= 3; ++k) bras[k] -= g[k];
            if (const int32_t u = indice(n, 0, 3)) {
                const vecteur_3 moment = vectoriel(bras, e.resultante);
                for (int k = 1; k <= 3; ++k) {
                    coefficient(u, ligne + k) -= s * e.resultante[k];
                    coefficient(u, ligne + 3 + k) -= s * moment[k];
                }
            }
            if (const int32_t u = indice(n, -1, 3))
                for (int k = 1; k <= 3; ++k) coefficient(u, ligne + 3 + k) -= s * e.moment[k];
        }
        vecteur_3 omega = {{corps.vitesse[1], corps.vitesse[2], corps.vitesse[3]}};
        produit_matrice_vecteur(omega, i_g, false);
        for (int k = 1; k <= 3; ++k) {
            b[static_cast<size_t>(ligne + k)] += corps.masse * corps.vitesse[k + 3];
            b[static_cast<size_t>(ligne + 3 + k)] += omega[k];
        }
    }

    // Newton's law at every impacting contact.
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        Tlsn_liaison& l = liaison_numero(j);
        if (!est_unilaterale(l.type_liaison) || l.etat != etat_impact) continue;
        ++ligne;
        calcul.second_membre_bloc_travail[1] = 0.0;
        l.prepare_choc(0);
        for (int k = 1; k <= 6; ++k)
            if (l.coefficients_relation[k] != 0.0) colonne(j, k, ligne, l.coefficients_relation[k]);
        b[static_cast<size_t>(ligne)] += calcul.second_membre_bloc_travail[1];
    }

    // The imposed hyperstatic components give their impulses: their values times their
    // coefficients go to the right-hand side, and their records end the list, out of the solve.
    int32_t nb_imposees = 0;
    for (int32_t h = 1; h <= nb_composantes_imposees(); ++h) {
        const Thyperstaticite* c = mecanisme.hyperstaticites[static_cast<size_t>(h)].get();
        if (c == nullptr) continue;
        const int32_t u = indice(c->liaison, c->composante, 2);
        if (u == 0) continue;
        for (int32_t e = 1; e <= ne; ++e)
            b[static_cast<size_t>(e)] -= c->valeur * coefficient(u, e);
        const int32_t fin = nu - nb_imposees;
        echange_inconnues(m, u, fin);
        std::swap(inconnues[static_cast<size_t>(u - 1)], inconnues[static_cast<size_t>(fin - 1)]);
        ++nb_imposees;
    }

    const int32_t resolues = nu - nb_imposees;
    const int32_t rang = triangule_choc(m, b, ne, resolues);
    const std::vector<double> y = retro_substitution(m, b, rang);
    for (int32_t u = 1; u <= nu; ++u) {
        // An unknown past the rank is undetermined: it keeps its value from before the pass.
        if (u > rang && u <= resolues) continue;
        const auto j = static_cast<int32_t>(coefficient(u, ne + entree_liaison));
        const auto code = static_cast<int32_t>(coefficient(u, ne + entree_composante));
        const double x = u > resolues ? valeur_imposee(j, code) : y[static_cast<size_t>(u)];
        switch (static_cast<int32_t>(coefficient(u, ne + entree_type))) {
        case 1: liaison_numero(j).vitesse[courant][code] = x; break;
        case 2: liaison_numero(j).effort[courant][code] = x; break;
        default: {
            // The load's impulse, along its direction.
            TEffort& e = effort(j);
            vecteur_3& direction = code == 0 ? e.resultante : e.moment;
            for (int k = 1; k <= 3; ++k) direction[k] *= x;
            break;
        }
        }
    }
    // The impulses are no step's forces: the normal forces the events measure stay.
    acheve_solution(Tsolution::sur_place);
    Vitesse_absolue();
    derivees_depuis_vitesses(calcul.pas_calcul);
}

}  // namespace

int32_t traitement_choc(Tmecanisme& mecanisme, Tcalcul& calcul)
{
    int32_t passe = 1;
    for (;; ++passe) {
        copie_etat(precedent, courant);
        for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j)
            debut_choc(liaison_numero(j), passe == 1);
        libere_freins_choc(mecanisme, calcul);
        calcul_choc();
        reprend_freins_choc(mecanisme, calcul);
        calcul.mode_calcul = mode_apres_choc;
        bool encore = false;
        for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j)
            if (fin_choc(liaison_numero(j)) < 0) encore = true;
        if (!encore) break;
        if (passe == passes_choc_max) {
            // The contacts keep bouncing within the impact: the last pass's velocities stand.
            calcul.mode_calcul = mode_apres_choc;
            affiche_message("Choc à la position n° " + std::to_string(calcul.numero_position) +
                                " : les rebonds ne se terminent pas après " +
                                std::to_string(passes_choc_max) +
                                " passes ; les vitesses de la dernière passe sont conservées.",
                            mt_avertissement, {bt_ok}, 0);
            for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
                Tlsn_liaison& l = liaison_numero(j);
                if (est_unilaterale(l.type_liaison) && l.etat == etat_impact) {
                    l.etat = etat_separe;
                    l.inconnues_statiques = {};
                }
            }
            break;
        }
    }
    resolution_cinematique(calcul.pas_calcul, true);
    for (int32_t i = 1; i <= mecanisme.degre_mobilite; ++i) {
        const Tmobilite& m = element(mecanisme.mobilites, i, mecanisme.degre_mobilite);
        if (m.type_mouvement == mouvement_libre) continue;
        Tlsn_liaison& l = liaison_numero(m.liaison);
        for (int k = 1; k <= 6; ++k) l.qpp[courant][k] = l.qpp[precedent][k];
    }
    alloue_systeme_global(mecanisme, calcul, mecanisme.degre_hyperstaticite);
    return 1;
}

int32_t relache_apres_choc(Tmecanisme& mecanisme, Tcalcul& calcul)
{
    for (int32_t passe = 1; passe <= mecanisme.nb_liaisons; ++passe) {
        if (analyse_mobilite(mecanisme, calcul, 0.0, false) < 0) return -1;
        if (calcul_efforts_iteratif(mecanisme, calcul, Tsolution::avance, 0.0) < 0) return -1;
        int32_t liberes = 0;
        for (int32_t j = mecanisme.nb_liaisons; j >= 1; --j) {
            Tlsn_liaison& l = liaison_numero(j);
            if (est_unilaterale(l.type_liaison) && l.etat == etat_en_contact &&
                l.test_effort_normal() == 1) {
                l.etat = etat_decollement;
                ++liberes;
            }
        }
        if (liberes == 0) break;
        for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
            Tlsn_liaison& l = liaison_numero(j);
            if (est_unilaterale(l.type_liaison) && l.etat == etat_decollement)
                perte_contact(l, etat_separe, true);
        }
    }
    calcul.mode_calcul = mode_positions;
    pas_jusqu_a_position();
    return 1;
}

}  // namespace vorta
