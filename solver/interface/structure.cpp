// Structure queries on the chains of the last analysis: counts and lengths, and the joint
// lists copied into host arrays (closed chains first, open chains after them).
#include "structure.h"

#include "cadre.h"
#include "chaines.h"
#include "module_state.h"

namespace vorta {

namespace {

const chn_struct& chaine(int32_t c)
{
    const chn_struct& ch = element(calcul.chaines, c, calcul.nb_chaines);
    if (ch.n < 0 || static_cast<size_t>(ch.n) >= ch.liaisons.size())
        throw echec_calcul(message_hors_limites);
    return ch;
}

// Writes the joints of chain c into tableau[premier..premier + length - 1].
int32_t copie_liaisons(int32_t c, int32_t* tableau, int32_t premier)
{
    const chn_struct& ch = chaine(c);
    for (int32_t m = 1; m <= ch.n; ++m) tableau[premier + m - 1] = ch.liaisons[m];
    return ch.n;
}

// Chain c into tableau[1..length], after checking the array holds indices up to the length;
// the shared body of the two list exports, with its own frame.
int32_t liste(int32_t c, int32_t* tableau, int64_t indice_max)
{
    return cadre_lecture("Liste_chaine", -1, [&] {
        const int32_t longueur = chaine(c).n;
        if (tableau == nullptr || indice_max < longueur) throw echec_calcul(message_hors_limites);
        return copie_liaisons(c, tableau, 1);
    });
}

}  // namespace

int32_t nombre_fermees() { return calcul.nb_chaines_fermees; }

int32_t nombre_ouvertes() { return calcul.nb_chaines - calcul.nb_chaines_fermees; }

int32_t longueur_fermee(int32_t n)
{
    if (n < 1 || n > calcul.nb_chaines_fermees) return -1;
    return chaine(n).n;
}

int32_t longueur_ouverte(int32_t n)
{
    if (n < 1 || n > calcul.nb_chaines - calcul.nb_chaines_fermees) return -1;
    return chaine(calcul.nb_chaines_fermees + n).n;
}

int32_t liste_fermee(int32_t n, int32_t* tableau, int64_t indice_max)
{
    if (n < 1 || n > calcul.nb_chaines_fermees) return -1;
    return liste(n, tableau, indice_max);
}

int32_t liste_ouverte(int32_t n, int32_t* tableau, int64_t indice_max)
{
    if (n < 1 || n > calcul.nb_chaines - calcul.nb_chaines_fermees) return -1;
    return liste(calcul.nb_chaines_fermees + n, tableau, indice_max);
}

void ecrit_structure(structure_struct& structure)
{
    for (int32_t c = 1; c <= calcul.nb_chaines; ++c)
        if (structure.chaines == nullptr || structure.chaines[c] == nullptr)
            throw echec_calcul(message_adresse_nulle);
    structure.nb_chaines_fermees = nombre_fermees();
    structure.nb_chaines_ouvertes = nombre_ouvertes();
    for (int32_t c = 1; c <= calcul.nb_chaines; ++c)
        structure.chaines[c][0] = copie_liaisons(c, structure.chaines[c], 1);
}

int32_t ecrit_chaine_simple(int32_t n, int32_t* tableau)
{
    if (n < 1 || n > calcul.nb_chaines || tableau == nullptr) return -1;
    return copie_liaisons(n, tableau, 0);
}

}  // namespace vorta
