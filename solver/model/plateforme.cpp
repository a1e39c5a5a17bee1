// The solver's own warning box: a warning with OK, or with Abort and Ignore, forwarded to the
// host's message callback with no help topic.
#include "plateforme.h"

#include "messages.h"

namespace vorta {

int32_t boite_avertissement(const std::string& texte, boutons_avertissement choix)
{
    const boutons jeu =
        choix == avertissement_ok ? boutons{bt_ok} : boutons{bt_abandonner, bt_ignorer};
    return affiche_message(texte, mt_avertissement, jeu, 0);
}

}  // namespace vorta
