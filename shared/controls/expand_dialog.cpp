// The expanding dialog helper.
#include "shared/controls/expand_dialog.h"

#include <QAbstractButton>
#include <QLayout>
#include <QWidget>

// Shows or hides one widget of a dialog and refits the dialog's height. A click, Initialize and
// outside callers all end in Expand, which records the state, brings the button into line, then
// changes visibility before measuring. The object keeps plain pointers it does not own, and the
// click handler refers back to it, so it must stay alive while the button can be clicked.
void CExpandDialog::Initialize(QWidget* dialog, QAbstractButton* button, QWidget* collapsedMarker,
                               QWidget* expandedMarker, QWidget* lowerPart, bool expanded)
{
  m_dialog = dialog;
  m_button = button;
  m_collapsedMarker = collapsedMarker;
  m_expandedMarker = expandedMarker;
  m_lower = lowerPart;
  if (m_dialog == nullptr || m_button == nullptr || m_lower == nullptr) return;
  m_button->setCheckable(true);
  QObject::connect(m_button, &QAbstractButton::clicked, m_dialog, [this](bool) { Toggle(); });
  Expand(expanded);
}

void CExpandDialog::SetTooltips(const QString& whenCollapsed, const QString& whenExpanded)
{
  m_showTip = whenCollapsed;
  m_hideTip = whenExpanded;
  UpdateButton();
}

void CExpandDialog::UpdateButton()
{
  if (m_button == nullptr) return;
  // Setting the check mark from code must not look like a toggle to listeners; the earlier
  // blocking state is put back afterwards.
  const bool blocked = m_button->blockSignals(true);
  m_button->setChecked(m_expanded);
  m_button->blockSignals(blocked);
  // The sign shows beside the button's icon, if it has one.
  m_button->setText(m_expanded ? QStringLiteral("-") : QStringLiteral("+"));
  m_button->setToolTip(m_expanded ? m_hideTip : m_showTip);
}

void CExpandDialog::Expand(bool expand)
{
  m_expanded = expand;
  UpdateButton();
  if (m_lower == nullptr || m_dialog == nullptr) return;
  m_lower->setVisible(expand);
  if (m_expandedMarker != nullptr) m_expandedMarker->setVisible(expand);
  if (m_collapsedMarker != nullptr) m_collapsedMarker->setVisible(true);
  // The height follows the marker that ends the dialog now: the layout's size hint.
  if (QLayout* layout = m_dialog->layout()) {
    // Discards the cached size, so the hint read next counts the new visibility.
    layout->invalidate();
    layout->activate();
  }
  const int height = m_dialog->sizeHint().height();
  if (m_dialog->isWindow()) {
    // A minimum left from the expanded state would stop the window from shrinking; the width is
    // kept.
    m_dialog->setMinimumHeight(0);
    m_dialog->resize(m_dialog->width(), height);
  } else {
    m_dialog->adjustSize();
  }
}
