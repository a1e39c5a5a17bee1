// The graph window's sheet: the elements, their evaluation, and the library's entry points.
#include "graph/window.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPolygon>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace rerero {

CModelessGrafPropSheet::CModelessGrafPropSheet(const QString& caption, QWidget* parent)
    : CResizablePropertySheet(caption, parent) {
  // A popup with its caption and a modal frame: no system menu, no close box ("&Sortie" and
  // the menu's "Fermeture" ask the owner to close it).
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(false);
  m_page = new CGrfliaPage(this);
  AddPage(m_page, QStringLiteral("Rerero de Structure"));
  // Room for the page at its creation size: the tab bar and frame, the sheet's margins (no
  // button row: the page has its own buttons).
  resize(m_page->width() + 2 * 7 + 4, m_page->height() + 2 * 7 + GetTabControl()->tabBar()->sizeHint().height() + 4);
  // The sheet ends by its owner alone: no Cancel or Help button of its own.
  for (const char* id : {"1", "2", "9", "12321"})
    if (auto* button = findChild<QPushButton*>(QLatin1String(id), Qt::FindDirectChildrenOnly)) button->hide();
}

CModelessGrafPropSheet::~CModelessGrafPropSheet() { Clear(); }

void CModelessGrafPropSheet::closeEvent(QCloseEvent* event) {
  event->ignore();
  m_page->Notify(kNotifyClose, 0);
}

void CModelessGrafPropSheet::reject() { m_page->Notify(kNotifyClose, 0); }

void CModelessGrafPropSheet::Clear() {
  m_loads.clear();
  m_links.clear();
  m_parts.clear();
  m_nextLoad = 0;
}

void CModelessGrafPropSheet::AddPartItem(CPartGraf* record) {
  if (record) m_parts.push_back(std::make_unique<CPiece>(record));
}

void CModelessGrafPropSheet::AddLinkItem(CLinkGraf* record) {
  if (!record) return;
  auto link = std::make_unique<CLiaison>(record);
  for (const auto& part : m_parts) {
    if (part->Record()->name == record->part1) {
      link->m_first = part.get();
    } else if (part->Record()->name == record->part2) {
      link->m_second = part.get();
    }
  }
  if (link->m_first && link->m_second) m_links.push_back(std::move(link));
}

void CModelessGrafPropSheet::AddLoadItem(CLoadGraf* record) {
  if (!record) return;
  for (const auto& part : m_parts) {
    if (part->Record()->name == record->object1) {
      auto load = std::make_unique<CEffort>(record, part.get());
      load->m_number = m_nextLoad++;
      m_loads.push_back(std::move(load));
    } else if (part->Record()->name == record->object2) {
      int number = 0;
      for (const auto& earlier : m_loads)
        if (earlier->Record()->name == record->name) number = earlier->m_number;
      auto load = std::make_unique<CEffort>(record, part.get());
      load->m_number = number;
      m_loads.push_back(std::move(load));
    }
  }
}

void CModelessGrafPropSheet::Evaluate() {
  const QRect R = m_page->View()->rect();
  const int left = R.left(), top = R.top(), right = R.right() + 1, bottom = R.bottom() + 1;
  const int cx = (left + right) / 2, cy = (top + bottom) / 2;
  const int n = static_cast<int>(m_parts.size());
  // The parts stand on the ellipse of semi-axes 0.42 x the view's width and height; a name
  // that would run past the view's edge is drawn shifted inward (`CPiece::Draw`).
  constexpr double kEllipseRatio = 0.42;
  const double radiusX = kEllipseRatio * (right - left);
  const double radiusY = kEllipseRatio * (bottom - top);
  for (int i = 0; i < n; ++i) {
    CPartGraf* record = m_parts[i]->Record();
    if (!record->placed) {
      const double a = i * (6.28318530717958 / n) + 4.712388980384685;
      record->x = cx + static_cast<int>(std::cos(a) * radiusX);
      record->y = cy + static_cast<int>(std::sin(a) * radiusY);
      record->placed = 1;
    }
    m_parts[i]->UpdateRect();
  }

  for (auto& link : m_links) link->m_visited = 0;
  for (std::size_t i = 0; i < m_links.size(); ++i) {
    if (m_links[i]->m_visited) continue;
    std::vector<CLiaison*> group;
    for (std::size_t j = i; j < m_links.size(); ++j) {
      CLiaison* other = m_links[j].get();
      if (other->m_visited) continue;
      const bool same = (other->m_first == m_links[i]->m_first && other->m_second == m_links[i]->m_second) ||
                        (other->m_first == m_links[i]->m_second && other->m_second == m_links[i]->m_first);
      if (!same) continue;
      other->m_visited = 1;
      other->m_reversed = other->m_first != m_links[i]->m_first;
      group.push_back(other);
    }
    const bool odd = group.size() % 2 == 1;
    for (std::size_t k = 0; k < group.size(); ++k) {
      // Odd groups: 0, 1, -1, 2, -2, ...; even groups: 1, -1, 2, -2, ...
      const int k1 = static_cast<int>(k);
      group[k]->m_offset = odd ? (k1 % 2 == 1 ? (k1 + 1) / 2 : -(k1 / 2)) : (k1 % 2 == 0 ? k1 / 2 + 1 : -(k1 / 2 + 1));
    }
  }
  for (auto& link : m_links) link->UpdateKnee();

  placeLoads();

  if (m_firstEvaluation) {
    m_firstEvaluation = false;
    const GRect B = GetDrawingBounds();
    const int bw = B.right - B.left, bh = B.bottom - B.top, rw = right - left, rh = bottom - top;
    if (n > 0 && (bw > rw || bh > rh)) {
      const int dx = std::max(0, (bw - rw) / 2), dy = std::max(0, (bh - rh) / 2);
      setGeometry(geometry().adjusted(-dx, -dy, dx, dy));
      const QSize client(rw + 2 * dx, rh + 2 * dy);
      m_page->View()->SetCentre(B.Centre(), client);
    } else {
      m_page->View()->m_centre = QPoint(rw / 2, rh / 2);
    }
  }
}

