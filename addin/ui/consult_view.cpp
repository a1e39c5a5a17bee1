// The curve preview view.
#include "addin/ui/consult_view.h"

#include "shared/preview/viewer.h"

#include <QPainter>

namespace torvik_10102006 {

CConsultView::CConsultView(QWidget* parent) : QWidget(parent) { setMinimumSize(120, 90); }

CConsultView::~CConsultView() = default;

void CConsultView::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  const QRect client = rect();
  CCurveViewer viewer;
  viewer.SelChanged(m_fileName.c_str());
  viewer.DrawImage(&painter, &client);
}

}  // namespace torvik_10102006
