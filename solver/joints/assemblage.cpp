// Adding, re-initialising and removing the mechanism's parts, joints and loads; a refused or
// failed add leaves the tables as they were.
#include "assemblage.h"

#include <memory>
#include <new>
#include <typeinfo>

#include "classes_liaisons.h"
#include "echec.h"
#include "effort.h"
#include "module_state.h"
#include "piece.h"
#include "refus_liaison.h"

namespace vorta {

namespace {

constexpr int32_t statut_memoire = -2;

// Empties the slots beyond garder and sets the count to it.
template <class T>
void tronque(table_objets<T>& table, int32_t& nombre, int32_t garder)
{
    for (int32_t n = garder + 1; n <= nombre && static_cast<std::size_t>(n) < table.size(); ++n)
        table[n].reset();
    if (garder < nombre) nombre = garder;
}

// Appends a fresh object made by cree, initialises it with initialise and keeps it only when
// the status is not negative. Memory exhaustion gives -2; other failures are raised.
template <class T, class Creation, class Initialisation>
int32_t ajoute(table_objets<T>& table, int32_t& nombre, Creation&& cree,
               Initialisation&& initialise)
{
    const int32_t avant = nombre;
    int32_t statut = statut_memoire;
    try {
        table.resize(static_cast<std::size_t>(avant) + 2);
        table[avant + 1] = cree();
        nombre = avant + 1;
        statut = initialise(*table[avant + 1], nombre);
    } catch (const std::bad_alloc&) {
        statut = statut_memoire;
    } catch (...) {
        tronque(table, nombre, avant);
        throw;
    }
    if (statut < 0) tronque(table, nombre, avant);
    return statut;
}

// What the load of record r needs of the joint it names, when that joint exists.
Tliaison_nommee liaison_nommee(const effort_struct& r)
{
    if (r.liaison < 1 || r.liaison > mecanisme.nb_liaisons) return {};
    Tlsn_liaison& liaison = element(mecanisme.liaisons, r.liaison, mecanisme.nb_liaisons);
    return {liaison.type_liaison == l_glis, &liaison.etat};
}

// A load's initialisation raises failures; memory exhaustion is the status -2.
int32_t initialise_effort(TEffort& effort, const effort_struct& r, int32_t n)
{
    try {
        return effort.initialise(r, n, liaison_nommee(r));
    } catch (const std::bad_alloc&) {
        return statut_memoire;
    }
}

bool piece_nommee_par_un_objet(int32_t n)
{
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        const Tlsn_liaison& liaison = element(mecanisme.liaisons, j, mecanisme.nb_liaisons);
        if (liaison.pieces[1] == n || liaison.pieces[2] == n) return true;
    }
    for (int32_t e = 1; e <= mecanisme.nb_efforts; ++e) {
        const TEffort& effort = element(mecanisme.efforts, e, mecanisme.nb_efforts);
        if (effort.piece[1] == n || effort.piece[2] == n) return true;
    }
    return false;
}

}  // namespace

int32_t nouvelle_piece(const piece_struct& r)
{
    return ajoute(
        mecanisme.pieces, mecanisme.nb_pieces, [] { return std::make_shared<Tpiece>(); },
        [&r](Tpiece& piece, int32_t) { return piece.initialise(r); });
}

int32_t nouvelle_liaison(const liaison_struct& r)
{
    return ajoute(
        mecanisme.liaisons, mecanisme.nb_liaisons,
        [&r] { return std::shared_ptr<Tlsn_liaison>(cree_liaison(r)); },
        [&r](Tlsn_liaison& liaison, int32_t n) { return liaison.initialise(r, n); });
}

int32_t nouvelle_liaison_hote(const liaison_struct& r, bool lue_dans_un_fichier)
{
    const Torigine_liaison origine =
        lue_dans_un_fichier ? Torigine_liaison::fichier : Torigine_liaison::hote;
    return liaison_acceptee(r, origine) ? nouvelle_liaison(r) : -1;
}

int32_t change_liaison_hote(int32_t n, const liaison_struct& r)
{
    if (!liaison_acceptee(r)) return -1;
    std::shared_ptr<Tlsn_liaison>& place = mecanisme.liaisons.at(static_cast<std::size_t>(n));
    const Tlsn_liaison& actuelle = element(mecanisme.liaisons, n, mecanisme.nb_liaisons);
    std::shared_ptr<Tlsn_liaison> nouvelle(cree_liaison(r));
    const Tlsn_liaison& remplacante = *nouvelle;
    // A kind with equations of its own takes the class that writes them, so that no joint is
    // computed without them; the joint keeps its number, and its old object on a failure.
    // Other kinds keep the joint's class.
    const bool a_ses_lignes = table_types_liaison[type_d_enregistrement(r)].lignes_relation > 0;
    if (typeid(remplacante) == typeid(actuelle) || !a_ses_lignes) return change_liaison(n, r);
    const int32_t statut = nouvelle->initialise(r, n);
    if (statut >= 0) place = nouvelle;
    return statut;
}

int32_t nouvel_effort(const effort_struct& r)
{
    return ajoute(
        mecanisme.efforts, mecanisme.nb_efforts, [] { return std::make_shared<TEffort>(); },
        [&r](TEffort& effort, int32_t n) { return initialise_effort(effort, r, n); });
}

int32_t change_piece(int32_t n, const piece_struct& r)
{
    return element(mecanisme.pieces, n, mecanisme.nb_pieces).initialise(r);
}

int32_t change_liaison(int32_t n, const liaison_struct& r)
{
    return element(mecanisme.liaisons, n, mecanisme.nb_liaisons).initialise(r, n);
}

int32_t change_effort(int32_t n, const effort_struct& r)
{
    return initialise_effort(element(mecanisme.efforts, n, mecanisme.nb_efforts), r, n);
}

int32_t retire_piece(int32_t n)
{
    if (piece_nommee_par_un_objet(n)) return -1;
    supprime_element(mecanisme.pieces, mecanisme.nb_pieces, n);
    return 0;
}

}  // namespace vorta
