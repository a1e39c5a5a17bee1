// Joints refused when they are added: kind parameters that the kind's equations would divide
// by zero, or a cam or contact from the host without its callbacks.
#pragma once

#include <string>

#include "records.h"
#include "types_liaison.h"

namespace vorta {

// The kind a host record asks for: its code (the cam variant read as a cam), a gear code
// with a pressure angle of ±π/2 giving the friction wheel.
Ttype_liaison type_d_enregistrement(const liaison_struct& enregistrement);

// Why the record cannot make a joint, as the message shown to the user; empty when it can.
// A cam from the host must carry its contact callback; one read from a mechanism file cannot,
// and waits for the host to give it.
enum class Torigine_liaison { hote, fichier };
std::string refus_liaison(const liaison_struct& enregistrement,
                          Torigine_liaison origine = Torigine_liaison::hote);

// Shows the refusal of the record, if any: false when the joint must not be added.
bool liaison_acceptee(const liaison_struct& enregistrement,
                      Torigine_liaison origine = Torigine_liaison::hote);

}  // namespace vorta
