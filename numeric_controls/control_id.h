// Control identifiers of the numeric controls: the number a dialog gives a control, kept as
// the widget's objectName so that windows and tests find a control by its identifier.
#pragma once

#include <QString>
#include <QWidget>

namespace kinomat {

/// Gives the widget its identifier: objectName becomes the number in decimal.
inline void SetControlId(QWidget* widget, int id) { widget->setObjectName(QString::number(id)); }

/// The widget, given its identifier.
template <class W>
W* Identified(W* widget, int id) {
  SetControlId(widget, id);
  return widget;
}

/// The identifier of a widget: its objectName read as a decimal number, 0 when it is none.
inline int ControlId(const QWidget* widget) { return widget->objectName().toInt(); }

/// The parent's child of that identifier, or null.
template <class W = QWidget>
W* FindControl(const QWidget* parent, int id) {
  return parent->findChild<W*>(QString::number(id));
}

}  // namespace kinomat
