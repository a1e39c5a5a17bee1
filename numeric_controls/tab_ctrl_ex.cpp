// The coloured tab bar: the text colour of each tab from its state, and hover tracking.
#include "numeric_controls/tab_ctrl_ex.h"

#include <QEvent>
#include <QMouseEvent>

CTabCtrlEx::CTabCtrlEx(QWidget* parent) : QTabBar(parent) {
  // Without tracking, move events arrive only while a button is held, and hovering would go
  // unnoticed.
  setMouseTracking(true);
  // Colours are stored per tab, so a change of selection must recompute both the old tab and the
  // new one.
  connect(this, &QTabBar::currentChanged, this, [this] { Recolour(); });
}

void CTabCtrlEx::SetSelectedColor(QRgb colour) {
  m_selected = {colour, true};
  Recolour();
}
void CTabCtrlEx::SetDisabledColor(QRgb colour) {
  m_disabled = {colour, true};
  Recolour();
}
void CTabCtrlEx::SetNormalColor(QRgb colour) {
  m_normal = {colour, true};
  Recolour();
}
void CTabCtrlEx::SetMouseOverColor(QRgb colour) {
  m_mouseOver = {colour, true};
  Recolour();
}

void CTabCtrlEx::Enable(bool enable) {
  setEnabled(enable);
  Recolour();
  repaint();
}

// The order of the tests is the priority: disabled, selected, hovered, normal. A selected tab
// therefore keeps its colour under the pointer.
QColor CTabCtrlEx::TextColour(int i) const {
  const QPalette& system = palette();
  if (!isEnabled())
    return m_disabled.set ? QColor(m_disabled.value)
                          : system.color(QPalette::Disabled, QPalette::ButtonText);
  if (i == currentIndex())
    return m_selected.set ? QColor(m_selected.value) : system.color(QPalette::ButtonText);
  if (i == m_hovered && m_mouseOver.set) return QColor(m_mouseOver.value);
  return m_normal.set ? QColor(m_normal.value) : system.color(QPalette::ButtonText);
}

void CTabCtrlEx::Recolour() {
  for (int i = 0; i < count(); ++i) setTabTextColor(i, TextColour(i));
  update();
}

void CTabCtrlEx::mouseMoveEvent(QMouseEvent* e) {
  QTabBar::mouseMoveEvent(e);
  if (!m_mouseOver.set) return;
  // tabAt gives -1 beside the tabs, which clears the hover as well.
  const int under = tabAt(e->position().toPoint());
  if (under != m_hovered) {
    m_hovered = under;
    Recolour();
  }
}

void CTabCtrlEx::leaveEvent(QEvent* e) {
  QTabBar::leaveEvent(e);
  if (m_hovered != -1) {
    m_hovered = -1;
    Recolour();
  }
}

void CTabCtrlEx::changeEvent(QEvent* e) {
  QTabBar::changeEvent(e);
  // Covers a bar enabled or disabled through its parent or setEnabled, without Enable.
  if (e->type() == QEvent::EnabledChange) Recolour();
}

void CTabCtrlEx::tabInserted(int index) {
  QTabBar::tabInserted(index);
  // An insertion shifts the indices behind it and may move the current tab, so all the tabs are
  // coloured again.
  Recolour();
}
