// The hyperstatism assistant's tables, its parameter block and its solution pages.
#include "addin/bridge/hyperstatism.h"

#include "addin/bridge/translator.h"
#include "addin/bridge/vorta.h"
#include "addin/services/model_context.h"
#include "addin/model/link.h"
#include "addin/model/mechanism.h"

#include <algorithm>
#include <array>
#include <cwchar>

namespace torvik_10102006 {

namespace {

// Turns a mechanism's active links into a parameter block for the solver's search and turns the
// solver's answers back into readable solution pages. CHyperstatismSearch::Open gets the degree
// and fills the rows and the codes sent; the caller then sets ticks and equivalences, and Analyse
// builds the block and one page per solution. Rows, sent codes and the codes in a solver record
// are matched by position alone, so their order must stay the same from Open to Analyse.
struct CodeRow {
  int code;
  int linkType;
};
// The solver's joint codes and the link types they stand for.
constexpr std::array<CodeRow, 25> kJointCodes = {{
    {0, 14},  {1, 13},  {2, 16},  {4, 11},  {5, 10},  {6, 12},  {7, 15},  {8, 17},  {9, 18},
    {10, 35}, {11, 36}, {12, 19}, {13, 37}, {14, 38}, {16, 39}, {20, 40}, {21, 52}, {28, 9},
    {29, 45}, {30, 46}, {31, 47}, {35, 60}, {40, 51}, {100, 73}, {101, 74},
}};

struct IconRow {
  int linkType;
  int image;
};
// The first of a kind's three pictures in the tree's image strip.
constexpr std::array<IconRow, 47> kIcons = {{
    {3, 3},    {4, 6},    {5, 9},    {6, 12},   {9, 15},   {10, 18},  {11, 21},  {12, 24},
    {13, 27},  {14, 33},  {15, 30},  {16, 36},  {17, 39},  {18, 42},  {19, 45},  {20, 48},
    {21, 51},  {22, 54},  {23, 57},  {24, 60},  {56, 60},  {26, 66},  {27, 69},  {28, 72},
    {29, 75},  {30, 78},  {31, 81},  {32, 84},  {33, 111}, {34, 114}, {35, 87},  {36, 90},
    {37, 93},  {38, 99},  {39, 96},  {40, 102}, {41, 105}, {42, 108}, {43, 117}, {44, 120},
    {51, 129}, {78, 129}, {52, 126}, {57, 63},  {60, 147}, {73, 156}, {74, 159},
}};

constexpr const wchar_t* kLineBreak = L"\r\n";

// The code each link is sent with, as the translator writes it; -1 when it cannot be sent.
std::int32_t SentCode(CMechanism* mechanism, CLink& link)
{
  // The translation goes into a scratch record just to learn the code; the record is then dropped.
  CTvkVortaTranslator translator(mechanism);
  liaison_struct record{};
  return translator.TranslateLink(link, record) ? record.code_liaison_hote : -1;
}

}  // namespace

std::vector<HyperLinkRow> HyperLinkRows(CMechanism& mechanism)
{
  std::vector<HyperLinkRow> rows;
  CTvkCollection& links = mechanism.GetLinks();
  for (int i = 0; i < links.GetCount(); ++i) {
    // The cast gives null for an entry that is not a CLink, so such entries are passed over like
    // inactive links.
    auto* link = dynamic_cast<CLink*>(links.GetAt(i));
    if (link != nullptr && link->IsActive()) rows.push_back({link, false, kSlidingPivot});
  }
  return rows;
}

std::vector<std::int32_t> HyperParameters(const std::vector<HyperLinkRow>& rows)
{
  // The leading entry shifts the rows by one: row i lands in block[i + 1]. An unticked link, a
  // ticked pivot set to ball joint and another ticked link give {0, 0, -1, 1}.
  std::vector<std::int32_t> block{0};
  for (const HyperLinkRow& row : rows) {
    std::int32_t value = row.ticked ? 1 : 0;
    // The equivalence counts for ticked pivots only; on other kinds it is ignored and the value
    // stays 1.
    if (row.ticked && row.link != nullptr && row.link->GetKind() == kPivotLinkType && row.equivalence == kBallJoint)
      value = -1;
    block.push_back(value);
  }
  return block;
}

int CountTicked(const std::vector<HyperLinkRow>& rows)
{
  return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const HyperLinkRow& r) { return r.ticked; }));
}

std::wstring EquivalenceText(int equivalence)
{
  return equivalence == kBallJoint ? kBallJointText : kSlidingPivotText;
}

int LinkTypeOfJointCode(int code)
{
  for (const CodeRow& row : kJointCodes) {
    if (row.code == code) return row.linkType;
  }
  // No row maps to link type 0, so 0 can only mean an unknown code.
  return 0;
}

int HyperIconIndex(int linkType)
{
  for (const IconRow& row : kIcons) {
    if (row.linkType == linkType) return row.image;
  }
  // The table's images start at 3, so 0 cannot be mistaken for a listed kind.
  return 0;
}

