// Kinematic system: columns of the joints' unknowns, closure equations of the cycles, joint
// rows and driven motions; then relative/absolute motion along the chains of the graph.
#include "cinematique.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "chaines.h"
#include "choix.h"
#include "composantes.h"
#include "echec.h"
#include "etat_analyse.h"
#include "liaison.h"
#include "messages.h"
#include "module_state.h"
#include "operations_vecteurs.h"
#include "piece.h"
#include "relations.h"

namespace vorta {

namespace {

// Below this |cos q2| the third Cardan rate is not recovered from the twist (gimbal lock):
// it is extrapolated from the previous rate and acceleration instead. At 0.01 (q2 within
// about 0.6° of a right angle) dividing by cos q2 magnifies the twist's errors a hundredfold,
// and the extrapolation over one step is the better estimate.
constexpr double cosinus_cardan_minimal = 0.01;

constexpr const char* tag_remplissage = "remplissage_ligne en cinématique ";
constexpr const char* texte_erreur_structure = "Erreur de structure, cinématique absolue...";

// f(a, j, signe) for each joint j of each closed chain a, in the chain's order, signe +1 when
// the chain crosses it from its part 1 to its part 2 and -1 the other way.
template <class F>
void pour_chaque_traversee_fermee(F&& f)
{
    for (int32_t a = 1; a <= calcul.nb_chaines_fermees; ++a) {
        const chn_struct& chaine = element(calcul.chaines, a, calcul.nb_chaines);
        if (!chaine.fermee) continue;
        int32_t p = chaine.pieces[0];
        for (int32_t m = 1; m <= chaine.n; ++m) {
            const int32_t j = chaine.liaisons[m];
            const Tlsn_liaison& l = liaison_numero(j);
            const int32_t suivante = l.pieces[1] == p ? l.pieces[2] : l.pieces[1];
            f(a, j, suivante == l.pieces[2] ? 1.0 : -1.0);
            p = suivante;
        }
    }
}

std::vector<double>& enregistrement(matrice_systeme& matrice, int32_t u)
{
    return matrice.at(u)->valeurs;
}

void echange_inconnues_cinematiques(matrice_systeme& matrice, int32_t a, int32_t b)
{
    echange_inconnues(matrice, a, b);
    std::swap(calcul.colonnes_cinematiques.at(a), calcul.colonnes_cinematiques.at(b));
}
Tpiece& piece(int32_t p) { return element(mecanisme.pieces, p, mecanisme.nb_pieces); }

// Kinds whose relation rows a joint writes in any contact state.
bool ecrit_ses_lignes(const Tlsn_liaison& l)
{
    if (!est_unilaterale(l.type_liaison)) return true;
    return l.etat >= 3 && l.etat <= 5;
}

// l_tore_pl and l_lien_3d count a relation row that no class writes: an empty row would only
// raise the hyperstatism degree, so it is not counted.
int32_t lignes_ecrites(const Tlsn_liaison& l)
{
    if (l.type_liaison == l_tore_pl || l.type_liaison == l_lien_3d) return 0;
    return l.lignes_relation;
}

}  // namespace

// ---- the structure held fixed during a step --------------------------------------

namespace {

// The steps' count, and how many steps are open (the storage lives in the analysis layer's work
// record, cinematique_etat.h).
uint64_t& epoque_structure = travail_analyse.cinematique.epoque_structure;
int32_t& profondeur_structure = travail_analyse.cinematique.profondeur_structure;

// Whether what was checked against the structure at epoch `verifiee` still holds without a
// new check: only inside the step where it was checked.
bool structure_deja_verifiee(uint64_t verifiee)
{
    return profondeur_structure > 0 && verifiee == epoque_structure;
}

// The epoch to keep with a check made now (one no later call matches outside a step).
uint64_t epoque_verification() { return profondeur_structure > 0 ? epoque_structure : 0; }

// The key of what the kept layouts depend on, and the count of the keys read (the types and the
// storage live in the analysis layer's work record, cinematique_etat.h).
using cle_piece = etat_cinematique::cle_piece;
using cle_liaison = etat_cinematique::cle_liaison;
using cle_chaine = etat_cinematique::cle_chaine;
using structure_gardee = etat_cinematique::structure_gardee;
structure_gardee& structure = travail_analyse.cinematique.structure;
uint64_t& generations = travail_analyse.cinematique.generations;
bool& dispositions_permises = travail_analyse.cinematique.dispositions_permises;

bool tables_lisibles()
{
    const int32_t np = mecanisme.nb_pieces, nl = mecanisme.nb_liaisons, nc = calcul.nb_chaines;
    return np >= 1 && static_cast<size_t>(np) < mecanisme.pieces.size() && nl >= 0 &&
           static_cast<size_t>(nl) < mecanisme.liaisons.size() && nc >= 0 &&
           static_cast<size_t>(nc) < calcul.chaines.size();
}

bool chaine_lisible(const chn_struct* c)
{
    return c != nullptr && c->n >= 1 && static_cast<size_t>(c->n) < c->liaisons.size() &&
           static_cast<size_t>(c->n) < c->pieces.size() &&
           static_cast<size_t>(c->n) < c->sens.size();
}

// Reads the key; false when a table does not hold what its count says.
bool lit_structure()
{
    structure.lue = false;
    if (!tables_lisibles()) return false;
    structure.nb_pieces = mecanisme.nb_pieces;
    structure.nb_liaisons = mecanisme.nb_liaisons;
    structure.nb_chaines = calcul.nb_chaines;
    structure.nb_chaines_fermees = calcul.nb_chaines_fermees;
    structure.pieces.clear();
    structure.liaisons.clear();
    structure.chaines.clear();
    structure.suites.clear();
    for (int32_t p = 1; p <= structure.nb_pieces; ++p) {
        const Tpiece* x = mecanisme.pieces[static_cast<size_t>(p)].get();
        if (x == nullptr) return false;
        structure.pieces.push_back({x, x->liaison_arrivee});
    }
    for (int32_t j = 1; j <= structure.nb_liaisons; ++j) {
        const Tlsn_liaison* l = mecanisme.liaisons[static_cast<size_t>(j)].get();
        if (l == nullptr) return false;
        structure.liaisons.push_back({l,
                                      {l->pieces[1], l->pieces[2]},
                                      static_cast<int32_t>(l->type_liaison),
                                      l->lignes_relation});
    }
    for (int32_t k = 1; k <= structure.nb_chaines; ++k) {
        const chn_struct* c = calcul.chaines[static_cast<size_t>(k)].get();
        if (!chaine_lisible(c)) return false;
        structure.chaines.push_back({c, c->n, c->fermee ? 1 : 0, c->pieces[0]});
        const auto n = static_cast<size_t>(c->n);
        structure.suites.insert(structure.suites.end(), c->liaisons.begin() + 1,
                                c->liaisons.begin() + static_cast<ptrdiff_t>(n) + 1);
        structure.suites.insert(structure.suites.end(), c->pieces.begin() + 1,
                                c->pieces.begin() + static_cast<ptrdiff_t>(n) + 1);
        for (size_t m = 1; m <= n; ++m) structure.suites.push_back(c->sens[m]);
    }
    structure.lue = true;
    return true;
}

// The key compared with the kept one (the differences of each table gathered without
// branching, then tested once).
bool structure_identique()
{
    if (!tables_lisibles() || mecanisme.nb_pieces != structure.nb_pieces ||
        mecanisme.nb_liaisons != structure.nb_liaisons ||
        calcul.nb_chaines != structure.nb_chaines ||
        calcul.nb_chaines_fermees != structure.nb_chaines_fermees)
        return false;
    uintptr_t difference = 0;
    const cle_piece* cp = structure.pieces.data();
    for (int32_t p = 1; p <= structure.nb_pieces; ++p, ++cp) {
        const Tpiece* x = mecanisme.pieces[static_cast<size_t>(p)].get();
        if (x != cp->piece) return false;
        difference |= static_cast<uint32_t>(x->liaison_arrivee ^ cp->arrivee);
    }
    const cle_liaison* cl = structure.liaisons.data();
    for (int32_t j = 1; j <= structure.nb_liaisons; ++j, ++cl) {
        const Tlsn_liaison* l = mecanisme.liaisons[static_cast<size_t>(j)].get();
        if (l != cl->liaison) return false;
        const int32_t d = (l->pieces[1] ^ cl->pieces[0]) | (l->pieces[2] ^ cl->pieces[1]) |
                          (static_cast<int32_t>(l->type_liaison) ^ cl->type) |
                          (l->lignes_relation ^ cl->lignes);
        difference |= static_cast<uint32_t>(d);
    }
    const cle_chaine* cc = structure.chaines.data();
    const int32_t* suite = structure.suites.data();
    for (int32_t k = 1; k <= structure.nb_chaines; ++k, ++cc) {
        const chn_struct* c = calcul.chaines[static_cast<size_t>(k)].get();
        if (c != cc->chaine || c->n != cc->n || !chaine_lisible(c)) return false;
        const auto n = static_cast<size_t>(c->n);
        int32_t d = ((c->fermee ? 1 : 0) ^ cc->fermee) | (c->pieces[0] ^ cc->depart);
        const int32_t* liaisons = c->liaisons.data();
        const int32_t* pieces = c->pieces.data();
        const type_sens* sens = c->sens.data();
        for (size_t m = 1; m <= n; ++m)
            d |= (liaisons[m] ^ suite[m - 1]) | (pieces[m] ^ suite[n + m - 1]) |
                 (static_cast<int32_t>(sens[m]) ^ suite[2 * n + m - 1]);
        suite += 3 * n;
        difference |= static_cast<uint32_t>(d);
    }
    return difference == 0;
}

// structure_courante past a check made earlier in the step.
[[gnu::noinline]] uint64_t verifie_structure()
{
    if (!dispositions_permises) return 0;
    if (!structure.lue || !structure_identique()) {
        if (!lit_structure()) return 0;
        structure.generation = ++generations;
    }
    structure.epoque = epoque_verification();
    return structure.generation;
}

// The generation of the current structure, read again when it changed; 0 when it cannot be
// read (the layouts are then not used).
inline uint64_t structure_courante()
{
    if (structure.lue && structure_deja_verifiee(structure.epoque) && dispositions_permises)
        return structure.generation;
    return verifie_structure();
}

}  // namespace

structure_figee::structure_figee()
{
    if (profondeur_structure++ == 0) ++epoque_structure;
}

structure_figee::~structure_figee()
{
    if (--profondeur_structure == 0) ++epoque_structure;
}

void dispositions_cinematiques(bool permises) { dispositions_permises = permises; }

namespace {

// The kinematic system's layout for a structure (the types and the storage live in the analysis
// layer's work record, cinematique_etat.h).
using colonne_gardee = etat_cinematique::colonne_gardee;
using entree_fermeture = etat_cinematique::entree_fermeture;
using disposition_cinematique = etat_cinematique::disposition_cinematique;
disposition_cinematique& disposition = travail_analyse.cinematique.disposition;

void etablit_disposition(uint64_t generation)
{
    disposition.valide = false;
    disposition.colonnes.assign(1, colonne_gardee{});
    disposition.fermeture.clear();
    disposition.unilaterales.clear();
    disposition.engrenages.clear();
    disposition.equations_fixes = 6 * calcul.nb_chaines_fermees;
    // Room for every joint's six unknowns, so that laying the columns out again for other
    // unknown lists (a contact inside a step) allocates nothing.
    const auto nl = static_cast<size_t>(mecanisme.nb_liaisons);
    size_t traversees = 0;
    for (int32_t a = 1; a <= calcul.nb_chaines_fermees; ++a)
        traversees += static_cast<size_t>(element(calcul.chaines, a, calcul.nb_chaines).n);
    disposition.colonnes.reserve(6 * nl + 1);
    disposition.fermeture.reserve(6 * traversees);
    disposition.inconnues.assign(nl + 1, Tliste_inconnues{});
    disposition.premiere.assign(nl + 1, 0);
    disposition.nombre.assign(nl + 1, 0);
    std::vector<int32_t>& premiere = disposition.premiere;
    std::vector<int32_t>& nombre = disposition.nombre;
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        Tlsn_liaison& l = liaison_numero(j);
        disposition.inconnues[static_cast<size_t>(j)] = l.inconnues_cinematiques;
        premiere[static_cast<size_t>(j)] = static_cast<int32_t>(disposition.colonnes.size());
        for (int i = 1; i <= 6; ++i) {
            const int32_t code = l.inconnues_cinematiques[i];
            if (est_rotation(code))
                disposition.colonnes.push_back({&l, j, code, code, true});
            else if (est_translation(code))
                disposition.colonnes.push_back({&l, j, code, axe_translation(code), false});
        }
        nombre[static_cast<size_t>(j)] =
            static_cast<int32_t>(disposition.colonnes.size()) - premiere[static_cast<size_t>(j)];
        if (!est_unilaterale(l.type_liaison))
            disposition.equations_fixes += lignes_ecrites(l);
        else
            disposition.unilaterales.emplace_back(&l, lignes_ecrites(l));
        if (l.type_liaison == l_eng_g) disposition.engrenages.push_back(&l);
    }
    pour_chaque_traversee_fermee([&](int32_t a, int32_t j, double signe) {
        const int32_t debut = premiere[static_cast<size_t>(j)];
        for (int32_t u = debut; u < debut + nombre[static_cast<size_t>(j)]; ++u)
            disposition.fermeture.push_back({u, 6 * (a - 1), signe});
    });
    disposition.generation = generation;
    disposition.valide = true;
}

// The layout of the current structure, or null when it cannot be had (the full build then
// runs).
[[gnu::noinline]] const disposition_cinematique* etablit_disposition_courante(uint64_t generation)
{
    if (generation == 0) return nullptr;
    try {
        etablit_disposition(generation);
    } catch (...) {
        disposition.valide = false;
        return nullptr;
    }
    return &disposition;
}

// The column record of a laid-out unknown: its unit twist at the global origin.
inline void ecrit_colonne_disposee(const colonne_gardee& g, double* c)
{
    const vecteur_3& e = g.liaison->axes[1][g.axe];
    if (g.rotation) {
        const vecteur_3 moment = vectoriel(g.liaison->centres[2], e);
        for (int k = 1; k <= 3; ++k) {
            c[k - 1] = e[k];
            c[k + 2] = moment[k];
        }
    } else {
        for (int k = 1; k <= 3; ++k) {
            c[k - 1] = 0.0;
            c[k + 2] = e[k];
        }
    }
    c[6] = g.numero;
    c[7] = g.code;
}

// Whether the joints' unknown lists are those the columns were laid out from.
bool inconnues_disposees(const disposition_cinematique& d)
{
    if (d.inconnues.size() != static_cast<size_t>(mecanisme.nb_liaisons) + 1) return false;
    int32_t difference = 0;
    for (size_t j = 1; j < d.inconnues.size(); ++j) {
        const Tliste_inconnues& liste = mecanisme.liaisons[j]->inconnues_cinematiques;
        const Tliste_inconnues& gardee = d.inconnues[j];
        for (size_t i = 0; i < liste.size(); ++i) difference |= liste[i] ^ gardee[i];
    }
    return difference == 0;
}

inline const disposition_cinematique* disposition_courante()
{
    const uint64_t generation = structure_courante();
    if (generation != 0 && disposition.valide && disposition.generation == generation)
        return &disposition;
    return etablit_disposition_courante(generation);
}

}  // namespace

