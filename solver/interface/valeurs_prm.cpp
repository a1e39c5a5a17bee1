// Values by address: the table of what each (objet, grandeur) pair reads and writes in the
// parts, joints and loads, and the two services that go through it.
#include "valeurs_prm.h"

#include "effort.h"
#include "liaison.h"
#include "module_state.h"
#include "piece.h"

namespace vorta {

namespace {

// Where the value of one address lives: the double that is read, and up to two doubles that
// are written (the value and its previous-step copy). A computed value (a norm) has no place.
struct place_valeur {
    double* lu = nullptr;
    double* ecrits[2] = {nullptr, nullptr};
    std::optional<double> calcule;
};

// Highest component of each grandeur 1..6, by object kind; 0 where the kind has no such
// grandeur, or for the load norms, which any component reads.
constexpr int32_t composantes_max[3][6] = {
    {6, 6, 6, 0, 0, 0},  // part
    {6, 6, 6, 6, 3, 3},  // joint
    {3, 3, 3, 3, 0, 0},  // load: 5 and 6 are norms
};
constexpr int32_t nb_grandeurs = 6;

bool objet_present(int32_t objet, int32_t numero)
{
    switch (objet) {
    case objet_piece:
        return numero >= 1 && numero <= mecanisme.nb_pieces &&
               static_cast<size_t>(numero) < mecanisme.pieces.size() && mecanisme.pieces[numero];
    case objet_liaison:
        return numero >= 1 && numero <= mecanisme.nb_liaisons &&
               static_cast<size_t>(numero) < mecanisme.liaisons.size() &&
               mecanisme.liaisons[numero];
    case objet_effort:
        return numero >= 1 && numero <= mecanisme.nb_efforts &&
               static_cast<size_t>(numero) < mecanisme.efforts.size() && mecanisme.efforts[numero];
    default: return false;
    }
}

place_valeur place_piece(Tpiece& p, int32_t grandeur, int32_t c)
{
    switch (grandeur) {
    case 1: return {&p.position[c], {&p.position[c], nullptr}, {}};
    case 2: return {&p.vitesse[c], {&p.vitesse[c], &p.vitesse_precedente[c]}, {}};
    default: return {&p.acceleration[c], {&p.acceleration[c], nullptr}, {}};
    }
}

place_valeur etat_liaison(Tetat_liaison& lu, Tetat_liaison& ecrit, int32_t c)
{
    return {&lu[courant][c], {&ecrit[courant][c], &ecrit[precedent][c]}, {}};
}

place_valeur place_liaison(Tlsn_liaison& l, int32_t grandeur, int32_t c)
{
    switch (grandeur) {
    case 1: return etat_liaison(l.q, l.q, c);
    case 2: return etat_liaison(l.vitesse, l.qp, c);
    case 3: return etat_liaison(l.qpp, l.qpp, c);
    case 4: return etat_liaison(l.effort, l.effort, c);
    default: {
        double* centre = &l.centres[grandeur - 4][c];
        return {centre, {centre, nullptr}, {}};
    }
    }
}

place_valeur place_effort(TEffort& e, int32_t grandeur, int32_t c)
{
    // Each vector is kept twice: the anchors tied to their joints (in the joint's frame) and
    // absolute, the force and moment as current and as given. The first copy is read: the
    // anchors in their joints' frames, the force and moment the results report; both are
    // written.
    vecteur_3* const vecteurs[] = {&e.point_local[1], &e.point_local[2], &e.resultante, &e.moment};
    vecteur_3* const copies[] = {&e.point_absolu[1], &e.point_absolu[2], &e.resultante_donnee,
                                 &e.moment_donne};
    if (grandeur >= 5)
        return {nullptr, {nullptr, nullptr}, norme(grandeur == 5 ? e.resultante : e.moment)};
    double* valeur = &(*vecteurs[grandeur - 1])[c];
    return {valeur, {valeur, &(*copies[grandeur - 1])[c]}, {}};
}

// The place of an address, or nothing when the address is outside the tables.
std::optional<place_valeur> place(int32_t objet, int32_t grandeur, int32_t numero,
                                  int32_t composante)
{
    if (!objet_present(objet, numero) || grandeur < 1 || grandeur > nb_grandeurs)
        return std::nullopt;
    const int32_t maximum = composantes_max[objet - 1][grandeur - 1];
    const bool calcule = objet == objet_effort && grandeur >= 5;
    if (!calcule && (composante < 1 || composante > maximum)) return std::nullopt;
    switch (objet) {
    case objet_piece: return place_piece(*mecanisme.pieces[numero], grandeur, composante);
    case objet_liaison: return place_liaison(*mecanisme.liaisons[numero], grandeur, composante);
    default: return place_effort(*mecanisme.efforts[numero], grandeur, composante);
    }
}

}  // namespace

std::optional<double> lit_valeur_prm(int32_t objet, int32_t grandeur, int32_t numero,
                                     int32_t composante)
{
    const auto p = place(objet, grandeur, numero, composante);
    if (!p) return std::nullopt;
    return p->calcule ? *p->calcule : *p->lu;
}

bool ecrit_valeur_prm(int32_t objet, int32_t grandeur, int32_t numero, int32_t composante,
                      double valeur)
{
    const auto p = place(objet, grandeur, numero, composante);
    if (!p || p->ecrits[0] == nullptr) return false;
    for (double* ecrit : p->ecrits)
        if (ecrit != nullptr) *ecrit = valeur;
    return true;
}

}  // namespace vorta
