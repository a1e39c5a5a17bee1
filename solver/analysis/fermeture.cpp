// Loop-closure position solver: the Newton iteration whose loop products carry their gradient
// with respect to every closure unknown. The chain geometry and the placing of the frames along
// the chains are in placement_chaines.cpp.
#include "fermeture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <span>
#include <typeinfo>
#include <utility>

#include "attaches.h"
#include "chaines.h"
#include "cinematique.h"
#include "composantes.h"
#include "coordonnees.h"
#include "etat_analyse.h"
#include "fermeture_partage.h"
#include "liaison.h"
#include "module_state.h"
#include "piece.h"
#include "relations.h"
#include "vecteurs.h"

namespace vorta {

void tient_liaisons()
{
    liaisons_tenues.resize(static_cast<size_t>(mecanisme.nb_liaisons) + 1);
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) liaisons_tenues[j] = &liaison_numero(j);
}

namespace {

// A closed loop's rotation is the identity, whose three diagonal terms differ from 1 by the
// square of the residual angles: a loop whose equations are met while a diagonal term is
// this far below 1 has closed turned over (a half-turn also zeroes the three residual terms).
constexpr double ecart_diagonale_retournee = 1e-3;

using colonne_boucle = etat_fermeture::colonne_boucle;
using inconnue_propre = etat_fermeture::inconnue_propre;
using traversee = etat_fermeture::traversee;
using boucle_fermee = etat_fermeture::boucle_fermee;

// A loop's value column before its first joint, the identity and no translation: copied from
// here, the column is written sixteen bytes at a time (its fill with zeros compiled to a string
// store, slow to start, before the diagonal was written).
const colonne_boucle colonne_depart = {{{{{1.0, 0.0, 0.0}}, {{0.0, 1.0, 0.0}}, {{0.0, 0.0, 1.0}}}},
                                       {}};

// Entry k (0..5) of the six closure terms of a column: rotation terms (1,3), (2,1), (3,2),
// then the translation.
void termes_colonne(const colonne_boucle& c, double (&t)[6])
{
    t[0] = c.r[1][3];
    t[1] = c.r[2][1];
    t[2] = c.r[3][2];
    const vecteur_3 p = lu_par_composantes(c.p);
    t[3] = p[1];
    t[4] = p[2];
    t[5] = p[3];
}

// The rows lignes_non_nulles follows: 1..63, row e at bit e of one word.
constexpr int32_t lignes_suivies_max = 63;

// The storage lives in the analysis layer's work record (fermeture_etat.h); each name is bound
// to its field once. The joints held, their derivatives and the walks' validity, which the
// placing reads too, are bound in fermeture_partage.h.
matrice_systeme& systeme_fermeture = travail_analyse.fermeture.systeme_fermeture;
std::vector<double>& second_membre_fermeture = travail_analyse.fermeture.second_membre_fermeture;
std::vector<inconnue_fermeture>& inconnues = travail_analyse.fermeture.inconnues;
std::vector<std::vector<int32_t>>& inconnues_par_liaison =
    travail_analyse.fermeture.inconnues_par_liaison;
std::vector<inconnue_fermeture>& gardees = travail_analyse.fermeture.gardees;
std::vector<int32_t>& position_composante = travail_analyse.fermeture.position_composante;
std::vector<int32_t>& nouvelle_position = travail_analyse.fermeture.nouvelle_position;
std::vector<std::array<int32_t, 4>>& propres_par_liaison =
    travail_analyse.fermeture.propres_par_liaison;
std::vector<inconnue_propre>& rotations_propres = travail_analyse.fermeture.rotations_propres;
std::vector<inconnue_propre>& translations_propres = travail_analyse.fermeture.translations_propres;
std::vector<boucle_fermee>& boucles = travail_analyse.fermeture.boucles;
std::vector<traversee>& traversees = travail_analyse.fermeture.traversees;
std::vector<int32_t>& colonnes_tournees = travail_analyse.fermeture.colonnes_tournees;
std::vector<int32_t>& ordre_colonnes = travail_analyse.fermeture.ordre_colonnes;
std::vector<uint8_t>& colonnes_actives = travail_analyse.fermeture.colonnes_actives;
bool& liaisons_simples = travail_analyse.fermeture.liaisons_simples;
bool& reperes_entre_passes = travail_analyse.fermeture.reperes_entre_passes;
std::vector<colonne_boucle>& grille = travail_analyse.fermeture.grille;
std::vector<double*>& entrees_records = travail_analyse.fermeture.entrees_records;
uint64_t& lignes_non_nulles = travail_analyse.fermeture.lignes_non_nulles;
bool& lignes_suivies = travail_analyse.fermeture.lignes_suivies;
bool& lignes_suivies_permises = travail_analyse.fermeture.lignes_suivies_permises;
int32_t& capacite_equations = travail_analyse.fermeture.capacite_equations;
int32_t& inconnues_dimensionnees = travail_analyse.fermeture.inconnues_dimensionnees;
entrees_ecrites& ecrites_fermeture = travail_analyse.fermeture.ecrites_fermeture;
presence_elimination& non_nulles_fermeture = travail_analyse.fermeture.non_nulles_fermeture;
bool& non_nulles_fermeture_valides = travail_analyse.fermeture.non_nulles_fermeture_valides;
std::vector<double>& systeme_plat = travail_analyse.fermeture.systeme_plat;
std::vector<int32_t>& colonnes_plates = travail_analyse.fermeture.colonnes_plates;
bool& elimination_plate_permise = travail_analyse.fermeture.elimination_plate_permise;
int64_t& passes_plates = travail_analyse.fermeture.passes_plates;
std::vector<double>& corrections = travail_analyse.fermeture.corrections;
std::vector<std::array<double, 7>>& coordonnees_newton =
    travail_analyse.fermeture.coordonnees_newton;
std::vector<std::array<double, 7>>& coordonnees_pas = travail_analyse.fermeture.coordonnees_pas;

matrice_3 produit(const matrice_3& a, const matrice_3& b)
{
    matrice_3 c;
    produit_matrices_3(a, b, c, false, false);
    return c;
}

// The entries of a·b that the closure rows read, (1,3), (2,1) and (3,2), with diagonale the
// diagonal as well, each summed as the full product sums it; c's other entries are left as
// they were (no row reads them once the loop's last joint is crossed).
void produit_termes(const matrice_3& a, const matrice_3& b, matrice_3& c, bool diagonale)
{
    auto terme = [&](int i, int k) {
        return a[i][1] * b[1][k] + a[i][2] * b[2][k] + a[i][3] * b[3][k];
    };
    const double t13 = terme(1, 3), t21 = terme(2, 1), t32 = terme(3, 2);
    if (diagonale) {
        const double t11 = terme(1, 1), t22 = terme(2, 2), t33 = terme(3, 3);
        c[1][1] = t11;
        c[2][2] = t22;
        c[3][3] = t33;
    }
    c[1][3] = t13;
    c[2][1] = t21;
    c[3][2] = t32;
}

// The closure unknowns: the determined columns of the kinematic system, then one extra
// unknown per flexible link (component 0) and per 3-D elastic link (component 5).
template <class F>
void pour_chaque_inconnue(F&& f)
{
    for (int32_t u = 1; u <= calcul.rang_cinematique; ++u) {
        const auto identite = identite_colonne(u);
        f(identite.liaison, identite.composante);
    }
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        const auto t = liaison_numero(j).type_liaison;
        if (t == l_lien_fl)
            f(j, 0);
        else if (t == l_lien_3d)
            f(j, 5);
    }
}

