// The hyperstatism assistant without its window: the links offered, the parameter block of
// the solver's reduction search, the solver's joint codes turned back into link types, the
// links' icons, and the titles and texts of the solution pages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CTvkVorta;

namespace torvik_10102006 {

class CLink;
class CMechanism;

/// The kind a ticked pivot may become.
enum PivotEquivalence : int { kSlidingPivot = 1, kBallJoint = 2 };

/// The link type of a pivot, the one kind whose equivalence the user chooses.
inline constexpr int kPivotLinkType = 14;
/// More ticked links than this make the search ask first.
inline constexpr int kTicksWithoutWarning = 5;
/// Solutions beyond this number get no page.
inline constexpr int kMaxSolutionPages = 32;

inline constexpr const wchar_t* kLongSearchText =
    L"Attention !!!\nLe calcul peut durer plusieurs minutes.\n\nVoulez-vous vraiment continuer ?";
inline constexpr const wchar_t* kSlidingPivotText = L"Pivot glissant";
inline constexpr const wchar_t* kBallJointText = L"Rotule";
inline constexpr const wchar_t* kUnknownKindText = L"?";

/// One listed link: active, in collection order.
struct HyperLinkRow {
  CLink* link = nullptr;
  bool ticked = false;
  int equivalence = kSlidingPivot;  ///< meaningful for pivots only
};

/// The rows of the mechanism's active links, none ticked, every pivot a sliding pivot.
std::vector<HyperLinkRow> HyperLinkRows(CMechanism& mechanism);
/// The block sent to the search: a leading 0, then per row 0 unticked, 1 ticked, and for a
/// ticked pivot 1 as a sliding pivot, -1 as a ball joint.
std::vector<std::int32_t> HyperParameters(const std::vector<HyperLinkRow>& rows);
int CountTicked(const std::vector<HyperLinkRow>& rows);
/// The text of a pivot's equivalence ("Pivot glissant" or "Rotule").
std::wstring EquivalenceText(int equivalence);

/// The link type of a solver joint code; 0 for a code the table does not hold.
int LinkTypeOfJointCode(int code);
/// The icon of a link type in the tree's image strip (three pictures per kind); 0 for others.
int HyperIconIndex(int linkType);

/// "Solution %d : h = %d".
std::wstring SolutionTitle(int number, int degree);

/// One solution page.
struct HyperSolution {
  int number = 0;
  int degree = 0;
  std::wstring title;
  std::wstring text;  ///< lines joined with CR LF
};

/// The page of solution `number` from the solver's record (five counts, then one code per
/// link sent). The links are those sent, in the order sent, with the code each was sent with:
/// a link is listed as changed when its proposed code differs from that one, as
/// "<name> : <kind> -> <proposed kind>", "?" standing for a code no link type matches.
HyperSolution MakeSolution(int number, const std::vector<std::int32_t>& record, const std::vector<CLink*>& links,
                           const std::vector<std::int32_t>& sentCodes);

/// The assistant's search over a bridge of its own: the degree, then the solution pages.
class CHyperstatismSearch {
 public:
  explicit CHyperstatismSearch(CMechanism* mechanism);
  ~CHyperstatismSearch();
  CHyperstatismSearch(const CHyperstatismSearch&) = delete;
  CHyperstatismSearch& operator=(const CHyperstatismSearch&) = delete;

  /// Loads the solver, hands it the mechanism and reads its hyperstatism degree; 0 when the
  /// mechanism is isostatic (the bridge has said so) or cannot be analysed.
  int Open();
  int GetDegree() const { return m_degree; }
  const std::vector<HyperLinkRow>& Rows() const { return m_rows; }
  std::vector<HyperLinkRow>& Rows() { return m_rows; }

  /// Whether the search may start: more than five ticks ask "Attention !!! ..." (Yes/No).
  bool ConfirmSearch() const;
  /// Runs the search with the rows' block and the maximum kept hyperstatism; the pages of
  /// the first 32 solutions that the solver gives back (none after a failure). The
  /// mechanism is not changed.
  std::vector<HyperSolution> Analyse(int maximum);

 private:
  CMechanism* m_mechanism;
  std::unique_ptr<CTvkVorta> m_bridge;
  int m_degree = 0;
  std::vector<HyperLinkRow> m_rows;
  std::vector<std::int32_t> m_sentCodes;
};

}  // namespace torvik_10102006
