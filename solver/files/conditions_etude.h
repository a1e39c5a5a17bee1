// The study conditions of the module's mechanism read from and written to its
// initial-conditions file (the mechanism file name with the extension ".vsc").
#pragma once

#include <cstdint>
#include <string>

namespace vorta {

// The initial-conditions file of the current mechanism.
std::string fichier_conditions_initiales();

// Reads the file's first study into the module state: study kind, driven motions (each
// stored as ajoute_mobilite stores it), positions, duration and, for static, mixed and dynamic
// studies, the imposed hyperstatic components. A file that does not fit the analysed model
// leaves what was read before the refusal (the kind, then what fits in file order); a line
// that cannot be read refuses the block, only its kind read. Either gives -1, with no message
// and no log block: the host says which file and line. A missing file writes one error-log
// block. 0 on success.
int32_t lit_conditions_initiales();

// Writes the file from the module state in the solver's own form, replacing any earlier one.
// An input/output failure writes one error-log block; the file stays as far as it was written.
void ecrit_conditions_initiales();

}  // namespace vorta
