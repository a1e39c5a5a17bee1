// The curve manager's own curve model: curves with their points, headings, units, factors,
// scale and extremes, and the set of curves built from one curve data block.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCrbDataStruct;
class CUnitTranslator;

/// One point of a curve, as stored (before the unit factors).
class CPoint2d {
 public:
  CPoint2d(double x = 0.0, double y = 0.0) : x(x), y(y) {}
  virtual ~CPoint2d() = default;
  double x, y;
};

/// One curve. Values are stored as they arrive; every value handed out is the stored value
/// times the factor of its axis, taken from the unit catalogue for the curve's unit names,
/// so changing a unit changes only the factors and the extremes.
class CDataBlock {
 public:
  /// Largest magnitude a value may take.
  static constexpr double kLimit = 1e60;

  /// A curve using the given catalogue for its factors (none: factors stay as they are).
  explicit CDataBlock(const CUnitTranslator* catalogue = nullptr);
  virtual ~CDataBlock();
  CDataBlock(const CDataBlock&) = delete;
  CDataBlock& operator=(const CDataBlock&) = delete;

  /// Stores both units, rebuilds the headings whose templates name them, then takes both
  /// factors from the catalogue and recomputes the extremes.
  void SetUnits(const std::wstring& xUnit, const std::wstring& yUnit);
  /// Stores the X unit, rebuilds the X heading, replaces the Y heading by the given text, then
  /// takes the X factor and recomputes the extremes.
  void SetXUnit(const std::wstring& xUnit, const std::wstring& yHeading);
  /// Rebuild one heading from its template (first "#x" / "#y" replaced by the unit) and take
  /// that axis's factor from the catalogue; the extremes are not recomputed.
  void FormatXHeading();
  void FormatYHeading();

  /// Appends the point (each value limited to +-1e60); with replace, a stored point whose
  /// abscissa is within a hundred-thousandth of the X span gets the ordinate instead.
  void AddPoint(double x, double y, bool replace);
  void RemoveAllPoints();
  /// Extremes (raw and with 2 % margins) and mean, in display units.
  void ComputeRanges();
  /// Point i in display units; a curve whose ordinates span less than 1e-6 reads its mean.
  /// Throws std::invalid_argument for an index outside the curve.
  void GetPoint(std::int64_t i, double& x, double& y) const;
  /// Extremes with margins; with includeZero each range is stretched to reach 0.
  void GetRange(double& xMin, double& yMin, double& xMax, double& yMax, bool includeZero) const;
  void GetRawRange(double& xMin, double& yMin, double& xMax, double& yMax) const;
  void SetXRange(double xMin, double xMax);
  /// Ignored unless value > 0.
  void SetScale(double value);
  double GetScale() const { return m_scale; }
  double GetMean() const { return m_mean; }

  /// The name with "#x" and "#y" replaced by the units, blanks trimmed.
  std::wstring GetName() const;
  const std::wstring& GetXHeading() const { return m_xHeading; }
  const std::wstring& GetYHeading() const { return m_yHeading; }
  const std::wstring& GetXHeadingTemplate() const { return m_xHeadingTemplate; }
  const std::wstring& GetYHeadingTemplate() const { return m_yHeadingTemplate; }
  const std::wstring& GetXUnit() const { return m_xUnit; }
  const std::wstring& GetYUnit() const { return m_yUnit; }
  const std::wstring& GetTitle() const { return m_title; }
  const std::wstring& GetSubtitle() const { return m_subtitle; }
  const std::wstring& GetSourceName() const { return m_sourceName; }
  const std::wstring& GetRefSystem() const { return m_refSystem; }
  const std::wstring& GetSourceText() const { return m_sourceText; }
  const std::wstring& GetWindowTitle() const { return m_windowTitle; }
  std::int64_t GetPointCount() const { return m_pointCount; }
  double GetXFactor() const { return m_xFactor; }
  double GetYFactor() const { return m_yFactor; }
  void SetYFactor(double factor) { m_yFactor = factor; }
  int IsShown() const { return m_shown; }
  void SetShown(int shown) { m_shown = shown; }
  int GetPositionsShown() const { return m_positionsShown; }
  void SetPositionsShown(int shown) { m_positionsShown = shown; }

