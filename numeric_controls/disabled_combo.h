// The combo box whose items can be disabled: an item is enabled when bit 0 of its item data
// is set; disabled items are drawn grey and can be chosen neither with the mouse nor the keys.
#pragma once

#include <QComboBox>
#include <QStyledItemDelegate>

/// A combo box with disabled items. Item data (Qt::UserRole) with bit 0 set marks an enabled
/// item; an index outside the list counts as enabled. Whenever the user's selection becomes
/// an enabled item it sends `disabledComboSelChange` with its control identifier (the window
/// message WM_DISABLEDCOMBO_SELCHANGE).
class CDisabledItemComboBox : public QComboBox {
  Q_OBJECT
 public:
  static constexpr int WM_DISABLEDCOMBO_SELCHANGE = 31278;
  /// Text colour of disabled items.
  static constexpr QRgb kDisabledText = qRgb(128, 128, 128);

  explicit CDisabledItemComboBox(QWidget* parent = nullptr);

  /// Adds an item with its data (bit 0: enabled); returns its index.
  int AddString(const QString& text, unsigned data);
  /// Bit 0 of the item's data; true for an index outside the list.
  virtual bool IsItemEnabled(int index) const;
  /// Selects the item and reports it.
  void UpdateSelection(int index);
  /// The first enabled item at or after `from` going by `step` (+1 or -1), or -1.
  int NextEnabled(int from, int step) const;

 signals:
  void disabledComboSelChange(int controlId);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  int FindEnabledByLetter(const QString& letter, int from) const;
  int KeyTarget(int key, int current, bool listOpen) const;
  bool ListKey(QKeyEvent* e);
  void Report();
};