// ---- the system ------------------------------------------------------------------

int32_t nombre_equations_cinematiques(bool tous)
{
    if (const disposition_cinematique* d = disposition_courante()) {
        int32_t ne = d->equations_fixes;
        for (const auto& [l, lignes] : d->unilaterales)
            if (tous || ecrit_ses_lignes(*l)) ne += lignes;
        return ne;
    }
    int32_t ne = 6 * calcul.nb_chaines_fermees;
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        const Tlsn_liaison& l = liaison_numero(j);
        if (tous || ecrit_ses_lignes(l)) ne += lignes_ecrites(l);
    }
    return ne;
}

identite_inconnue identite_colonne(int32_t u)
{
    const double* c = calcul.colonnes_cinematiques.at(u)->valeurs;
    return {static_cast<int32_t>(c[6]), static_cast<int32_t>(c[7])};
}

bool alloue_systeme_cinematique(const Tmecanisme& mecanisme, Tcalcul& calcul)
{
    try {
        int32_t nu = 0;
        int32_t capacite = 6 * calcul.nb_chaines_fermees;
        for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
            nu += liaison_numero(j).inconnues_cinematiques[0];
            capacite += lignes_ecrites(liaison_numero(j));
        }
        calcul.matrice_cinematique.clear();
        calcul.colonnes_cinematiques.clear();
        calcul.matrice_cinematique.resize(nu + 1);
        calcul.colonnes_cinematiques.resize(nu + 1);
        for (int32_t u = 0; u <= nu; ++u) {
            calcul.matrice_cinematique[u] = std::make_unique<Mc_bloc_struct>();
            calcul.matrice_cinematique[u]->valeurs.assign(capacite + 3, 0.0);
            calcul.colonnes_cinematiques[u] = std::make_unique<Ac_bloc_struct>();
        }
        calcul.vecteur_cinematique.assign(capacite + 3, 0.0);
        return true;
    } catch (...) {
        return false;
    }
}

