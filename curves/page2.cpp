// The chart pages, their tab sheet and its placeholder.
#include "curves/page2.h"

#include "curves/datafile.h"
#include "curves/texts.h"

#include <QTabBar>
#include <QTabWidget>

// --- CPage2 -------------------------------------------------------------------------------

CPage2::CPage2(QWidget* parent) : QWidget(parent), m_chart(this) {
  m_chart.setObjectName(QStringLiteral("1036"));
  resize(380, 320);
  m_chart.setGeometry(rect());
  m_resizer.Add(&m_chart, 15);
  m_chart.SetMessageTarget([this](int message, std::int64_t wParam) {
    if (m_main) m_main(message, wParam);
  });
}

CPage2::~CPage2() = default;

void CPage2::AddCurve(CDataBlock* curve, int dataKind, bool visible) {
  if (GetCurveCount() >= kMaxCurves) return;
  m_curves.push_back(curve);
  m_chart.AddCurve(curve, dataKind, visible);
}

void CPage2::SetCurrentCurve(int index) {
  m_chart.SetCurrentCurve(index);
  m_currentCurve = index;
}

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

std::int64_t CPage2::GetPointCount() const { return GetCurve(0) ? GetCurve(0)->GetPointCount() : 0; }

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
  connect(GetTabControl(), &QTabWidget::currentChanged, this, [this](int index) {
    if (CPage2* page = Page(index)) page->OnSetActive();
  });
}

CPage2* CCrbPropertySheet::Page(int index) const { return dynamic_cast<CPage2*>(GetPage(index)); }

void CCrbPropertySheet::OnSize() {
  CResizablePropertySheet::OnSize();
  UpdateTabLabels();
}

void CCrbPropertySheet::UpdateTabLabels() {
  QTabWidget* tabs = GetTabControl();
  if (!tabs || !m_file) return;
  const bool together = m_file->GetKind() == CDataFile::kCurves || m_file->GetKind() == CDataFile::kStudies;
  for (int i = 0; i < tabs->count(); ++i) {
    std::wstring label = L"Courbes";
    if (!together) {
      const CDataBlock* curve = m_file->GetCurve(i);
      label = curve ? curve->GetName() : std::wstring();
    }
    if (label.size() <= static_cast<size_t>(kMaxLabel)) {
      tabs->setTabText(i, QString::fromStdWString(label));
      tabs->setTabToolTip(i, QString());
    } else {
      tabs->setTabText(i, QString::fromStdWString(label.substr(0, kCutLabel) + L"..."));
      tabs->setTabToolTip(i, QString::fromStdWString(label));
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

void CPropRect::FitChild() {
  if (!m_child || !m_parent) return;
  m_child->setGeometry(QRect(mapTo(m_parent, QPoint(0, 0)), size()));
}

void CPropRect::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitChild();
}

void CPropRect::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  FitChild();
}
