// Set-up and tear-down of the solver's one mechanism and the study settings: the work behind
// init_donnees, end_donnees and ajoute_type_etude, and the analysis record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "records.h"

namespace vorta {

// Resets counts and study, stores the directories (with a trailing "/"), the help file and the
// mechanism file name, installs the message texts. The status of the text installation (0).
int32_t installe_donnees(const donnees_init_struct& donnees);

// Asks the host to release the curves the model holds; the model itself stays until R_a_Z.
void termine_donnees();

// Position count and duration as given; the kind only when it is 0..4.
void fixe_type_etude(const type_etude_struct& etude);

// Fills the analysis record from the module state.
void remplit_analyse(analyse_struct& analyse);

// A fixed 8-bit text field of a record as a string: up to its first zero byte, never past the
// end of the field.
template <size_t N>
std::string texte_champ(const char (&champ)[N])
{
    size_t longueur = 0;
    while (longueur < N && champ[longueur] != '\0') ++longueur;
    return std::string(champ, longueur);
}

// Copies a string into a fixed text field, cut to the field's size minus one and terminated.
template <size_t N>
void ecrit_champ(char (&champ)[N], const std::string& texte)
{
    const size_t longueur = texte.size() < N ? texte.size() : N - 1;
    for (size_t i = 0; i < N; ++i) champ[i] = i < longueur ? texte[i] : '\0';
}

}  // namespace vorta
