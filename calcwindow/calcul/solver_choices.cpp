// Records of the choices sent to the solver, the tests and the suggestions, each answer of
// the solver checked before anything of it reaches the study.
#include "calcwindow/calcul/solver_choices.h"

#include "platform/texts/encoding.h"
#include "solver/include/vorta64/vorta64.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kinomat {

namespace {

// Carries a condition's driven motions and hyperstatic entries to solver functions looked up by
// name, has them tested, and reads suggestions back. Links count from 0 in the condition and from
// 1 in the solver's records, and components are single bits on one side and numbers 1 to 6 on the
// other, so every record is converted on its way. The Suggest methods only fill the caller's list;
// the condition changes when that list is given to the matching Apply...Suggestion method. The
// three tables here are parallel: position i in each means the same component.
constexpr int kBits[6] = {1, 2, 4, 8, 16, 32};           ///< Rx Ry Rz Tx Ty Tz
constexpr int kHyperNumbers[6] = {4, 5, 6, 1, 2, 3};     ///< hyperstatic number of each bit
constexpr int kMotionNumbers[6] = {1, 2, 3, 4, 5, 6};    ///< motion number of each bit

// The bit's position in kBits picks the number: bit 8 (Tx) is at position 3, giving 1 as a
// hyperstatic number and 4 as a motion number. A combination such as 3 matches no position and
// falls back to 1.
int NumberOfBit(int bit, const int (&numbers)[6])
{
  for (int i = 0; i < 6; ++i) {
    if (kBits[i] == bit) return numbers[i];
  }
  return 1;
}

// The reverse search through the same tables: hyperstatic number 6 is at position 2 and gives bit
// 4 (Rz).
int BitOfNumber(int number, const int (&numbers)[6])
{
  for (int i = 0; i < 6; ++i) {
    if (numbers[i] == number) return kBits[i];
  }
  return kBits[0];
}

}  // namespace

int HyperNumberOfBit(int bit) { return NumberOfBit(bit, kHyperNumbers); }
int MotionNumberOfBit(int bit) { return NumberOfBit(bit, kMotionNumbers); }
int BitOfHyperNumber(int number) { return BitOfNumber(number, kHyperNumbers); }
int BitOfMotionNumber(int number) { return BitOfNumber(number, kMotionNumbers); }

bool MakeMobilityRecord(const torvik_10102006::CMotionCondition& motion, mobilite_struct& record)
{
  // Clearing the whole record also ends the law's text: the copy below brings no terminating zero,
  // and the size check keeps one byte free for it.
  record = mobilite_struct{};
  const std::string law = tvk::WideToWindows1252(motion.law);
  // Only a law that comes back unchanged is carried: no character is cut to its low byte.
  if (law.size() >= sizeof record.fichier_courbe || tvk::Windows1252ToWide(law) != motion.law) return false;
  record.liaison = static_cast<std::int32_t>(motion.link) + 1;
  record.composante = MotionNumberOfBit(motion.component);
  record.position_initiale = motion.initialPosition;
  record.position_finale = motion.finalPosition;
  record.vitesse_initiale = motion.initialVelocity;
  record.type_mouvement = 0;
  std::memcpy(record.fichier_courbe, law.data(), law.size());
  return true;
}

