// The static matrix and its rank, the check of the imposed hyperstatic components and the
// reduction search by relaxing joint kinds in every order of the selected joints.
#include "reduction_hyperstatique.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "choix.h"
#include "echec.h"
#include "liaison.h"
#include "messages.h"
#include "module_state.h"
#include "types_liaison.h"
#include "vecteurs.h"

namespace vorta {

namespace {

// A pivot below this is no pivot: the wrenches are unit forces and moments at lever arms of
// metres, far above it, and what rounding leaves of an eliminated entry far below.
constexpr double pivot_nul = 1e-8;
// The number of orders of more selected joints overflows the 32-bit count of the search.
constexpr int32_t selection_max = 12;

// The search's work state, kept in the calculation record with its solutions.
Trecherche_hyperstatique& recherche = calcul.hyperstatisme;

// The lookup goes by the joint's current kind, so the list changes as soon as the search relaxes
// type_liaison. In the six entries, a code of 0 marks an empty place and a code from 1 to 6 names
// a component.
const Tliste_inconnues& statiques(const Tlsn_liaison& l)
{
    return table_types_liaison[static_cast<size_t>(l.type_liaison)].statiques;
}

// Wrench (force; moment about the origin) of a unit value of static component c of joint l
// on its part 1.
std::array<double, 6> torseur_unitaire(Tlsn_liaison& l, int32_t c)
{
    // Components 1 to 3 are forces and 4 to 6 are moments. A force also gives a moment about the
    // origin through its point of application, so that the columns of different joints can be
    // compared in one frame.
    vecteur_3 force, moment;
    if (c <= 3) {
        // The kind's own force axes without friction: the matrix counts the components a
        // joint transmits, which the friction of a study in progress would tilt (a ring
        // sliding along x would then seem to carry a force along x).
        const double frottement = l.frottement[2];
        l.frottement[2] = 0.0;
        l.axe_effort(c, force);
        l.frottement[2] = frottement;
        moment = vectoriel(l.point_application, force);
    } else {
        l.axe_liaison(c - 3, moment);
        // For this kind, component 6 acts about the normal to axis 1 of side 1 and axis 2 of side
        // 2, in place of the axis just read.
        if (l.type_liaison == l_rect && c == 6) moment = vectoriel(l.axes[1][1], l.axes[2][2]);
        if (l.type_liaison == l_gl_h && c == 4) {
            // Component 4 of this kind couples a moment with a force along axis 1 of side 1: a
            // unit moment goes with a force of -2π / parametre. With parametre 0.01 the force is
            // about -628.3. Its lever arm is taken from the centre on side 2, and the moment it
            // gives about the origin is added to the unit moment.
            const double k = verifie_fini(2.0 * std::numbers::pi / l.parametre);
            for (int i = 1; i <= 3; ++i) force[i] = -k * l.axes[1][1][i];
            l.point_application = l.centres[2];
            const vecteur_3 levier = vectoriel(l.point_application, force);
            for (int i = 1; i <= 3; ++i) moment[i] += levier[i];
        }
    }
    return {force[1], force[2], force[3], moment[1], moment[2], moment[3]};
}

// Sizes the matrix for the current kinds and empties it; the columns come later, as colonne is
// asked for them. Part 1 is the frame and has no equilibrium equations, so 4 parts give 18 rows.
// The unknowns are counted from the kinds' lists, apart from the columns.
void construit_matrice_statique()
{
    Tmatrice_statique& m = recherche.matrice;
    m.nb_equations = 6 * (mecanisme.nb_pieces - 1);
    m.nb_inconnues_liaisons = 0;
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j)
        for (int i = 1; i <= 6; ++i)
            m.nb_inconnues_liaisons += statiques(liaison_numero(j))[i] != 0;
    m.colonnes.clear();
    m.etiquettes.clear();
}

// Finds the column of component c of joint j, or appends a zero one, so that the two parts of a
// joint fill the same column. The index returned is 0-based, while rows start at 1 and entry 0
// stays unused. Appending can move the columns in memory, so a reference to one must not be kept
// across a call.
int32_t colonne(int32_t j, int32_t c)
{
    Tmatrice_statique& m = recherche.matrice;
    for (size_t k = 0; k < m.etiquettes.size(); ++k)
        if (m.etiquettes[k] == std::pair{j, c}) return static_cast<int32_t>(k);
    m.etiquettes.emplace_back(j, c);
    m.colonnes.emplace_back(static_cast<size_t>(m.nb_equations) + 1, 0.0);
    return static_cast<int32_t>(m.colonnes.size()) - 1;
}

// Writes the six equilibrium rows of part p. A joint between parts 2 and 3 is met twice, once for
// each part, and its wrench enters with opposite signs, as action and reaction.
void equations_statiques_piece(int32_t p)
{
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        Tlsn_liaison& l = liaison_numero(j);
        if (l.pieces[1] != p && l.pieces[2] != p) continue;
        const double s = l.pieces[1] == p ? 1.0 : -1.0;
        const Tliste_inconnues& codes = statiques(l);
        for (int i = 1; i <= 6; ++i) {
            if (codes[i] == 0) continue;
            const std::array<double, 6> w = torseur_unitaire(l, codes[i]);
            std::vector<double>& col =
                recherche.matrice.colonnes[static_cast<size_t>(colonne(j, codes[i]))];
            // Part 2 takes rows 1 to 6, part 3 rows 7 to 12. The wrench is about the origin for
            // both parts, so only the sign differs.
            for (int k = 0; k < 6; ++k) col[static_cast<size_t>(6 * (p - 2) + 1 + k)] = s * w[k];
        }
    }
}

