// Curves served by the host: the solver's curve blocks (courbe_struct), loading a curve file,
// evaluating it, and asking the host to release the model's curves when it ends the session.
#pragma once

#include <cstdint>
#include <string>

#include "records.h"

namespace vorta {

// A fresh, zeroed curve block with the unit kinds of its abscissa and ordinate. The module
// owns the block as long as the library is loaded; objects keep only its address.
courbe_struct* nouveau_bloc_courbe(int32_t unite_abscisse, int32_t unite_ordonnee);

// Writes the file name, request 0 and the mode (1 when the curve gives the rate of the
// quantity) into the block and asks the host to load the curve. True when the host loaded it.
// A host that cannot load it answers 0 or less and may write its reason in place of the file
// name; the block gets its name back and keeps the reason for courbe_chargee. False, without
// asking the host, when there is no curve service or the name does not fit the block's 255
// characters.
bool charge_courbe(const std::string& fichier, courbe_struct* bloc, bool mode);

// Whether the block's curve was loaded; when not, why (8-bit text), for the message that
// refuses the study.
bool courbe_chargee(const courbe_struct* bloc, std::string& raison);

// Evaluates the block's curve at the abscissa: the three outputs of the block (mode 0 value,
// first and second derivative; mode 1 integral, value, first derivative), all 0.0 when the
// host cannot evaluate or answers with a value that is not a finite number. True when the
// host evaluated.
bool evalue_courbe(courbe_struct& bloc, double abscisse, double& valeur_1, double& valeur_2,
                   double& valeur_3);

// Position, speed and acceleration of driven motion n at time t from its curve; 0.0, 0.0, 0.0
// when the motion has no curve or the host cannot evaluate it. False only in the second case.
bool valeur_courbe(int32_t n, double t, double& position, double& vitesse, double& acceleration);

// A curve the host could not evaluate while a position was computed: the first one noted since
// the last oubli, named as the stop message names it ("La courbe « ... » de ..."). The position
// then fails with that message.
void note_echec_evaluation(const std::string& courbe);
void oublie_echec_evaluation();
const std::string& echec_evaluation();

// Asks the host to release each curve the model holds now (request 2): in load order, the one
// or two curves of each curve-driven load that names a curve file, then in driven-motion order
// the curve of each motion of kind 1 or 2. Blocks a motion held before its last choice are
// not the model's any more and are not asked for; nothing is freed, and the answers are not
// looked at.
void demande_liberation_courbes();

}  // namespace vorta
