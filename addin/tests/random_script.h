// A seeded generator of cadhost scripts that act as a hostile user: menus, context menus of
// the add-in's tree, dialogs and their controls with plausible and absurd values, the CAD
// program's own actions (suppress, move, rename, delete, rebuild, picks, documents opened,
// saved and closed), the tree's display orders, and "poke" on whatever the window on top
// shows, every one a "try".
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tvk_model_test {

/// An example assembly and the names a user meets in it.
struct RandomExample {
  const char* file;                       ///< in examples/assemblies
  std::vector<std::string> components;    ///< top-level components
  std::vector<std::string> mates;         ///< mates of the assembly
  std::vector<std::string> configurations;
};

/// The examples the random scripts run on.
inline const std::vector<RandomExample>& RandomExamples()
{
  static const std::vector<RandomExample> examples = {
      {"four-bar-mechanism.tvkasm", {"Bati-1", "Manivelle-1", "Bielle-1", "Balancier-1"},
       {"Coaxialité1", "Coïncidence1", "Coaxialité2", "Coïncidence3"}, {"Défaut", "Sans balancier"}},
      {"four-bar.tvkasm", {"Bati-1", "Manivelle-1", "Bielle-1", "Balancier-1"}, {"Coaxialité1", "Coïncidence2"},
       {"Défaut", "Sans balancier"}},
      {"gear-pair.tvkasm", {"Bati-1", "Roue-1", "Pignon-1"}, {"Coaxialité1", "Engrenage1"}, {"Défaut"}},
      {"cam.tvkasm", {"Bati-1", "Came-1", "Poussoir-1"}, {"Coaxialité1", "Came1"}, {"Défaut"}},
      {"rack.tvkasm", {"Bati-1", "Pignon-1", "Crémaillère-1"}, {"Coaxialité1", "Pignon-crémaillère1"}, {"Défaut"}},
      {"slider-crank.tvkasm", {"Bati-1", "Manivelle-1", "Bielle-1", "Piston-1"}, {"Coaxialité2", "Coïncidence3"},
       {"Défaut"}},
      {"belt.tvkasm", {"Bati-1", "Poulie1-1", "Poulie2-1"}, {"Coaxialité1", "Coïncidence2"}, {"Défaut"}},
  };
  return examples;
}

/// The example a seed runs on.
inline const RandomExample& RandomExampleOf(std::uint32_t seed)
{
  return RandomExamples()[seed % RandomExamples().size()];
}

/// The STEP files of examples/step a script's folder holds beside its assembly, for "open" and
/// the file dialogs.
inline const std::vector<std::string>& RandomStepFiles()
{
  static const std::vector<std::string> files = {"four-bar.step", "slider-crank-inch.step", "two-level.step"};
  return files;
}

/// The random part of a script: `count` actions drawn from the seed, each line a "try".
class RandomScript {
 public:
  RandomScript(std::uint32_t seed, const RandomExample& example) : m_random(seed), m_example(example) {}

  std::string Actions(int count)
  {
    std::string text;
    for (int i = 0; i < count; ++i) text += Action();
    return text;
  }

 private:
  template <typename T>
  const T& Pick(const std::vector<T>& list)
  {
    return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(m_random)];
  }
  int Number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

  static std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

  // What the add-in's tree shows: its nodes, and the parts and links the construction makes.
  std::string TreeItem()
  {
    static const std::vector<std::string> nodes = {
        "Mécanisme", "Pièces", "Liaisons", "Efforts", "Analyse", "Trajectoires", "Courbes", "Chaines",
        "Scénario 1", "Pivot1", "Pivot2", "Pivot3", "Pivot4", "Pivot glissant1", "Glissière1", "Rotule1",
        "Engrenage cylindrique1", "Came1", "Pignon / Crémaillère1", "Lien souple1", "Encastrement1", "Pesanteur"};
    if (Number(0, 2) == 0) {
      // A part, named after its component: "Bielle<1>" for "Bielle-1".
      const std::string component = Pick(m_example.components);
      const std::size_t dash = component.rfind('-');
      return component.substr(0, dash) + "<" + component.substr(dash + 1) + ">";
    }
    return Pick(nodes);
  }

  // Items of the context menus, the sheets' and dialogs' buttons, by text or identifier.
  std::string Control()
  {
    static const std::vector<std::string> controls = {
        "Modifier...", "Effacer...", "Propriétés...", "Qu'est ce qui ne va pas ?", "Afficher symbole",
        "Cacher symbole", "Résultats...", "Construction automatique...", "Ajouter...", "Inactiver", "Activer",
        "Frottement...", "Torseur cinématique...", "Initialisation...", "Restauration...", "Changement de bâti...",
        "Affichage des symboles...", "Simple...", "Paramétrée...", "Multiple...", "Commentaire", "&Dupliquer",
        "Dupliquer", "Créer", "OK", "Annuler", "Terminer", "Suivant >", "< Précédent", "Ajouter", "Oui", "Non",
        "Appliquer", "Fermer", "Options", "Continuer", "Calcul", "Sortie du Calcul", "Par objets",
        "Par contraintes", "Inverser les axes", "1032", "1033", "1034", "1049", "1050", "1054", "1055", "1267",
        "1587", "17705", "17706", "17712", "17711", "17714", "17736", "17739"};
    return Pick(controls);
  }

  // A value typed into a field: plausible numbers and formulas, and what no field takes.
  std::string Value()
  {
    static const std::vector<std::string> values = {
        "0", "1", "-1", "2.5", "10", "360", "0.001", "1e308", "-1e308", "1e-320", "nan", "inf", "abc", "",
        "\"\"", "1/0", "sqrt(-1)", "sin(", "2*pi", "Pivot1", "Bati-1", "99999999999999999999", "1,5", "é",
        "  7  ", "Liaison en double"};
    return Pick(values);
  }

  std::string Component() { return Pick(m_example.components); }

  // "poke" with a seed of its own: an action on what the window on top shows.
  std::string Poke() { return "try poke " + std::to_string(m_random()) + "\n"; }

  // Documents as a person handles them in the CAD program: made, opened (the assembly again, a
  // STEP file), saved, saved under another name, closed with any answer to the save question.
  std::string DocumentAction()
  {
    static const std::vector<std::string> answers = {"Oui", "Non", "Annuler"};
    switch (Number(0, 5)) {
      case 0: return "try new\n";
      case 1: return "try open " + Pick(RandomStepFiles()) + "\n";
      case 2: return std::string("try open ") + m_example.file + "\n";
      case 3: return "try save\n";
      case 4: return "try save copie-" + std::to_string(Number(1, 3)) + ".tvkasm\n";
      default: return "try close\ntry window saveQuestion press " + Pick(answers) + "\n";
    }
  }

  // The mechanism computed as a person does it, so that the result windows open: the
  // calculation window, its start question, "Calcul", a wait for its end, and its exit.
  std::string Computation()
  {
    constexpr int kWaits = 30;  // 0.1 s each at most: three seconds for the calculation
    std::string text = "try menu Torvik>Analyse>Calcul mécanique...\ntry window \"Analyse du mécanisme\" press Continuer\n"
                       "try window press Calcul\n";
    for (int i = 0; i < kWaits; ++i) text += "try window wait Calcul enabled\n";
    return text + "try window press \"Sortie du Calcul\"\n";
  }

  // A display order of the links or the loads chosen in their node's context menu: the order
  // the tree shows is the document's, and comes back with it.
  std::string DisplayOrder()
  {
    static const std::vector<std::string> nodes = {"Liaisons", "Efforts"};
    static const std::vector<std::string> orders = {"Ordre de création", "Ordre alphabétique", "Par famille"};
    return "try treemenu " + Pick(nodes) + "\ntry window press Affichage\ntry window press " + Quoted(Pick(orders)) + "\n";
  }

  std::string Action()
  {
    static const std::vector<std::string> menus = {
        "Torvik>Ajout des composants>Construction automatique", "Torvik>Ajout des composants>Pièce...",
        "Torvik>Ajout des composants>Liaison...", "Torvik>Ajout des composants>Effort...",
        "Torvik>Analyse>Rerero de structure...", "Torvik>Analyse>Hyperstaticités...",
        "Torvik>Analyse>Calcul mécanique...", "Torvik>Résultats>Simulation...", "Torvik>Résultats>Trajectoires",
        "Torvik>Résultats>Isolement de pièces...", "Torvik>Résultats>Torseurs cinématiques...",
        "Torvik>Résultats>Position de référence...", "Torvik>Affichage des symboles...",
        "Torvik>Régénération complète", "Edition>Effacer", "Edition>Supprimer", "Edition>Rétablir",
        "Torvik>Courbes>Import Excel...", "Torvik>Courbes>Consultation...", "Torvik>Courbes>Définition...",
        "Torvik>Résultats>Courbes>Simples...", "Torvik>Résultats>Courbes>Paramétrées...",
        "Torvik>Résultats>Courbes>Multiples...", "Torvik>Résultats>Axoïdes...",
        "Torvik>Résultats>Equiprojectivité...", "Torvik>Options...", "Torvik>Archivage",
        "Fichier>Ouvrir...", "Fichier>Enregistrer sous...", "Fichier>Nouveau", "Fichier>Fermer"};
    static const std::vector<std::string> keys = {"Escape", "Return", "Delete", "Tab", "Space", "F1"};
    switch (Number(0, 39)) {
      case 0:
      case 1: return "try menu " + Pick(menus) + "\n";
      case 2:
      case 3:
      case 4: {
        // A context menu opened and one of its items chosen, or the menu left open.
        std::string text = "try treemenu " + TreeItem() + "\n";
        if (Number(0, 4) != 0) text += "try window press " + Quoted(Control()) + "\n";
        return text;
      }
      case 5:
      case 6: return "try window press " + Quoted(Control()) + "\n";
      case 7:
        return "try window type " + std::to_string(Number(1000, 1300)) + " " + Quoted(Value()) + "\n";
      case 8: return "try window type " + Quoted(Control()) + " " + Quoted(Value()) + "\n";
      case 9: return std::string("try window ") + (Number(0, 1) == 0 ? "tick " : "untick ") + Quoted(Control()) + "\n";
      case 10: return "try window close\n";
      case 11: return "try window key " + Pick(keys) + "\n";
      case 12: return std::string(Number(0, 1) == 0 ? "try suppress " : "try unsuppress ") + Component() + "\n";
      case 13:
        return "try move " + Component() + " " + std::to_string(Number(-50, 50)) + " " + std::to_string(Number(-50, 50)) +
               " 0 " + std::to_string(Number(-90, 90)) + "\n";
      case 14: {
        const std::string component = Component();
        return "try rename " + component + " " + component.substr(0, component.rfind('-')) + "X-1\n";
      }
      case 15: return "try select " + Pick(m_example.mates) + (Number(0, 1) == 0 ? " append" : "") + "\ntry key Delete\n";
      case 16:
        return "try click " + std::to_string(Number(50, 750)) + " " + std::to_string(Number(50, 550)) +
               (Number(0, 2) == 0 ? " ctrl" : "") + "\n";
      case 17: return Number(0, 1) == 0 ? "try rebuild\n" : "try configuration " + Pick(m_example.configurations) + "\n";
      case 18: return "try treedouble " + TreeItem() + "\n";
      case 19: return std::string(Number(0, 1) == 0 ? "try hide " : "try show ") + Component() + "\n";
      case 20:
      case 21: return DocumentAction();
      case 22: return Computation();
      case 23: return "try answer " + Pick(std::vector<std::string>{"ok", "yes", "no", "cancel"}) + "\n";
      case 24: return Poke() + Poke() + Poke();
      case 25: return DisplayOrder();
      default: return Poke();
    }
  }

  std::mt19937 m_random;
  const RandomExample& m_example;
};

}  // namespace tvk_model_test