// Whether the kept unknowns and their lists by joint are those of the current reduction.
bool inconnues_a_jour()
{
    if (static_cast<int32_t>(inconnues_par_liaison.size()) != mecanisme.nb_liaisons + 1)
        return false;
    const int32_t gardees = static_cast<int32_t>(inconnues.size()) - 1;
    int32_t n = 0;
    bool memes = true;
    pour_chaque_inconnue([&](int32_t numero, int32_t composante) {
        ++n;
        memes = memes && n <= gardees && inconnues[n].liaison == numero &&
                inconnues[n].composante == composante;
    });
    return memes && n == gardees;
}

int32_t nombre_inconnues() { return static_cast<int32_t>(inconnues.size()) - 1; }

// Sorts every joint's closure unknowns into those the loop products follow: its rotations,
// with the derivatives they ask for, and its translations.
void classe_inconnues_par_liaison()
{
    const int32_t nl = mecanisme.nb_liaisons;
    derivees_par_liaison.assign(nl + 1, aucune_derivee);
    propres_par_liaison.assign(nl + 1, {0, 0, 0, 0});
    rotations_propres.clear();
    translations_propres.clear();
    for (int32_t j = 1; j <= nl; ++j) {
        auto& bornes = propres_par_liaison[j];
        bornes[0] = static_cast<int32_t>(rotations_propres.size());
        bornes[2] = static_cast<int32_t>(translations_propres.size());
        for (int32_t u : inconnues_par_liaison[j]) {
            const int32_t code = inconnues[u].composante;
            if (est_rotation(code)) {
                derivees_par_liaison[j] |= derivee_rotation(code);
                rotations_propres.push_back({u, code});
            } else if (est_translation(code)) {
                translations_propres.push_back({u, axe_translation(code)});
            }
        }
        bornes[1] = static_cast<int32_t>(rotations_propres.size());
        bornes[3] = static_cast<int32_t>(translations_propres.size());
    }
}

// Works out every closed chain's walk, following the columns each crossing makes active as
// the loop products do.
void etablit_parcours()
{
    const int32_t n = nombre_inconnues();
    boucles.clear();
    traversees.clear();
    colonnes_tournees.clear();
    ordre_colonnes.clear();
    if (static_cast<int32_t>(grille.size()) < n + 1) grille.resize(n + 1);
    std::vector<uint8_t>& active = colonnes_actives;
    active.assign(n + 1, 0);
    for (int32_t a = 1; a <= calcul.nb_chaines_fermees; ++a) {
        const chn_struct& chaine = element(calcul.chaines, a, calcul.nb_chaines);
        if (!chaine.fermee) continue;
        boucle_fermee b;
        b.chaine = a;
        b.premiere = static_cast<int32_t>(traversees.size());
        b.colonnes = static_cast<int32_t>(ordre_colonnes.size());
        auto active_colonne = [&](int32_t u) {
            if (active[u] != 0) return;
            active[u] = 1;
            ordre_colonnes.push_back(u);
        };
        auto active_translations = [&](int32_t numero) {
            const auto& bornes = propres_par_liaison[numero];
            for (int32_t i = bornes[2]; i < bornes[3]; ++i)
                active_colonne(translations_propres[i].u);
        };
        for (int32_t m = 1; m <= chaine.n; ++m) {
            traversee t;
            t.numero = chaine.liaisons[m];
            t.piece = chaine.pieces[m];
            t.direct = chaine.sens[m] == direct;
            t.derivees = derivees_par_liaison[t.numero];
            t.c_identite = est_identite(chaine.matrices[t.piece]);
            t.termes_seuls = t.c_identite && m == chaine.n;
            const auto& bornes = propres_par_liaison[t.numero];
            auto propre = [&](int32_t u) {
                for (int32_t i = bornes[0]; i < bornes[1]; ++i)
                    if (rotations_propres[i].u == u) return true;
                for (int32_t i = bornes[2]; i < bornes[3]; ++i)
                    if (translations_propres[i].u == u) return true;
                return false;
            };
            t.tournees = static_cast<int32_t>(colonnes_tournees.size());
            for (int32_t i = b.colonnes; i < static_cast<int32_t>(ordre_colonnes.size()); ++i)
                if (!propre(ordre_colonnes[i])) colonnes_tournees.push_back(ordre_colonnes[i]);
            t.fin_tournees = static_cast<int32_t>(colonnes_tournees.size());
            for (int32_t i = bornes[0]; i < bornes[1]; ++i) active_colonne(rotations_propres[i].u);
            active_translations(t.numero);
            t.actives = static_cast<int32_t>(ordre_colonnes.size()) - b.colonnes;
            const int32_t suivante = chaine.liaisons[m + 1];
            if (liaison_numero(suivante).pieces[1] == t.piece) {
                t.suivante = suivante;
                active_translations(suivante);
            }
            traversees.push_back(t);
        }
        b.fin = static_cast<int32_t>(traversees.size());
        b.fin_colonnes = static_cast<int32_t>(ordre_colonnes.size());
        // A translation column is written one entry at a time from zero; the others whole.
        b.translations = b.fin_colonnes;
        for (int32_t i = b.colonnes; i < b.fin_colonnes; ++i) {
            const int32_t u = ordre_colonnes[i];
            if (est_translation(inconnues[u].composante)) ordre_colonnes.push_back(u);
        }
        b.fin_translations = static_cast<int32_t>(ordre_colonnes.size());
        for (int32_t i = b.colonnes; i < b.fin_colonnes; ++i) active[ordre_colonnes[i]] = 0;
        boucles.push_back(b);
    }
    liaisons_simples = true;
    reperes_entre_passes = false;
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        const Tlsn_liaison& l = liaison_numero(j);
        if (typeid(l) != typeid(Tlsn_liaison) || l.position_sur_reperes) liaisons_simples = false;
        if (l.position_sur_reperes) reperes_entre_passes = true;
    }
    if (liaisons_simples)
        for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
            Tlsn_liaison& l = liaison_numero(j);
            std::fill(std::begin(l.coefficients_relation), std::end(l.coefficients_relation), 0.0);
        }
    parcours_valide = true;
}