namespace {

// One column record: the unit twist of unknown (j, code) at the global origin.
void ecrit_colonne(int32_t& u, int32_t j, int32_t code, const vecteur_3& rotation,
                   const vecteur_3& moment)
{
    ++u;
    double* c = calcul.colonnes_cinematiques.at(u)->valeurs;
    for (int k = 1; k <= 3; ++k) {
        c[k - 1] = rotation[k];
        c[k + 2] = moment[k];
    }
    c[6] = j;
    c[7] = code;
}

}  // namespace

void colonne_rotation(int32_t& u, int32_t j, int32_t axe)
{
    const Tlsn_liaison& l = liaison_numero(j);
    const vecteur_3& e = l.axes[1][axe];
    ecrit_colonne(u, j, axe, e, vectoriel(l.centres[2], e));
}

void colonne_translation(int32_t& u, int32_t j, int32_t axe)
{
    ecrit_colonne(u, j, axe + 3, vecteur_3{}, liaison_numero(j).axes[1][axe]);
}

int32_t colonnes_inconnues()
{
    const disposition_cinematique* d = disposition_courante();
    if (d != nullptr && !inconnues_disposees(*d)) {
        disposition.valide = false;
        d = etablit_disposition_courante(disposition.generation);
    }
    const auto nu = d != nullptr ? static_cast<int32_t>(d->colonnes.size()) - 1 : 0;
    if (d != nullptr && static_cast<size_t>(nu) < calcul.colonnes_cinematiques.size()) {
        for (int32_t u = 1; u <= nu; ++u) {
            const colonne_gardee& g = d->colonnes[static_cast<size_t>(u)];
            double* c = calcul.colonnes_cinematiques[static_cast<size_t>(u)]->valeurs;
            ecrit_colonne_disposee(g, c);
        }
        for (int32_t v = nu + 1; v < static_cast<int32_t>(calcul.colonnes_cinematiques.size()); ++v)
            *calcul.colonnes_cinematiques[v] = Ac_bloc_struct{};
        return nu;
    }
    int32_t u = 0;
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        const auto& liste = liaison_numero(j).inconnues_cinematiques;
        for (int i = 1; i <= 6; ++i) {
            const int32_t code = liste[i];
            if (est_rotation(code))
                colonne_rotation(u, j, code);
            else if (est_translation(code))
                colonne_translation(u, j, axe_translation(code));
        }
    }
    // The records written above are whole; the others are cleared.
    for (int32_t v = u + 1; v < static_cast<int32_t>(calcul.colonnes_cinematiques.size()); ++v)
        *calcul.colonnes_cinematiques[v] = Ac_bloc_struct{};
    return u;
}

