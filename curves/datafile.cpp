// The curve model: loading the four kinds of curve data block into curves, the Y-against-X
// merge, several studies, extremes and unit factors, and the formula curve.
#include "curves/datafile.h"

#include "numeric_controls/formula_parser.h"
#include "curves/texts.h"
#include "curves/units.h"
#include "platform/texts/encoding.h"
#include "shared/tables/tvktable.h"
#include "shared/utility/utility.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Fraction of a span added on each side of the extremes.
constexpr double kMarginFraction = 50.0;
// An ordinate span below this reads as a constant curve.
constexpr double kFlatSpan = 1e-6;
// Fraction of the X span within which a replaced point is found.
constexpr double kReplaceFraction = 100000.0;
// Display names of formula curves are cut at this length.
constexpr size_t kFormulaNameLength = 128;
// Leaves room for the three dots, so a shortened name comes out at exactly 128 characters.
constexpr size_t kFormulaNameKept = 125;
constexpr double kEmptyLow = 1e30, kEmptyHigh = -1e30;
constexpr unsigned kMbOk = 0;

double limited(double v) { return std::clamp(v, -CDataBlock::kLimit, CDataBlock::kLimit); }

void showMessage(const std::wstring& text) { CUtility::MessageBoxW(text, L"Curvano", kMbOk); }

// Changes A to Z only; accented letters stay as they are. It lets a formula written with C0 or T
// match the parser variables c0 and t.
std::wstring lowerAscii(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 0x20);
  }
  return text;
}

// Tells whether a character can belong to an identifier, so that FormulaDisplayName does not take
// the c0 inside abc0 or c0_x for a curve variable.
bool isNameCharacter(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_';
}

std::wstring trimmed(std::wstring text) { return CUtility::StripBlanks(text); }

// The heading of a template: its first occurrence of tag replaced by the unit.
std::wstring formatHeading(const std::wstring& templ, const std::wstring& tag, const std::wstring& unit) {
  std::wstring heading = templ;
  const size_t at = heading.find(tag);
  // A template without the tag is returned unchanged, so a heading need not mention its unit.
  if (at != std::wstring::npos) heading.replace(at, tag.size(), unit);
  return heading;
}

}  // namespace

// ----------------------------------------------------------------------------- CDataBlock

CDataBlock::CDataBlock(const CUnitTranslator* catalogue) : m_catalogue(catalogue) {}
CDataBlock::~CDataBlock() = default;

void CDataBlock::SetTexts(const std::wstring& windowTitle, const std::wstring& sourceText,
                          const std::wstring& subtitle, const std::wstring& title, const std::wstring& sourceName) {
  m_windowTitle = windowTitle;
  m_sourceText = sourceText;
  m_subtitle = subtitle;
  m_title = title;
  m_sourceName = sourceName;
}

// A unit missing from the catalogue leaves the caller's factor at its present value; nothing is
// reported.
void CDataBlock::TakeFactor(const std::wstring& unit, double& factor) const {
  if (!m_catalogue) return;
  if (const CUnit* found = m_catalogue->FindUnit(unit)) factor = found->SI2Unit();
}

// Headings are rebuilt only where the template holds its tag, so a heading set directly survives a
// change of unit. The factors must be taken before ComputeRanges, which multiplies each stored
// point by them.
void CDataBlock::SetUnits(const std::wstring& xUnit, const std::wstring& yUnit) {
  m_xUnit = xUnit;
  m_yUnit = yUnit;
  if (m_xHeadingTemplate.find(L"#x") != std::wstring::npos) m_xHeading = formatHeading(m_xHeadingTemplate, L"#x", m_xUnit);
  if (m_yHeadingTemplate.find(L"#y") != std::wstring::npos) m_yHeading = formatHeading(m_yHeadingTemplate, L"#y", m_yUnit);
  if (!m_catalogue) return;
  TakeFactor(m_xUnit, m_xFactor);
  TakeFactor(m_yUnit, m_yFactor);
  ComputeRanges();
}

