// Writing the global system of a position: unknown layout, cycle acceleration closure composed
// joint by joint around each cycle, joint relation rows, imposed motions, and the solve loop.
#include "systeme_global.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "chaines.h"
#include "choix.h"
#include "cinematique.h"
#include "composantes.h"
#include "dynamique.h"
#include "echec.h"
#include "effort.h"
#include "etat_analyse.h"
#include "integration.h"
#include "liaison.h"
#include "lois_efforts.h"
#include "messages.h"
#include "module_state.h"
#include "operations_vecteurs.h"
#include "piece.h"
#include "types_liaison.h"
#include "vecteurs.h"

namespace vorta {

namespace {

// A contact force within this of zero gives the contact no sign: 1e-6 N is below any load a
// mechanism carries, and above the rounding of the global solution.
constexpr double force_nulle = 1e-6;
// The force iteration gives up asking after this many passes without settling.
constexpr int32_t passes_efforts_max = 100;
constexpr double degres_par_radian = 57.29577951308232;

// Entry e of record u.
double& entree(matrice_systeme& m, int32_t u, int32_t e)
{
    return m[static_cast<size_t>(u)]->valeurs[static_cast<size_t>(e)];
}

// The entries of record u, read once before a copy writes several of them (a write through
// entree could otherwise be taken for a change of the record's own storage).
double* entrees(matrice_systeme& m, int32_t u) { return m[static_cast<size_t>(u)]->valeurs.data(); }

// Identity entries after the NE equation entries of a record.
int32_t entree_numero() { return calcul.nb_equations_globales + entree_liaison; }
int32_t entree_code() { return calcul.nb_equations_globales + entree_composante; }
int32_t entree_genre() { return calcul.nb_equations_globales + entree_type; }
int32_t entree_marque() { return calcul.nb_equations_globales + entree_mobilite; }

int32_t identite(int32_t u, int32_t entree_identite)
{
    return static_cast<int32_t>(entree(calcul.matrice_globale, u, entree_identite));
}

// Up to this many entries (equations times records) the elimination scans the whole system
// and reads no notes of where the build wrote.
constexpr int64_t entrees_sans_suivi_ecritures = 400;

// Whether the build notes where it writes: the elimination's first search then reads those
// entries only, which saves more than the notes cost from the size on where it reads them (a
// seven-body mechanism's 61 records: 3 to 5 % of its dynamic step).
bool suit_ecritures(int32_t equations, int32_t inconnues)
{
    return static_cast<int64_t>(equations) * inconnues > entrees_sans_suivi_ecritures;
}

// Where the build of the global system wrote something else than +0.0, for the elimination's
// first search; its storage, as that of every other variable of this file, lives in the
// layer's work record (systeme_global_etat.h).
entrees_ecrites& ecrites_globales = travail_analyse.systeme_global.ecrites_globales;

// Notes equations premiere..derniere of records debut..fin as written; kept out of the copies
// loops, which it would otherwise weigh down when nothing is noted.
[[gnu::noinline]] void note_ecrites(int32_t debut, int32_t fin, int32_t premiere, int32_t derniere)
{
    for (int32_t u = debut; u <= fin; ++u) ecrites_globales.note(u, premiere, derniere);
}

// The first row of the parts' equations of the build under way, the identity entries the last
// layout wrote and the current layout's first records: their storage lives in the layer's work
// record.
int32_t& premiere_ligne_pieces = travail_analyse.systeme_global.premiere_ligne_pieces;
int32_t& identites_ecrites = travail_analyse.systeme_global.identites_ecrites;
std::vector<int32_t>& premiere_inconnue_cinematique =
    travail_analyse.systeme_global.premiere_inconnue_cinematique;
std::vector<int32_t>& premiere_inconnue_statique =
    travail_analyse.systeme_global.premiere_inconnue_statique;

// Entries 1..nombre of a table, each checked as element checks it, for the passes that read
// each of them several times; the table's storage.
template <class T>
const std::shared_ptr<T>* table_verifiee(const table_objets<T>& table, int32_t nombre)
{
    for (int32_t n = 1; n <= nombre; ++n) element(table, n, nombre);
    return table.data();
}

// Joint j of a joint table checked by table_verifiee; a number outside the table fails as the
// table's own check fails it.
[[gnu::always_inline]] inline Tlsn_liaison& liaison_verifiee(
    const std::shared_ptr<Tlsn_liaison>* liaisons, int32_t j)
{
    return j >= 1 && j <= mecanisme.nb_liaisons ? *liaisons[j] : liaison_numero(j);
}

}  // namespace

int32_t inconnues_d_effort(const TEffort& effort, bool tous_freins)
{
    switch (effort.type_effort) {
    case effort_fixe_inconnu:
    case effort_lie_inconnu:
        return (norme(effort.resultante_donnee) > direction_effort_nulle ? 1 : 0) +
               (norme(effort.moment_donne) > direction_effort_nulle ? 1 : 0);
    case effort_verin_inconnu:
    case effort_moteur_inconnu: return 1;
    case effort_frein_constant:
    case effort_frein_variable: {
        if (tous_freins) return 1;
        const uint8_t etat = liaison_numero(effort.liaison[1]).etat;
        return (etat == 12 || etat == 13) ? 1 : 0;
    }
    default: return 0;
    }
}

int32_t type_inconnue(int32_t u) { return identite(u, entree_genre()); }

identite_globale identite_inconnue_globale(int32_t u)
{
    return {identite(u, entree_numero()), identite(u, entree_code())};
}

namespace {

using namespace operations;

// Translation of a joint (q4, q5, q6) and its rate on the side-1 axes, in global coordinates.
vecteur_3 translation(const Tlsn_liaison& l, const Tetat_liaison& valeurs)
{
    vecteur_3 d;
    for (int i = 1; i <= 3; ++i) d = plus(d, fois(valeurs[courant][3 + i], l.axes[1][i]));
    return d;
}

// The centre of joint l on the side that carries part p.
const vecteur_3& centre_cote(const Tlsn_liaison& l, int32_t p)
{
    return l.centres[l.cote_piece(p)];
}

// The walk of a cycle, on vectors held as trios.
namespace cycles {

// Angular velocity and velocity-dependent angular acceleration of the part being walked,
// relative to the cycle's start part, and the velocity-dependent acceleration of the point
// reached.
struct parcours_cycle {
    trio omega{};
    trio w{};
    trio acceleration{};
};

// ω and W of a joint's part 1.
struct mouvement_porteur {
    trio omega;
    trio w;
};

// Crosses joint l with sign s: the accumulated angular velocities Ω1..Ω4 (Ω1 on part 1, Ω4 on
// part 2), the velocity-dependent relative angular acceleration Σ q̇m·ȧm, and the new ω and W
// of the part reached. Returns (ω, W) of the joint's part 1.
[[gnu::always_inline]] inline mouvement_porteur traverse_rotations(const Tlsn_liaison& l, int32_t s,
                                                                   parcours_cycle& p)
{
    const trio omega_avant = p.omega;
    const trio w_avant = p.w;
    const double* qp = l.qp[courant];
    const trio a1 = lu(l.jacobien_rotation[1]);
    const trio a2 = lu(l.jacobien_rotation[2]);
    const trio a3 = lu(l.jacobien_rotation[3]);
    trio omega1, omega2, omega3, omega4;
    if (s > 0) {
        omega1 = p.omega;
        omega2 = plus(omega1, fois(qp[1], a1));
        omega3 = plus(omega2, fois(qp[2], a2));
        omega4 = plus(omega3, fois(qp[3], a3));
    } else {
        omega4 = p.omega;
        omega3 = moins(omega4, fois(qp[3], a3));
        omega2 = moins(omega3, fois(qp[2], a2));
        omega1 = moins(omega2, fois(qp[1], a1));
    }
    // Each Cardan axis turns with the body that carries it: ȧm = Ωm × am.
    trio w_relatif{};
    w_relatif = plus(w_relatif, fois(qp[1], vectoriel(omega1, a1)));
    w_relatif = plus(w_relatif, fois(qp[2], vectoriel(omega2, a2)));
    w_relatif = plus(w_relatif, fois(qp[3], vectoriel(omega3, a3)));
    p.omega = s > 0 ? omega4 : omega1;
    p.w = plus(w_avant, fois(s, w_relatif));
    return s > 0 ? mouvement_porteur{omega_avant, w_avant} : mouvement_porteur{p.omega, p.w};
}

// Writes joint l's block of one cycle: rotation coordinate m gives (s·a_m ; s·a_m × (P − C2)),
// translation coordinate m gives (0 ; s·e_m); into the joint's block and, as copie_bloc copies
// it, into its unknowns' records at equations premiere_ligne+1..+6.
void bloc_cycle(Tlsn_liaison& l, int32_t s, const vecteur_3& point_fermeture,
                int32_t premiere_ligne)
{
    const vecteur_3 bras = operations::moins(point_fermeture, l.centres[2]);
    int32_t u = premiere_inconnue_cinematique[static_cast<size_t>(l.numero)];
    const int32_t debut = u;
    for (int k = 1; k <= 6; ++k) {
        const int32_t code = l.inconnues_cinematiques[k];
        if (code == 0) continue;
        vecteur_3 rotation, deplacement;
        torseur_coordonnee(l, code, s, bras, rotation, deplacement);
        // Each value stored in both places as it is made: a copy of the block read back
        // whole would read the stores just made across their bounds, which waits for them.
        double* bloc = l.bloc_cinematique[code];
        double* record = entrees(calcul.matrice_globale, u) + premiere_ligne;
        for (int i = 1; i <= 3; ++i) {
            bloc[i] = record[i] = rotation[i];
            bloc[3 + i] = record[3 + i] = deplacement[i];
        }
        ++u;
    }
    if (ecrites_globales.tenues) note_ecrites(debut, u - 1, premiere_ligne + 1, premiere_ligne + 6);
}

// The sliding term of joint l crossed with sign s, its part 1 turning at (ω1, W1): s times
// W1 × d + ω1 × (ω1 × d) + 2 ω1 × ḋ for its translation d and rate ḋ.
[[gnu::noinline]] trio glissement(const Tlsn_liaison& l, int32_t s, trio omega_1, trio w_1)
{
    const trio d = lu(translation(l, l.q));
    const trio v = lu(translation(l, l.qp));
    const trio terme =
        plus(plus(vectoriel(w_1, d), centripete(omega_1, d)), fois(2.0, vectoriel(omega_1, v)));
    return fois(s, terme);
}

// One cycle at equations premiere_ligne+1..+6: its joints' blocks, in their records too, and the
// velocity-dependent terms of its six equations. A joint's block is written whole for each of
// its kinematic unknowns, the only entries read.
void ecrit_cycle(const chn_struct& cycle, const std::shared_ptr<Tlsn_liaison>* liaisons,
                 int32_t premiere_ligne)
{
    for (double& x : calcul.second_membre_bloc_travail) x = 0.0;
    const int32_t n = cycle.n;
    const Tlsn_liaison& fermeture = liaison_verifiee(liaisons, cycle.liaisons[n + 1]);
    const vecteur_3 point_fermeture = centre_cote(fermeture, cycle.pieces[n]);
    parcours_cycle p;
    for (int32_t m = 1; m <= n; ++m) {
        Tlsn_liaison& l = liaison_verifiee(liaisons, cycle.liaisons[m]);
        const int32_t s = cycle.sens[m] == type_sens::direct ? 1 : -1;
        const auto [omega_1, w_1] = traverse_rotations(l, s, p);
        if (!glissement_neutre(l, en_vecteur(omega_1), en_vecteur(w_1), en_vecteur(p.acceleration)))
            p.acceleration = plus(p.acceleration, glissement(l, s, omega_1, w_1));
        const vecteur_3& sortie = s > 0 ? l.centres[2] : l.centres[1];
        const trio bras = moins(
            lu(centre_cote(liaison_verifiee(liaisons, cycle.liaisons[m + 1]), cycle.pieces[m])),
            lu(sortie));
        p.acceleration =
            plus(p.acceleration, plus(vectoriel(p.w, bras), centripete(p.omega, bras)));
        bloc_cycle(l, s, point_fermeture, premiere_ligne);
    }
    calcul.second_membre_bloc_travail[1] -= p.w.x;
    calcul.second_membre_bloc_travail[2] -= p.w.y;
    calcul.second_membre_bloc_travail[3] -= p.w.z;
    calcul.second_membre_bloc_travail[4] -= p.acceleration.x;
    calcul.second_membre_bloc_travail[5] -= p.acceleration.y;
    calcul.second_membre_bloc_travail[6] -= p.acceleration.z;
}

}  // namespace cycles

using cycles::ecrit_cycle;

void second_membre_bloc(int32_t premiere_ligne)
{
    for (int i = 1; i <= 6; ++i)
        calcul.second_membre_global[premiere_ligne + i] = calcul.second_membre_bloc_travail[i];
}

// The record of joint j's unknown with code c among records premiere..derniere, found by
// their identities, or 0 when it has none there.
[[gnu::always_inline]] inline int32_t inconnue_de(int32_t j, int32_t code, int32_t premiere,
                                                  int32_t derniere)
{
    if (premiere < 1) return 0;
    const int32_t ne = calcul.nb_equations_globales;
    for (int32_t u = premiere; u <= derniere; ++u) {
        const double* identite = entrees(calcul.matrice_globale, u) + ne;
        if (static_cast<int32_t>(identite[entree_liaison]) != j) break;
        if (static_cast<int32_t>(identite[entree_composante]) == code) return u;
    }
    return 0;
}

// The record of joint j's kinematic unknown with code c, or 0 when it has none.
int32_t inconnue_cinematique_de(int32_t j, int32_t code)
{
    return inconnue_de(j, code, premiere_inconnue_cinematique[static_cast<size_t>(j)],
                       calcul.nb_inconnues_cin_globales);
}

// Whether the driven unknowns of the current layout are marked (storage in the layer's work
// record).
bool& mouvements_marques = travail_analyse.systeme_global.mouvements_marques;

void marque_mouvements_pilotes()
{
    mouvements_marques = true;
    for (int32_t i = 1; i <= mecanisme.degre_mobilite; ++i) {
        const Tmobilite& m = element(mecanisme.mobilites, i, mecanisme.degre_mobilite);
        const int32_t u = inconnue_cinematique_de(m.liaison, m.composante);
        if (u == 0) {
            journal_erreur("Matrice_inc_cin");
            continue;
        }
        entree(calcul.matrice_globale, u, entree_marque()) =
            m.type_mouvement == mouvement_libre ? marque_mouvement_libre : marque_mouvement_impose;
    }
}

}  // namespace

const Mc_bloc_ptr* records_cinematiques(const Tlsn_liaison& l, int32_t premiere_ligne)
{
    const int32_t debut = premiere_inconnue_cinematique[static_cast<size_t>(l.numero)];
    if (ecrites_globales.tenues)
        note_ecrites(debut, debut + entrees_non_nulles(l.inconnues_cinematiques) - 1,
                     premiere_ligne + 1, premiere_ligne + 6);
    if (!mouvements_marques) marque_mouvements_pilotes();
    return calcul.matrice_globale.data() + debut;
}

namespace {

void coefficients_relations(const Tlsn_liaison& l, int32_t lignes, int32_t premiere_ligne)
{
    int32_t u = premiere_inconnue_cinematique[static_cast<size_t>(l.numero)];
    const int32_t debut = u;
    for (int i = 1; i <= 6; ++i) {
        const int32_t code = l.inconnues_cinematiques[i];
        if (code == 0) continue;
        double* v = entrees(calcul.matrice_globale, u) + premiere_ligne;
        for (int32_t k = 1; k <= lignes; ++k) v[k] = l.coefficients_acceleration[code][k];
        ++u;
    }
    if (ecrites_globales.tenues)
        note_ecrites(debut, u - 1, premiere_ligne + 1, premiere_ligne + lignes);
}

// Writes the negated static block of joint l (the wrench of each of its static unknowns on
// part p) into its static records at equations premiere_ligne+1..+6.
void coefficients_statiques(Tlsn_liaison& l, int32_t p, int32_t premiere_ligne)
{
    const int32_t debut = premiere_inconnue_statique[static_cast<size_t>(l.numero)];
    l.base_statique_opposee(p, calcul.matrice_globale.data() + debut, premiere_ligne);
    if (ecrites_globales.tenues)
        note_ecrites(debut, debut + entrees_non_nulles(l.inconnues_statiques) - 1,
                     premiere_ligne + 1, premiere_ligne + 6);
}

// The record of joint j's static unknown with code c, or 0 when it has none.
int32_t inconnue_statique_de(int32_t j, int32_t code)
{
    if (j < 1 || j > mecanisme.nb_liaisons) return 0;
    return inconnue_de(j, code, premiere_inconnue_statique[static_cast<size_t>(j)],
                       calcul.nb_inconnues_cin_globales + calcul.nb_inconnues_stat_globales);
}

// Static, mixed and dynamic studies write the parts' equations.
bool avec_equilibre() { return mecanisme.type_etude >= etude_statique; }

void second_membre_lignes(int32_t premiere_ligne, int32_t lignes)
{
    for (int32_t k = 1; k <= lignes; ++k)
        calcul.second_membre_global[premiere_ligne + k] = calcul.second_membre_bloc_travail[k];
}

void remet_signe(Tlsn_liaison& l, int32_t passe_externe, int32_t passe_interne)
{
    if (passe_externe == 0 && est_unilaterale(l.type_liaison) && l.etat >= 3 && l.etat <= 5)
        l.signe = 0;
    if (passe_interne == 0 && est_engrenage_ou_galet(l.type_liaison)) l.signe = 0;
}

// The kinematic and static blocks need no clear: each build writes a joint's kinematic block
// whole for each of its kinematic unknowns before reading it, and clears its static block
// before the joint writes it; none reads another entry.
void efface_joint(Tlsn_liaison& l)
{
    for (double& x : l.effort[courant]) x = 0.0;
}

void efface_enregistrements(matrice_systeme& matrice, int32_t premier, int32_t dernier)
{
    for (int32_t u = premier; u <= dernier; ++u) {
        double* v = entrees(matrice, u);
        std::fill(v + 1, v + calcul.nb_equations_globales + nb_entrees_identite + 1, 0.0);
    }
}

// Clears the global records' equation entries the builds since the last clear may have
// written (the others are still the zeros of the last clear). The identity entries are
// written again, or cleared, by the next layout (inconnues_globales).
void efface_systeme_global()
{
    const int32_t ne = calcul.nb_equations_globales;
    const int32_t lignes = std::min(calcul.lignes_globales_ecrites, ne);
    const int32_t ecrits =
        std::min(calcul.inconnues_globales_ecrites, calcul.nb_inconnues_reservees);
    const presence_elimination& non_nulles = calcul.non_nulles_globales;
    const bool par_bits = calcul.non_nulles_globales_valides && ecrits <= non_nulles.n;
    if (par_bits) {
        // Only the entries the elimination may have left nonzero.
        for (int32_t u = 1; u <= ecrits; ++u) {
            double* v = entrees(calcul.matrice_globale, u);
            const uint64_t* bits =
                non_nulles.bits.data() + static_cast<size_t>(u) * non_nulles.mots;
            for (int32_t w = 0; w < non_nulles.mots; ++w)
                for (uint64_t mot = bits[w]; mot != 0; mot &= mot - 1)
                    v[64 * w + std::countr_zero(mot)] = 0.0;
        }
    } else {
        for (int32_t u = 1; u <= ecrits; ++u)
            std::fill_n(entrees(calcul.matrice_globale, u) + 1, lignes, 0.0);
    }
    calcul.lignes_globales_ecrites = 0;
    calcul.inconnues_globales_ecrites = 0;
    calcul.non_nulles_globales_valides = false;
}

// Records what a build wrote: equations 1..lignes of records 1..inconnues.
void note_ecriture_globale(int32_t lignes, int32_t inconnues)
{
    calcul.lignes_globales_ecrites = std::max(calcul.lignes_globales_ecrites, lignes);
    calcul.inconnues_globales_ecrites = std::max(calcul.inconnues_globales_ecrites, inconnues);
}

// Writes the solved value of record u where its identity says: a coordinate acceleration, a
// wrench component, or the intensity that multiplies a load's unit direction.
void distribue_valeur(int32_t u, double x, const std::shared_ptr<Tlsn_liaison>* liaisons)
{
    const double* identite = entrees(calcul.matrice_globale, u) + calcul.nb_equations_globales;
    const auto numero = static_cast<int32_t>(identite[entree_liaison]);
    const auto code = static_cast<int32_t>(identite[entree_composante]);
    switch (static_cast<int32_t>(identite[entree_type])) {
    case inconnue_cinematique: liaison_verifiee(liaisons, numero).qpp[courant][code] = x; break;
    case inconnue_statique: liaison_verifiee(liaisons, numero).effort[courant][code] = x; break;
    case inconnue_effort: {
        TEffort& effort = element(mecanisme.efforts, numero, mecanisme.nb_efforts);
        vecteur_3& direction = code == 0 ? effort.resultante : effort.moment;
        direction = fois(x, direction);
        break;
    }
    default: break;
    }
}

bool modele_avec_engrenages()
{
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j)
        if (est_engrenage_ou_galet(liaison_numero(j).type_liaison)) return true;
    return false;
}

// Asks the user whether to go on after passes_efforts_max passes: true to stop the position.
bool abandon_non_convergence()
{
    const Tlsn_liaison& premiere = liaison_numero(1);
    const std::string texte =
        "Non convergence du calcul des efforts. Position " +
        std::to_string(calcul.numero_position) +
        "   teta1 = " + nombre_en_texte(premiere.angles_aux[1] * degres_par_radian, 12, 4) +
        "   teta0 = " + nombre_en_texte(premiere.angles_aux[2] * degres_par_radian, 12, 4);
    return affiche_message(texte, mt_information, {bt_ok, bt_annuler}, 0) == mr_annuler;
}

}  // namespace

