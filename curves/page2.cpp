// The chart pages, their tab sheet and its placeholder.
#include "curves/page2.h"

#include "curves/datafile.h"
#include "curves/exports.h"
#include "curves/htmlreport.h"
#include "curves/seams.h"
#include "curves/texts.h"
#include "platform/texts/encoding.h"
#include "shared/utility/utility.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <QTabBar>
#include <QToolTip>
#include <QTabWidget>

// --- CPage2 -------------------------------------------------------------------------------

CPage2::CPage2(QWidget* parent) : QWidget(parent), m_chart(this) {
  m_chart.setObjectName(QStringLiteral("1036"));
  // Sized before the chart takes the page's rectangle, so the chart starts out covering the whole
  // page.
  resize(380, 320);
  m_chart.setGeometry(rect());
  m_resizer.Add(&m_chart, 15);
  // m_main is read when a message arrives, not now, so it may be set after construction; until
  // then messages are dropped.
  m_chart.SetMessageTarget([this](int message, std::int64_t wParam) {
    if (m_main) m_main(message, wParam);
  });
}

CPage2::~CPage2() = default;

// Hidden curves must be added before the shown ones: the page finds a shown curve by adding
// m_hiddenCount to its index. Past kMaxCurves a curve is ignored by both page and chart, which
// keeps their lists in step.
void CPage2::AddCurve(CDataBlock* curve, int dataKind, bool visible) {
  if (GetCurveCount() >= kMaxCurves) return;
  // Only the pointer is kept and the page does not delete it, so the curve must outlive the page's
  // use of it.
  m_curves.push_back(curve);
  if (!visible) ++m_hiddenCount;
  m_chart.AddCurve(curve, dataKind, visible);
}

// The index counts shown curves only, from 0. It is not checked here; an index without a curve
// makes ExportedCurve return null.
void CPage2::SetCurrentCurve(int index) {
  m_chart.SetCurrentCurve(index);
  m_currentCurve = index;
}

// Takes an index into all curves, hidden ones included. Null outside the range is what the other
// getters test before they fall back to an empty text or zero.
CDataBlock* CPage2::GetCurve(int k) const {
  return k >= 0 && k < GetCurveCount() ? m_curves[static_cast<size_t>(k)] : nullptr;
}

std::wstring CPage2::GetXLabel(int k) const { return GetCurve(k) ? GetCurve(k)->GetXHeading() : std::wstring(); }
std::wstring CPage2::GetYLabel(int k) const { return GetCurve(k) ? GetCurve(k)->GetYHeading() : std::wstring(); }

double CPage2::GetValue(int k, std::int64_t i, bool ordinate) const {
  double x = 0.0, y = 0.0;
  if (GetCurve(k)) GetCurve(k)->GetPoint(i, x, y);
  return ordinate ? y : x;
}

// The first curve stands for the page, even when it is hidden; a page without curves has 0 points.
std::int64_t CPage2::GetPointCount() const { return GetCurve(0) ? GetCurve(0)->GetPointCount() : 0; }

// Taken from the curve's raw range; 0 when there is no such curve.
double CPage2::GetMinOrdinate(int k) const {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  if (GetCurve(k)) GetCurve(k)->GetRawRange(xMin, yMin, xMax, yMax);
  return yMin;
}

double CPage2::GetMaxOrdinate(int k) const {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  if (GetCurve(k)) GetCurve(k)->GetRawRange(xMin, yMin, xMax, yMax);
  return yMax;
}

// With two hidden sources and shown curve 0 current, this is m_curves[2], the first curve shown.
CDataBlock* CPage2::ExportedCurve() const { return GetCurve(m_hiddenCount + m_currentCurve); }

namespace {

std::wstring Number(const char* format, double value) { return curvano::FormatNumber(format, value); }

void ShowText(const std::wstring& text) { CUtility::MessageBoxW(text, L"Curvano", 0); }

void ReportFailure(const CHtmlReport& report, const std::wstring& failure) {
  ShowText(curvano::ReportFailureText(report.GetPath(), failure));
}

void ReportDone(std::uint32_t textId, const std::wstring& path) {
  // The path is put in by plain replacement, not as a printf argument, so a "%" in it has no
  // effect on the text.
  ShowText(curvano::ReplaceAll(curvano::Text(textId), L"%s", path));
}

}  // namespace

