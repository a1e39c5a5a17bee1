// The curve preview view.
#include "addin/ui/consult_view.h"
#include "platform/texts/encoding.h"

#include "addin/results/resutilit.h"
#include "shared/preview/viewer.h"

#include <QPainter>

#include <filesystem>

namespace torvik_10102006 {

// Shows one curve file in a widget and looks after the file it wrote itself. ShowResult writes a
// new curve file, drops the previous one and asks for a repaint, in which paintEvent hands
// m_fileName to a viewer. Clear and the destructor remove the view's own file, but never one
// merely named through SetFileName.
CConsultView::CConsultView(QWidget* parent) : QWidget(parent) { setMinimumSize(120, 90); }

CConsultView::~CConsultView() { RemoveOwnFile(); }

void CConsultView::RemoveOwnFile()
{
  if (m_ownFile.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(tvk::WidePath(m_ownFile), ignored);
  // A name set through SetFileName since then stays shown.
  if (m_fileName == m_ownFile) m_fileName.clear();
  m_ownFile.clear();
}

bool CConsultView::ShowResult(CMechanism* mechanism, int type, int group, int item, const std::wstring& object,
                              const std::wstring& reference)
{
  CTvkTable* table = CResUtilit::GetResultTable(mechanism, type, group, item, object, reference);
  if (table == nullptr) return false;
  std::wstring path;
  // The table goes with the writing.
  if (!CResUtilit::WriteCurveFile(mechanism, table, item, path)) return false;
  // Before the assignment below, because RemoveOwnFile deletes whatever m_ownFile names.
  RemoveOwnFile();
  m_ownFile = m_fileName = path;
  show();
  update();
  return true;
}

void CConsultView::Clear()
{
  hide();
  RemoveOwnFile();
  m_fileName.clear();
}

void CConsultView::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  const QRect client = rect();
  CCurveViewer viewer;
  viewer.SelChanged(m_fileName.c_str());
  viewer.DrawImage(&painter, &client);
}

}  // namespace torvik_10102006