void dimensionne_systeme_global(int32_t equations, int32_t inconnues, int32_t inconnues_efforts)
{
    calcul.nb_equations_globales = equations;
    calcul.nb_inconnues_reservees = inconnues;
    // The notes' room is made here, never in a step.
    ecrites_globales.vide(inconnues, true);
    ecrites_globales.vide(inconnues, false);
    const size_t entrees = static_cast<size_t>(equations + nb_entrees_identite + 1);
    auto dimensionne = [entrees](matrice_systeme& m, int32_t enregistrements) {
        m.clear();
        for (int32_t u = 0; u <= enregistrements; ++u)
            m.push_back(std::make_unique<Mc_bloc_struct>(
                Mc_bloc_struct{std::vector<double>(entrees, 0.0)}));
    };
    dimensionne(calcul.matrice_globale, inconnues);
    dimensionne(calcul.matrice_efforts_inconnus, inconnues_efforts);
    calcul.second_membre_global.assign(entrees, 0.0);
    calcul.lignes_globales_ecrites = 0;
    calcul.inconnues_globales_ecrites = 0;
    calcul.non_nulles_globales_valides = false;
    identites_ecrites = 0;
    mouvements_marques = false;
}

namespace {

// The global solution's values, kept from one solve to the next (storage in the layer's work
// record).
std::vector<double>& valeurs_globales = travail_analyse.systeme_global.valeurs_globales;

// Back-substitution of the global system and distribution of its values; non_nulles, when
// given, are the entries the elimination just done may have left nonzero.
void resout(Tsolution solution, const presence_elimination* non_nulles)
{
    if (non_nulles != nullptr)
        retro_substitution(calcul.matrice_globale, calcul.second_membre_global, calcul.rang_global,
                           valeurs_globales, *non_nulles);
    else
        retro_substitution(calcul.matrice_globale, calcul.second_membre_global, calcul.rang_global,
                           valeurs_globales);
    // Every joint is read below: the table is checked once.
    const auto* liaisons = table_verifiee(mecanisme.liaisons, mecanisme.nb_liaisons);
    for (int32_t u = 1; u <= calcul.rang_global; ++u)
        distribue_valeur(u, valeurs_globales[static_cast<size_t>(u)], liaisons);
    acheve_solution(solution);
}

}  // namespace