QString CCrbPropertySheet::TipWithinWidth(const QString& text, const QFontMetrics& metrics) {
  // Lines of at most kTipWidth pixels, broken at spaces, a word longer than a line cut where
  // it reaches the width.
  QStringList lines;
  QString line;
  // Measured in pixels with the given font, so the number of characters per line varies with the
  // text.
  auto fits = [&](const QString& candidate) { return metrics.horizontalAdvance(candidate) <= kTipWidth; };
  for (const QString& word : text.split(QLatin1Char(' '))) {
    const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
    if (fits(joined)) {
      line = joined;
      continue;
    }
    // The word does not fit behind the current line, so that line is closed and the word is laid
    // out character by character on a new one. If five characters fit, "ab cdefgh" gives "ab",
    // "cdefg" and "h", and the next word may join the "h".
    if (!line.isEmpty()) lines << line;
    line.clear();
    for (const QChar c : word) {
      // An empty line takes its character even if that alone is too wide; otherwise empty lines
      // would be added.
      if (!line.isEmpty() && !fits(line + c)) {
        lines << line;
        line.clear();
      }
      line += c;
    }
  }
  if (!line.isEmpty()) lines << line;
  return lines.join(QLatin1Char('\n'));
}

// Saves the current curve in the format of the chosen filter. False when there is no curve, the
// user cancels or the file cannot be written; only the last case shows a message.
bool CPage2::SaveData() {
  CDataBlock* curve = ExportedCurve();
  if (!curve) return false;
  const std::wstring filter = curvano::Text(curvano::IDS_SAVE_FILTER);
  QStringList names;
  const QStringList parts = QString::fromStdWString(filter).split(QLatin1Char('|'));
  // The filter text alternates names and patterns separated by "|", and only the names are kept:
  // "A|*.a|B|*.b" gives A and B. Their order must be that of ExportFormat, as the chooser returns
  // the position in format.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) names << parts[i];
  int format = curvano::kExportText;
  const QString chosen = curvano::ChooseSaveFile(this, QStringLiteral("Enregistrer sous"), names, QStringLiteral("Dummy"), format);
  if (chosen.isEmpty() || format < curvano::kExportText || format > curvano::kExportSpreadsheet) return false;
  const std::wstring path = curvano::WithExportExtension(chosen.toStdWString(), format);
  std::wstring error;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool written = curvano::ExportCurve(*curve, path, format, error);
  // Override cursors stack, so each set needs its restore; it comes before the message box so that
  // the box does not show the wait cursor.
  QApplication::restoreOverrideCursor();
  if (!written) ShowText(error);
  return written;
}

