// The chart window of one result curve: series from the data block's columns in the
// preferred units, scaled and relabelled from the study's settings file, and the formula
// series of a combined multiple curve.
#include "addin/ui/chart_dlg.h"

#include "addin/model/mechanism.h"
#include "addin/results/curves.h"
#include "addin/ui/controls/chart_ctrl.h"
#include "numeric_controls/formula_parser.h"
#include "curves/configstruct.h"
#include "curves/units.h"
#include "platform/settings/settings.h"
#include "platform/texts/encoding.h"
#include "shared/ini/inifile.h"
#include "shared/tables/tvktable.h"
#include "shared/text/replace.h"
#include "shared/utility/utility.h"

#include <QLabel>
#include <QResizeEvent>

#include <charconv>
#include <cmath>
#include <cwctype>
#include <memory>

namespace torvik_10102006 {

namespace {

using tvk::text::ReplaceAll;
using tvk::text::At;

/// The longest value read from the settings file, as its buffer holds it.
constexpr std::uint32_t kIniValueLength = 127;
// Doubles as the default for a missing key and as the mark the label code tests for: a stored
// label that reads exactly "Unknown" counts as missing and the column head is used. As a factor it
// does not parse, so it gives 1.
const wchar_t* const kUnknown = L"Unknown";
/// Resize flags of the controls: the chart widens and heightens, the text moves down and
/// widens.
constexpr int kChartResize = 12;
constexpr int kTextResize = 6;
/// Plot background and zoom rectangle of the result charts (0x00BBGGRR).
constexpr unsigned kPlotBackground = 16579818;
constexpr unsigned kZoomColour = 8421504;
/// Legend font, in tenths of a point.
constexpr int kLegendFontSize = 75;

std::wstring Lower(std::wstring text)
{
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

// No settings file and a missing key give the same answer, kUnknown, so callers handle a single
// "not set" case. Values longer than kIniValueLength characters do not fit the buffer.
std::wstring ReadIni(const CIniFile* ini, const std::wstring& section, const std::wstring& key)
{
  if (ini == nullptr) return kUnknown;
  wchar_t buffer[kIniValueLength + 1] = {};
  ini->GetPrivateProfileStringW(section.c_str(), key.c_str(), kUnknown, buffer, kIniValueLength + 1);
  return buffer;
}

/// The display factor of a settings value: 1 unless it reads as a positive number.
double FactorOf(const std::wstring& text)
{
  // std::from_chars reads with a decimal point whatever the locale, but skips no blanks, hence the
  // loop below. It stops at the first character it cannot use: "2.5 x" gives 2.5 and "1,5" gives
  // 1. Zero, negative or unreadable text gives 1, so a bad setting cannot flatten or flip a curve.
  const std::string narrow = tvk::WideToUtf8(text);
  const char* begin = narrow.c_str();
  while (*begin == ' ' || *begin == '\t') ++begin;
  double factor = 0.0;
  const auto [end, error] = std::from_chars(begin, narrow.c_str() + narrow.size(), factor);
  if (error != std::errc() || end == begin) return 1.0;
  return std::isfinite(factor) && factor > 0 ? factor : 1.0;
}

/// The formula with each variable "c<j>" of a series named as "(name j)"; the names are put
/// in one pass, so a name holding "c1" and "c1" inside "c10" are never taken for variables.
std::wstring FormulaLabel(const std::wstring& formula, const std::vector<std::wstring>& names)
{
  std::wstring label;
  // Each turn takes either one whole "c<digits>" group or one character. With names A and B,
  // "cos(c1)+c10" becomes "cos((B))+c10": the c of "cos" has no digit after it, and c10 is read
  // whole, then kept as text because there is no series 10.
  for (std::size_t i = 0; i < formula.size();) {
    std::size_t end = i + 1;
    while (formula[i] == L'c' && end < formula.size() && std::iswdigit(static_cast<wint_t>(formula[end]))) ++end;
    if (end > i + 1) {
      const std::string digits = tvk::WideToUtf8(formula.substr(i + 1, end - i - 1));
      std::size_t index = names.size();
      // On overflow from_chars leaves index untouched, so it keeps names.size() and the group is
      // copied as plain text by the next line.
      std::from_chars(digits.data(), digits.data() + digits.size(), index);  // too large: no series
      label += index < names.size() ? L"(" + names[index] + L")" : formula.substr(i, end - i);
    } else {
      label += formula[i];
    }
    i = end;
  }
  return label;
}

}  // namespace

CChartDlg::CChartDlg(QWidget* parent)
    : CResizingDialog(kTemplate, parent), m_chart(new CChartCtrl(this)), m_text(new QLabel(this))
{
  setObjectName(QString::number(kTemplate));
  setWindowTitle(QString::fromUtf8("Courbe de résultats"));
  setWindowFlag(Qt::Window);
  resize(560, 420);
  m_chart->setObjectName(QString::number(kIdChart));
  m_text->setObjectName(QString::number(kIdText));
  m_chart->setGeometry(6, 6, 548, 380);
  m_text->setGeometry(6, 392, 548, 20);
  SetControlInfo(kIdChart, kChartResize);
  SetControlInfo(kIdText, kTextResize);
  // Recorded once the window and both controls have their starting geometry. The numbers belong
  // together: 6 + 548 + 6 makes the width of 560, and the text starts at 392, 6 below the chart's
  // end at 386.
  RecordCreationSize();
  // The lambda reads onPoint when a point arrives, not now, so the owner may set or change it
  // after construction. The test is needed because calling an empty std::function throws.
  m_chart->onPoint = [this](int point) {
    if (onPoint) onPoint(point);
  };
}

CChartDlg::~CChartDlg() = default;

void CChartDlg::reject()
{
  // The base class's reject is not called, so QDialog emits neither rejected nor finished from
  // here. An owner that sets onClosed must hide the window itself, since hide() runs only when
  // nobody listens.
  if (onClosed) onClosed(this);
  else hide();
}

void CChartDlg::resizeEvent(QResizeEvent* event)
{
  CResizingDialog::resizeEvent(event);
  m_text->update();
}

std::wstring CChartDlg::FactorLabel(double factor, const std::wstring& label)
{
  if (factor == 1.0) return label;
  // "%lf" in the C locale whatever the user's; the trailing zeros go, the point stays.
  char buffer[400];
  // 2.5 is written "2.500000" and ends as "2.5"; 10 ends as "10." with its point. The longest
  // finite double needs 309 digits, a point and 6 decimals, plus a sign, which fits in 400
  // characters.
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, factor, std::chars_format::fixed, 6);
  std::string number(buffer, written.ptr);
  while (!number.empty() && number.back() == '0') number.pop_back();
  return L"(x" + tvk::Utf8ToWide(number) + L") " + label;
}

double CChartDlg::GetUnitFactor(std::wstring& unit) const
{
  if (m_translator == nullptr) return 1.0;
  // The unit's group stands for its quantity. Only a preferred unit found in that same group can
  // be used, so a length is never turned into, say, an angle.
  const CUnitGroup* group = m_translator->FindGroup(unit);
  const CUnit* from = group != nullptr ? group->FindUnit(unit) : nullptr;
  if (from == nullptr) return 1.0;
  // The units the user prefers are Curvano's display units, tried in their order.
  const std::wstring key = CUtility::GetOptionKey() + L"\\Curvano";
  CConfigStruct defaults;
  defaults.SetDefaults();
  for (int i = 0; i < CConfigStruct::kUnitCount; ++i) {
    const std::wstring name = tvk::settings::GetString(tvk::settings::Scope::User, key, CConfigStruct::UnitName(i))
                                  .value_or(defaults.Unit(i));
    const CUnit* to = group->FindUnit(name);
    if (to == nullptr) continue;
    unit = to->GetName();
    // Dividing by the first factor brings the value back to SI, multiplying by the second takes it
    // to the preferred unit. With 1 for the present unit and 1000 for the preferred one, 0.02
    // becomes 20. The first preferred unit in the group wins.
    return to->SI2Unit() / from->SI2Unit();
  }
  return 1.0;
}

void CChartDlg::BuildChart(CCurve* curve)
{
  if (curve == nullptr) return;
  CCrbDataStruct* raw = nullptr;
  const BOOL made = curve->CreateCurveData(raw);
  // Ownership is taken before the result is tested, so a block made by a call that then reports
  // failure is still freed. On failure the method leaves the previous chart and m_curve as they
  // were.
  std::unique_ptr<CCrbDataStruct> data(raw);
  if (!made || data == nullptr) return;
  m_curve = curve;
  std::wstring iniPath, folder, base;
  CMechanism* mechanism = curve->GetMechanism();
  // Without a study folder iniPath stays empty, and Build then uses factors of 1 and the column
  // heads as labels.
  if (mechanism != nullptr && mechanism->GetStudyFolder(folder, base)) iniPath = folder + L"/" + base + L".ini";
  BuildChart(*data, curve->GetKind(), iniPath, std::to_wstring(curve->GetIdentifierValue()));
}

void CChartDlg::BuildChart(const CCrbDataStruct& data, int kind, const std::wstring& iniPath,
                           const std::wstring& section)
{
  Build(data, nullptr, kind, iniPath, section);
}

void CChartDlg::BuildChart(const CCrbDataStruct& data, const std::vector<std::vector<double>>& columns, int kind,
                           const std::wstring& iniPath, const std::wstring& section)
{
  Build(data, &columns, kind, iniPath, section);
}

void CChartDlg::Build(const CCrbDataStruct& data, const std::vector<std::vector<double>>* columns, int kind,
                      const std::wstring& iniPath, const std::wstring& section)
{
  m_chart->RemoveAllSeries();
  m_built = true;
  std::unique_ptr<CIniFile> ini = iniPath.empty() ? nullptr : std::make_unique<CIniFile>(iniPath);
  const bool parametric = kind == kParamCurve;
  const bool multiple = kind == kMultiCurve;
  const bool known = kind == kSimpleCurve || parametric || multiple;
  const bool formula = multiple && data.m_formulaFlag != 0 && data.m_formulaOption != 0;
  const std::size_t heads = data.m_columnHeads.size();
  // A parametric curve is one series, column 2 against column 1. The other kinds have one series
  // for each column after the abscissa: 4 heads give 3 series. The test on heads keeps the
  // unsigned subtraction from wrapping when there are none.
  const std::size_t count = !known ? 0 : parametric ? 1 : (heads > 0 ? heads - 1 : 0);

  std::wstring xTitle = At(data.m_columnHeads, 0);
  std::wstring paramLabel;
  double paramX = 1.0, paramY = 1.0;
  if (parametric) {
    xTitle = At(data.m_columnHeads, 1);
    paramLabel = At(data.m_columnHeads, 2);
    // Both axes of a parametric curve are result columns, so both units come from m_yUnits and
    // both titles use the "#y" mark. Column 0 is not plotted.
    std::wstring xUnit = At(data.m_yUnits, 0), yUnit = At(data.m_yUnits, 1);
    paramX = GetUnitFactor(xUnit);
    paramY = GetUnitFactor(yUnit);
    ReplaceAll(xTitle, L"#y", xUnit);
    ReplaceAll(paramLabel, L"#y", yUnit);
  }

  for (std::size_t k = 1; k <= count; ++k) {
    CChartSerie* serie = m_chart->AddSerie(CChartSerie::kLine, formula);
    std::wstring label = paramLabel;
    double xFactor = paramX, yFactor = paramY;
    if (!parametric) {
      const double factor = FactorOf(ReadIni(ini.get(), section, L"Factor #" + std::to_wstring(k)));
      // The display factor is handed to the series and is not multiplied into the points below;
      // only the unit factors are.
      serie->SetDisplayFactor(factor);
      label = ReadIni(ini.get(), section, L"NewLabel #" + std::to_wstring(k));
      if (label == kUnknown) label = At(data.m_columnHeads, k);
      label = FactorLabel(factor, label);
      // A multiple curve has one pair of units for each series, so column k uses pair k - 1. The
      // series of a simple curve share pair 0.
      const std::size_t unitIndex = multiple ? k - 1 : 0;
      std::wstring xUnit = At(data.m_xUnits, unitIndex), yUnit = At(data.m_yUnits, unitIndex);
      xFactor = GetUnitFactor(xUnit);
      yFactor = GetUnitFactor(yUnit);
      ReplaceAll(xTitle, L"#x", xUnit);
      ReplaceAll(label, L"#y", yUnit);
    }
    // The bottom title is set from the first series, after its "#x" has been replaced. That
    // replacement also removes the mark, so the units of later series do not alter the title.
    if (k == 1) m_chart->SetBottomTitle(xTitle);
    // Only the part before the first bar is the name: "Vx|detail" gives "Vx". Without a bar, find
    // returns npos and substr keeps the whole label.
    serie->SetName(label.substr(0, label.find(L'|')));
    std::vector<QPointF> points;
    const std::size_t xColumn = parametric ? 1 : 0, yColumn = parametric ? 2 : k;
    if (columns == nullptr) {
      points.reserve(data.m_rows.size());
      for (const std::vector<double>& row : data.m_rows) {
        // A row too short for either column is left out, not padded, so a series may hold fewer
        // points than the block has rows.
        if (row.size() <= std::max(xColumn, yColumn)) continue;
        points.emplace_back(xFactor * row[xColumn], yFactor * row[yColumn]);
      }
    } else if (columns != nullptr && std::max(xColumn, yColumn) < columns->size()) {
      const std::vector<double>& xs = (*columns)[xColumn];
      const std::vector<double>& ys = (*columns)[yColumn];
      const std::size_t n = std::min(xs.size(), ys.size());
      points.reserve(n);
      for (std::size_t i = 0; i < n; ++i) points.emplace_back(xFactor * xs[i], yFactor * ys[i]);
    }
    serie->SetPoints(std::move(points));
  }
  // Must follow the loop: the formula reads the names and points of the series just added. The
  // test on count guarantees that series 0 exists.
  if (formula && count > 0) AddFormulaSerie(data);

  m_chart->SetPlotBackground(kPlotBackground);
  m_chart->SetLegendVisible(m_chart->GetSerieCount() > 0);
  m_chart->SetLegendFont("Trebuchet MS", kLegendFontSize);
  m_chart->SetNavigationVisible(false);
  m_chart->SetZoomRectColour(kZoomColour);
  setWindowTitle(QString::fromStdWString(data.m_windowTitle));
  m_text->setText(QString::fromStdWString(data.m_sourceText));
  m_chart->SeriesChanged();
}

void CChartDlg::AddFormulaSerie(const CCrbDataStruct& data)
{
  const int count = m_chart->GetSerieCount();
  std::vector<std::wstring> names;
  for (int j = 0; j < count; ++j) names.push_back(m_chart->GetSerie(j)->GetName());
  const std::wstring formula = Lower(data.m_formula);

  // One slot for each series and a last one for t. The parser keeps the addresses of these slots,
  // so the vector must not be resized while the parser is in use.
  std::vector<double> values(static_cast<std::size_t>(count) + 1, 0.0);
  double& t = values.back();
  kinomat::Parser parser;
  bool parsed = true;
  try {
    for (int j = 0; j < count; ++j) {
      // Variables count from 0 while columns count from 1: c0 is the series of column 1. The
      // formula was put in lower case, so "C0" and "T" match these names too.
      std::string name = "c";
      name += std::to_string(j);
      parser.DefineVar(name, &values[static_cast<std::size_t>(j)]);
    }
    parser.DefineVar("t", &t);
    parser.SetExpr(tvk::WideToUtf8(formula));
    // A trial evaluation with all variables at zero, so that a faulty formula shows here. If it
    // throws, the series is still added, with 0 at each point.
    parser.Eval();
  } catch (const mu::ParserError&) {
    parsed = false;
  }

  // The first series sets the number of points and the abscissas of the result. Other series are
  // matched by point index, not by abscissa, and one that is shorter counts as 0 past its end.
  const CChartSerie* first = m_chart->GetSerie(0);
  std::vector<QPointF> points;
  for (int i = 0; i < first->GetPointCount(); ++i) {
    for (int j = 0; j < count; ++j) {
      const CChartSerie* serie = m_chart->GetSerie(j);
      values[static_cast<std::size_t>(j)] = i < serie->GetPointCount() ? serie->GetPoints()[static_cast<std::size_t>(i)].y() : 0.0;
    }
    t = first->GetPoints()[static_cast<std::size_t>(i)].x();
    double value = 0.0;
    if (parsed) {
      try {
        value = parser.Eval();
      } catch (const mu::ParserError&) {
        value = 0.0;
      }
    }
    points.emplace_back(t, value);
  }
  // Added only after the names, count and values were taken, so the formula series is not one of
  // its own variables.
  CChartSerie* serie = m_chart->AddSerie(CChartSerie::kLine, false);
  serie->SetName(FormulaLabel(formula, names));
  serie->SetPoints(std::move(points));
}

void CChartDlg::SetCursor(int point)
{
  m_chart->CursorToPoint(point, -1, isVisible());
}

}  // namespace torvik_10102006