// Rebuilds everything from the joints' current kinds and positions; nothing is carried over from
// the previous matrix. The walk starts at part 2 because the row formula has no place for the
// frame.
void remplit_matrice_statique()
{
    construit_matrice_statique();
    for (int32_t p = 2; p <= mecanisme.nb_pieces; ++p) equations_statiques_piece(p);
}

// Rank by elimination with total pivoting, on a copy of the columns.
int32_t rang_matrice_statique(std::vector<std::vector<double>> a, int32_t lignes)
{
    // Here r counts the pivots found. As columns are 0-based and rows 1-based, the next pivot goes
    // to column r and row r + 1. No columns at all gives rank 0.
    const int32_t colonnes = static_cast<int32_t>(a.size());
    int32_t r = 0;
    while (r < colonnes && r < lignes) {
        double max = 0.0;
        int32_t ligne_pivot = 0, colonne_pivot = 0;
        for (int32_t i = r + 1; i <= lignes; ++i)
            for (int32_t c = r; c < colonnes; ++c)
                if (std::fabs(a[static_cast<size_t>(c)][static_cast<size_t>(i)]) > max) {
                    max = std::fabs(a[static_cast<size_t>(c)][static_cast<size_t>(i)]);
                    ligne_pivot = i;
                    colonne_pivot = c;
                }
        // The pivot is the largest entry left, so when it is negligible all the others are too and
        // the rank is settled. This test must also come before the swaps: when no entry exceeds 0,
        // ligne_pivot is still 0, which is no row.
        if (max <= pivot_nul) break;
        std::swap(a[static_cast<size_t>(r)], a[static_cast<size_t>(colonne_pivot)]);
        const size_t ligne = static_cast<size_t>(r + 1);
        // A row is spread over the columns, so exchanging two rows means one swap in each column,
        // whereas two columns are exchanged whole.
        for (auto& col : a) std::swap(col[ligne], col[static_cast<size_t>(ligne_pivot)]);
        const double pivot = a[static_cast<size_t>(r)][ligne];
        for (int32_t i = r + 2; i <= lignes; ++i) {
            const double f = a[static_cast<size_t>(r)][static_cast<size_t>(i)] / pivot;
            if (f == 0.0) continue;
            for (int32_t c = r; c < colonnes; ++c)
                a[static_cast<size_t>(c)][static_cast<size_t>(i)] -=
                    f * a[static_cast<size_t>(c)][ligne];
        }
        ++r;
    }
    return r;
}