// Components a closure unknown may have (0 to 6), and the place of (joint, component) in
// position_composante.
constexpr int32_t composantes_par_liaison = 8;

// Whether the kept unknowns are those of inconnues in another order; nouvelle_position then
// gives each kept unknown's place among them.
bool memes_inconnues_permutees()
{
    const int32_t n = static_cast<int32_t>(inconnues.size()) - 1;
    if (static_cast<int32_t>(gardees.size()) - 1 != n) return false;
    const int32_t nl = mecanisme.nb_liaisons;
    position_composante.assign(static_cast<size_t>(nl + 1) * composantes_par_liaison, 0);
    auto cle = [nl](const inconnue_fermeture& i) -> int32_t {
        if (i.liaison < 1 || i.liaison > nl || i.composante < 0 ||
            i.composante >= composantes_par_liaison)
            return -1;
        return i.liaison * composantes_par_liaison + i.composante;
    };
    for (int32_t u = 1; u <= n; ++u) {
        const int32_t c = cle(inconnues[u]);
        if (c < 0 || position_composante[c] != 0) return false;
        position_composante[c] = u;
    }
    nouvelle_position.assign(n + 1, 0);
    for (int32_t u = 1; u <= n; ++u) {
        const int32_t c = cle(gardees[u]);
        if (c < 0 || position_composante[c] == 0) return false;
        nouvelle_position[u] = position_composante[c];
        position_composante[c] = 0;
    }
    return true;
}

// The walks renumbered after the same unknowns came in another order: every column they
// name takes its unknown's new place (the order in which a crossing goes through its columns
// changes nothing, each column's products being its own).
void renumerote_parcours()
{
    for (int32_t& u : colonnes_tournees) u = nouvelle_position[u];
    for (int32_t& u : ordre_colonnes) u = nouvelle_position[u];
    for (inconnue_propre& i : rotations_propres) i.u = nouvelle_position[i.u];
    for (inconnue_propre& i : translations_propres) i.u = nouvelle_position[i.u];
}

void etablit_inconnues()
{
    if (inconnues_a_jour()) {
        if (!parcours_valide) etablit_parcours();
        return;
    }
    gardees.swap(inconnues);
    inconnues.assign(1, {});
    pour_chaque_inconnue([](int32_t numero, int32_t composante) {
        inconnues.push_back({numero, composante});
    });
    if (static_cast<int32_t>(inconnues_par_liaison.size()) == mecanisme.nb_liaisons + 1)
        for (auto& liste : inconnues_par_liaison) liste.clear();
    else
        inconnues_par_liaison.assign(mecanisme.nb_liaisons + 1, {});
    for (int32_t u = 1; u < static_cast<int32_t>(inconnues.size()); ++u) {
        const int32_t j = inconnues[u].liaison;
        if (j >= 1 && j <= mecanisme.nb_liaisons) inconnues_par_liaison[j].push_back(u);
    }
    if (parcours_valide && memes_inconnues_permutees()) {
        renumerote_parcours();
        return;
    }
    classe_inconnues_par_liaison();
    etablit_parcours();
}

// Closure unknowns a joint may bring beyond its kinematic ones: the contact and gear kinds'
// own parameter, the flexible link's two.
int32_t inconnues_supplementaires(Ttype_liaison type)
{
    switch (type) {
    case l_pt_plan:
    case l_pt_cyl:
    case l_pt_cone:
    case l_pt_sph:
    case l_gl_h:
    case l_tore_pl:
    case l_came:
    case l_came_rsg:
    case l_contact:
    case l_eng_cyl:
    case l_eng_con:
    case l_eng_g:
    case l_pign_cr: return 1;
    case l_lien_fl: return 2;
    default: return 0;
    }
}

// Adds sens times joint numero's translation to the loop translation; the derivatives with
// respect to its translation unknowns become sens on their own component.
void ajoute_translation(int32_t numero, double sens)
{
    const vecteur_3 t = translation_liaison(tenue(numero));
    vecteur_3& p = grille[0].p;
    for (int k = 1; k <= 3; ++k) p[k] += sens * t[k];
    const auto& bornes = propres_par_liaison[numero];
    for (int32_t i = bornes[2]; i < bornes[3]; ++i)
        grille[translations_propres[i].u].p[translations_propres[i].indice] = sens;
}

