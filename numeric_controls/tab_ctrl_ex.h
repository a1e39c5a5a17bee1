// The tab bar with colours of its own for the selected, disabled, normal and hovered tab.
#pragma once

#include <QTabBar>

/// A tab bar whose tab texts take four colours: selected, disabled (the whole bar), normal,
/// and hovered (only once a mouse-over colour is set). Unset colours are the system's button
/// text (selected, normal) and grey text (disabled).
class CTabCtrlEx : public QTabBar {
  Q_OBJECT
 public:
  explicit CTabCtrlEx(QWidget* parent = nullptr);

  void SetSelectedColor(QRgb colour);
  void SetDisabledColor(QRgb colour);
  void SetNormalColor(QRgb colour);
  void SetMouseOverColor(QRgb colour);
  /// Enables or disables the bar and redraws it at once.
  void Enable(bool enable);
  /// The tab under the pointer, -1 when none (always -1 without a mouse-over colour).
  int HoveredTab() const { return m_hovered; }
  /// The colour the text of tab i is drawn in.
  QColor TextColour(int i) const;

 protected:
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void changeEvent(QEvent* e) override;
  void tabInserted(int index) override;

 private:
  void Recolour();
  struct Colour {
    QRgb value = 0;
    bool set = false;
  };
  Colour m_selected, m_disabled, m_normal, m_mouseOver;
  int m_hovered = -1;
};
