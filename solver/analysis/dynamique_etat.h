// What dynamique.cpp keeps from one solution to the next (part of the analysis layer's work
// record, etat_analyse.h).
#pragma once

namespace vorta {

struct etat_dynamique {};

}  // namespace vorta
