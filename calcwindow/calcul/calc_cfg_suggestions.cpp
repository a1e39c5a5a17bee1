// The calculation window's mobility and hyperstatism tests, and the choices the solver
// suggests for the driven motions and the imposed hyperstatic components.
#include "calcwindow/calcul/calc_cfg_page.h"

#include "calcwindow/calcul/calc_cfg_shared.h"
#include "calcwindow/calcul/grid_message_box.h"
#include "calcwindow/calcul/parameter_file.h"
#include "calcwindow/calcul/solver_choices.h"
#include "platform/ui/message_service.h"

#include <QColor>
#include <QTabWidget>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace kinomat {
namespace {

/// Background of the suggestion lists.
const QColor kSuggestionBackground(223, 223, 255);
// Told when a test or a suggestion ends with an outcome that has no message of its own, such as a
// solver export that was not found.
const wchar_t* const kBadSolverText = L"Erreur interne\nMauvaise version du module de calcul";

}  // namespace
}  // namespace kinomat

// Tests the driven motions with the solver and reports through message boxes: a missing export
// ends the test, a count of zero confirms the motions, and any other count, say 2, is put at the
// head of a question whose Yes opens the suggestions.
void CCalculCfgPage::TestMobility()
{
  // The position count, duration and comment typed in the window reach the study before the solver
  // objects work on the condition.
  StoreStudySettings();
  kinomat::CSolverChoices choices(*m_condition, [this](const char* name) { return SolverExport(name); });
  int wrong = 0;
  std::wstring duplicate;
  // The motions go to the solver once, then are tested.
  const kinomat::CSolverChoices::Outcome outcome = choices.TestMobility(wrong, &duplicate);
  if (outcome == kinomat::CSolverChoices::Outcome::MissingExport) {
    Say(kinomat::kBadSolverText, 0);  // a plain box
    return;
  }
  // A duplicate does not end the test: once its text is closed, the count in wrong still decides
  // which message follows.
  if (outcome == kinomat::CSolverChoices::Outcome::Duplicate) Say(duplicate, 0);  // a plain box
  if (wrong == 0) {
    Say(L"Les mouvements pilotes sont correctement définis", 1);
    return;
  }
  const std::wstring question = std::to_wstring(wrong) + L" mouvement(s) pilote(s) incorrect(s)\nVoulez-vous une suggestion ?";
  // False, because the test has already given the motions to the solver; they need not be sent
  // again before asking for a suggestion.
  if (Say(question, 4, tvk::ui::ButtonYes | tvk::ui::ButtonNo) == tvk::ui::ButtonYes) SuggestMobilityChoices(false);
}

void CCalculCfgPage::TestHyperstatism()
{
  kinomat::CSolverChoices choices(*m_condition, [this](const char* name) { return SolverExport(name); });
  int wrong = 0;
  // Here every outcome but Done ends the test, so wrong is read only after a completed one.
  if (choices.TestHyper(wrong) != kinomat::CSolverChoices::Outcome::Done) {
    Say(kinomat::kBadSolverText, 0);  // a plain box
    return;
  }
  if (wrong == 0) {
    Say(L"Les composantes hyperstatiques sont correctement définies", 1);
    return;
  }
  const std::wstring question = std::to_wstring(wrong) +
                                L" composante(s) hyperstatique(s) incorrecte(s)\nVoulez-vous une suggestion sur la levée des "
                                L"hyperstaticité du mécanisme ?";
  if (Say(question, 4, tvk::ui::ButtonYes | tvk::ui::ButtonNo) == tvk::ui::ButtonYes) SuggestHyperstaticChoices(false);
}

// The outcome travels as an int because the window's header does not include the solver choices;
// callers cast the enum to int and it is cast back here. A false result means the user has already
// been told why, so callers just return.
bool CCalculCfgPage::SuggestionReady(int outcome, const wchar_t* tooHighText)
{
  using Outcome = kinomat::CSolverChoices::Outcome;
  switch (static_cast<Outcome>(outcome)) {
    case Outcome::Done: return true;
    case Outcome::TooHigh:
      // The limit is appended directly to the caller's text, which must therefore end where a
      // number can follow, as "Maximum = " does.
      Say(tooHighText + std::to_wstring(kinomat::CSolverChoices::kMostChoices), 3);
      return false;
    case Outcome::BadAnswer:
      Say(L"La suggestion du module de calcul n'est pas valable", 0);  // a plain box
      return false;
    default:
      Say(kinomat::kBadSolverText, 0);  // a plain box
      return false;
  }
}