int32_t nb_colonnes() { return static_cast<int32_t>(recherche.matrice.colonnes.size()); }

// Relaxes joint j's kind one step towards a less constraining one; true when it changed.
bool degrade_liaison(int32_t j)
{
    // The parameter kept in signe chooses the path where two exist. With 1, l_encastr goes through
    // l_glis, l_p_gl, l_an and l_pt_plan to l_libre; with -1 it goes through l_piv, l_rotule, l_an
    // and l_pt_plan. For any other value l_encastr, l_piv and l_piv_ar stay as they are and the
    // result is false.
    Tlsn_liaison& l = liaison_numero(j);
    const Ttype_liaison avant = l.type_liaison;
    switch (avant) {
    case l_pt_plan:
    case l_pt_cyl:
    case l_pt_cone:
    case l_pt_sph:
    case l_came:
    case l_came_rsg:
    case l_contact:
    case l_eng_cyl:
    case l_eng_con:
    case l_eng_g:
    case l_pign_cr: l.type_liaison = l_libre; break;
    case l_rect:
    case l_an: l.type_liaison = l_pt_plan; break;
    case l_ap_pl: l.type_liaison = l_rect; break;
    case l_rotule:
    case l_p_gl: l.type_liaison = l_an; break;
    case l_piv:
    case l_piv_ar:
        if (l.signe == 1) l.type_liaison = l_p_gl;
        if (l.signe == -1) l.type_liaison = l_rotule;
        break;
    case l_gl_h:
    case l_glis:
    case l_glis_ar: l.type_liaison = l_p_gl; break;
    case l_encastr:
        if (l.signe == 1) l.type_liaison = l_glis;
        if (l.signe == -1) l.type_liaison = l_piv;
        break;
    default: break;
    }
    return l.type_liaison != avant;
}

// Relies on type_origine having been filled by analyse_hyperstatique. type_precedent is reset as
// well, because essai_reduction falls back on it when a relaxation is refused.
void restaure_types()
{
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        Tlsn_liaison& l = liaison_numero(j);
        l.type_liaison = static_cast<Ttype_liaison>(l.type_origine);
        l.type_precedent = l.type_origine;
    }
}

// Stores the joints' present kinds in slot k. The unknown counts are read from recherche.matrice,
// so r must be the rank of that same matrix. With 14 joint unknowns and rank 12 the degree is 2.
// Growing the list can leave slots that no call has filled; presente tells them apart.
void enregistre_solution(int32_t k, int32_t r, const std::vector<int32_t>& ordre)
{
    if (static_cast<int32_t>(recherche.solutions.size()) < k + 1)
        recherche.solutions.resize(static_cast<size_t>(k) + 1);
    Thyper_solution& s = recherche.solutions[static_cast<size_t>(k)];
    s.presente = true;
    s.nb_equations = recherche.matrice.nb_equations;
    s.nb_inconnues = nb_colonnes();
    s.rang = r;
    s.degre = recherche.matrice.nb_inconnues_liaisons - r;
    s.numero = k;
    s.ordre_texte.clear();
    s.types.assign(static_cast<size_t>(mecanisme.nb_liaisons) + 1, l_libre);
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        s.ordre_texte += std::to_string(ordre[static_cast<size_t>(j)]) + ", ";
        s.types[static_cast<size_t>(j)] = liaison_numero(j).type_liaison;
    }
}