// The ordinate heading arrives ready made and replaces the current one, while the ordinate unit
// and its factor stay untouched.
void CDataBlock::SetXUnit(const std::wstring& xUnit, const std::wstring& yHeading) {
  m_xUnit = xUnit;
  if (m_xHeadingTemplate.find(L"#x") != std::wstring::npos) m_xHeading = formatHeading(m_xHeadingTemplate, L"#x", m_xUnit);
  m_yHeading = yHeading;
  if (!m_catalogue) return;
  TakeFactor(m_xUnit, m_xFactor);
  ComputeRanges();
}

// Updates the heading and the factor but not the ranges: callers run ComputeRanges afterwards,
// once the points are in.
void CDataBlock::FormatXHeading() {
  m_xHeading = formatHeading(m_xHeadingTemplate, L"#x", m_xUnit);
  TakeFactor(m_xUnit, m_xFactor);
}

void CDataBlock::FormatYHeading() {
  m_yHeading = formatHeading(m_yHeadingTemplate, L"#y", m_yUnit);
  TakeFactor(m_yUnit, m_yFactor);
}

// Points are stored as given, only limited to kLimit; the unit factors are applied on reading. The
// ranges are not updated here, so a series of additions must end with ComputeRanges.
void CDataBlock::AddPoint(double x, double y, bool replace) {
  x = limited(x);
  y = limited(y);
  if (replace) {
    // With a span of 10 the tolerance is 0.0001. The comparison is strict, so a zero span replaces
    // nothing and the point is appended.
    const double tolerance = (m_xMax - m_xMin) / kReplaceFraction;
    for (CPoint2d& point : m_points) {
      if (std::fabs(point.x - x) < tolerance) {
        point.y = y;
        return;
      }
    }
  }
  m_points.emplace_back(x, y);
  m_pointCount = static_cast<std::int64_t>(m_points.size());
}

// The ranges keep their last values, because ComputeRanges also returns early on an empty curve.
void CDataBlock::RemoveAllPoints() {
  m_points.clear();
  m_pointCount = 0;
}

void CDataBlock::ComputeRanges() {
  // Without points the previous ranges stay, and the division for the mean below is never reached
  // with a zero count.
  if (m_points.empty()) return;
  // The limits start inverted so that the first point sets both ends.
  m_xMin = m_yMin = kLimit;
  m_xMax = m_yMax = -kLimit;
  double sum = 0.0;
  for (const CPoint2d& point : m_points) {
    const double x = point.x * m_xFactor, y = point.y * m_yFactor;
    m_xMin = std::min(m_xMin, x);
    m_xMax = std::max(m_xMax, x);
    m_yMin = std::min(m_yMin, y);
    m_yMax = std::max(m_yMax, y);
    sum += y;
  }
  m_mean = sum / static_cast<double>(m_points.size());
  if (m_xMax > kLimit) m_xMax = kLimit;
  else if (m_xMin < -kLimit) m_xMin = -kLimit;
  if (m_yMax > kLimit) m_yMax = kLimit;
  else if (m_yMin < -kLimit) m_yMin = -kLimit;
  AddMargins();
}

// Keeps the exact extremes for GetRawRange, then widens the range by a fiftieth of its span on
// each side: 0 to 100 becomes -2 to 102. It must follow a fresh computation of the extremes, since
// a second call would widen the range again and store the widened one as raw.
void CDataBlock::AddMargins() {
  m_rawXMin = m_xMin;
  m_rawXMax = m_xMax;
  m_rawYMin = m_yMin;
  m_rawYMax = m_yMax;
  const double dy = std::fabs(m_yMax - m_yMin) / kMarginFraction;
  m_yMin -= dy;
  m_yMax += dy;
  const double dx = std::fabs(m_xMax - m_xMin) / kMarginFraction;
  m_xMin -= dx;
  m_xMax += dx;
}

// Returns the point in display units, limited to kLimit. An index outside the curve throws instead
// of returning a value, so callers loop up to GetPointCount.
void CDataBlock::GetPoint(std::int64_t i, double& x, double& y) const {
  if (i < 0 || i >= m_pointCount) throw std::invalid_argument("CDataBlock::GetPoint: index out of range");
  const CPoint2d& point = m_points[static_cast<size_t>(i)];
  x = limited(point.x * m_xFactor);
  const double raw = point.y * m_yFactor;
  y = limited(raw);
  // A nearly constant curve reads as its mean, which keeps rounding noise from being drawn as
  // variation: ordinates 5.0000001 and 5.0000003 both come back as 5.0000002. A value that had to
  // be limited is left at the limit.
  if (y == raw && std::fabs(m_yMin - m_yMax) < kFlatSpan) y = m_mean;
}

