// The work behind the structure queries: counts, lengths and joint lists of the chains of the
// last analysis, written into host arrays whose size is checked wherever the host gives it.
#pragma once

#include <cstdint>

#include "records.h"

namespace vorta {

int32_t nombre_fermees();
int32_t nombre_ouvertes();
// Joint count of closed chain n, or -1 when n is not in 1..nb_chaines_fermees.
int32_t longueur_fermee(int32_t n);
// Joint count of open chain n (chain nb_chaines_fermees + n), or -1 when there is none.
int32_t longueur_ouverte(int32_t n);
// As the length queries; the joints go into tableau[1..length]. A null array, or one whose
// highest index is below the length, is refused with -1 and one error-log block before
// anything is written.
int32_t liste_fermee(int32_t n, int32_t* tableau, int64_t indice_max);
int32_t liste_ouverte(int32_t n, int32_t* tableau, int64_t indice_max);
// Chain counts, then each chain c into the array of table entry c: its length, its joints.
void ecrit_structure(structure_struct& structure);
// Joint count of chain n (1..nb_chaines), its joints into tableau[0..count-1]; -1 when there
// is no such chain.
int32_t ecrit_chaine_simple(int32_t n, int32_t* tableau);

}  // namespace vorta