// Relaxes the listed joints greedily from position `debut`, each again while its relaxations
// keep the rank; the last rank computed, -1 when none was.
int32_t essai_reduction(int32_t debut, const std::vector<int32_t>& liste)
{
    const int32_t n = recherche.nb_selection;
    if (debut > n) return -1;
    int32_t suivant = debut;
    int32_t r = -1;
    for (int32_t i = debut;; ++i) {
        const int32_t j = liste[static_cast<size_t>(i)];
        if (degrade_liaison(j)) {
            Tlsn_liaison& l = liaison_numero(j);
            r = rang_statique();
            // The relaxation took away a component that the target rank needs, so the joint
            // returns to its last accepted kind. The rank is computed again to bring
            // recherche.matrice back in line with the kinds, and the search moves past this joint.
            if (r < recherche.rang_cible) {
                l.type_liaison = static_cast<Ttype_liaison>(l.type_precedent);
                r = rang_statique();
                suivant = i + 1;
                if (suivant > n) return r;
            } else {
                // As many independent columns as columns: no redundant component is left to
                // remove, so the kinds reached are kept and the trial stops.
                if (r == nb_colonnes()) return r;
                // The relaxation is accepted and becomes the kind to return to if the next one
                // fails.
                l.type_precedent = l.type_liaison;
            }
            essai_reduction(suivant, liste);
        } else if (suivant < n) {
            ++suivant;
            essai_reduction(suivant, liste);
        }
        if (i + 1 >= n) break;
    }
    return r;
}

// Goes through the orders of places k + 1 to n by recursion and rotation. The list is passed by
// value, so the rotations of a deeper level leave the caller's order alone. With two joints, 1 2
// is tried first, then 2 1, and the last rotation restores 1 2.
void permutations_reduction(std::vector<int32_t> liste, int32_t k)
{
    const int32_t n = recherche.nb_selection;
    for (int32_t i = k + 1; i <= n; ++i) {
        if (k < n) permutations_reduction(liste, k + 1);
        // The flag keeps an order from being tried again on the way back up: the deepest level
        // tries it and clears the flag, and a rotation that gives a new order sets it again. It
        // must be true when the search starts, or the first order would be missed.
        if (recherche.premiere_permutation) {
            ++recherche.compteur_permutations;
            // Each order starts from the original kinds, not from those the previous order
            // reached.
            restaure_types();
            const int32_t r = essai_reduction(1, liste);
            if (r >= recherche.rang_cible)
                enregistre_solution(recherche.compteur_permutations, r, liste);
        }
        // Moves the joint at place k + 1 to the end of the selection, place n; the unselected
        // joints behind it do not move. After n - k rotations the list is back as it was.
        std::rotate(liste.begin() + k + 1, liste.begin() + k + 2, liste.begin() + n + 1);
        recherche.premiere_permutation = i < n;
    }
}

bool memes_types(const Thyper_solution& a, const Thyper_solution& b) { return a.types == b.types; }

// Keeps the distinct solutions of degree at most degre_max in slots 1 to the returned count, by
// increasing degree. Slot 0, the mechanism as it was given, is never moved and serves only to drop
// solutions equal to it. Records move whole, so numero still tells which order produced each one.
int32_t trie_solutions(int32_t nb, int32_t degre_max)
{
    std::vector<Thyper_solution>& s = recherche.solutions;
    if (static_cast<int32_t>(s.size()) < nb + 1) s.resize(static_cast<size_t>(nb) + 1);
    const auto rejetee = [degre_max](const Thyper_solution& x) {
        return !x.presente || x.degre > degre_max;
    };
    if (nb < 2) return nb == 1 && rejetee(s[1]) ? 0 : nb;
    for (int32_t i = 0; i < nb - 1; ++i) {
        for (int32_t j = i + 1; j <= nb;) {
            if (rejetee(s[static_cast<size_t>(j)]) ||
                memes_types(s[static_cast<size_t>(j)], s[static_cast<size_t>(i)])) {
                // The last record takes the place of the dropped one and has not been examined
                // yet, so j does not advance.
                std::swap(s[static_cast<size_t>(j)], s[static_cast<size_t>(nb)]);
                --nb;
            } else {
                ++j;
            }
        }
    }
    if (nb >= 1 && rejetee(s[1])) nb = 0;
    for (int32_t i = 1; i < nb; ++i)
        for (int32_t j = i + 1; j <= nb; ++j)
            if (s[static_cast<size_t>(j)].degre < s[static_cast<size_t>(i)].degre)
                std::swap(s[static_cast<size_t>(i)], s[static_cast<size_t>(j)]);
    return nb;
}