void acheve_solution(Tsolution solution)
{
    const auto* liaisons = table_verifiee(mecanisme.liaisons, mecanisme.nb_liaisons);
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        Tlsn_liaison& l = *liaisons[j];
        if (est_unilaterale(l.type_liaison))
            l.signe = signe_tolerance(l.effort[courant][1], force_nulle);
    }
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j)
        liaisons[j]->mise_a_jour_pas(solution == Tsolution::avance);
}

void resout_global(Tsolution solution) { resout(solution, nullptr); }

void raz_systeme_global(int32_t passe_externe, int32_t passe_interne)
{
    premiere_ligne_pieces = -1;
    for (double& x : calcul.second_membre_bloc_travail) x = 0.0;
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        Tlsn_liaison& l = liaison_numero(j);
        remet_signe(l, passe_externe, passe_interne);
        efface_joint(l);
    }
    efface_enregistrements(calcul.matrice_efforts_inconnus, 1, calcul.nb_inconnues_efforts);
    efface_systeme_global();
    for (double& x : calcul.second_membre_global) x = 0.0;
    calcul.ligne_globale = 0;
}

void ajoute_inconnue(int32_t& compteur, int32_t numero, int32_t type, int32_t code)
{
    ++compteur;
    double* identite = entrees(calcul.matrice_globale, compteur) + calcul.nb_equations_globales;
    identite[entree_liaison] = numero;
    identite[entree_composante] = code;
    identite[entree_type] = type;
    identite[entree_mobilite] = 0.0;
}