// Crossing of a joint of a closed chain towards the part it leads to: the loop rotation and
// translation move on by the joint's rotation, the offset on that part and the change of
// frame between the joint and the next one on it.
void traverse_liaison(const chn_struct& chaine, const traversee& t, const int32_t* colonnes,
                      std::span<Tlsn_liaison* const> tenues)
{
    Tlsn_liaison& j = tenue(tenues, t.numero);
    matrices_rotation(j, t.derivees, t.direct);
    const matrice_3& rj = j.rotation_derivee[0];
    const matrice_3& c = chaine.matrices[t.piece];
    colonne_boucle& valeur = grille[0];
    auto tourne_par = [&](colonne_boucle& col, const matrice_3& r_avant, const matrice_3& rot,
                          bool diagonale) {
        if (t.termes_seuls)
            produit_termes(r_avant, rot, col.r, diagonale);
        else
            col.r = t.c_identite ? produit(r_avant, rot) : produit(produit(r_avant, rot), c);
    };
    auto tourne = [&](colonne_boucle& col, bool diagonale) {
        tourne_par(col, col.r, rj, diagonale);
        col.p = vers_global(rj, lu_par_composantes(col.p));
    };
    // The joint's rotation columns take the loop as it was before the crossing.
    const auto& bornes = propres_par_liaison[t.numero];
    for (int32_t i = bornes[0]; i < bornes[1]; ++i) {
        const matrice_3& derivee = j.rotation_derivee[rotations_propres[i].indice];
        colonne_boucle& col = grille[rotations_propres[i].u];
        tourne_par(col, valeur.r, derivee, false);
        col.p = vers_global(derivee, lu_par_composantes(valeur.p));
    }
    tourne(valeur, true);
    for (int32_t i = t.tournees; i < t.fin_tournees; ++i)
        tourne(grille[colonnes_tournees[i]], false);
    for (int32_t i = bornes[2]; i < bornes[3]; ++i) {
        colonne_boucle& col = grille[translations_propres[i].u];
        col.r = matrice_3{};
        col.p = vers_global(rj, lu_par_composantes(col.p));
    }
    if (!t.direct) ajoute_translation(t.numero, -1.0);
    const vecteur_3& o = chaine.vecteurs[t.piece];
    {
        vecteur_3 v = lu_par_composantes(valeur.p);
        for (int k = 1; k <= 3; ++k) v[k] += o[k];
        valeur.p = t.c_identite ? v : vers_global(c, v);
    }
    if (!t.c_identite)
        for (int32_t i = 0; i < t.actives; ++i)
            grille[colonnes[i]].p = vers_global(c, lu_par_composantes(grille[colonnes[i]].p));
    if (t.suivante != 0) ajoute_translation(t.suivante, 1.0);
}

// Six rows per closed chain: the rotation terms (1,3), (2,1), (3,2) and the translation of
// the loop, each with minus its value on the right-hand side. Also checks the loop is not
// turned over.
bool equations_cycle(const boucle_fermee& b, int32_t& m)
{
    const chn_struct& chaine = element(calcul.chaines, b.chaine, calcul.nb_chaines);
    const int32_t* colonnes = ordre_colonnes.data() + b.colonnes;
    const int32_t nb_colonnes = b.fin_colonnes - b.colonnes;
    grille[0] = colonne_depart;
    for (int32_t i = b.translations; i < b.fin_translations; ++i)
        grille[ordre_colonnes[i]] = colonne_boucle{};
    // The joints taken once for the walk: no crossing changes the table.
    const std::span<Tlsn_liaison* const> tenues(liaisons_tenues);
    for (int32_t k = b.premiere; k < b.fin; ++k)
        traverse_liaison(chaine, traversees[k], colonnes, tenues);
    // The rows of the unknowns the loop does not depend on are the zeros ecrit_systeme left.
    double termes[6];
    termes_colonne(grille[0], termes);
    for (int k = 0; k < 6; ++k) second_membre_fermeture[m + 1 + k] = -termes[k];
    // The bits of each row's terms gathered over the columns: a row holds something else than
    // zeros of either sign when a bit other than the sign's is set.
    uint64_t non_nuls[6] = {};
    for (int32_t i = 0; i < nb_colonnes; ++i) {
        termes_colonne(grille[colonnes[i]], termes);
        double* v = systeme_fermeture[colonnes[i]]->valeurs.data() + m + 1;
        for (int k = 0; k < 6; ++k) {
            v[k] = termes[k];
            non_nuls[k] |= std::bit_cast<uint64_t>(termes[k]);
        }
    }
    if (m + 6 <= lignes_suivies_max)
        for (int k = 0; k < 6; ++k)
            if ((non_nuls[k] << 1) != 0) lignes_non_nulles |= uint64_t{1} << (m + 1 + k);
    m += 6;
    const matrice_3& r = grille[0].r;
    for (int i = 1; i <= 3; ++i)
        if (r[i][i] < 1.0 - ecart_diagonale_retournee) return false;
    return true;
}

// The contiguous copy's storage, for rows up to the closure system's capacity and unknowns up
// to its records.
void dimensionne_systeme_plat()
{
    const size_t lignes = static_cast<size_t>(capacite_equations) + 1;
    const size_t colonnes = static_cast<size_t>(inconnues_dimensionnees) + 1;
    if (systeme_plat.size() < lignes * colonnes) systeme_plat.resize(lignes * colonnes);
    if (colonnes_plates.size() < colonnes) colonnes_plates.resize(colonnes);
    if (corrections.size() < colonnes) corrections.resize(colonnes);
}

// Grows the closure system to the rows and unknowns a pass needs.
void agrandit_systeme(int32_t equations)
{
    const int32_t n = nombre_inconnues();
    if (equations > capacite_equations) capacite_equations = equations;
    while (static_cast<int32_t>(systeme_fermeture.size()) < n + 1)
        systeme_fermeture.push_back(std::make_unique<Mc_bloc_struct>());
    if (entrees_records.size() < systeme_fermeture.size())
        entrees_records.resize(systeme_fermeture.size());
    for (int32_t u = 1; u <= n; ++u)
        if (static_cast<int32_t>(systeme_fermeture[u]->valeurs.size()) < capacite_equations + 5)
            systeme_fermeture[u]->valeurs.resize(capacite_equations + 5, 0.0);
    if (static_cast<int32_t>(second_membre_fermeture.size()) < capacite_equations + 5)
        second_membre_fermeture.resize(capacite_equations + 5, 0.0);
    inconnues_dimensionnees = n;
    non_nulles_fermeture_valides = false;
    dimensionne_systeme_plat();
}

