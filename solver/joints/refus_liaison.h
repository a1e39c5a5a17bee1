// Joints refused when they are added: kind parameters that the kind's equations would divide
// by zero, a cam or contact from the host without its callbacks, a joint of a part to itself.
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

// Why a joint naming the same part on both sides is no joint: "la liaison « X » relie la
// pièce « P » à elle-même" (it would be a cycle of one joint, every component hyperstatic).
std::string faute_liaison_sur_elle_meme(const std::string& liaison, const std::string& piece);

// Shows the refusal of the record, if any: false when the joint must not be added.
bool liaison_acceptee(const liaison_struct& enregistrement,
                      Torigine_liaison origine = Torigine_liaison::hote);

}  // namespace vorta