namespace {

// The layout's records in turn, each written as ajoute_inconnue writes it.
void dispose_inconnues_en_entier()
{
    int32_t u = 0;
    premiere_inconnue_cinematique.assign(static_cast<size_t>(mecanisme.nb_liaisons) + 1, 0);
    premiere_inconnue_statique.assign(static_cast<size_t>(mecanisme.nb_liaisons) + 1, 0);
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        premiere_inconnue_cinematique[static_cast<size_t>(j)] = u + 1;
        const Tliste_inconnues& codes = liaison_numero(j).inconnues_cinematiques;
        for (int i = 1; i <= 6; ++i)
            if (const int32_t code = codes[i]) ajoute_inconnue(u, j, inconnue_cinematique, code);
    }
    calcul.nb_inconnues_cin_globales = u;
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        premiere_inconnue_statique[static_cast<size_t>(j)] = u + 1;
        const Tliste_inconnues& codes = liaison_numero(j).inconnues_statiques;
        for (int i = 1; i <= 6; ++i)
            if (const int32_t code = codes[i]) ajoute_inconnue(u, j, inconnue_statique, code);
    }
    calcul.nb_inconnues_stat_globales = u - calcul.nb_inconnues_cin_globales;
    for (int32_t e = 1; e <= mecanisme.nb_efforts; ++e) {
        const TEffort& effort = element(mecanisme.efforts, e, mecanisme.nb_efforts);
        const int32_t n = inconnues_d_effort(effort, false);
        for (int32_t k = 0; k < n; ++k) ajoute_inconnue(u, e, inconnue_effort, k);
    }
    calcul.nb_inconnues_globales = u;
    mouvements_marques = false;
    // Every identity entry of records 1..u was written above; those of the records a former
    // layout wrote after them are cleared.
    const int32_t ecrites = std::min(identites_ecrites, calcul.nb_inconnues_reservees);
    for (int32_t v = u + 1; v <= ecrites; ++v) {
        double* identite = calcul.matrice_globale[static_cast<size_t>(v)]->valeurs.data() +
                           calcul.nb_equations_globales;
        std::fill(identite + 1, identite + nb_entrees_identite + 1, 0.0);
    }
    identites_ecrites = u;
}

}  // namespace