// Grows the closure system when a pass needs more rows or unknowns than it was sized for.
inline void assure_capacite(int32_t equations)
{
    if (equations > capacite_equations || nombre_inconnues() > inconnues_dimensionnees)
        agrandit_systeme(equations);
}

// The closure elimination's rule: a pivot below pivot_fermeture stops it; no record 0.
constexpr regle_elimination regle_fermeture = {pivot_fermeture, false, false, false};

// Up to this many rows (two loops) the plain scan of the whole block is the faster form.
constexpr int32_t lignes_fermeture_dense = 12;

// Whether every coefficient of rows 1..m and unknowns 1..n is finite.
bool systeme_fini(int32_t m, int32_t n)
{
    for (int32_t u = 1; u <= n; ++u) {
        const double* v = systeme_fermeture[u]->valeurs.data();
        for (int32_t e = 1; e <= m; ++e)
            if (!std::isfinite(v[e])) return false;
    }
    return true;
}

// The same over the runs where the loops' rows are written, the other entries being +0.0.
bool plages_finies(int32_t m, int32_t n)
{
    for (int32_t u = 1; u <= n; ++u) {
        const double* v = systeme_fermeture[u]->valeurs.data();
        const auto& plages = ecrites_fermeture.plages[static_cast<size_t>(u)];
        for (int32_t k = 0; k < ecrites_fermeture.nombre[static_cast<size_t>(u)]; ++k)
            for (int32_t e = plages[k].premiere; e <= std::min(plages[k].derniere, m); ++e)
                if (!std::isfinite(v[e])) return false;
    }
    return true;
}

// Calls f(e) for the rows e from premiere to m, in order: with par_lignes, those of lignes
// alone (bit e for row e).
template <bool par_lignes, typename F>
inline void pour_lignes_de(uint64_t lignes, int32_t premiere, int32_t m, F&& f)
{
    if constexpr (par_lignes) {
        for (uint64_t r = lignes & (~uint64_t{0} << premiere); r != 0; r &= r - 1)
            f(std::countr_zero(r));
    } else {
        for (int32_t e = premiere; e <= m; ++e) f(e);
    }
}

// Gaussian elimination with total pivoting over rows 1..m and unknowns 1..n; the rank. The
// pivot is the largest magnitude, the first met scanning rows (outer) then unknowns (inner);
// a pivot below pivot_fermeture stops it. Every step scans and updates the whole remaining
// block: this form serves a small system, and one holding a non-finite coefficient, which it
// lets through to the corrections (the pass then does not converge). The records' entries are
// reached through a table of their storage, exchanged with the records.
//
// With par_lignes only the rows of lignes are read (bit e for row e, m at most
// lignes_suivies_max): every other row holds zeros of either sign, which are never a pivot and
// which no step changes (their factor is zero); an exchange of rows carries their bits along.
// The pivot is searched record by record, each one's rows in order: the largest magnitude,
// then the lowest row, then the first record, which is the first met scanning rows then
// unknowns.
template <bool par_lignes>
int32_t triangule_fermeture_dense(int32_t m, int32_t n, uint64_t lignes)
{
    auto& s = systeme_fermeture;
    double* const b = second_membre_fermeture.data();
    double** const v = entrees_records.data();
    for (int32_t u = 1; u <= n; ++u) v[u] = s[u]->valeurs.data();
    auto pour_lignes = [&](int32_t premiere, auto&& f) {
        pour_lignes_de<par_lignes>(lignes, premiere, m, f);
    };
    const int32_t etapes = std::min(m, n);
    for (int32_t k = 1; k <= etapes; ++k) {
        double maximum = 0.0;
        int32_t e_pivot = 0;
        int32_t u_pivot = 0;
        for (int32_t u = k; u <= n; ++u) {
            const double* const c = v[u];
            pour_lignes(k, [&](int32_t e) {
                const double a = std::abs(c[e]);
                if (a >= maximum && (a > maximum || e < e_pivot)) {
                    maximum = a;
                    e_pivot = e;
                    u_pivot = u;
                }
            });
        }
        if (maximum < pivot_fermeture) return k - 1;
        for (int32_t u = k; u <= n; ++u) std::swap(v[u][e_pivot], v[u][k]);
        std::swap(b[e_pivot], b[k]);
        std::swap(s[u_pivot], s[k]);
        std::swap(v[u_pivot], v[k]);
        if constexpr (par_lignes) {
            const uint64_t echange = ((lignes >> k) ^ (lignes >> e_pivot)) & 1;
            lignes ^= (echange << k) | (echange << e_pivot);
        }
        const double* const pivot = v[k];
        pour_lignes(k + 1, [&](int32_t e) {
            if (pivot[e] == 0.0) return;
            const double f = pivot[e] / pivot[k];
            b[e] -= f * b[k];
            for (int32_t u = k; u <= n; ++u) v[u][e] -= f * v[u][k];
        });
    }
    return etapes;
}

// The dense elimination, over the rows known to hold something when the last system written
// says which.
int32_t triangule_fermeture_petite(int32_t m, int32_t n)
{
    if (lignes_suivies && lignes_suivies_permises && m <= lignes_suivies_max)
        return triangule_fermeture_dense<true>(m, n, lignes_non_nulles);
    return triangule_fermeture_dense<false>(m, n, 0);
}