// Works in stages so that a refusal sends nothing: duplicates are looked for first, then every
// record is built, and only then does the first one go to the solver. A law that cannot be carried
// in the last motion therefore stops the earlier ones too.
CSolverChoices::Outcome CSolverChoices::ApplyMobility(std::wstring* duplicateText)
{
  const int count = m_condition.GetMobilityDegree();
  std::vector<torvik_10102006::CMotionCondition*> motions;
  for (int i = 0; i < count; ++i) {
    torvik_10102006::CMotionCondition* motion = nullptr;
    m_condition.GetMotion(i, motion);
    if (motion != nullptr) motions.push_back(motion);
  }
  // Each pair is compared once; three motions give the pairs 0-1, 0-2 and 1-2.
  for (std::size_t i = 0; i < motions.size(); ++i) {
    for (std::size_t j = i + 1; j < motions.size(); ++j) {
      if (motions[i]->link != motions[j]->link || motions[i]->component != motions[j]->component) continue;
      if (duplicateText != nullptr) {
        std::wstring component, link;
        m_condition.GetMotionComponentName(static_cast<int>(i), component);
        m_condition.GetMotionLinkName(static_cast<int>(i), link);
        *duplicateText = L"  La composante cinématique " + component + L"\nde la liaison " + link +
                         L" est pilotée plusieurs fois ...";
      }
      return Outcome::Duplicate;
    }
  }
  auto add = Export<decltype(&ajoute_mobilite)>("ajoute_mobilite");
  if (add == nullptr) return Outcome::MissingExport;
  std::vector<mobilite_struct> records(motions.size());
  for (std::size_t i = 0; i < motions.size(); ++i) {
    if (!MakeMobilityRecord(*motions[i], records[i])) return Outcome::BadLaw;
  }
  for (std::size_t i = 0; i < records.size(); ++i) add(static_cast<std::int32_t>(i + 1), &records[i]);
  return Outcome::Done;
}

CSolverChoices::Outcome CSolverChoices::ApplyHyper()
{
  auto add = Export<decltype(&ajoute_hyperstaticite)>("ajoute_hyperstaticite");
  if (add == nullptr) return Outcome::MissingExport;
  const int count = m_condition.GetHyperstatismDegree();
  for (int i = 0; i < count; ++i) {
    torvik_10102006::CHyperCondition* entry = nullptr;
    m_condition.GetHyperComponent(i, entry);
    // A skipped entry does not renumber the rest: with the second of three null, the solver gets
    // entries 1 and 3.
    if (entry == nullptr) continue;
    hyper_struct record{static_cast<std::int32_t>(entry->link) + 1, HyperNumberOfBit(entry->component), 0.0};
    add(i + 1, &record);
  }
  return Outcome::Done;
}

// The test function is looked up before anything is sent, so its absence leaves the solver's
// motions as they were. On Duplicate or BadLaw the solver's test is not run, yet wrong is still
// set; a test result of -2 is reported as 2.
CSolverChoices::Outcome CSolverChoices::TestMobility(int& wrong, std::wstring* duplicateText)
{
  auto test = Export<decltype(&test_mobilite)>("test_mobilite");
  if (test == nullptr) return Outcome::MissingExport;
  const Outcome applied = ApplyMobility(duplicateText);
  if (applied == Outcome::MissingExport) return applied;
  // Choices that could not be sent count as one wrong motion.
  wrong = applied == Outcome::Done ? std::abs(test()) : 1;
  return applied;
}

// Unlike the mobility test, the entries are sent before the test function is looked up, and wrong
// is written only when the outcome is Done.
CSolverChoices::Outcome CSolverChoices::TestHyper(int& wrong)
{
  const Outcome applied = ApplyHyper();
  if (applied != Outcome::Done) return applied;
  auto test = Export<decltype(&test_hyperstaticite)>("test_hyperstaticite");
  if (test == nullptr) return Outcome::MissingExport;
  wrong = std::abs(test());
  return Outcome::Done;
}

// The solver numbers the links it was handed, the active ones: the grids' choices, not
// every link of the mechanism.
int CSolverChoices::LinkCount()
{
  // This count is the upper limit for link numbers in the solver's suggestions, so it must come
  // from the same list that SuggestedLinkName indexes.
  std::vector<std::wstring> names;
  m_condition.GetLinkChoices(names);
  return static_cast<int>(names.size());
}

std::wstring CSolverChoices::SuggestedLinkName(unsigned int link)
{
  std::vector<std::wstring> names;
  m_condition.GetLinkChoices(names);
  return link < names.size() ? names[link] : std::wstring();
}