void CDataBlock::GetRange(double& xMin, double& yMin, double& xMax, double& yMax, bool includeZero) const {
  xMin = m_xMin;
  xMax = m_xMax;
  yMin = m_yMin;
  yMax = m_yMax;
  if (!includeZero) return;
  // Extends a range lying wholly on one side of zero: 3 to 10 becomes 0 to 10, and -10 to -3
  // becomes -10 to 0. A range that already contains zero is unchanged.
  auto stretch = [](double& low, double& high) {
    if (high < 0.0) high = 0.0;
    else if (low > 0.0) low = 0.0;
  };
  stretch(xMin, xMax);
  stretch(yMin, yMax);
}

void CDataBlock::GetRawRange(double& xMin, double& yMin, double& xMax, double& yMax) const {
  xMin = m_rawXMin;
  yMin = m_rawYMin;
  xMax = m_rawXMax;
  yMax = m_rawYMax;
}

void CDataBlock::SetXRange(double xMin, double xMax) {
  m_xMin = xMin;
  m_xMax = xMax;
}

// Zero, negative and NaN values are ignored and the previous scale stays.
void CDataBlock::SetScale(double value) {
  if (value > 0.0) m_scale = value;
}

// The stored name keeps its tags and they are resolved on each call, so the name follows a change
// of unit without being rebuilt.
std::wstring CDataBlock::GetName() const {
  return trimmed(curvano::ReplaceAll(curvano::ReplaceAll(m_name, L"#x", m_xUnit), L"#y", m_yUnit));
}

// ----------------------------------------------------------------------------- CDataFile

CDataFile::CDataFile(const CUnitTranslator* catalogue) : m_catalogue(catalogue) {}
CDataFile::~CDataFile() = default;

// Returns null outside the loaded curves. The file keeps ownership: the pointer dies when the
// curve is replaced or cleared.
CDataBlock* CDataFile::GetCurve(std::int64_t i) const {
  return i >= 0 && i < m_curveCount ? m_curves[static_cast<size_t>(i)].get() : nullptr;
}

// Does no capacity check of its own; callers make sure beforehand that a slot is left at
// m_curveCount.
CDataBlock* CDataFile::NewCurve() {
  auto& slot = m_curves[static_cast<size_t>(m_curveCount)];
  slot = std::make_unique<CDataBlock>(m_catalogue);
  ++m_curveCount;
  return slot.get();
}

void CDataFile::Clear() {
  for (auto& curve : m_curves) curve.reset();
  m_curveCount = 0;
}

// The previous curves are dropped before the data is looked at, so a refused block leaves an empty
// file rather than the old content. Returns 1 when loaded and 0 otherwise.
int CDataFile::Load(const CCrbDataStruct* data) {
  Clear();
  if (!data || data->m_sourceNames.empty()) return 0;
  const int loaded = data->m_kind == kStudies ? LoadStudies(*data) : LoadTable(*data);
  // A refused merge can leave curves already built, so they are removed here.
  if (!loaded) Clear();
  return loaded;
}

