// Values of parts, joints and loads read and written by address (objet, grandeur, numero,
// composante), the service behind get_valeur_prm and set_valeur_prm.
#pragma once

#include <cstdint>
#include <optional>

namespace vorta {

// Objects named by the first number of an address.
enum Tobjet_prm : int32_t { objet_piece = 1, objet_liaison = 2, objet_effort = 3 };

// The value an address names: a part's position, velocity or acceleration (grandeur 1-3,
// composante 1-6); a joint's coordinate, relative twist, coordinate second derivative or
// wrench (1-4, composante 1-6) or one of its two centres (5-6, composante 1-3); a load's two
// anchors, force and moment (1-4, composante 1-3) or the norms of force and moment (5-6,
// any composante). Nothing when the address names no value of the current model.
std::optional<double> lit_valeur_prm(int32_t objet, int32_t grandeur, int32_t numero,
                                     int32_t composante);

// Writes the value an address names, together with the previous-step copy the object keeps
// of it (a joint's grandeur 2 writes the coordinate rate of both copies); the load norms and
// addresses outside the tables are left alone. False when nothing was written.
bool ecrit_valeur_prm(int32_t objet, int32_t grandeur, int32_t numero, int32_t composante,
                      double valeur);

}  // namespace vorta
