// The solver's own small expression language for numbers written as text: numbers, + - * / ^,
// parentheses, a fixed table of functions in degrees, PI and the time T.
#pragma once

#include <string>

namespace vorta {

// Outcome of reading one text, finer than the boolean of evalue_formule: the mechanism text
// reader accepts a value followed by a unit ("2.5 ( kg )") but not a text with no value at all.
enum class Tlecture_formule {
    valide,          // the whole text is one expression
    suivi_de_texte,  // an expression was read and valued, then characters follow it
    invalide         // empty text, missing factor, domain error or floating-point fault
};

// Evaluates `texte` with `temps` as the value of T. The value of the leading expression is
// written to `valeur` for `valide` and `suivi_de_texte` only; it is left alone otherwise.
// Numbers always use the point as decimal separator, whatever the process locale.
Tlecture_formule lit_formule(const std::string& texte, double temps, double& valeur);

// Evaluates `texte` with T read from the module's `temps_formule`; true when the whole text
// is one valid expression. A value followed by other characters is stored but gives false.
bool evalue_formule(std::string texte, double& valeur);

}  // namespace vorta
