// The driven motions and hyperstatic components of the current study sent to the solver,
// tested there, and the solver's suggestions read back and checked before they are applied.
#pragma once

#include "calcwindow/calcul/condition_contract.h"
#include "solver/include/vorta64/records.h"

#include <functional>
#include <string>
#include <vector>

namespace kinomat {

/// Finds a solver export by name; null when missing.
using SymbolLookup = std::function<void*(const char* name)>;

/// Component bits to and from the solver's numbers: hyperstatic Tx 1 .. Rz 6, motion Rx 1 ..
/// Tz 6. A bit outside the table gives 1; a number outside 1..6 gives Rx.
int HyperNumberOfBit(int bit);
int MotionNumberOfBit(int bit);
int BitOfHyperNumber(int number);
int BitOfMotionNumber(int number);

/// The solver's record of a driven motion (kind always 0 from the window). False when its law
/// cannot be carried: longer than the record's 255 bytes, or a character Windows-1252 lacks.
bool MakeMobilityRecord(const torvik_10102006::CMotionCondition& motion, mobilite_struct& record);

/// The solver's side of the window's tests and suggestions, over one condition.
class CSolverChoices {
 public:
  enum class Outcome { Done, MissingExport, Duplicate, BadLaw, TooHigh, BadAnswer };
  /// The highest degree a suggestion lists.
  static constexpr int kMostChoices = 64;

  CSolverChoices(CCondition& condition, SymbolLookup lookup) : m_condition(condition), m_lookup(std::move(lookup)) {}

  /// Sends every driven motion (ajoute_mobilite, entries 1..n). Duplicate: two motions drive
  /// the same component of the same link; the text names the first (when asked for).
  Outcome ApplyMobility(std::wstring* duplicateText = nullptr);
  /// Sends every hyperstatic entry (ajoute_hyperstaticite) with the value 0.
  Outcome ApplyHyper();
  /// test_mobilite / test_hyperstaticite: 0 when the choices are right, else the number of
  /// wrong ones (sign dropped). MissingExport leaves count untouched. The mobility test sends
  /// the driven motions once (ApplyMobility, its duplicate text given back), then tests them.
  Outcome TestMobility(int& wrong, std::wstring* duplicateText = nullptr);
  Outcome TestHyper(int& wrong);
  /// The solver's suggestion for every driven motion (info_mobilite): uniform, zero values,
  /// empty law. An answer that fails or names no link of the mechanism gives BadAnswer.
  Outcome SuggestMobility(std::vector<torvik_10102006::CMotionCondition>& out);
  Outcome SuggestHyper(std::vector<torvik_10102006::CHyperCondition>& out);
  /// Gives the current study's motions (entries) the suggested ones.
  void ApplyMotionSuggestion(const std::vector<torvik_10102006::CMotionCondition>& suggested);
  void ApplyHyperSuggestion(const std::vector<torvik_10102006::CHyperCondition>& suggested);
  /// The name of the link a suggestion means (0-based as the solver numbers them: the links
  /// it was handed, the inactive ones left out); empty for none.
  std::wstring SuggestedLinkName(unsigned int link);
  /// The icon of that link in the condition's image list (-1: none).
  int SuggestedLinkIcon(unsigned int link);

 private:
  template <class F>
  F Export(const char* name) const
  {
    return reinterpret_cast<F>(m_lookup ? m_lookup(name) : nullptr);
  }
  int LinkCount();

  CCondition& m_condition;
  SymbolLookup m_lookup;
};

}  // namespace kinomat