int32_t refuse_recherche(const std::string& texte)
{
    affiche_message(texte, mt_avertissement, {bt_ok}, 0);
    return -1;
}

// Selects the joints whose kind may be relaxed and whose parameter is not 0, first in the
// list; the number of orders of the selection, refused when it exceeds the search's count.
std::vector<int32_t> prepare_recherche(const int32_t* parametres)
{
    // The list stays a permutation of the joint numbers, each selected joint being exchanged into
    // the next front place. With 4 joints and 2 and 4 selected, 1 2 3 4 becomes 2 1 3 4, then 2 4
    // 3 1. Entry 0 is only a filler.
    std::vector<int32_t> ordre(static_cast<size_t>(mecanisme.nb_liaisons) + 1);
    for (int32_t j = 0; j <= mecanisme.nb_liaisons; ++j) ordre[static_cast<size_t>(j)] = j;
    recherche.nb_selection = 0;
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        Tlsn_liaison& l = liaison_numero(j);
        // parametres is read from index 1 to nb_liaisons. The value is kept even for a joint that
        // is not selected, and degrade_liaison reads it to choose between two relaxations.
        l.signe = parametres[j];
        // The two ranges depend on the order in which the kinds are declared; a kind inserted
        // between their bounds would become selectable.
        const bool reductible = (l.type_liaison >= l_pt_plan && l.type_liaison <= l_encastr) ||
                                (l.type_liaison >= l_came && l.type_liaison <= l_pign_cr);
        if (!reductible || parametres[j] == 0) continue;
        ++recherche.nb_selection;
        const auto place = std::find(ordre.begin() + 1, ordre.end(), j);
        std::iter_swap(ordre.begin() + recherche.nb_selection, place);
    }
    // Too many orders to count: the export fails and logs it, and says why, since a host that
    // passes any selection would otherwise show an empty list of solutions.
    if (recherche.nb_selection > selection_max) {
        affiche_message("La recherche porte sur " + std::to_string(recherche.nb_selection) +
                            " liaisons ; elle est limitée à " + std::to_string(selection_max) +
                            " liaisons sélectionnées.",
                        mt_avertissement, {bt_ok}, 0);
        throw echec_calcul("Range check error: " + std::to_string(recherche.nb_selection) +
                           " joints selected, at most " + std::to_string(selection_max));
    }
    if (recherche.nb_selection == 0) throw echec_calcul("Range check error: no joint selected");
    return ordre;
}

// Puts every joint's kind from before the search back, however the search ends.
struct garde_types {
    ~garde_types() { restaure_types(); }
};

}  // namespace

// Leaves the matrix filled for the callers that read its columns and counts afterwards; the
// elimination works on a copy. Every call rebuilds the matrix, so a change of kind is taken into
// account at once.
int32_t rang_statique()
{
    remplit_matrice_statique();
    return rang_matrice_statique(recherche.matrice.colonnes, recherche.matrice.nb_equations);
}