// The loads on one part form a group; the t-th of its k loads points from t x 2 pi / k unless
// its record is placed. The records stay unplaced: the next evaluation places them again.
void CModelessGrafPropSheet::placeLoads() {
  constexpr double kTwoPi = 6.28318530717958;
  for (auto& load : m_loads) load->m_visited = 0;
  for (std::size_t i = 0; i < m_loads.size(); ++i) {
    if (m_loads[i]->m_visited) continue;
    std::vector<CEffort*> group;
    for (std::size_t j = i; j < m_loads.size(); ++j) {
      CEffort* load = m_loads[j].get();
      if (load->m_visited || load->m_part != m_loads[i]->m_part) continue;
      load->m_visited = 1;
      group.push_back(load);
    }
    const double k = static_cast<double>(group.size());
    for (std::size_t t = 0; t < group.size(); ++t) {
      if (!group[t]->Record()->placed) group[t]->Record()->angle = static_cast<double>(t) * (kTwoPi / k);
    }
  }
  for (auto& load : m_loads) load->UpdateShape();
}

GRect CModelessGrafPropSheet::GetDrawingBounds() const {
  GRect b{10000, 10000, -10000, -10000};
  auto take = [&b](const GRect& r) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  };
  const QFontMetrics metrics(m_page->DrawingFont());
  for (const auto& part : m_parts) take(part->Box());
  for (const auto& link : m_links) take(LabelBox(metrics, link->Knee(), QString()));
  for (const auto& load : m_loads)
    for (const QPoint& p : load->Arrow()) take(GRect{p.x(), p.y(), p.x(), p.y()});
  b.left -= 2;
  b.top -= 2;
  b.right += 2;
  b.bottom += 2;
  return b;
}

}  // namespace rerero

using rerero::CModelessGrafPropSheet;

namespace {
CModelessGrafPropSheet* sheetOf(void* handle) { return static_cast<CModelessGrafPropSheet*>(handle); }

// Nothing thrown inside the window (an allocation that fails) leaves these functions.
template <class Action>
void guarded(void* handle, Action action) {
  if (!handle) return;
  try {
    action(sheetOf(handle));
  } catch (...) {
  }
}
}  // namespace

void* CreateRereroPropFrame(QWidget* parent, const wchar_t* /*text*/, const wchar_t* caption,
                            rerero::Notify notify) {
  try {
    auto* sheet = new CModelessGrafPropSheet(QString::fromWCharArray(caption ? caption : L""), parent);
    sheet->SetOwner(std::move(notify));
    sheet->show();
    const QRect area = parent ? parent->window()->geometry()
                              : (sheet->screen() ? sheet->screen()->availableGeometry() : QRect());
    if (area.isValid()) sheet->move(area.center() - sheet->rect().center());
    return sheet;
  } catch (...) {
    return nullptr;
  }
}

void DestroyRereroPropFrame(void* handle) {
  guarded(handle, [](CModelessGrafPropSheet* sheet) { delete sheet; });
}

void InitMecanisme(void* handle) {
  guarded(handle, [](CModelessGrafPropSheet* sheet) { sheet->Clear(); });
}

void AddPart(void* handle, CPartGraf* record) {
  guarded(handle, [record](CModelessGrafPropSheet* sheet) { sheet->AddPartItem(record); });
}

void AddLink(void* handle, CLinkGraf* record) {
  guarded(handle, [record](CModelessGrafPropSheet* sheet) { sheet->AddLinkItem(record); });
}

void AddLoad(void* handle, CLoadGraf* record) {
  guarded(handle, [record](CModelessGrafPropSheet* sheet) { sheet->AddLoadItem(record); });
}

void EvalueMecanisme(void* handle) {
  guarded(handle, [](CModelessGrafPropSheet* sheet) {
    sheet->Evaluate();
    sheet->Page()->View()->repaint();
  });
}