namespace {

// The column records of each joint, when every joint's records follow one another (the type and
// the storage live in the analysis layer's work record, cinematique_etat.h).
using colonnes_par_liaison = etat_cinematique::colonnes_par_liaison;
colonnes_par_liaison& colonnes_liaisons = travail_analyse.cinematique.colonnes_liaisons;

// Fills colonnes_liaisons from the column records 1..n; false when a joint's records do not
// follow one another.
bool repere_colonnes(int32_t n)
{
    colonnes_liaisons.premiere.assign(static_cast<size_t>(mecanisme.nb_liaisons) + 1, 0);
    colonnes_liaisons.nombre.assign(static_cast<size_t>(mecanisme.nb_liaisons) + 1, 0);
    int32_t precedente = 0;
    for (int32_t u = 1; u <= n; ++u) {
        const int32_t j = static_cast<int32_t>(calcul.colonnes_cinematiques[u]->valeurs[6]);
        if (j < 1 || j > mecanisme.nb_liaisons) return false;
        const auto k = static_cast<size_t>(j);
        if (j != precedente) {
            if (colonnes_liaisons.nombre[k] != 0) return false;
            colonnes_liaisons.premiere[k] = u;
        }
        ++colonnes_liaisons.nombre[k];
        precedente = j;
    }
    return true;
}

}  // namespace

namespace {

// The closure entries of the layout, from the column records.
void ecrit_fermeture(const disposition_cinematique& d, matrice_systeme& matrice)
{
    for (const entree_fermeture& e : d.fermeture) {
        const double* colonne_u = calcul.colonnes_cinematiques[static_cast<size_t>(e.u)]->valeurs;
        double* r = matrice[static_cast<size_t>(e.u)]->valeurs.data() + e.decalage;
        for (int k = 1; k <= 6; ++k) r[k] = e.signe * colonne_u[k - 1];
    }
}

// matrice_fermeture from the layout, when the column records are those it lays out: false
// (nothing written) otherwise.
bool fermeture_disposee(matrice_systeme& matrice, int32_t ne, int32_t n)
{
    const disposition_cinematique* d = disposition_courante();
    if (d == nullptr || n != static_cast<int32_t>(d->colonnes.size()) - 1 ||
        static_cast<size_t>(n) >= matrice.size() ||
        static_cast<size_t>(n) >= calcul.colonnes_cinematiques.size())
        return false;
    for (int32_t u = 1; u <= n; ++u)
        if (static_cast<int32_t>(
                calcul.colonnes_cinematiques[static_cast<size_t>(u)]->valeurs[6]) !=
            d->colonnes[static_cast<size_t>(u)].numero)
            return false;
    for (int32_t u = 1; u <= n; ++u) {
        auto& r = matrice[static_cast<size_t>(u)]->valeurs;
        std::fill(r.begin() + 1, r.begin() + ne + 3, 0.0);
        const identite_inconnue id = identite_colonne(u);
        r[ne + 1] = id.liaison;
        r[ne + 2] = id.composante;
    }
    ecrit_fermeture(*d, matrice);
    return true;
}

}  // namespace

void matrice_fermeture(matrice_systeme& matrice)
{
    const int32_t ne = calcul.nb_equations_cinematiques;
    const int32_t n = calcul.nb_inconnues_cinematiques;
    if (fermeture_disposee(matrice, ne, n)) return;
    for (int32_t u = 1; u <= n; ++u) {
        auto& r = enregistrement(matrice, u);
        std::fill(r.begin() + 1, r.begin() + ne + 3, 0.0);
        const identite_inconnue id = identite_colonne(u);
        r[ne + 1] = id.liaison;
        r[ne + 2] = id.composante;
    }
    const bool par_liaison = repere_colonnes(n);
    pour_chaque_traversee_fermee([&](int32_t a, int32_t j, double signe) {
        int32_t premiere = 1, derniere = n;
        if (par_liaison) {
            const bool connue = j >= 1 && j <= mecanisme.nb_liaisons;
            premiere = connue ? colonnes_liaisons.premiere[static_cast<size_t>(j)] : 1;
            derniere = connue ? premiere + colonnes_liaisons.nombre[static_cast<size_t>(j)] - 1 : 0;
        }
        for (int32_t u = premiere; u <= derniere; ++u) {
            const double* colonne_u = calcul.colonnes_cinematiques[u]->valeurs;
            if (static_cast<int32_t>(colonne_u[6]) != j) continue;
            double* r = matrice[u]->valeurs.data() + 6 * (a - 1);
            for (int k = 1; k <= 6; ++k) r[k] = signe * colonne_u[k - 1];
        }
    });
}

int32_t remplissage_ligne(matrice_systeme& matrice, const std::set<int32_t>& composantes,
                          int32_t& ligne, int32_t j, const double coefficients[7])
{
    ++ligne;
    // A joint writing more rows than its kind counts would overwrite the identities.
    if (ligne > calcul.nb_equations_cinematiques) {
        journal_erreur(tag_remplissage);
        return -1;
    }
    for (int32_t u = 1; u <= calcul.nb_inconnues_cinematiques; ++u)
        enregistrement(matrice, u)[ligne] = 0.0;
    for (int32_t k : composantes) {
        int32_t trouvee = 0;
        for (int32_t u = 1; u <= calcul.nb_inconnues_cinematiques && trouvee == 0; ++u) {
            const auto& r = enregistrement(matrice, u);
            const int32_t ne = calcul.nb_equations_cinematiques;
            if (static_cast<int32_t>(r[ne + 1]) == j && static_cast<int32_t>(r[ne + 2]) == k)
                trouvee = u;
        }
        if (trouvee == 0) {
            journal_erreur(tag_remplissage);
            return -1;
        }
        enregistrement(matrice, trouvee)[ligne] = coefficients[k];
    }
    return 0;
}