  // Filled by the loader.
  void SetTexts(const std::wstring& windowTitle, const std::wstring& sourceText, const std::wstring& subtitle,
                const std::wstring& title, const std::wstring& sourceName);
  void SetName(const std::wstring& name) { m_name = name; }
  void SetRefSystem(const std::wstring& text) { m_refSystem = text; }
  void SetXHeadingTemplate(const std::wstring& text) { m_xHeadingTemplate = text; }
  void SetYHeadingTemplate(const std::wstring& text) { m_yHeadingTemplate = text; }

 private:
  void AddMargins();
  void TakeFactor(const std::wstring& unit, double& factor) const;

  const CUnitTranslator* m_catalogue;
  int m_positionsShown = 0;
  double m_mean = 0.0;
  std::wstring m_subtitle, m_title, m_sourceName, m_refSystem;
  std::wstring m_yHeading, m_xHeading, m_yHeadingTemplate, m_xHeadingTemplate;
  std::wstring m_yUnit, m_xUnit;
  std::wstring m_sourceText = L"Sans Titre";
  std::wstring m_name, m_windowTitle;
  std::vector<CPoint2d> m_points;
  std::int64_t m_pointCount = 0;
  double m_xFactor = 1.0, m_yFactor = 1.0;
  double m_scale = 1.0;
  double m_rawXMin = 0.0, m_rawXMax = 0.0, m_rawYMin = 0.0, m_rawYMax = 0.0;
  double m_xMin = 1e30, m_xMax = -1e30, m_yMin = 1e30, m_yMax = -1e30;
  int m_shown = 1;
};

/// The curves built from one curve data block: at most 256 data curves plus the formula
/// curve. Owns its curves; uses (does not own) the catalogue it is given.
class CDataFile {
 public:
  /// Kinds of data block.
  static constexpr int kTable = 0x3000, kCurves = 0x4002, kYAgainstX = 0x4003, kStudies = 0x4004;
  /// Room for the data curves, and for the formula curve after them.
  static constexpr int kMaxDataCurves = 256;
  static constexpr int kMaxCurves = kMaxDataCurves + 1;

  explicit CDataFile(const CUnitTranslator* catalogue = nullptr);
  virtual ~CDataFile();
  CDataFile(const CDataFile&) = delete;
  CDataFile& operator=(const CDataFile&) = delete;

  /// Builds the curves; nonzero on success. 0, with no curve kept, when the block yields no
  /// curve, has no source name, has arrays too short for its kind (units, heads, reference
  /// systems, source names, rows), needs more than 256 curves, or is of kind 0x4003 without
  /// exactly two curves ("Fichier incorrect pour ce type de courbe" is shown then).
  int Load(const CCrbDataStruct* data);
  /// Adds (create) or refreshes the formula curve in the entry after the n data curves. A
  /// formula that does not parse shows "Syntaxe incorrecte dans la formule <...>" once and
  /// gives zeros; an evaluation error gives 0 at that point.
  void BuildFormulaCurve(std::int64_t dataCurves, bool create);

  std::int64_t GetCurveCount() const { return m_curveCount; }
  /// Curve i, null outside the curves.
  CDataBlock* GetCurve(std::int64_t i) const;
  int GetKind() const { return m_kind; }
  const std::wstring& GetFormula() const { return m_formula; }
  int GetFormulaFlag() const { return m_formulaFlag; }
  int GetFormulaOption() const { return m_formulaOption; }
  const std::wstring& GetTitle() const { return m_title; }
  const std::wstring& GetSubtitle() const { return m_subtitle; }
  const std::wstring& GetSourceName() const { return m_sourceName; }
  const std::wstring& GetWindowTitle() const { return m_windowTitle; }
  const std::wstring& GetSourceText() const { return m_sourceText; }

 private:
  int LoadTable(const CCrbDataStruct& data);
  int LoadStudies(const CCrbDataStruct& data);
  int MergeYAgainstX();
  CDataBlock* NewCurve();
  void Clear();

  const CUnitTranslator* m_catalogue;
  std::wstring m_formula;
  std::wstring m_subtitle, m_title, m_sourceName;
  int m_formulaFlag = 0, m_formulaOption = 0;
  int m_kind = -1;
  std::wstring m_windowTitle, m_sourceText;
  std::int64_t m_curveCount = 0;
  std::array<std::unique_ptr<CDataBlock>, kMaxCurves> m_curves;
};

namespace curvano {
/// The formula's display name: each whole variable "c<i>" (i below the count of names)
/// replaced by "(" + name i + ")"; 128 characters or more give the first 125 and "...".
std::wstring FormulaDisplayName(const std::wstring& formula, const std::vector<std::wstring>& names);
}  // namespace curvano