// The same elimination, choices and arithmetic, on a finite system: it keeps the maximum of
// every record and passes over the records a step leaves unchanged, so that its cost follows
// the loops' block structure (each loop touches its own joints) instead of the whole system.
int32_t triangule_fermeture(int32_t m, int32_t n)
{
    if (m > lignes_fermeture_dense && ecrites_fermeture.tenues) {
        // The loops' rows alone, their runs noted: the elimination's first search reads
        // those, and its report lets the next clear keep to what it may have left nonzero.
        if (!plages_finies(m, n)) return triangule_fermeture_petite(m, n);
        const int32_t rang =
            elimine_pivot_total(systeme_fermeture, second_membre_fermeture, m, n, regle_fermeture,
                                non_nulles_fermeture, &ecrites_fermeture);
        non_nulles_fermeture_valides = true;
        return rang;
    }
    if (m <= lignes_fermeture_dense || !systeme_fini(m, n)) return triangule_fermeture_petite(m, n);
    return elimine_pivot_total(systeme_fermeture, second_membre_fermeture, m, n, regle_fermeture);
}

// Back-substitution; adds each correction to the coordinate its record names. True when
// every correction and every remaining right-hand side is within the position tolerance.
bool corrige_coordonnees(int32_t m, int32_t rang)
{
    auto& s = systeme_fermeture;
    double* const b = second_membre_fermeture.data();
    if (static_cast<int32_t>(corrections.size()) < rang + 1) corrections.resize(rang + 1);
    double* const x = corrections.data();
    // The records' entries through the table of their storage, taken in their final order.
    double** const v = entrees_records.data();
    for (int32_t k = 1; k <= rang; ++k) v[k] = s[k]->valeurs.data();
    const double tolerance = mecanisme.tolerance_position;
    bool petit = true;
    for (int32_t k = rang; k >= 1; --k) {
        double reste = b[k];
        for (int32_t i = k + 1; i <= rang; ++i) reste -= x[i] * v[i][k];
        b[k] = reste;
        const double correction = reste / v[k][k];
        x[k] = correction;
        const int32_t numero = static_cast<int32_t>(v[k][m + 1]);
        const int32_t code = static_cast<int32_t>(v[k][m + 2]);
        tenue(numero).q[courant][code] += correction;
        petit = petit && std::abs(correction) < tolerance;
    }
    for (int32_t e = 1; e <= m; ++e) petit = petit && std::abs(b[e]) <= tolerance;
    return petit;
}

// The elimination of triangule_fermeture_dense with its rows (when par_lignes, those of
// lignes) on a contiguous copy of the system, and the back-substitution and corrections of
// corrige_coordonnees from it: the same choices and the same arithmetic, entry for entry, so
// the same values bit for bit, without reaching the entries through the records (which stay as
// written). The rows are exchanged whole and the unknowns as columns of the copy. Converged
// as corrige_coordonnees tells.
template <bool par_lignes>
bool resout_a_plat(int32_t m, int32_t n, uint64_t lignes)
{
    const size_t pas = static_cast<size_t>(n) + 1;
    double* const a = systeme_plat.data();
    int32_t* const colonne = colonnes_plates.data();
    auto ligne = [a, pas](int32_t e) { return a + static_cast<size_t>(e) * pas; };
    auto pour_lignes = [&](int32_t premiere, auto&& f) {
        pour_lignes_de<par_lignes>(lignes, premiere, m, f);
    };
    // The copy: every right-hand side, and the coefficients of the rows read.
    {
        const double* b = second_membre_fermeture.data();
        double** const v = entrees_records.data();
        for (int32_t u = 1; u <= n; ++u) {
            v[u] = systeme_fermeture[u]->valeurs.data();
            colonne[u] = u;
        }
        for (int32_t e = 1; e <= m; ++e) ligne(e)[0] = b[e];
        pour_lignes(1, [&](int32_t e) {
            double* l = ligne(e);
            for (int32_t u = 1; u <= n; ++u) l[u] = v[u][e];
        });
    }
    const int32_t etapes = std::min(m, n);
    int32_t rang = etapes;
    for (int32_t k = 1; k <= etapes; ++k) {
        // The largest magnitude, the first met scanning unknowns then rows, the lower row on
        // ties, as triangule_fermeture_dense.
        double maximum = 0.0;
        int32_t e_pivot = 0;
        int32_t u_pivot = 0;
        pour_lignes(k, [&](int32_t e) {
            const double* l = ligne(e);
            for (int32_t u = k; u <= n; ++u) {
                const double x = std::abs(l[u]);
                if (x > maximum || (x == maximum && x != 0.0 && e < e_pivot)) {
                    maximum = x;
                    e_pivot = e;
                    u_pivot = u;
                }
            }
        });
        if (maximum < pivot_fermeture) {
            rang = k - 1;
            break;
        }
        if (e_pivot != k) std::swap_ranges(ligne(e_pivot), ligne(e_pivot) + pas, ligne(k));
        if (u_pivot != k) {
            for (int32_t e = 1; e <= m; ++e) std::swap(ligne(e)[u_pivot], ligne(e)[k]);
            std::swap(colonne[u_pivot], colonne[k]);
        }
        if constexpr (par_lignes) {
            const uint64_t echange = ((lignes >> k) ^ (lignes >> e_pivot)) & 1;
            lignes ^= (echange << k) | (echange << e_pivot);
        }
        const double* const pivot = ligne(k);
        pour_lignes(k + 1, [&](int32_t e) {
            double* const l = ligne(e);
            if (l[k] == 0.0) return;
            const double f = l[k] / pivot[k];
            l[0] -= f * pivot[0];
            for (int32_t u = k + 1; u <= n; ++u) l[u] -= f * pivot[u];
        });
    }
    double* const x = corrections.data();
    const double tolerance = mecanisme.tolerance_position;
    bool petit = true;
    for (int32_t k = rang; k >= 1; --k) {
        double* const l = ligne(k);
        double reste = l[0];
        for (int32_t i = k + 1; i <= rang; ++i) reste -= x[i] * l[i];
        l[0] = reste;
        const double correction = reste / l[k];
        x[k] = correction;
        const inconnue_fermeture& inconnue = inconnues[colonne[k]];
        tenue(inconnue.liaison).q[courant][inconnue.composante] += correction;
        petit = petit && std::abs(correction) < tolerance;
    }
    for (int32_t e = 1; e <= m; ++e) petit = petit && std::abs(ligne(e)[0]) <= tolerance;
    ++passes_plates;
    return petit;
}