// The joints' velocity rows reach the kinematic system through this writer.
[[maybe_unused]] const bool ligne_cinematique_installee =
    (ecriture_lignes.ligne_cinematique = &remplissage_ligne, true);

void lignes_liaisons(matrice_systeme& matrice, std::vector<double>& vecteur)
{
    int32_t ligne = 6 * calcul.nb_chaines_fermees;
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        Tlsn_liaison& l = liaison_numero(j);
        if (ecrit_ses_lignes(l)) l.lignes_cinematiques(matrice, ligne);
    }
}

namespace {

// colonnes_inconnues then matrice_fermeture in one pass over the layout, when the joints' unknown
// lists are those it was laid out from and the records can take it: the same entries written,
// the identities taken from the layout rather than read back from the column records. The
// number of unknowns, or -1 with nothing written.
int32_t systeme_dispose(matrice_systeme& matrice)
{
    const disposition_cinematique* d = disposition_courante();
    if (d == nullptr || !inconnues_disposees(*d)) return -1;
    const auto nu = static_cast<int32_t>(d->colonnes.size()) - 1;
    if (static_cast<size_t>(nu) >= calcul.colonnes_cinematiques.size() ||
        static_cast<size_t>(nu) >= matrice.size())
        return -1;
    const int32_t ne = calcul.nb_equations_cinematiques;
    for (int32_t u = 1; u <= nu; ++u) {
        const colonne_gardee& g = d->colonnes[static_cast<size_t>(u)];
        double* c = calcul.colonnes_cinematiques[static_cast<size_t>(u)]->valeurs;
        ecrit_colonne_disposee(g, c);
        double* r = matrice[static_cast<size_t>(u)]->valeurs.data();
        std::fill(r + 1, r + ne + 1, 0.0);
        r[ne + 1] = g.numero;
        r[ne + 2] = g.code;
    }
    for (int32_t v = nu + 1; v < static_cast<int32_t>(calcul.colonnes_cinematiques.size()); ++v)
        *calcul.colonnes_cinematiques[v] = Ac_bloc_struct{};
    calcul.nb_inconnues_cinematiques = nu;
    ecrit_fermeture(*d, matrice);
    return nu;
}

}  // namespace

int32_t systeme_cinematique(matrice_systeme& matrice, std::vector<double>& vecteur,
                            int32_t& nb_inconnues)
{
    nb_inconnues = systeme_dispose(matrice);
    if (nb_inconnues < 0) {
        nb_inconnues = colonnes_inconnues();
        calcul.nb_inconnues_cinematiques = nb_inconnues;
        matrice_fermeture(matrice);
    }
    lignes_liaisons(matrice, vecteur);
    return 0;
}

int32_t second_membre_cinematique(matrice_systeme& matrice, std::vector<double>& vecteur,
                                  int32_t nb_inconnues)
{
    const int32_t ne = calcul.nb_equations_cinematiques;
    int32_t n = nb_inconnues;
    std::fill(vecteur.begin(), vecteur.end(), 0.0);
    int32_t manquantes = 0;
    for (int32_t i = 1; i <= mecanisme.degre_mobilite; ++i) {
        const Tmobilite& mobilite =
            element(mecanisme.mobilites, i, static_cast<int32_t>(mecanisme.mobilites.size()) - 1);
        int32_t trouvee = 0;
        for (int32_t u = 1; u <= n && trouvee == 0; ++u) {
            const auto& r = enregistrement(matrice, u);
            if (static_cast<int32_t>(r[ne + 1]) == mobilite.liaison &&
                static_cast<int32_t>(r[ne + 2]) == mobilite.composante)
                trouvee = u;
        }
        if (trouvee == 0) {
            journal_erreur("Second membre cinématique");
            ++manquantes;
            continue;
        }
        if (mobilite.active) {
            const double v = liaison_numero(mobilite.liaison).vitesse[courant][mobilite.composante];
            const auto& r = enregistrement(matrice, trouvee);
            for (int32_t e = 1; e <= ne; ++e) vecteur[e] -= v * r[e];
        }
        echange_inconnues_cinematiques(matrice, trouvee, n);
        --n;
    }
    calcul.nb_inconnues_libres = n;
    return manquantes == 0 ? 1 : -manquantes;
}

namespace {

// The velocity solution's values, kept from one position to the next (the storage lives in the
// analysis layer's work record, cinematique_etat.h).
std::vector<double>& vitesses_resolues = travail_analyse.cinematique.vitesses_resolues;

}  // namespace

void resout_cinematique()
{
    const int32_t ne = calcul.nb_equations_cinematiques;
    // Without a pivot no velocity is solved: the substitution would only clear the solution,
    // which nothing reads beyond the rank.
    if (calcul.rang_cinematique != 0)
        retro_substitution(calcul.matrice_cinematique, calcul.vecteur_cinematique,
                           calcul.rang_cinematique, vitesses_resolues);
    for (int32_t r = 1; r <= calcul.rang_cinematique; ++r) {
        const auto& record = enregistrement(calcul.matrice_cinematique, r);
        const auto j = static_cast<int32_t>(record[ne + entree_liaison]);
        const auto code = static_cast<int32_t>(record[ne + entree_composante]);
        liaison_numero(j).vitesse[courant][code] = vitesses_resolues[r];
    }
    if (const disposition_cinematique* d = disposition_courante()) {
        for (Tlsn_liaison* l : d->engrenages) l->calcule_normale();
        return;
    }
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j)
        if (liaison_numero(j).type_liaison == l_eng_g) liaison_numero(j).calcule_normale();
}

// ---- rates and twists -----------------------------------------------------------

