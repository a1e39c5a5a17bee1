// The curve-file viewer: reading a curve for preview, its description, and its picture with
// the grid and the curve scaled into the rectangle.
#include "shared/preview/viewer.h"

#include "shared/splines/curvefile.h"
#include "shared/text/textfile.h"
#include "shared/utility/message.h"
#include "shared/utility/utility.h"

#include <QPainter>
#include <QPolygon>
#include <cmath>
#include <filesystem>
#include <iterator>

namespace {

// Below this extent a curve's abscissas (or ordinates) count as one value.
constexpr double kTinyRange = 1e-20;

// Names of the smoothing kinds in the description; kind 4 also reads "cubique".
constexpr const wchar_t* kKindNames[] = {L"aucun", L"cubique", L"akima", L"carlson", L"cubique"};

// A kind the names do not cover, with its number.
std::wstring UnknownKindName(int kind) { return L"inconnu (" + std::to_wstring(kind) + L")"; }

// Why an existing curve file is not previewed: the line and what is wrong there.
std::wstring RefusalText(const stavelo::CurveFileFault& fault) {
  if (fault.line == 0) return L"Fichier courbe illisible : " + fault.what;
  return L"Fichier courbe refusé, ligne " + std::to_wstring(fault.line) + L" : " + fault.what;
}

std::wstring Number(double x) {
  std::wstring text;
  return CUtility::DoubleToCString(x, text);
}

}  // namespace

// The first "%d" is replaced or, when the text has none, the first "%s"; both marks are 2
// characters long, hence the length given to replace. "%d points" with "12" becomes "12 points". A
// null resource gives an empty text, and a text without a mark is returned as it is, the argument
// dropped.
std::wstring StaveloText(unsigned id, const std::wstring& argument) {
  const wchar_t* loaded = StaveloMessage().GetText(id);
  std::wstring text = loaded ? loaded : L"";
  for (const wchar_t* mark : {L"%d", L"%s"}) {
    const std::size_t at = text.find(mark);
    if (at != std::wstring::npos) return text.replace(at, 2, argument);
  }
  return text;
}

CCurveViewer::CCurveViewer() = default;
CCurveViewer::~CCurveViewer() = default;

// Sets the state the two other methods read: m_data tells whether there is a curve, and m_refusal
// stays empty unless the read failed on a file that exists. GetDescription relies on that to tell
// a missing file from a refused one.
void CCurveViewer::SelChanged(const wchar_t* path) {
  const std::wstring file = path ? path : L"";
  stavelo::CurveFileFault fault;
  m_data = stavelo::ReadCurveIntoTable(file, m_table, m_kind, m_periodic, m_unit, &fault);
  m_refusal.clear();
  if (m_data) return;
  // Drops whatever a failed read left in the table, which callers can reach through Table().
  m_table.Reset();
  std::error_code ec;
  // With the error_code overload a failing file system query yields false instead of throwing, so
  // such a file is described as missing.
  const bool exists = !file.empty() && std::filesystem::exists(stavelo::PathFromWide(file), ec);
  if (exists) m_refusal = RefusalText(fault);
}

int CCurveViewer::GetDescription(std::wstring& text) {
  if (!m_data) {
    text = m_refusal.empty() ? StaveloText(2000) : m_refusal;
    return 1;
  }
  const int count = m_table.GetRecordNumber();
  text = StaveloText(2001, std::to_wstring(count));
  // An empty table has no bounds to give, so the description ends after the count.
  if (count < 1) return 1;
  const std::wstring lineEnd = L"\r\n";
  const int kind = static_cast<int>(m_kind);
  const std::wstring kindName =
      (kind >= 0 && kind < static_cast<int>(std::size(kKindNames))) ? kKindNames[kind] : UnknownKindName(kind);
  double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  m_table.GetFieldMinMaxValue(0, xMin, xMax);
  m_table.GetFieldMinMaxValue(1, yMin, yMax);
  text += lineEnd + StaveloText(2002, kindName);
  text += lineEnd + StaveloText(2003, StaveloText(m_periodic ? 2018 : 2019));
  text += lineEnd + StaveloText(2004, m_unit.empty() ? StaveloText(2020) : m_unit);
  text += lineEnd + StaveloText(2005);
  // These are the corners of the bounding box, minima then maxima, and need not be points of the
  // curve.
  text += lineEnd + Number(xMin) + L" " + Number(yMin);
  text += lineEnd + Number(xMax) + L" " + Number(yMax);
  return 1;
}

int CCurveViewer::DrawImage(QPainter* dc, const QRect* rect) {
  if (!m_data || !dc || !rect) return 1;
  // A margin of 2 pixels is kept on each side. A rectangle of 62 by 35 at (0, 0) gives x0 = 2, top
  // = 2, bottom = 33, w = 58 and h = 31.
  const int x0 = rect->left() + 2, top = rect->top() + 2;
  const int bottom = rect->top() + rect->height() - 2;
  const int right = rect->left() + rect->width();
  const int w = right - x0 - 2, h = bottom - top;
  dc->save();
  dc->fillRect(*rect, Qt::white);

  dc->setPen(QPen(QColor(kGridColour), 1, Qt::DotLine));
  for (int i = 0; i < 6; ++i) dc->drawLine(x0 + i * (w / 5), top, x0 + i * (w / 5), bottom);
  for (int i = 0; i < 4; ++i) dc->drawLine(x0, top + i * (h / 3), right - 2, top + i * (h / 3));

  if (m_table.GetRecordNumber() >= 2) {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    m_table.GetFieldMinMaxValue(0, xMin, xMax);
    m_table.GetFieldMinMaxValue(1, yMin, yMax);
    const double xRange = xMax - xMin;
    double yRange = yMax - yMin;
    // A flat curve gets an artificial range of 1 centred on its value, which avoids dividing by
    // zero and draws it at mid-height: for a constant 3, yMin becomes 2.5 and Y is bottom - h / 2.
    if (yRange < kTinyRange) {
      yRange = 1;
      yMin -= 0.5;
    }
    // Without any extent in abscissa the scale w / xRange is undefined, so the grid stays alone.
    if (xRange >= kTinyRange) {
      QPolygon line;
      for (const double* record : m_table.GetData()) {
        if (!record) continue;
        const double X = (record[0] - xMin) * (w / xRange) + x0;
        // Screen ordinates grow downwards, so yMin lands on bottom and yMax on top.
        const double Y = bottom - h / yRange * (record[1] - yMin);
        line << QPoint(static_cast<int>(X), static_cast<int>(Y));
      }
      dc->setPen(QPen(QColor(kCurveColour), 1, Qt::SolidLine));
      dc->drawPolyline(line);
    }
  }
  dc->restore();
  return 1;
}