int CDataFile::LoadTable(const CCrbDataStruct& data) {
  const size_t heads = data.m_columnHeads.size();
  // The first heading belongs to the abscissa and each further one to a curve, so at least two are
  // needed.
  if (heads < 2 || heads - 1 > static_cast<size_t>(kMaxDataCurves)) return 0;
  const size_t n = heads - 1;
  // The arrays must hold what the curves read: a Y unit for every X unit used, a reference
  // system per curve (kind 0x4002) or one, every row an abscissa and n ordinates.
  const size_t unitsUsed = std::min(data.m_xUnits.size(), n);
  if (data.m_yUnits.size() < unitsUsed) return 0;
  if (data.m_refSystems.size() < (data.m_kind == kCurves ? n : 1)) return 0;
  for (const auto& row : data.m_rows) {
    if (row.size() < n + 1) return 0;
  }

  m_windowTitle = data.m_windowTitle;
  m_sourceText = data.m_sourceText;
  m_subtitle = data.m_subtitle;
  m_title = data.m_title;
  m_sourceName = data.m_sourceNames[0];
  m_formulaFlag = data.m_formulaFlag;
  // Option and formula are kept only when the flag is set, whatever the block holds in them.
  m_formulaOption = m_formulaFlag ? data.m_formulaOption : 0;
  m_formula = m_formulaFlag ? lowerAscii(data.m_formula) : std::wstring();

  std::wstring xUnit = L"x", yUnit = L"y";
  for (size_t i = 0; i < n; ++i) {
    CDataBlock* curve = NewCurve();
    curve->SetTexts(m_windowTitle, m_sourceText, m_subtitle, m_title, m_sourceName);
    curve->SetXHeadingTemplate(data.m_columnHeads[0]);
    // When units run out, the last pair read carries on: three curves with the single pair s and
    // mm all use s and mm. With no units at all the placeholders x and y serve.
    if (i < data.m_xUnits.size()) {
      xUnit = data.m_xUnits[i];
      yUnit = data.m_yUnits[i];
    }
    curve->SetUnits(xUnit, yUnit);
    const std::wstring& head = data.m_columnHeads[i + 1];
    // A heading may hold two texts around a bar: "Force|F (#y)" gives the name "Force" and the
    // heading template "F (#y)". Without a bar the same text serves as both.
    const size_t bar = head.find(L'|');
    curve->SetName(bar == std::wstring::npos ? head : head.substr(0, bar));
    curve->SetYHeadingTemplate(bar == std::wstring::npos ? head : head.substr(bar + 1));
    curve->SetRefSystem(data.m_refSystems[data.m_kind == kCurves ? i : 0]);
    // SetUnits ran before the ordinate template was known, so the headings are formatted once more
    // now that both templates are set.
    curve->FormatXHeading();
    curve->FormatYHeading();
  }

  double xMin = 1e30, xMax = -1e30;
  for (const auto& row : data.m_rows) {
    xMin = std::min(xMin, row[0]);
    xMax = std::max(xMax, row[0]);
  }
  for (size_t k = 0; k < n; ++k) {
    CDataBlock* curve = m_curves[k].get();
    curve->SetXRange(xMin, xMax);
    for (const auto& row : data.m_rows) curve->AddPoint(row[0], row[k + 1], false);
    curve->ComputeRanges();
  }
  m_kind = data.m_kind;
  return m_kind == kYAgainstX ? MergeYAgainstX() : 1;
}

int CDataFile::MergeYAgainstX() {
  // The merge pairs exactly two curves, the ordinates of the first becoming the abscissas of the
  // second. Returning 0 makes Load clear the file.
  if (m_curveCount != 2) {
    showMessage(L"Fichier incorrect pour ce type de courbe");
    return 0;
  }
  std::unique_ptr<CDataBlock> a = std::move(m_curves[0]);
  std::unique_ptr<CDataBlock> b = std::move(m_curves[1]);
  auto c = std::make_unique<CDataBlock>(m_catalogue);
  c->SetTexts(a->GetWindowTitle(), a->GetSourceText(), a->GetSubtitle(), a->GetTitle(), a->GetSourceName());
  c->SetRefSystem(a->GetRefSystem());
  std::wstring xTemplate = a->GetYHeadingTemplate();
  const size_t tag = xTemplate.find(L"#y");
  // The first curve's ordinate heading becomes an abscissa heading, so its tag must change for
  // FormatXHeading to fill it: "Force (#y)" turns into "Force (#x)".
  if (tag != std::wstring::npos) xTemplate[tag + 1] = L'x';
  c->SetXHeadingTemplate(xTemplate);
  c->SetYHeadingTemplate(b->GetYHeadingTemplate());
  // Points are paired by index, and those beyond the shorter curve are dropped.
  const std::int64_t count = std::min(a->GetPointCount(), b->GetPointCount());
  for (std::int64_t k = 0; k < count; ++k) {
    double ax, ay, bx, by;
    a->GetPoint(k, ax, ay);
    b->GetPoint(k, bx, by);
    c->AddPoint(ay, by, false);
  }
  c->SetName(trimmed(c->GetYHeadingTemplate()) + L" / " + trimmed(c->GetXHeadingTemplate()));
  c->SetUnits(a->GetYUnit(), b->GetYUnit());
  c->FormatXHeading();
  c->FormatYHeading();
  m_curves[0] = std::move(c);
  m_curveCount = 1;
  m_curves[0]->ComputeRanges();
  return 1;
}

