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

// Writes into the module's global mecanisme, so a caller holding its own reference must be working
// on that same object.
int32_t cree_hyperstaticite(int32_t index, int32_t liaison, int32_t composante)
{
    try {
        // Growing to index + 1 keeps the existing records and leaves null pointers in any entries
        // skipped over.
        if (static_cast<int32_t>(mecanisme.hyperstaticites.size()) <= index)
            mecanisme.hyperstaticites.resize(index + 1);
        mecanisme.hyperstaticites[static_cast<size_t>(index)] =
            std::make_shared<Thyperstaticite>(liaison, composante);
        return 0;
    } catch (...) {
        return -1;
    }
}

bool cree_hyperstaticites(Tmecanisme& mecanisme, const Tcalcul& calcul)
{
    mecanisme.hyperstaticites.assign(1, nullptr);
    int32_t n = 0;
    // With rank 10 and 13 unknowns, this examines 11 to 13; n advances only on static ones, so the
    // records stay contiguous from 1.
    for (int32_t u = calcul.rang_global + 1; u <= calcul.nb_inconnues_globales; ++u) {
        if (type_inconnue(u) != inconnue_statique) continue;
        const identite_globale identite = identite_inconnue_globale(u);
        cree_hyperstaticite(++n, identite.numero, identite.code);
    }
    // Code used by the filler records below; 0 when the mechanism has no joint.
    const int32_t premier_code =
        mecanisme.nb_liaisons >= 1
            ? element(mecanisme.liaisons, 1, mecanisme.nb_liaisons).inconnues_statiques[1]
            : 0;
    while (n < mecanisme.degre_hyperstaticite) cree_hyperstaticite(++n, 1, premier_code);
    // The last of the first degre_hyperstaticite records moves to the front and the others shift
    // by one: with degree 3, a b c becomes c a b.
    if (mecanisme.degre_hyperstaticite >= 2)
        std::rotate(mecanisme.hyperstaticites.begin() + 1,
                    mecanisme.hyperstaticites.begin() + mecanisme.degre_hyperstaticite,
                    mecanisme.hyperstaticites.begin() + mecanisme.degre_hyperstaticite + 1);
    return true;
}

}  // namespace vorta
