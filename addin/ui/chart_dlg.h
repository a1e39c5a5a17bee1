// "Courbe de résultats": the chart window of one result curve, built once from the curve's
// data block in the units the user prefers, with the scale factors and labels of the study's
// ".ini" file and the formula series of a combined curve.
#pragma once

#include "shared/layout/dlglayout.h"

#include <functional>
#include <string>
#include <vector>

class CCrbDataStruct;
class CUnitTranslator;
class QLabel;

namespace torvik_10102006 {

class CChartCtrl;
class CCurve;

class CChartDlg : public CResizingDialog {
 public:
  enum : int {
    kTemplate = 18067,
    kIdChart = 1519,  ///< the chart control
    kIdText = 1520,   ///< the curve's source text
  };
  /// Curve kinds a chart understands (the curve object's kind code).
  enum : int { kSimpleCurve = 66, kParamCurve = 67, kMultiCurve = 68 };

  explicit CChartDlg(QWidget* parent = nullptr);
  ~CChartDlg() override;

  /// Message 3033 of the chart control (a point index), passed on unchanged.
  std::function<void(int point)> onPoint;
  /// Message 3035: the window was closed; it is only hidden.
  std::function<void(CChartDlg* chart)> onClosed;

  /// The catalogue the units are converted with (not owned; null converts nothing).
  void SetUnitTranslator(const CUnitTranslator* translator) { m_translator = translator; }
  /// Fills the chart from the curve's data block (nothing when the curve gives none); the
  /// curve is remembered.
  void BuildChart(CCurve* curve);
  /// Fills the chart from a data block of a curve of that kind (66, 67 or 68; others give an
  /// empty chart), with the factors and labels of section `section` of the settings file
  /// `iniPath` (none when empty).
  void BuildChart(const CCrbDataStruct& data, int kind, const std::wstring& iniPath, const std::wstring& section);
  /// The same with the values given column by column (the block's rows unused): a long
  /// curve needs no row per point.
  void BuildChart(const CCrbDataStruct& data, const std::vector<std::vector<double>>& columns, int kind,
                  const std::wstring& iniPath, const std::wstring& section);
  CCurve* GetCurve() const { return m_curve; }
  bool IsBuilt() const { return m_built; }

  /// The factor taking values in that unit to the unit the user prefers for its quantity,
  /// the unit text then naming the preferred unit; 1 and the text unchanged when the unit is
  /// unknown or none of the preferred units belongs to its quantity.
  double GetUnitFactor(std::wstring& unit) const;
  /// The chart control's cursor to that point; redrawn when the window is shown.
  void SetCursor(int point);

  CChartCtrl* GetChart() const { return m_chart; }

  /// The label of a series with a display factor: "(x%s) label", the factor written "%lf"
  /// without its trailing zeros; the label alone for a factor of 1.
  static std::wstring FactorLabel(double factor, const std::wstring& label);

  /// Closing (Escape, the close box): tells the owner (`onClosed`), which hides the window;
  /// hidden when no owner listens.
  void reject() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Build(const CCrbDataStruct& data, const std::vector<std::vector<double>>* columns, int kind,
             const std::wstring& iniPath, const std::wstring& section);
  void AddFormulaSerie(const CCrbDataStruct& data);

  CChartCtrl* m_chart;
  QLabel* m_text;
  CCurve* m_curve = nullptr;
  bool m_built = false;
  const CUnitTranslator* m_translator = nullptr;
};

}  // namespace torvik_10102006