int CSolverChoices::SuggestedLinkIcon(unsigned int link)
{
  // The icons follow the link names; a choice found among them takes its link's icon.
  const std::wstring name = SuggestedLinkName(link);
  // A position among the choices is not a position among the icons, so the name links the two
  // lists. With choices B, C and links A, B, C, link 0 is B, found at position 1, and takes the
  // second icon. Links sharing a name get the first one's icon.
  std::vector<std::wstring> names;
  std::vector<unsigned int> icons;
  m_condition.GetLinkNames(names);
  m_condition.GetLinkIcons(icons);
  const auto found = std::find(names.begin(), names.end(), name);
  // A name that is not found gives names.size(), which the range check below turns into -1 when
  // there are no more icons than names.
  const auto index = static_cast<std::size_t>(found - names.begin());
  return name.empty() || index >= icons.size() ? -1 : static_cast<int>(icons[index]);
}

// The list is complete or empty: one bad answer discards the suggestions already read.
CSolverChoices::Outcome CSolverChoices::SuggestMobility(std::vector<torvik_10102006::CMotionCondition>& out)
{
  out.clear();
  auto info = Export<decltype(&info_mobilite)>("info_mobilite");
  if (info == nullptr) return Outcome::MissingExport;
  const int count = m_condition.GetMobilityDegree();
  // Refused before the solver is asked anything: 64 motions are listed, 65 are not.
  if (count > kMostChoices) return Outcome::TooHigh;
  const int links = LinkCount();
  for (int i = 1; i <= count; ++i) {
    mobilite_struct record{};
    // With 5 links, only 1 to 5 pass. The check must precede the subtraction below, where a 0
    // would wrap to a huge unsigned link.
    if (info(i, &record) < 0 || record.liaison < 1 || record.liaison > links) {
      out.clear();
      return Outcome::BadAnswer;
    }
    torvik_10102006::CMotionCondition motion;
    motion.link = static_cast<unsigned int>(record.liaison - 1);
    motion.component = BitOfMotionNumber(record.composante);
    out.push_back(motion);
  }
  return Outcome::Done;
}

// Follows the same steps as SuggestMobility but decodes with the hyperstatic table, where
// component 1 is Tx and not Rx.
CSolverChoices::Outcome CSolverChoices::SuggestHyper(std::vector<torvik_10102006::CHyperCondition>& out)
{
  out.clear();
  auto info = Export<decltype(&info_hyperstaticite)>("info_hyperstaticite");
  if (info == nullptr) return Outcome::MissingExport;
  const int count = m_condition.GetHyperstatismDegree();
  if (count > kMostChoices) return Outcome::TooHigh;
  const int links = LinkCount();
  for (int i = 1; i <= count; ++i) {
    hyper_struct record{};
    if (info(i, &record) < 0 || record.liaison < 1 || record.liaison > links) {
      out.clear();
      return Outcome::BadAnswer;
    }
    out.push_back({static_cast<unsigned int>(record.liaison - 1), BitOfHyperNumber(record.composante), 0.0});
  }
  return Outcome::Done;
}

// Suggestions are matched to motions by position, and each motion is replaced whole, so its former
// law, positions and velocity go as well. Motions beyond the end of the list keep their settings.
void CSolverChoices::ApplyMotionSuggestion(const std::vector<torvik_10102006::CMotionCondition>& suggested)
{
  for (std::size_t i = 0; i < suggested.size(); ++i) {
    torvik_10102006::CMotionCondition* motion = nullptr;
    m_condition.GetMotion(static_cast<int>(i), motion);
    if (motion != nullptr) *motion = suggested[i];
  }
}

// Also matched by position; a suggestion whose entry comes back null is dropped.
void CSolverChoices::ApplyHyperSuggestion(const std::vector<torvik_10102006::CHyperCondition>& suggested)
{
  for (std::size_t i = 0; i < suggested.size(); ++i) {
    torvik_10102006::CHyperCondition* entry = nullptr;
    m_condition.GetHyperComponent(static_cast<int>(i), entry);
    if (entry != nullptr) *entry = suggested[i];
  }
}

}  // namespace kinomat