void inconnues_globales() { dispose_inconnues_en_entier(); }

namespace {

void axes_cardan(const std::shared_ptr<Tlsn_liaison>* liaisons)
{
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        Tlsn_liaison& l = *liaisons[j];
        const matrice_3& a = l.axes[1];
        double s1, c1, s2, c2;
        l.sinus_cosinus(1, s1, c1);
        l.sinus_cosinus(2, s2, c2);
        l.jacobien_rotation[1] = a[1];
        l.jacobien_rotation[2] = plus(fois(c1, a[2]), fois(s1, a[3]));
        l.jacobien_rotation[3] =
            plus(fois(s2, a[1]), plus(fois(-s1 * c2, a[2]), fois(c1 * c2, a[3])));
    }
}

}  // namespace

void axes_cardan() { axes_cardan(table_verifiee(mecanisme.liaisons, mecanisme.nb_liaisons)); }

namespace {

// Copies joint l's kinematic block into its unknown records at equations premiere_ligne+1..+6.
[[gnu::always_inline]] inline void copie_bloc(const Tlsn_liaison& l, int32_t premiere_ligne)
{
    int32_t u = premiere_inconnue_cinematique[static_cast<size_t>(l.numero)];
    const int32_t debut = u;
    for (int i = 1; i <= 6; ++i) {
        const int32_t code = l.inconnues_cinematiques[i];
        if (code == 0) continue;
        std::memcpy(entrees(calcul.matrice_globale, u) + premiere_ligne + 1,
                    l.bloc_cinematique[code] + 1, 6 * sizeof(double));
        ++u;
    }
    if (ecrites_globales.tenues) note_ecrites(debut, u - 1, premiere_ligne + 1, premiere_ligne + 6);
}

}  // namespace

