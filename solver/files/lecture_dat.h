// Reading a whole mechanism from its text file (".DAT"): parts, joints and loads found by
// their French labels and added as the host would add them.
#pragma once

#include <istream>
#include <string>

namespace vorta {

// Reads the file named by fichier_mecanisme with its extension replaced by ".DAT" (or ".dat"
// when only that spelling exists) and adds its parts, joints and loads. On any failure (file
// missing, truncated or malformed, an object refused) one message names the file and the line,
// everything this reading added is removed again, and the result is false.
bool lit_fichier_dat();

// The same reading from an open stream; nom_fichier only names the file in messages.
bool lit_flux_dat(std::istream& flux, const std::string& nom_fichier);

// fichier with its extension (if any) replaced by extension.
std::string remplace_extension(const std::string& fichier, const std::string& extension);

}  // namespace vorta