namespace {

// Cosines and sines of a joint's first two rotation coordinates.
struct trigonometrie {
    double c1, s1, c2, s2;
};

trigonometrie angles_de(Tlsn_liaison& l)
{
    trigonometrie t;
    l.sinus_cosinus(1, t.s1, t.c1);
    l.sinus_cosinus(2, t.s2, t.c2);
    return t;
}

// The angular velocity of the Cardan rates on the side-1 axes; the translations as they are.
// For every kind the first component stays the turn about the side-1 x axis, the one its
// kinematic column moves: a conical roller's spin about its contact line written there instead
// would drive the roller's own coordinate at 1/cos δ of its rate, compounding at each position.
void vers_vitesse(Tlsn_liaison& l)
{
    const double* qp = l.qp[courant];
    double* w = l.vitesse[courant];
    std::copy(qp + 4, qp + 7, w + 4);
    const auto [c1, s1, c2, s2] = angles_de(l);
    w[1] = qp[1] + qp[3] * s2;
    w[2] = qp[2] * c1 - qp[3] * s1 * c2;
    w[3] = qp[2] * s1 + qp[3] * c1 * c2;
}

// The inverse; near |cos q2| = 0 the third rate is extrapolated over the step h.
void vers_derivees(Tlsn_liaison& l, double h)
{
    const double* w = l.vitesse[courant];
    double* qp = l.qp[courant];
    std::copy(w + 4, w + 7, qp + 4);
    const auto [c1, s1, c2, s2] = angles_de(l);
    qp[2] = w[3] * s1 + w[2] * c1;
    if (std::abs(c2) > cosinus_cardan_minimal)
        qp[3] = (w[3] * c1 - w[2] * s1) / c2;
    else
        qp[3] = l.qp[precedent][3] + h * l.qpp[precedent][3];
    qp[1] = w[1] - qp[3] * s2;
}

}  // namespace

// The rectilinear joint's rates are its twist components themselves.
void vitesses_depuis_derivees()
{
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        Tlsn_liaison& l = liaison_numero(j);
        if (l.type_liaison == l_rect)
            std::copy(l.qp[courant] + 1, l.qp[courant] + 7, l.vitesse[courant] + 1);
        else
            vers_vitesse(l);
    }
}

void vitesses_des_mouvements_courbes()
{
    const int32_t n = static_cast<int32_t>(mecanisme.mobilites.size()) - 1;
    for (int32_t i = 1; i <= mecanisme.degre_mobilite; ++i) {
        const Tmobilite& m = element(mecanisme.mobilites, i, n);
        if (!mouvement_courbe(m.type_mouvement)) continue;
        Tlsn_liaison& l = liaison_numero(m.liaison);
        if (l.type_liaison == l_rect)
            std::copy(l.qp[courant] + 1, l.qp[courant] + 7, l.vitesse[courant] + 1);
        else
            vers_vitesse(l);
    }
}

void derivees_depuis_vitesses(double h)
{
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        Tlsn_liaison& l = liaison_numero(j);
        if (l.type_liaison == l_rect)
            std::copy(l.vitesse[courant] + 1, l.vitesse[courant] + 7, l.qp[courant] + 1);
        else
            vers_derivees(l, h);
    }
}

// ---- absolute motion --------------------------------------------------------------

