// The solver's own modal warning box, used by the two warnings the solver shows itself (the
// joint-frame check and the sliding-stop warning); here it is forwarded to the host's message box.
#pragma once

#include <cstdint>
#include <string>

namespace vorta {

enum boutons_avertissement : uint8_t {
    avertissement_ok,               // OK alone
    avertissement_abandon_ignorer,  // Abort and Ignore
};

// Shows a warning with the given buttons; the modal result (mr_ok, mr_abandonner or
// mr_ignorer). Without a host message box nothing is shown and the answer is OK.
int32_t boite_avertissement(const std::string& texte, boutons_avertissement choix);

}  // namespace vorta
