// Suggested hyperstatic components read from the reduced global system: its records past the
// rank are the unknowns it could not determine, the static ones among them the suggestions.
#include "hyperstaticites.h"

#include <algorithm>
#include <memory>

#include "choix.h"
#include "liaison.h"
#include "module_state.h"
#include "systeme_global.h"

namespace vorta {

int32_t cree_hyperstaticite(int32_t index, int32_t liaison, int32_t composante) {
  try {
    if (static_cast<int32_t>(hyperstaticites.size()) <= index) hyperstaticites.resize(index + 1);
    hyperstaticites[static_cast<size_t>(index)] = std::make_shared<Thyperstaticite>(liaison, composante);
    return 0;
  } catch (...) {
    return -1;
  }
}

bool cree_hyperstaticites() {
  hyperstaticites.assign(1, nullptr);
  int32_t n = 0;
  for (int32_t u = rang_global + 1; u <= nb_inconnues_globales; ++u) {
    if (type_inconnue(u) != inconnue_statique) continue;
    const identite_globale identite = identite_inconnue_globale(u);
    cree_hyperstaticite(++n, identite.numero, identite.code);
  }
  const int32_t premier_code =
      nb_liaisons >= 1 ? element(liaisons, 1, nb_liaisons).inconnues_statiques[1] : 0;
  while (n < degre_hyperstaticite) cree_hyperstaticite(++n, 1, premier_code);
  if (degre_hyperstaticite >= 2)
    std::rotate(hyperstaticites.begin() + 1, hyperstaticites.begin() + degre_hyperstaticite,
                hyperstaticites.begin() + degre_hyperstaticite + 1);
  return true;
}

}  // namespace vorta