int CDataFile::LoadStudies(const CCrbDataStruct& data) {
  const size_t heads = data.m_columnHeads.size();
  // After the abscissa heading come two headings per study, so five headings describe two studies.
  const size_t studies = heads >= 1 ? (heads - 1) / 2 : 0;
  if (studies == 0 || studies > static_cast<size_t>(kMaxDataCurves)) return 0;
  const size_t unitsUsed = std::min(data.m_xUnits.size(), studies);
  if (data.m_yUnits.size() < unitsUsed || data.m_sourceNames.size() < studies ||
      data.m_refSystems.size() < studies || data.m_rows.size() < studies) {
    return 0;
  }
  // Each study's row announces m points as pairs after the count.
  std::vector<size_t> counts(studies);
  for (size_t i = 0; i < studies; ++i) {
    const auto& row = data.m_rows[i];
    // Written as a negated comparison so that a NaN count is refused too. A row of 7 values can
    // announce at most 3 points, and a count of 3.9 is taken as 3.
    if (row.empty() || !(row[0] >= 0.0) || std::trunc(row[0]) > static_cast<double>((row.size() - 1) / 2)) return 0;
    counts[i] = static_cast<size_t>(row[0]);
  }

  m_kind = kStudies;
  m_windowTitle = data.m_windowTitle;
  m_sourceText = data.m_sourceText;
  m_subtitle = data.m_subtitle;
  m_title = data.m_title;
  m_sourceName = data.m_sourceNames[0];
  // Studies carry no formula, so one left by an earlier table is erased.
  m_formulaFlag = m_formulaOption = 0;
  m_formula.clear();

  std::wstring xUnit = L"x", yUnit = L"y";
  double xMin = 1e30, xMax = -1e30;
  for (size_t i = 0; i < studies; ++i) {
    CDataBlock* curve = NewCurve();
    curve->SetTexts(m_windowTitle, m_sourceText, m_subtitle, m_title, data.m_sourceNames[i]);
    curve->SetXHeadingTemplate(data.m_columnHeads[0]);
    if (i < data.m_xUnits.size()) {
      xUnit = data.m_xUnits[i];
      yUnit = data.m_yUnits[i];
    }
    curve->SetUnits(xUnit, yUnit);
    // For the second study, i = 1, the ordinate heading is entry 3 and the name is entry 4.
    curve->SetYHeadingTemplate(data.m_columnHeads[2 * i + 1]);
    curve->SetName(data.m_columnHeads[2 * i + 2]);
    curve->SetRefSystem(data.m_refSystems[i]);
    curve->FormatXHeading();
    curve->FormatYHeading();
    const auto& row = data.m_rows[i];
    for (size_t p = 0; p < counts[i]; ++p) {
      // Index 0 holds the count, so pair p = 1 sits at indexes 3 and 4.
      const double x = row[1 + 2 * p], y = row[2 + 2 * p];
      curve->AddPoint(x, y, false);
      xMin = std::min(xMin, x);
      xMax = std::max(xMax, x);
    }
  }
  for (size_t i = 0; i < studies; ++i) {
    m_curves[i]->SetXRange(xMin, xMax);
    m_curves[i]->ComputeRanges();
  }
  return 1;
}