// Whether a pass over m rows eliminates the contiguous copy: the system is larger than the
// plain scan of the records serves best and its rows fit in the bits of the rows read.
bool passe_a_plat(int32_t m)
{
    return m > lignes_fermeture_dense && m <= lignes_suivies_max && elimination_plate_permise;
}

// Solves the pass's system and corrects the coordinates: on the contiguous copy (passe_a_plat),
// otherwise in the records.
bool resout_passe(int32_t m, int32_t n)
{
    if (passe_a_plat(m)) {
        if (lignes_suivies && lignes_suivies_permises)
            return resout_a_plat<true>(m, n, lignes_non_nulles);
        return resout_a_plat<false>(m, n, 0);
    }
    return corrige_coordonnees(m, triangule_fermeture(m, n));
}

void actualise_liaisons(bool complet)
{
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) tenue(j).actualise_position(complet);
}

// Frames of every joint, then the reference point of every moving part from its arrival
// joint. With derivees the joints' rotation matrices are built with their derivatives, which
// the next Newton pass then finds already made at the same coordinates. Plain joints have no
// coordinate refresh to make: the sines and cosines it keeps are read by gears and belts
// alone, and the rotation matrices take the ones they need for themselves.
void place_mecanisme(bool derivees = false)
{
    if (!liaisons_simples) actualise_liaisons(false);
    place_chaines_tenues(derivees);
    for (int32_t p = 2; p <= mecanisme.nb_pieces; ++p) {
        Tpiece& piece = element(mecanisme.pieces, p, mecanisme.nb_pieces);
        const Tlsn_liaison& arrivee = tenue(piece.liaison_arrivee);
        const int32_t cote = arrivee.cote_piece(p);
        piece.place_centre(arrivee.centres[cote], arrivee.axes[cote]);
    }
}

// Clears the entries of records 1..n the last elimination reported as possibly nonzero.
void efface_par_presence(int32_t n)
{
    const presence_elimination& presence = non_nulles_fermeture;
    for (int32_t u = 1; u <= n; ++u) {
        double* v = systeme_fermeture[u]->valeurs.data();
        const uint64_t* bits = presence.bits.data() + static_cast<size_t>(u) * presence.mots;
        for (int32_t w = 0; w < presence.mots; ++w)
            for (uint64_t mot = bits[w]; mot != 0; mot &= mot - 1)
                v[64 * w + std::countr_zero(mot)] = 0.0;
    }
}

// Writes the closure rows at the current coordinates: six per closed chain, then the joints'
// own rows, and every record's identity; the number of rows in m. False when a joint's rows
// fail; retournee tells whether a loop's rotation is turned over.
bool ecrit_systeme(int32_t& m, bool& retournee)
{
    const int32_t n = nombre_inconnues();
    m = 0;
    retournee = false;
    const int32_t lignes_cycles = 6 * static_cast<int32_t>(boucles.size());
    assure_capacite(lignes_cycles);
    // Since the last elimination that reported them, only the entries of its report may hold
    // something else than +0.0 in rows 1..lignes_cycles.
    if (non_nulles_fermeture_valides && non_nulles_fermeture.n == n &&
        non_nulles_fermeture.ne == lignes_cycles)
        efface_par_presence(n);
    else
        for (int32_t u = 1; u <= n; ++u) {
            double* v = systeme_fermeture[u]->valeurs.data();
            std::fill(v + 1, v + lignes_cycles + 1, 0.0);
        }
    non_nulles_fermeture_valides = false;
    // The runs are noted for a system of the loops' rows alone that the shared elimination
    // will take (plain joints write no other rows); the contiguous copy reads none.
    ecrites_fermeture.vide(n, liaisons_simples && lignes_cycles > lignes_fermeture_dense &&
                                  !passe_a_plat(lignes_cycles));
    if (ecrites_fermeture.tenues) {
        int32_t ligne = 0;
        for (const boucle_fermee& b : boucles) {
            for (int32_t i = b.colonnes; i < b.fin_colonnes; ++i)
                ecrites_fermeture.note(ordre_colonnes[i], ligne + 1, ligne + 6);
            ligne += 6;
        }
    }
    lignes_non_nulles = 0;
    lignes_suivies = false;
    for (const boucle_fermee& b : boucles) {
        assure_capacite(m + 6);
        retournee = !equations_cycle(b, m) || retournee;
    }
    const int32_t lignes_des_cycles = m;
    // Plain joints write no position rows; their relation coefficients are the zeros the
    // walks' set-up left.
    if (!liaisons_simples) {
        for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
            Tlsn_liaison& l = liaison_numero(j);
            std::fill(std::begin(l.coefficients_relation), std::end(l.coefficients_relation), 0.0);
            assure_capacite(m + 6);
            if (l.parametres_formule(m, second_membre_fermeture, n) < 0) return false;
        }
    }
    // The joints' own rows are taken as they come.
    lignes_suivies = m <= lignes_suivies_max;
    for (int32_t e = lignes_des_cycles + 1; lignes_suivies && e <= m; ++e)
        lignes_non_nulles |= uint64_t{1} << e;
    assure_capacite(m);
    for (int32_t u = 1; u <= n; ++u) {
        systeme_fermeture[u]->valeurs[m + 1] = inconnues[u].liaison;
        systeme_fermeture[u]->valeurs[m + 2] = inconnues[u].composante;
    }
    return true;
}

// Whether some joint's position rows read the placed frames, so that a pass must place the
// mechanism for the next one. Otherwise the rows depend on the coordinates alone and the
// placing, a function of the coordinates, is done once the cycles closed.
bool placement_entre_passes() { return reperes_entre_passes; }

