// Building the mechanism from host records: adding, re-initialising and removing parts,
// joints and loads in the module's 1-based tables.
#pragma once

#include <cstdint>

#include "records.h"

namespace vorta {

// Each add appends object count + 1 and initialises it from the record; the result is the
// initialisation's status (0, -1, -2). A record that is refused or fails adds nothing: the
// table and its count are left as they were.
int32_t nouvelle_piece(const piece_struct& enregistrement);
int32_t nouvelle_liaison(const liaison_struct& enregistrement);
int32_t nouvel_effort(const effort_struct& enregistrement);

// The same for a joint the host or a mechanism file gives: a kind not computed by this version
// or parameters its equations would divide by is refused with a message (-1, nothing added or
// changed).
int32_t nouvelle_liaison_hote(const liaison_struct& enregistrement,
                              bool lue_dans_un_fichier = false);
// A joint changed to a kind with rows of its own that its class does not write is rebuilt
// with the kind's class under its number.
int32_t change_liaison_hote(int32_t n, const liaison_struct& enregistrement);

// Re-initialise object n from a record; a joint keeps its class.
int32_t change_piece(int32_t n, const piece_struct& enregistrement);
int32_t change_liaison(int32_t n, const liaison_struct& enregistrement);
int32_t change_effort(int32_t n, const effort_struct& enregistrement);

// Removes part n: -1 while a joint or a load still names it, else 0.
int32_t retire_piece(int32_t n);

}  // namespace vorta