void Matrice_inc_cin(int32_t premiere_ligne)
{
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j)
        copie_bloc(liaison_numero(j), premiere_ligne);
    marque_mouvements_pilotes();
}

void Matrice_inc_cin(const std::vector<int32_t>& joints, int32_t premiere_ligne)
{
    for (const int32_t j : joints) copie_bloc(liaison_numero(j), premiere_ligne);
    if (!mouvements_marques) marque_mouvements_pilotes();
}

// Each cycle writes the blocks of its own joints only: the other joints' entries in its rows
// are the zeros the clear left there.
void equations_cycles()
{
    const auto* liaisons = table_verifiee(mecanisme.liaisons, mecanisme.nb_liaisons);
    axes_cardan(liaisons);
    for (int32_t c = 1; c <= calcul.nb_chaines_fermees; ++c) {
        const chn_struct& cycle = element(calcul.chaines, c, calcul.nb_chaines);
        ecrit_cycle(cycle, liaisons, calcul.ligne_globale);
        second_membre_bloc(calcul.ligne_globale);
        calcul.ligne_globale += 6;
    }
    if (calcul.nb_chaines_fermees > 0) marque_mouvements_pilotes();
}

void equations_relations()
{
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        Tlsn_liaison& l = liaison_numero(j);
        const int32_t lignes = l.lignes_relation;
        if (lignes <= 0) continue;
        for (auto& ligne : l.coefficients_acceleration)
            for (double& x : ligne) x = 0.0;
        for (double& x : calcul.second_membre_bloc_travail) x = 0.0;
        l.relation_cinematique();
        coefficients_relations(l, lignes, calcul.ligne_globale);
        second_membre_lignes(calcul.ligne_globale, lignes);
        calcul.ligne_globale += lignes;
    }
}