// Each imposed component is taken out by zeroing its column, and the rank of the rest is compared
// with the number of columns left: 0 when these are independent, otherwise negative. With 14
// columns of rank 12, two well chosen records leave 12 columns of rank 12, so 0. If both name the
// same component, 13 columns remain for rank 12, so -1.
int32_t compte_composantes_incorrectes()
{
    remplit_matrice_statique();
    Tmatrice_statique& m = recherche.matrice;
    int32_t restantes = nb_colonnes();
    // Records start at index 1. An empty list makes the bound -1, and the loop does not run.
    const int32_t n = std::min<int32_t>(mecanisme.degre_hyperstaticite,
                                        static_cast<int32_t>(mecanisme.hyperstaticites.size()) - 1);
    for (int32_t h = 1; h <= n; ++h) {
        const Thyperstaticite* imposee = mecanisme.hyperstaticites[static_cast<size_t>(h)].get();
        if (imposee == nullptr) continue;
        for (size_t k = 0; k < m.etiquettes.size(); ++k) {
            if (m.etiquettes[k] != std::pair{imposee->liaison, imposee->composante}) continue;
            if (std::all_of(m.colonnes[k].begin(), m.colonnes[k].end(),
                            [](double x) { return x == 0.0; }))
                continue;  // already imposed by another record
            --restantes;
            std::fill(m.colonnes[k].begin(), m.colonnes[k].end(), 0.0);
            break;
        }
    }
    return rang_matrice_statique(m.colonnes, m.nb_equations) - restantes;
}

// Returns the number of solutions kept, or -1 when the search is refused with a message; a null
// parametres or an unusable selection throws instead.
int32_t analyse_hyperstatique(const int32_t* parametres, int32_t degre_max)
{
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        Tlsn_liaison& l = liaison_numero(j);
        l.type_precedent = l.type_origine = l.type_liaison;
    }
    // Must come after the loop that saves the kinds, since its destructor copies type_origine
    // back. From here on the refusals and exceptions restore the kinds too.
    const garde_types garde;
    recherche.solutions.clear();
    recherche.nb_selection = 0;
    recherche.compteur_permutations = 0;
    recherche.premiere_permutation = true;
    std::vector<int32_t> ordre(static_cast<size_t>(mecanisme.nb_liaisons) + 1);
    for (int32_t j = 0; j <= mecanisme.nb_liaisons; ++j) ordre[static_cast<size_t>(j)] = j;
    // Slot 0 is filled before the refusals, so the state of the given mechanism can be read even
    // when no search takes place.
    enregistre_solution(0, rang_statique(), ordre);
    if (mecanisme.nb_liaisons < 2)
        return refuse_recherche(
            "Une seule liaison ne peut pas donner un résultat hyperstatique...");
    if (calcul.nb_chaines_fermees == 0)
        return refuse_recherche(
            "Un mécanisme sans cycle ne peut pas donner un résultat hyperstatique...");
    if (parametres == nullptr) throw echec_calcul(message_hors_limites);
    ordre = prepare_recherche(parametres);
    // The rank with the original kinds is the level every reduction has to keep: relaxing may
    // remove redundant components only.
    recherche.rang_cible = rang_statique();
    permutations_reduction(ordre, 0);
    const int32_t nb = trie_solutions(recherche.compteur_permutations, degre_max);
    recherche.compteur_permutations = 0;
    return nb;
}

// After a search, n is the place in the sorted list, with 0 for the mechanism as given; it is not
// the number of the order. Returns 0 and leaves the record untouched when there is no such
// solution.
int32_t copie_solution_hyperstatique(int32_t n, solution_hyper_struct& solution)
{
    if (n < 0 || n >= static_cast<int32_t>(recherche.solutions.size())) return 0;
    const Thyper_solution& s = recherche.solutions[static_cast<size_t>(n)];
    if (!s.presente) return 0;
    const int32_t entetes[5] = {s.nb_equations, s.nb_inconnues, s.rang, s.degre, s.numero};
    auto* octets = reinterpret_cast<unsigned char*>(&solution);
    std::memcpy(octets, entetes, sizeof(entetes));
    // The record is five 32-bit integers followed by one kind code per joint, so joint 1 is at
    // byte 20 and joint 3 at byte 28. The caller's record must have room for the codes of all the
    // joints.
    for (size_t j = 1; j < s.types.size(); ++j) {
        const int32_t code = code_liaison_hote(s.types[j]);
        std::memcpy(octets + sizeof(entetes) + (j - 1) * sizeof(int32_t), &code, sizeof(code));
    }
    return 1;
}

}  // namespace vorta