// The clipboard takes the page's first curve whatever curve is current; on a page whose first
// curves are the hidden sources of a combined curve, the first one shown.
void CPage2::CopyData() {
  const CDataBlock* curve = GetCurve(m_hiddenCount);
  if (!curve) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::string bytes = curvano::TextExport(*curve, false);
  QGuiApplication::clipboard()->setText(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
  QApplication::restoreOverrideCursor();
}

// The link is set only once image and page are both written, so an empty link tells FinishReport
// that there is no chart page to remove.
bool CPage2::WriteChartPage(const std::wstring& folder, const std::wstring& title, std::wstring& link,
                            std::wstring& failure) {
  const std::wstring base = L"C" + std::to_wstring(curvano::FreeChartNumber(folder, 1));
  QImage image;
  // Rendered at the fixed size the chart page gives its image, whatever the size of the widget on
  // screen.
  m_chart.RenderToBitmap(image, QRect(0, 0, curvano::kChartImageWidth, curvano::kChartImageHeight));
  CHtmlCurve chart(title, 590, 660);
  if (!chart.Write(folder, base, image)) {
    failure = chart.Failure();
    return false;
  }
  link = base + L".htm";
  return true;
}

// Last step of both reports. The link is empty when no chart was attached.
bool CPage2::FinishReport(CHtmlReport& report, const std::wstring& folder, const std::wstring& link, bool show,
                          std::uint32_t doneText) {
  report.EndTable();
  if (!report.End()) {
    // The chart page goes now, before the report's destructor runs: the images folder can only be
    // removed once the chart's image has left it.
    if (!link.empty()) CHtmlCurve::Remove(folder, link);
    ReportFailure(report, report.Failure());
    return false;
  }
  if (show) {
    report.Show();
  } else {
    ReportDone(doneText, report.GetPath());
  }
  return true;
}

// Without all, only the current curve is reported. Otherwise the first curve gives the title, the
// source text and the abscissas, and each curve of the page, hidden ones included, gets a column.
bool CPage2::CreateReport(bool all, const std::wstring& path, bool attach, bool show) {
  if (!all) return CreateCurveReport(m_currentCurve + m_hiddenCount, path, attach, show);
  const CDataBlock* first = GetCurve(0);
  if (!first) return false;
  const std::wstring folder = curvano::FolderOf(path);
  CHtmlReport report(path, 800, 600);
  if (!report.Begin(first->GetTitle(), folder, first->GetSourceText(), L"", L"")) {
    ReportFailure(report, report.Failure());
    return false;
  }
  std::wstring link, failure;
  // Comes before the table because the headings carry the link. On failure the report goes out of
  // scope without End, so its destructor removes the logo and folder that Begin made.
  if (attach && !WriteChartPage(folder, first->GetSourceText(), link, failure)) {
    ReportFailure(report, failure);
    return false;
  }
  std::vector<std::wstring> headings{first->GetXHeading()}, links{L""};
  for (const CDataBlock* curve : m_curves) {
    headings.push_back(curve->GetName());
    // Every curve column links to the same page, since one image shows the whole chart; the
    // abscissa column has no link.
    links.push_back(link);
  }
  report.WriteTableHead(headings, links, 650);
  // The first curve sets the number of rows. If it has 3 points and the second curve 2, the third
  // row has an empty cell for the second; points beyond the first curve's count get no row.
  for (std::int64_t i = 0; i < first->GetPointCount(); ++i) {
    std::vector<std::wstring> row{Number("%lf", GetValue(0, i, false))};
    for (int k = 0; k < GetCurveCount(); ++k) {
      row.push_back(i < m_curves[static_cast<size_t>(k)]->GetPointCount() ? Number("%lf", GetValue(k, i, true)) : L"");
    }
    report.WriteRow(row);
  }
  std::vector<std::wstring> minimum{curvano::Text(curvano::IDS_PAGE_MIN_ROW)}, maximum{curvano::Text(curvano::IDS_PAGE_MAX_ROW)};
  for (int k = 0; k < GetCurveCount(); ++k) {
    minimum.push_back(L"<b>" + Number("%lf", GetMinOrdinate(k)) + L"</b>");
    maximum.push_back(L"<b>" + Number("%lf", GetMaxOrdinate(k)) + L"</b>");
  }
  report.WriteRow(minimum);
  report.WriteRow(maximum);
  return FinishReport(report, folder, link, show, curvano::IDS_PAGE_REPORT_DONE);
}

// Here k already includes the hidden curves. The sequence is that of the full report, with two
// columns, each point's own abscissa and a row for the mean.
bool CPage2::CreateCurveReport(int k, const std::wstring& path, bool attach, bool show) {
  const CDataBlock* curve = GetCurve(k);
  if (!curve) return false;
  const std::wstring folder = curvano::FolderOf(path);
  CHtmlReport report(path);
  if (!report.Begin(curve->GetTitle(), folder, curve->GetWindowTitle(), curve->GetSourceText(), curve->GetName())) {
    ReportFailure(report, report.Failure());
    return false;
  }
  std::wstring link, failure;
  if (attach && !WriteChartPage(folder, curve->GetSourceText(), link, failure)) {
    ReportFailure(report, failure);
    return false;
  }
  report.WriteTableHead({curve->GetXHeading(), curve->GetYHeading()}, {L"", link}, 650);
  for (std::int64_t i = 0; i < curve->GetPointCount(); ++i) {
    double x = 0.0, y = 0.0;
    curve->GetPoint(i, x, y);
    report.WriteRow({Number("%lf", x), Number("%lf", y)});
  }
  double xMin = 0.0, yMin = 0.0, xMax = 0.0, yMax = 0.0;
  curve->GetRawRange(xMin, yMin, xMax, yMax);
  report.WriteRow({curvano::Text(curvano::IDS_CURVE_MIN_ROW), L"<b>" + Number("%lf", yMin) + L"</b>"});
  report.WriteRow({curvano::Text(curvano::IDS_CURVE_MAX_ROW), L"<b>" + Number("%lf", yMax) + L"</b>"});
  report.WriteRow({curvano::Text(curvano::IDS_CURVE_MEAN_ROW), L"<b>" + Number("%lf", curve->GetMean()) + L"</b>"});
  return FinishReport(report, folder, link, show, curvano::IDS_CURVE_REPORT_DONE);
}

void CPage2::OnSetActive() {
  if (m_main) m_main(kMsgPageActive, m_pageIndex);
}

void CPage2::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_resizer.Resize(this);
}