namespace {

// b[e] -= a[e]·x, then a[e] = 0, for e = 1..lignes: the record and the right-hand side are
// told apart (restrict), so that the pairs of entries are worked together.
void substitue_dans(double* __restrict a, double* __restrict b, double x, int32_t lignes)
{
    for (int32_t e = 1; e <= lignes; ++e) {
        b[e] -= a[e] * x;
        a[e] = 0.0;
    }
}

// Moves the known value x of record u's unknown to the right-hand side of equations 1..lignes
// (b[e] -= a[e]·x) and clears the record's entries there.
void substitue(int32_t u, double x, int32_t lignes)
{
    substitue_dans(entrees(calcul.matrice_globale, u), calcul.second_membre_global.data(), x,
                   lignes);
}

}  // namespace

void mouvements_imposes()
{
    const int32_t ecrites = std::min(calcul.ligne_globale, calcul.nb_equations_globales);
    for (int32_t u = 1; u <= calcul.nb_inconnues_cin_globales; ++u) {
        if (entree(calcul.matrice_globale, u, entree_marque()) != marque_mouvement_impose) continue;
        const Tlsn_liaison& l = liaison_numero(identite(u, entree_numero()));
        const int32_t code = identite(u, entree_code());
        const double acceleration = l.qpp[courant][code];
        // The equations after the last one written are +0.0 in the record and in the
        // right-hand side, which the substitution leaves as they are.
        substitue(u, acceleration, ecrites);
    }
}

void equations_pieces()
{
    // The parts' inertia terms share their walks from the frame while the pass lasts (a single
    // moving part has none to share).
    struct passe_pieces {
        explicit passe_pieces(bool dynamique) : ouverte(dynamique)
        {
            if (ouverte) partage_parcours(true);
        }
        ~passe_pieces()
        {
            if (ouverte) partage_parcours(false);
        }
        passe_pieces(const passe_pieces&) = delete;
        passe_pieces& operator=(const passe_pieces&) = delete;
        bool ouverte;
    } passe(mecanisme.type_etude == etude_dynamique && mecanisme.nb_pieces > 2);
    premiere_ligne_pieces = calcul.ligne_globale;
    // Each part reads every joint and load: they are checked in their tables once.
    const bool avec_pieces = mecanisme.nb_pieces >= 2;
    const auto* liaisons =
        avec_pieces ? table_verifiee(mecanisme.liaisons, mecanisme.nb_liaisons) : nullptr;
    const auto* efforts =
        avec_pieces ? table_verifiee(mecanisme.efforts, mecanisme.nb_efforts) : nullptr;
    for (int32_t p = 2; p <= mecanisme.nb_pieces; ++p) {
        for (double& x : calcul.second_membre_bloc_travail) x = 0.0;
        const int32_t ligne = calcul.ligne_globale;
        for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
            Tlsn_liaison& l = *liaisons[j];
            if (l.pieces[1] != p && l.pieces[2] != p) continue;
            // The wrench of each static unknown is written whole, and only those are read; the
            // other rows keep their zeros.
            coefficients_statiques(l, p, ligne);
            l.amortissement_visqueux(p, calcul.second_membre_bloc_travail);
        }
        for (int32_t e = 1; e <= mecanisme.nb_efforts; ++e) {
            const TEffort& effort = *efforts[e];
            if (effort.piece[1] != p && effort.piece[2] != p) continue;
            if (!contribution_effort(effort, p, ligne, true))
                throw echec_calcul(message_hors_limites);
        }
        if (mecanisme.type_etude == etude_dynamique) termes_inertie(p, ligne);
        second_membre_bloc(ligne);
        calcul.ligne_globale += 6;
    }
}

void inconnues_efforts()
{
    const int32_t premier = calcul.nb_inconnues_cin_globales + calcul.nb_inconnues_stat_globales;
    const int32_t n = calcul.nb_inconnues_globales - premier;
    // Negated as 0 - x, so that a zero stays +0.0 (see coefficients_statiques). The equations
    // after the last one written are left out of the elimination: they are not copied.
    const int32_t ne = calcul.nb_equations_globales;
    const int32_t ecrites = std::min(calcul.ligne_globale, ne);
    for (int32_t i = 1; i <= n; ++i) {
        double* v = entrees(calcul.matrice_globale, premier + i);
        const double* w = entrees(calcul.matrice_efforts_inconnus, i);
        for (int32_t e = 1; e <= ecrites; ++e) v[e] = 0.0 - w[e];
        if (ecrites_globales.tenues) note_ecrites(premier + i, premier + i, 1, ecrites);
        for (int32_t e = ne + 1; e <= ne + nb_entrees_identite; ++e) v[e] = 0.0 - w[e];
    }
}