std::wstring SolutionTitle(int number, int degree)
{
  wchar_t text[64];
  std::swprintf(text, 64, L"Solution %d : h = %d", number, degree);
  return text;
}

HyperSolution MakeSolution(int number, const std::vector<std::int32_t>& record, const std::vector<CLink*>& links,
                           const std::vector<std::int32_t>& sentCodes)
{
  HyperSolution solution;
  solution.number = number;
  // Entries 1 and 2 give the degree by difference: 8 and 6 give 2. A record too short to hold them
  // gives 0.
  solution.degree = record.size() >= 3 ? record[1] - record[2] : 0;
  solution.title = SolutionTitle(number, solution.degree);
  wchar_t degree[64];
  std::swprintf(degree, 64, L"Degré d'hyperstaticité = %d", solution.degree);
  std::wstring text = std::wstring(degree) + kLineBreak + kLineBreak + L"Modifications :" + kLineBreak + L"============";
  for (std::size_t i = 0; i < links.size(); ++i) {
    CLink* link = links[i];
    // The five counts fill slots 0 to 4, so the first link reads slot 5; a link whose slot lies
    // past the record's end is left out of the text.
    const std::size_t slot = 5 + i;
    if (link == nullptr || slot >= record.size()) continue;
    const std::int32_t code = record[slot];
    const int proposed = LinkTypeOfJointCode(code);
    // Unchanged: the code it was sent with, or a code of its own kind.
    const bool sentAsIs = i < sentCodes.size() && sentCodes[i] == code && code >= 0;
    // The second test compares kinds, since a link's kind may be reached by a code other than the
    // one sent: code 28 maps to type 9, so a link of kind 9 answered with 28 is not listed. A code
    // of -1 passes neither test, even if -1 was sent, and the link is listed with "?".
    if (sentAsIs || (proposed != 0 && proposed == link->GetKind())) continue;
    const std::wstring name = proposed != 0 ? CLink::GetKindName(proposed) : std::wstring();
    text += kLineBreak + link->GetName() + L" : " + CLink::GetKindName(link->GetKind()) + L" -> " +
            (name.empty() ? kUnknownKindText : name);
  }
  solution.text = std::move(text);
  return solution;
}

CHyperstatismSearch::CHyperstatismSearch(CMechanism* mechanism) : m_mechanism(mechanism) {}

// Defined here because the header only forward-declares CTvkVorta, and unique_ptr needs the
// complete type to delete it.
CHyperstatismSearch::~CHyperstatismSearch() = default;

int CHyperstatismSearch::Open()
{
  m_degree = 0;
  m_rows.clear();
  m_sentCodes.clear();
  if (m_mechanism == nullptr) return 0;
  m_bridge = std::make_unique<CTvkVorta>(m_mechanism);
  // A negative result is raised to 0, so a failed analysis ends like a degree of 0: no rows, and
  // Analyse returns no pages.
  m_degree = std::max(0, m_bridge->AnalyseHyperstatism(nullptr, 0, false));
  if (m_degree == 0) return 0;
  m_rows = HyperLinkRows(*m_mechanism);
  // Entry i belongs to row i. Callers may edit ticks and equivalences through Rows(), but must not
  // reorder, add or remove rows.
  for (const HyperLinkRow& row : m_rows) m_sentCodes.push_back(SentCode(m_mechanism, *row.link));
  return m_degree;
}

bool CHyperstatismSearch::ConfirmSearch() const
{
  // Five ticks pass without a question, six ask; an answer other than Yes refuses.
  if (CountTicked(m_rows) <= kTicksWithoutWarning) return true;
  return CurrentModelContext().ShowMessage(kLongSearchText, tvk::ui::MessageIcon::Error,
                                           tvk::ui::ButtonYes | tvk::ui::ButtonNo) == tvk::ui::ButtonYes;
}

std::vector<HyperSolution> CHyperstatismSearch::Analyse(int maximum)
{
  std::vector<HyperSolution> solutions;
  if (!m_bridge || m_degree == 0) return solutions;
  const std::vector<std::int32_t> block = HyperParameters(m_rows);
  const int count = m_bridge->AnalyseHyperstatism(block.data(), maximum, true);
  std::vector<CLink*> links;
  for (const HyperLinkRow& row : m_rows) links.push_back(row.link);
  // Solutions are numbered from 1. A count of 40 stops at page 32, and a zero or negative count
  // skips the loop.
  for (int j = 1; j <= std::min(count, kMaxSolutionPages); ++j) {
    // Five counts, then one code per link sent; -1 where the solver writes none.
    std::vector<std::int32_t> record(5 + links.size(), -1);
    // A solution that cannot be read is skipped but keeps its number, so page numbers may have
    // gaps.
    if (m_bridge->GetHyperstatismResult(j, record.data()) != 1) continue;
    solutions.push_back(MakeSolution(j, record, links, m_sentCodes));
  }
  return solutions;
}

}  // namespace torvik_10102006
