// The string table of the calculation window, UTF-8 in the source.
#include "calcwindow/calcul/texts.h"

namespace kinomat {

// Holds the calculation window's French texts in one table keyed by numeric id, and hands them out
// as wide strings. Module owns the table and Text is the lookup on top of it. Texts come back
// exactly as stored, so a caller must fill in a format such as "%.3f" itself.
const tvk::ResourceModule& Module()
{
  // Built on the first call and shared by all later ones. Some ids depend on their neighbours: the
  // five study kinds take IDS_KIND_GEOMETRIC to IDS_KIND_GEOMETRIC + 4, and from 2026 to 2037 each
  // even id holds an effort with its motion on the next odd one, as 2026 "Mx" and 2027 "Rx".
  static const tvk::ResourceModule module(
      "kinomat",
      {
          {IDS_UNIT_SECONDS, "secondes"},
          {IDS_UNIT_POSITIONS, "positions"},
          {IDS_WARNINGS, "Avertissements"},
          {IDS_CALCULATION_TIME, "Temps de calcul : %.3f"},
          {IDS_LOAD_EVENTS, "Les évènements suivants sont survenus lors de l'initialisation du calcul"},
          {IDS_LAST_OPERATION_EVENTS, "Les évènements suivants sont survenus lors de la dernière opération"},
          {IDS_HYPER_TAB, "Hyperstaticité"},
          {IDS_CURVE_FILTER,
           "Fichiers courbe (*.crb; *.grh)|*.crb;*.grh|Fichiers texte (*.txt)|*.txt|Tous les fichiers (*.*)|*.*||"},
          {2026, "Mx"},
          {2027, "Rx"},
          {2028, "My"},
          {2029, "Ry"},
          {2030, "Mz"},
          {2031, "Rz"},
          {2032, "Fx"},
          {2033, "Tx"},
          {2034, "Fy"},
          {2035, "Ty"},
          {2036, "Fz"},
          {2037, "Tz"},
          {IDS_BAD_SOLVER_HYPER, "Erreur interne\nMauvaise version du module de calcul"},
          {IDS_BAD_SOLVER_MOBILITY, "Erreur interne\nMauvaise version du module de calcul"},
          {IDS_DURATION_LABEL, "Durée du mouvement (sec):"},
          {IDS_COMMENT_LABEL, "Commentaires :"},
          {IDS_KIND_GEOMETRIC, "Géométrique"},
          {IDS_KIND_GEOMETRIC + 1, "Cinématique"},
          {IDS_KIND_GEOMETRIC + 2, "Statique"},
          {IDS_KIND_GEOMETRIC + 3, "Cinématique et statique"},
          {IDS_KIND_GEOMETRIC + 4, "Dynamique"},
          {IDS_CAPTION, "Choix des paramètres de calcul"},
          {IDS_KIND_LABEL, "Type d'étude:"},
          {IDS_POSITIONS_LABEL, "Nbre de positions:"},
          {IDS_TIP_HELP, "Aide"},
          {IDS_TIP_CLOSE, "Sortie du Calcul"},
          {IDS_TIP_ANALYSIS, "Analyse du mécanisme"},
          {IDS_TIP_RUN, "Calcul"},
          {IDS_TIP_PAUSE, "Pause"},
          {IDS_TIP_STOP, "Stop"},
          {IDS_TIP_ANIMATION, "Animation simultanée"},
          {IDS_MOTIONS_TAB, "Mouvements d'entrée"},
      });
  return module;
}

// An id without an entry gives an empty string, so a forgotten text shows as a blank and raises no
// error.
std::wstring Text(std::uint32_t id)
{
  const std::wstring* text = Module().String(id);
  return text != nullptr ? *text : std::wstring();
}

}  // namespace kinomat