namespace {

using operations::lu;
using operations::trio;

// Three values written just before (a part's twist given earlier in the same traversal, a
// joint's complementary acceleration), read one at a time: a read of two of them at once
// would wait for the separate writes to complete.
[[gnu::always_inline]] inline trio lu_un_a_un(const double* v)
{
    const volatile double* c = v;
    return {c[0], c[1], c[2]};
}

[[gnu::always_inline]] inline void ajoute(trio& a, trio b, double facteur = 1.0)
{
    a.x += facteur * b.x;
    a.y += facteur * b.y;
    a.z += facteur * b.z;
}

// Components given on the joint's side-1 axes, in global coordinates.
[[gnu::always_inline]] inline trio globale(const Tlsn_liaison& l, double x, double y, double z)
{
    const matrice_3& m = l.axes[1];
    return {m[1][1] * x + m[2][1] * y + m[3][1] * z, m[1][2] * x + m[2][2] * y + m[3][2] * z,
            m[1][3] * x + m[2][3] * y + m[3][3] * z};
}

[[gnu::always_inline]] inline trio centre_de(const Tpiece& p) { return lu(p.position + 4); }

// A twist (rotation part, then the linear part at its current point) carried along a chain.
struct torseur {
    trio rotation;
    trio lineaire;
};

// Moves a velocity twist from point a to point b of the same body.
[[gnu::always_inline]] inline void deplace_vitesse(torseur& t, trio a, trio b)
{
    ajoute(t.lineaire, vectoriel(t.rotation, moins(b, a)));
}

// Moves an acceleration twist from a to b of a body turning at omega.
[[gnu::always_inline]] inline void deplace_acceleration(torseur& t, trio a, trio b, trio omega)
{
    const trio d = moins(b, a);
    ajoute(t.lineaire, vectoriel(t.rotation, d));
    ajoute(t.lineaire, vectoriel(omega, vectoriel(omega, d)));
}

[[gnu::always_inline]] inline void ecrit_six(double six[7], const torseur& t)
{
    six[1] = t.rotation.x;
    six[2] = t.rotation.y;
    six[3] = t.rotation.z;
    six[4] = t.lineaire.x;
    six[5] = t.lineaire.y;
    six[6] = t.lineaire.z;
}

// The twist part p was given earlier in the traversal.
[[gnu::always_inline]] inline torseur torseur_de(const Tpiece& p, bool vitesse)
{
    const double* six = vitesse ? p.vitesse : p.acceleration;
    return {lu_un_a_un(six + 1), lu_un_a_un(six + 4)};
}

bool toutes_atteintes()
{
    for (int32_t p = 1; p <= mecanisme.nb_pieces; ++p)
        if (!piece(p).atteinte) return false;
    return true;
}

// What the traversal writes: the velocity or the acceleration twists of the parts.
enum class grandeur { vitesse, acceleration };

// Gives part cible the twist t, taken at point a, moved to its centre of gravity.
[[gnu::always_inline]] inline void attribue_a(Tpiece& cible, torseur t, trio a, grandeur g)
{
    const trio g_piece = centre_de(cible);
    if (g == grandeur::vitesse) {
        deplace_vitesse(t, a, g_piece);
        ecrit_six(cible.vitesse, t);
    } else {
        deplace_acceleration(t, a, g_piece, lu(cible.vitesse + 1));
        ecrit_six(cible.acceleration, t);
    }
    cible.atteinte = true;
}

// Assigns the twist t, taken at point a, to part p when j is p's arrival joint and p is
// still unreached (the test alone is made at every joint crossed).
inline void attribue(const torseur& t, trio a, int32_t j, int32_t p, grandeur g)
{
    Tpiece& cible = piece(p);
    if (cible.liaison_arrivee == j && !cible.atteinte) attribue_a(cible, t, a, g);
}

// Adds (signe +1) or removes (-1) joint l's relative motion to the twist.
// porteuse: the joint's part 1 (read for an acceleration only).
[[gnu::always_inline]] inline void compose(torseur& t, const Tlsn_liaison& l, double signe,
                                           grandeur g, const Tpiece* porteuse)
{
    const double* w = l.vitesse[courant];
    if (g == grandeur::vitesse) {
        ajoute(t.rotation, globale(l, w[1], w[2], w[3]), signe);
        ajoute(t.lineaire, globale(l, w[4], w[5], w[6]), signe);
        return;
    }
    double rho[7] = {};
    const_cast<Tlsn_liaison&>(l).acceleration_complementaire(rho);
    const trio omega_1 = lu(porteuse->vitesse + 1);
    const trio omega_relative = globale(l, w[1], w[2], w[3]);
    const trio v_relative = globale(l, w[4], w[5], w[6]);
    const double* qpp = l.qpp[courant];
    const trio r = lu_un_a_un(rho + 1);
    ajoute(t.rotation, globale(l, r.x, r.y, r.z), signe);
    ajoute(t.rotation, vectoriel(omega_1, omega_relative), signe);
    ajoute(t.lineaire, globale(l, qpp[4], qpp[5], qpp[6]), signe);
    ajoute(t.lineaire, vectoriel(omega_1, v_relative), 2.0 * signe);
}

[[gnu::always_inline]] inline void deplace(torseur& t, trio a, trio b, const Tpiece* porteuse,
                                           grandeur g)
{
    if (g == grandeur::vitesse)
        deplace_vitesse(t, a, b);
    else
        deplace_acceleration(t, a, b, lu(porteuse->vitesse + 1));
}

// Composes the relative motions of one chain from its start part.
void parcourt(const chn_struct& chaine, grandeur g)
{
    const int32_t depart = chaine.pieces[0];
    const Tlsn_liaison& premiere = liaison_numero(chaine.liaisons[1]);
    trio point = lu(premiere.centres[premiere.cote_piece(depart)]);
    torseur t{};
    if (depart != 1) {
        const Tpiece& p = piece(depart);
        t = torseur_de(p, g == grandeur::vitesse);
        deplace(t, centre_de(p), point, &p, g);
    }
    const int32_t dernier = chaine.fermee ? chaine.n - 1 : chaine.n;
    for (int32_t m = 1; m <= dernier; ++m) {
        const int32_t j = chaine.liaisons[m];
        const Tlsn_liaison& l = liaison_numero(j);
        const int32_t atteinte = chaine.pieces[m];
        const Tpiece* porteuse = g == grandeur::acceleration ? &piece(l.pieces[1]) : nullptr;
        if (chaine.sens[m] == indirect) {
            compose(t, l, -1.0, g, porteuse);
            deplace(t, lu(l.centres[2]), lu(l.centres[1]), porteuse, g);
            point = lu(l.centres[1]);
        } else {
            deplace(t, lu(l.centres[1]), lu(l.centres[2]), porteuse, g);
            compose(t, l, 1.0, g, porteuse);
            point = lu(l.centres[2]);
        }
        attribue(t, point, j, atteinte, g);
        if (!chaine.fermee && m == chaine.n) break;
        const int32_t k = chaine.liaisons[m + 1];
        const Tlsn_liaison& suivante = liaison_numero(k);
        const trio centre = lu(suivante.centres[suivante.cote_piece(atteinte)]);
        deplace(t, point, centre, g == grandeur::acceleration ? &piece(atteinte) : nullptr, g);
        point = centre;
        attribue(t, point, k, atteinte, g);
    }
}

// Visits the chains, pass after pass, from the parts already reached; false when some part
// stays unreached.
bool compose_chaines(grandeur g)
{
    for (int32_t k = 1; k <= calcul.nb_chaines; ++k)
        element(calcul.chaines, k, calcul.nb_chaines).traitee = false;
    for (int32_t p = 2; p <= mecanisme.nb_pieces; ++p) piece(p).atteinte = false;
    piece(1).atteinte = true;
    for (int32_t passe = 1; passe <= calcul.nb_chaines; ++passe) {
        for (int32_t k = 1; k <= calcul.nb_chaines; ++k) {
            chn_struct& chaine = element(calcul.chaines, k, calcul.nb_chaines);
            if (chaine.traitee || !piece(chaine.pieces[0]).atteinte) continue;
            parcourt(chaine, g);
            chaine.traitee = true;
            if (toutes_atteintes()) return true;
        }
    }
    return toutes_atteintes();
}

// ---- the traversal's plan -----------------------------------------------------------
// Which chains the traversal visits, in which order, and which part each step gives its twist
// to depend on the structure alone (the chains, the joints' parts, the parts' arrival joints).
// They are worked out once by a walk that computes nothing, and the traversals then replay
// them with the same operations in the same order, as long as the structure they were worked
// out from is the same. The moves after a chain's last attribution, whose result no one reads,
// are left out.

// The walk of the chains worked out for a structure: its crossings and chains (the types and the
// storage live in the analysis layer's work record, cinematique_etat.h).
using passage = etat_cinematique::passage;
using parcours_chaine = etat_cinematique::parcours_chaine;
using plan_parcours = etat_cinematique::plan_parcours;
plan_parcours& plan = travail_analyse.cinematique.plan;

// The twist's recipient at a step: part p when j is its arrival joint and it is still
// unreached in the walk.
Tpiece* recoit(std::vector<char>& atteintes, int32_t j, int32_t p)
{
    Tpiece& cible = piece(p);
    if (cible.liaison_arrivee != j || atteintes[static_cast<size_t>(p)]) return nullptr;
    atteintes[static_cast<size_t>(p)] = 1;
    return &cible;
}

// The walk of compose_chaines and parcourt without the twists; false when it cannot be made
// (a table does not hold what the chains name: the full traversal then reports it).
bool etablit_plan(uint64_t generation)
{
    plan.valide = false;
    plan.chaines.clear();
    plan.pieces.assign(1, nullptr);
    plan.parcours.clear();
    plan.passages.clear();
    for (int32_t k = 1; k <= calcul.nb_chaines; ++k)
        plan.chaines.push_back(&element(calcul.chaines, k, calcul.nb_chaines));
    for (int32_t p = 1; p <= mecanisme.nb_pieces; ++p) plan.pieces.push_back(&piece(p));
    std::vector<char> atteintes(static_cast<size_t>(mecanisme.nb_pieces) + 1, 0);
    std::vector<char> traitees(static_cast<size_t>(calcul.nb_chaines) + 1, 0);
    atteintes[1] = 1;
    auto toutes = [&] {
        for (int32_t p = 1; p <= mecanisme.nb_pieces; ++p)
            if (!atteintes[static_cast<size_t>(p)]) return false;
        return true;
    };
    bool complet = false;
    for (int32_t passe = 1; passe <= calcul.nb_chaines && !complet; ++passe) {
        for (int32_t k = 1; k <= calcul.nb_chaines && !complet; ++k) {
            chn_struct& chaine = *plan.chaines[static_cast<size_t>(k - 1)];
            const int32_t depart = chaine.pieces[0];
            piece(depart);
            if (traitees[static_cast<size_t>(k)] || !atteintes[static_cast<size_t>(depart)])
                continue;
            const Tlsn_liaison& premiere = liaison_numero(chaine.liaisons[1]);
            parcours_chaine pc{&chaine, depart != 1 ? &piece(depart) : nullptr,
                               &premiere.centres[premiere.cote_piece(depart)], plan.passages.size(),
                               0};
            const int32_t dernier = chaine.fermee ? chaine.n - 1 : chaine.n;
            size_t utiles = 0;
            for (int32_t m = 1; m <= dernier; ++m) {
                const int32_t j = chaine.liaisons[m];
                const Tlsn_liaison& l = liaison_numero(j);
                const int32_t p = chaine.pieces[m];
                passage s{&l,
                          &piece(l.pieces[1]),
                          recoit(atteintes, j, p),
                          nullptr,
                          nullptr,
                          nullptr,
                          chaine.sens[m] == indirect,
                          false};
                if (!chaine.fermee && m == chaine.n) {
                    s.fin = true;
                } else {
                    const Tlsn_liaison& suivante = liaison_numero(chaine.liaisons[m + 1]);
                    s.centre = &suivante.centres[suivante.cote_piece(p)];
                    s.atteinte = &piece(p);
                    s.cible_suivante = recoit(atteintes, chaine.liaisons[m + 1], p);
                }
                plan.passages.push_back(s);
                if (s.cible != nullptr || s.cible_suivante != nullptr)
                    utiles = plan.passages.size() - pc.premier;
            }
            plan.passages.resize(pc.premier + utiles);
            pc.nombre = utiles;
            if (utiles > 0 && plan.passages.back().cible_suivante == nullptr)
                plan.passages.back().fin = true;
            plan.parcours.push_back(pc);
            traitees[static_cast<size_t>(k)] = 1;
            complet = toutes();
        }
    }
    plan.complet = complet || toutes();
    plan.generation = generation;
    plan.valide = true;
    return true;
}

// The traversal replayed from the plan: the same flags, twists and attributions as
// compose_chaines.
bool rejoue_plan(grandeur g)
{
    for (chn_struct* c : plan.chaines) c->traitee = false;
    for (size_t p = 2; p < plan.pieces.size(); ++p) plan.pieces[p]->atteinte = false;
    plan.pieces[1]->atteinte = true;
    for (const parcours_chaine& pc : plan.parcours) {
        pc.chaine->traitee = true;
        if (pc.nombre == 0) continue;
        trio point = lu(*pc.point);
        torseur t{};
        if (pc.depart != nullptr) {
            const Tpiece& p = *pc.depart;
            t = torseur_de(p, g == grandeur::vitesse);
            deplace(t, centre_de(p), point, &p, g);
        }
        for (size_t i = pc.premier; i < pc.premier + pc.nombre; ++i) {
            const passage& s = plan.passages[i];
            const Tlsn_liaison& l = *s.liaison;
            if (s.indirect) {
                compose(t, l, -1.0, g, s.porteuse);
                deplace(t, lu(l.centres[2]), lu(l.centres[1]), s.porteuse, g);
                point = lu(l.centres[1]);
            } else {
                deplace(t, lu(l.centres[1]), lu(l.centres[2]), s.porteuse, g);
                compose(t, l, 1.0, g, s.porteuse);
                point = lu(l.centres[2]);
            }
            if (s.cible != nullptr) attribue_a(*s.cible, t, point, g);
            if (s.fin) break;
            const trio centre = lu(*s.centre);
            deplace(t, point, centre, s.atteinte, g);
            point = centre;
            if (s.cible_suivante != nullptr) attribue_a(*s.cible_suivante, t, point, g);
        }
    }
    return plan.complet;
}

// The traversal, from the plan when the structure is the one it was worked out from.
bool traverse(grandeur g)
{
    const uint64_t generation = structure_courante();
    bool pret = generation != 0 && plan.valide && plan.generation == generation;
    if (!pret && generation != 0) {
        try {
            pret = etablit_plan(generation);
        } catch (...) {
            plan.valide = false;
        }
    }
    return pret ? rejoue_plan(g) : compose_chaines(g);
}

}  // namespace