// The formula curve sits right after the data curves, at index dataCurves. With create it is added
// first; without it the existing one is renamed and recalculated in place, for example after a
// change of unit.
void CDataFile::BuildFormulaCurve(std::int64_t dataCurves, bool create) {
  if (dataCurves < 1 || dataCurves > kMaxDataCurves || dataCurves > m_curveCount) return;
  const size_t n = static_cast<size_t>(dataCurves);
  CDataBlock* first = m_curves[0].get();
  if (create) {
    // The new curve takes the next free slot, which is the expected index only if nothing follows
    // the data curves yet.
    if (m_curveCount >= kMaxCurves || m_curveCount != dataCurves) return;
    CDataBlock* formula = NewCurve();
    formula->SetTexts(m_windowTitle, m_sourceText, m_subtitle, m_title, m_sourceName);
    formula->SetXHeadingTemplate(first->GetXHeading());
    formula->SetRefSystem(first->GetRefSystem());
  }
  if (m_curveCount <= dataCurves) return;
  CDataBlock* formula = m_curves[n].get();
  formula->SetUnits(first->GetXUnit(), L"Unité");

  std::vector<std::wstring> names;
  for (size_t i = 0; i < n; ++i) names.push_back(m_curves[i]->GetName());
  formula->SetName(curvano::FormulaDisplayName(m_formula, names));
  formula->SetYHeadingTemplate(L"Unité");
  formula->FormatXHeading();
  formula->FormatYHeading();

  // The parser keeps the addresses of these elements, so the vector must not be resized while it
  // is in use. The extra last element is the abscissa t.
  std::vector<double> values(n + 1, 0.0);
  double& t = values[n];
  kinomat::Parser parser;
  try {
    for (size_t i = 0; i < n; ++i) {
      std::string name = "c";
      name += std::to_string(i);
      parser.DefineVar(name, &values[i]);
    }
    parser.DefineVar("t", &t);
    parser.SetExpr(tvk::WideToUtf8(lowerAscii(m_formula)));
    // A trial evaluation reports a bad formula once; the loop below then silently yields 0 for
    // each point instead of showing a message every time.
    parser.Eval();
  } catch (const mu::ParserError&) {
    showMessage(L"Syntaxe incorrecte dans la formule <" + m_formula + L">");
  }

  formula->RemoveAllPoints();
  for (std::int64_t k = 0; k < first->GetPointCount(); ++k) {
    double x = 0.0;
    for (size_t j = 0; j < n; ++j) {
      // A data curve shorter than the first has no value here: its variable reads 0.
      if (k < m_curves[j]->GetPointCount()) {
        m_curves[j]->GetPoint(k, x, values[j]);
      } else {
        values[j] = 0.0;
      }
    }
    // All curves write the same x, so t is the abscissa of the last data curve that has a point k.
    t = x;
    double result = 0.0;
    try {
      result = parser.Eval();
    } catch (const mu::ParserError&) {
      result = 0.0;
    }
    formula->AddPoint(x, result, true);
  }
  formula->ComputeRanges();
}

namespace curvano {

// Replaces the curve variables by the curve names in brackets: with the names Force and Couple,
// "C0+cos(c1)" becomes "(Force)+cos((Couple))". Inserted names are not scanned again, so a name
// containing c1 stays intact.
std::wstring FormulaDisplayName(const std::wstring& formula, const std::vector<std::wstring>& names) {
  const std::wstring text = lowerAscii(formula);
  std::wstring out;
  for (size_t p = 0; p < text.size();) {
    const bool startsName = text[p] == L'c' && (p == 0 || !isNameCharacter(text[p - 1]));
    size_t end = p + 1;
    while (startsName && end < text.size() && text[end] >= L'0' && text[end] <= L'9') ++end;
    // At least one digit must follow the c and no identifier character may come after the digits:
    // the c of cos and the whole of c1x are therefore copied as they are.
    const bool wholeName = startsName && end > p + 1 && (end == text.size() || !isNameCharacter(text[end]));
    // Three digits are enough for the curve indexes and keep the conversion from overflowing on a
    // long run of digits.
    if (wholeName && end - p - 1 <= 3) {
      const size_t index = std::stoul(text.substr(p + 1, end - p - 1));
      if (index < names.size()) {
        out += L"(" + names[index] + L")";
        p = end;
        continue;
      }
    }
    // Copies the c with its digits in one go, or a single character otherwise. An index without a
    // name, such as c7 with two curves, thus remains visible in the text.
    out += text.substr(p, (startsName ? end : p + 1) - p);
    p = startsName ? end : p + 1;
  }
  if (out.size() >= kFormulaNameLength) out = out.substr(0, kFormulaNameKept) + L"...";
  return out;
}

}  // namespace curvano