// One Newton pass: 1 converged, 0 not yet, -1 failed (a joint's rows, or a loop that
// closed turned over).
int32_t passe_newton(bool placement_intermediaire)
{
    int32_t m = 0;
    bool retournee = false;
    if (!ecrit_systeme(m, retournee)) return -1;
    const bool converge = resout_passe(m, nombre_inconnues());
    if (converge || placement_intermediaire)
        place_mecanisme(!converge);
    else if (!liaisons_simples)
        actualise_liaisons(false);
    if (converge && retournee) return -1;
    return converge ? 1 : 0;
}

}  // namespace

std::vector<inconnue_fermeture> inconnues_de_fermeture()
{
    etablit_inconnues();
    return {inconnues.begin() + 1, inconnues.end()};
}

bool equations_fermeture(std::vector<double>& residus, std::vector<std::vector<double>>& derivees)
{
    etablit_inconnues();
    tient_liaisons();
    actualise_liaisons(false);
    int32_t m = 0;
    bool retournee = false;
    if (!ecrit_systeme(m, retournee)) return false;
    const int32_t n = nombre_inconnues();
    residus.assign(m, 0.0);
    derivees.assign(m, std::vector<double>(n, 0.0));
    for (int32_t e = 1; e <= m; ++e) {
        residus[e - 1] = -second_membre_fermeture[e];
        for (int32_t u = 1; u <= n; ++u) derivees[e - 1][u - 1] = systeme_fermeture[u]->valeurs[e];
    }
    return true;
}

bool alloue_fermeture(const Tmecanisme& mecanisme, const Tcalcul& calcul)
{
    try {
        int32_t nu = 0;
        int32_t equations = 6 * calcul.nb_chaines_fermees;
        for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
            const Tlsn_liaison& l = liaison_numero(j);
            nu += l.inconnues_cinematiques[0] + inconnues_supplementaires(l.type_liaison);
            equations += l.lignes_relation + (l.type_liaison == l_lien_fl ? 1 : 0);
        }
        inconnues.assign(1, {});
        inconnues_par_liaison.clear();
        // Room for every unknown the study may have, so that a change of the reduction within
        // it takes no new storage.
        inconnues.reserve(nu + 1);
        liaisons_tenues.reserve(static_cast<size_t>(mecanisme.nb_liaisons) + 1);
        gardees.reserve(nu + 1);
        nouvelle_position.reserve(nu + 1);
        position_composante.reserve(static_cast<size_t>(mecanisme.nb_liaisons + 1) *
                                    composantes_par_liaison);
        parcours_valide = false;
        placement_valide = false;
        capacite_equations = equations;
        systeme_fermeture.clear();
        for (int32_t u = 0; u <= nu; ++u)
            systeme_fermeture.push_back(std::make_unique<Mc_bloc_struct>(
                Mc_bloc_struct{std::vector<double>(equations + 5, 0.0)}));
        second_membre_fermeture.assign(equations + 5, 0.0);
        entrees_records.assign(systeme_fermeture.size(), nullptr);
        inconnues_dimensionnees = nu;
        dimensionne_systeme_plat();
        return true;
    } catch (...) {
        return false;
    }
}

void remplit_ligne_formule(int32_t ligne, int32_t numero, const std::set<int32_t>& composantes,
                           const double coefficients[7])
{
    assure_capacite(ligne);
    for (int32_t u = 1; u <= nombre_inconnues(); ++u) {
        const auto& i = inconnues[u];
        const bool propre = i.liaison == numero && composantes.count(i.composante) != 0;
        systeme_fermeture[u]->valeurs[ligne] = propre ? coefficients[i.composante] : 0.0;
    }
}

void lignes_fermeture_suivies(bool permises) { lignes_suivies_permises = permises; }

void elimination_fermeture_plate(bool permise) { elimination_plate_permise = permise; }

int64_t passes_fermeture_plates() { return passes_plates; }

// The joints' position rows reach the closure system through this writer.
[[maybe_unused]] const bool ligne_formule_installee =
    (ecriture_lignes.ligne_formule = &remplit_ligne_formule, true);

namespace {

// Keeps the coordinates of every joint in q, whose storage is reused from one call to the next.
void sauve_coordonnees(std::vector<std::array<double, 7>>& q)
{
    q.resize(mecanisme.nb_liaisons + 1);
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j)
        std::memcpy(q[j].data(), tenue(j).q[courant], sizeof q[j]);
}

void restaure_coordonnees(const std::vector<std::array<double, 7>>& q)
{
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j)
        std::copy(q[j].begin(), q[j].end(), std::begin(tenue(j).q[courant]));
    place_mecanisme();
}

}  // namespace

namespace {

// The Newton iteration; on failure the joints are left where the last pass put them, their
// frames and the parts where the last placing put them.
bool itere_fermeture()
{
    etablit_inconnues();
    if (!liaisons_simples) actualise_liaisons(false);
    const bool placement_intermediaire = placement_entre_passes();
    for (int passe = 1; passe <= passes_fermeture; ++passe) {
        const int32_t resultat = passe_newton(placement_intermediaire);
        if (resultat > 0) return true;
        if (resultat < 0) break;
    }
    return false;
}

}  // namespace

bool newton_fermeture()
{
    tient_liaisons();
    auto& depart = coordonnees_newton;
    sauve_coordonnees(depart);
    if (itere_fermeture()) return true;
    restaure_coordonnees(depart);
    return false;
}

bool position_geometrique(double h)
{
    tient_liaisons();
    auto& depart = coordonnees_pas;
    sauve_coordonnees(depart);
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) tenue(j).integre_position(h);
    // A failure puts everything back where the step started, past the predicted coordinates.
    if (!itere_fermeture()) {
        restaure_coordonnees(depart);
        return false;
    }
    // Plain joints have nothing to refresh (place_mecanisme).
    if (!liaisons_simples) actualise_liaisons(true);
    for (int32_t p = 2; p <= mecanisme.nb_pieces; ++p) {
        Tpiece& piece = element(mecanisme.pieces, p, mecanisme.nb_pieces);
        const Tlsn_liaison& arrivee = tenue(piece.liaison_arrivee);
        piece.oriente(arrivee.axes[arrivee.cote_piece(p)]);
        piece.integre_rotation(h);
    }
    return true;
}

}  // namespace vorta