namespace {

// substitue for static record u of joint l. The parts' equations of this build wrote the
// record in the rows of the joint's moving parts alone, and the clear left +0.0 everywhere
// else: there b − (+0.0)·x is b bit for bit when x is finite and not negative (nor −0.0), so
// those rows are left as they are; otherwise every row is substituted.
void substitue_statique(const Tlsn_liaison& l, int32_t u, double x)
{
    const int32_t ne = calcul.nb_equations_globales;
    const bool par_pieces = premiere_ligne_pieces >= 0 && std::isfinite(x) && !std::signbit(x);
    if (!par_pieces) {
        substitue(u, x, ne);
        return;
    }
    double* a = entrees(calcul.matrice_globale, u);
    double* b = calcul.second_membre_global.data();
    for (const int32_t p : {l.pieces[1], l.pieces[2]}) {
        if (p < 2 || p > mecanisme.nb_pieces) continue;
        const int32_t debut = premiere_ligne_pieces + 6 * (p - 2);
        if (debut + 6 > ne) {
            substitue(u, x, ne);
            return;
        }
        substitue_dans(a + debut, b + debut, x, 6);
    }
}

}  // namespace

void composantes_imposees()
{
    const int32_t n = std::min<int32_t>(mecanisme.degre_hyperstaticite,
                                        static_cast<int32_t>(mecanisme.hyperstaticites.size()) - 1);
    for (int32_t h = 1; h <= n; ++h) {
        const Thyperstaticite* imposee = mecanisme.hyperstaticites[static_cast<size_t>(h)].get();
        if (imposee == nullptr) continue;
        const int32_t u = inconnue_statique_de(imposee->liaison, imposee->composante);
        if (u == 0) continue;
        Tlsn_liaison& l = liaison_numero(imposee->liaison);
        l.effort[courant][imposee->composante] = imposee->valeur;
        substitue_statique(l, u, imposee->valeur);
    }
}

namespace {

// The equations and records a build of the global system wrote.
struct ecriture_globale {
    int32_t equations;
    int32_t inconnues;
};

// Builds the global system of the current position and notes what it wrote.
ecriture_globale construit_global(double pas)
{
    inconnues_globales();
    // Without the parts' equations the static and load records are zero: they can hold no
    // pivot and keep their places, so the elimination leaves them out.
    const int32_t inconnues =
        avec_equilibre() ? calcul.nb_inconnues_globales : calcul.nb_inconnues_cin_globales;
    // The writes are noted for the elimination's first search of a large system.
    ecrites_globales.vide(calcul.nb_inconnues_reservees,
                          suit_ecritures(calcul.nb_equations_globales, inconnues));
    try {
        equations_cycles();
        equations_relations();
        if (avec_equilibre()) {
            if (mecanisme.nb_efforts > 0) calcule_efforts(pas);
            equations_pieces();
            inconnues_efforts();
            composantes_imposees();
        }
        if (mecanisme.type_etude >= etude_cinematique) mouvements_imposes();
    } catch (...) {
        // A build stopped halfway wrote rows its notes do not name: the next clear takes the
        // whole system.
        calcul.non_nulles_globales_valides = false;
        note_ecriture_globale(calcul.nb_equations_globales, calcul.nb_inconnues_reservees);
        throw;
    }
    // The equations after the last one written (the parts' in a kinematic study) are zero in
    // every record: they can hold no pivot and no step changes them, so the elimination leaves
    // them out.
    const int32_t ecrites = std::min(calcul.ligne_globale, calcul.nb_equations_globales);
    // No build writes an equation after the last one written.
    note_ecriture_globale(ecrites, inconnues);
    return {ecrites, inconnues};
}

}  // namespace

void calcul_efforts(Tsolution solution, double pas)
{
    const ecriture_globale ecrit = construit_global(pas);
    // The clear that follows may keep to the entries the elimination reports when it covered
    // every equation and record written since the last clear (all of them are then zeros or
    // in its report); a failure inside leaves the full clear.
    const bool couvre = ecrit.equations == calcul.lignes_globales_ecrites &&
                        ecrit.inconnues == calcul.inconnues_globales_ecrites;
    calcul.non_nulles_globales_valides = false;
    calcul.rang_global =
        triangule_global(calcul.matrice_globale, calcul.second_membre_global, ecrit.equations,
                         ecrit.inconnues, calcul.non_nulles_globales, &ecrites_globales);
    calcul.non_nulles_globales_valides = couvre;
    if (calcul.numero_position >= 0) resout(solution, &calcul.non_nulles_globales);
    Acceleration_absolue();
}

int32_t calcul_efforts_iteratif(Tmecanisme& mecanisme, Tcalcul& calcul, Tsolution solution,
                                double pas)
{
    const bool engrenages = modele_avec_engrenages();
    int32_t passes = 0;
    for (int32_t passe = 0;; ++passe) {
        calcul.efforts_convergents = true;
        raz_systeme_global(passe, 0);
        calcul_efforts(solution, pas);
        if (engrenages) {
            raz_systeme_global(passe, 1);
            calcul_efforts(solution, pas);
        }
        ++passes;
        if (calcul.nb_liaisons_frottement == 0 || (passe >= 1 && calcul.efforts_convergents)) break;
        if (passes >= passes_efforts_max) {
            if (abandon_non_convergence()) return -1;
            break;
        }
    }
    return calcul.rang_global;
}

}  // namespace vorta