// Only displays the rows and changes nothing in the study: the caller applies its suggestion when
// this returns true. asLoads selects how the component bit is labelled, false for motions and true
// for hyperstatic components.
bool CCalculCfgPage::ShowSuggestions(const std::wstring& title, const std::vector<std::pair<unsigned int, int>>& rows,
                                     bool asLoads)
{
  // The rows name the links as the solver numbers them.
  kinomat::CSolverChoices names(*m_condition, nullptr);
  CGridMessageBox list(this);
  list.SetTitle(title);
  list.SetBackground(kinomat::kSuggestionBackground);
  list.SetTextBackground(kinomat::kSuggestionBackground);
  list.SetTextColour(Qt::black);
  list.SetImageList(m_condition->GetImageList());
  list.AddColumn(L"Liaison");
  list.AddColumn(L"Composante");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    list.SetCell(static_cast<int>(i), 0, names.SuggestedLinkName(rows[i].first));
    list.SetRowIcon(static_cast<int>(i), names.SuggestedLinkIcon(rows[i].first));
    list.SetCell(static_cast<int>(i), 1, kinomat::ComponentLabel(rows[i].second, asLoads));
  }
  // Closing the list by any other result than the apply button counts as a refusal.
  return kinomat::RunDialog(list) == CGridMessageBox::IDC_APPLY;
}

// With applyFirst the study's motions are sent to the solver before it is asked; the mobility test
// passes false. The study changes only after the list is accepted.
void CCalculCfgPage::SuggestMobilityChoices(bool applyFirst)
{
  kinomat::CSolverChoices choices(*m_condition, [this](const char* name) { return SolverExport(name); });
  if (applyFirst) choices.ApplyMobility();
  std::vector<torvik_10102006::CMotionCondition> suggested;
  if (!SuggestionReady(static_cast<int>(choices.SuggestMobility(suggested)), L"Degré de mobilité trop élevé\nMaximum = ")) {
    return;
  }
  std::vector<std::pair<unsigned int, int>> rows;
  // Only link and component are listed; the full suggested conditions are kept for applying.
  for (const auto& m : suggested) rows.emplace_back(m.link, m.component);
  if (!ShowSuggestions(L"Mobilités", rows, false)) return;
  choices.ApplyMotionSuggestion(suggested);
  // The grids are rebuilt from the study so that they show the motions just applied.
  RebuildGrids();
}

void CCalculCfgPage::SuggestHyperstaticChoices(bool applyFirst)
{
  kinomat::CSolverChoices choices(*m_condition, [this](const char* name) { return SolverExport(name); });
  // ApplyHyper runs only when applyFirst is set, and its failure stops before any suggestion is
  // requested.
  if (applyFirst && choices.ApplyHyper() != kinomat::CSolverChoices::Outcome::Done) {
    Say(kinomat::kBadSolverText, 0);  // a plain box
    return;
  }
  std::vector<torvik_10102006::CHyperCondition> suggested;
  if (!SuggestionReady(static_cast<int>(choices.SuggestHyper(suggested)),
                       L"Degré d'hyperstaticité trop élevé\nMaximum = ")) {
    return;
  }
  std::vector<std::pair<unsigned int, int>> rows;
  for (const auto& h : suggested) rows.emplace_back(h.link, h.component);
  if (!ShowSuggestions(L"Composantes hyperstatiques", rows, true)) return;
  choices.ApplyHyperSuggestion(suggested);
  RebuildGrids();
  // Brings the second tab, the hyperstatic components, to the front; the count guards against a
  // window showing a single tab.
  if (m_gridTabs->count() > 1) m_gridTabs->setCurrentIndex(1);
}