// --- CCrbPropertySheet --------------------------------------------------------------------

CCrbPropertySheet::CCrbPropertySheet(const QString& caption, QWidget* parent)
    : CResizablePropertySheet(caption, parent, true) {
  setObjectName(QStringLiteral("CCrbPropertySheet"));
  // Qt emits this when the current tab changes, by the user or by code; the page then reports its
  // index to the main window's handler.
  connect(GetTabControl(), &QTabWidget::currentChanged, this, [this](int index) {
    if (CPage2* page = Page(index)) page->OnSetActive();
  });
}

// Null for a page of another type, which callers must test.
CPage2* CCrbPropertySheet::Page(int index) const { return dynamic_cast<CPage2*>(GetPage(index)); }

void CCrbPropertySheet::OnSize() {
  CResizablePropertySheet::OnSize();
  UpdateTabLabels();
}

// Runs again on each resize, so it sets both text and tip every time. Without a file it leaves the
// tabs alone.
void CCrbPropertySheet::UpdateTabLabels() {
  QTabWidget* tabs = GetTabControl();
  if (!tabs || !m_file) return;
  // For these two kinds all tabs get the same label; otherwise tab i takes the name of the file's
  // curve i, so tabs and curves must be in the same order.
  const bool together = m_file->GetKind() == CDataFile::kCurves || m_file->GetKind() == CDataFile::kStudies;
  for (int i = 0; i < tabs->count(); ++i) {
    std::wstring label = L"Courbes";
    if (!together) {
      const CDataBlock* curve = m_file->GetCurve(i);
      label = curve ? curve->GetName() : std::wstring();
    }
    if (label.size() <= static_cast<size_t>(kMaxLabel)) {
      tabs->setTabText(i, QString::fromStdWString(label));
      // Clears a tip left from an earlier, longer label.
      tabs->setTabToolTip(i, QString());
    } else {
      tabs->setTabText(i, QString::fromStdWString(label.substr(0, kCutLabel) + L"..."));
      // A cut label keeps its full text in the tip, measured with the tooltip font because that is
      // the font it is drawn in.
      tabs->setTabToolTip(i, TipWithinWidth(QString::fromStdWString(label), QFontMetrics(QToolTip::font())));
    }
  }
}

// --- CPropRect ----------------------------------------------------------------------------

CPropRect::CPropRect(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void CPropRect::Attach(QWidget* parent, QWidget* child) {
  m_parent = parent;
  m_child = child;
  FitChild();
}

// mapTo needs m_parent to be an ancestor of this placeholder, and the child must be a direct child
// of m_parent for the coordinates to match. A placeholder at (10, 20) in a box at (5, 5) of the
// parent puts the child at (15, 25).
void CPropRect::FitChild() {
  if (!m_child || !m_parent) return;
  m_child->setGeometry(QRect(mapTo(m_parent, QPoint(0, 0)), size()));
}

void CPropRect::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitChild();
}

// A move alone causes no resize event, so the child has to be placed again here as well.
void CPropRect::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  FitChild();
}