void Vitesse_absolue()
{
    Tpiece& bati = piece(1);
    for (int k = 1; k <= 3; ++k) bati.position[k + 3] = bati.centre[k];
    for (int32_t p = 2; p <= mecanisme.nb_pieces; ++p) {
        std::fill(std::begin(piece(p).vitesse), std::end(piece(p).vitesse), 0.0);
        std::fill(std::begin(piece(p).acceleration), std::end(piece(p).acceleration), 0.0);
    }
    if (traverse(grandeur::vitesse)) return;
    affiche_message(texte_erreur_structure, mt_avertissement, {bt_ok}, 0);
    journal_erreur("Vitesse_absolue");
}

void Acceleration_absolue()
{
    for (int32_t p = 2; p <= mecanisme.nb_pieces; ++p)
        std::fill(std::begin(piece(p).acceleration), std::end(piece(p).acceleration), 0.0);
    if (!traverse(grandeur::acceleration)) journal_erreur("Acceleration_absolue");
}

void vitesse_point(const vecteur_3& point, int32_t numero, vecteur_3& vitesse)
{
    const Tpiece& p = piece(numero);
    trio v = lu(p.vitesse + 4);
    ajoute(v, vectoriel(lu(p.vitesse + 1), moins(lu(point), centre_de(p))));
    vitesse = en_vecteur(v);
}

}  // namespace vorta
