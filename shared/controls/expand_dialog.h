// The collapsible lower part of a dialog: a toggle button, a marker where the collapsed
// dialog ends and one where the expanded dialog ends; everything between them shows only
// while expanded.
#pragma once

#include <QString>

class QAbstractButton;
class QWidget;

/// Expands or collapses the part of a dialog that lies between two markers. The markers are
/// thin widgets of the dialog (the collapsed one above the lower part, the expanded one at
/// its bottom); the lower part is the widget that holds what the markers enclose. The toggle
/// button shows "+" while collapsed and "-" while expanded, with the given tooltips.
class CExpandDialog {
 public:
  CExpandDialog() = default;
  CExpandDialog(const CExpandDialog&) = delete;
  CExpandDialog& operator=(const CExpandDialog&) = delete;

  /// Binds the dialog, its toggle button and markers, and the lower part, then shows the
  /// dialog expanded or collapsed. Clicking the button toggles. Null widgets make it inert.
  void Initialize(QWidget* dialog, QAbstractButton* button, QWidget* collapsedMarker, QWidget* expandedMarker,
                  QWidget* lowerPart, bool expanded = false);
  /// Tooltips of the button while collapsed (what a click shows) and while expanded.
  void SetTooltips(const QString& whenCollapsed, const QString& whenExpanded);
  /// Shows or hides the lower part and fits the dialog's height to the marker that ends it.
  void Expand(bool expand);
  void Toggle() { Expand(!m_expanded); }
  bool IsExpanded() const { return m_expanded; }

 private:
  void UpdateButton();
  QWidget* m_dialog = nullptr;
  QAbstractButton* m_button = nullptr;
  QWidget* m_collapsedMarker = nullptr;
  QWidget* m_expandedMarker = nullptr;
  QWidget* m_lower = nullptr;
  QString m_showTip = QStringLiteral("Afficher les options");
  QString m_hideTip = QStringLiteral("Cacher les options");
  bool m_expanded = false;
};
