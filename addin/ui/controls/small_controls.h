// The small controls of the add-in's dialogs and pages: the list of picked objects, the bar
// of kind buttons, the edit of one floating-point value and the password edit that never
// holds the password.
#pragma once

#include "numeric_controls/notify_edit.h"

#include <QBasicTimer>
#include <QFontMetrics>
#include <QIcon>
#include <QListWidget>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QAbstractItemView;
class QButtonGroup;
class QToolButton;

namespace torvik_10102006 {

/// The one-column list of the objects a dialog collected. An item may show a two-state icon
/// (unchecked 0, checked 1). The Delete key removes the selected items and records them for
/// the owner (`GetKeys`, `GetItemLabel`, `GetItemValue`: keyed by their former indices) and
/// sends `deleted` (32872). Every item change (its selection, text, icon or check) sends
/// `itemChangeNotice` (message 4025) at once; a burst of selection changes sends `notifyCommand` once, five ticks of 10 ms after
/// its first change, when a notify command is set.
class CSymbolList : public QListWidget {
  Q_OBJECT
 public:
  enum : int { kCmdDeleted = 32872, kItemChanged = 4025, kTimerPeriod = 10, kTicks = 5 };
  /// The background while the list is the target of a pick.
  static constexpr QRgb kHighlight = qRgb(255, 130, 132);

  explicit CSymbolList(QWidget* parent = nullptr);
  ~CSymbolList() override;

  /// Appends an item (unchecked when icons are shown); its index.
  int AddItem(const std::wstring& text);
  int InsertItem(int index, const std::wstring& text);
  void DeleteAllItems() { clear(); }
  int GetSelectedCount() const;
  /// The first n selected indices in ascending order; how many.
  int GetSelectedIndices(int n, std::vector<int>& indices) const;
  /// The first index after `start` (-1: from the first) whose text is `text` exactly; -1.
  int FindItemText(int start, const std::wstring& text) const;
  /// The item's data (an int) as the owner keeps it.
  void SetItemValue(int index, int value);
  bool SetItemChecked(int index, bool checked);
  bool SetAllChecked(bool checked);
  bool IsItemChecked(int index) const;
  void SetItemSelected(int index, bool selected);
  void SetNotifyCommand(int id) { m_notifyCommand = id; }
  void ShowIcons(bool on) { m_icons = on; }
  /// With icons on, the items' two pictures (unchecked, checked) become the images of that
  /// picture of the add-in's set cut `imageWidth` wide (bitmap 134, 24 wide, by default);
  /// false, and nothing changed, for an unknown picture or one not two images wide; true at
  /// once, whatever the picture, when the list shows no icons.
  bool SetIconBitmap(int bitmapId, int imageWidth);
  /// The items' two states as boxes the user ticks (set before the first item): a tick or
  /// an untick by the user sends `ticked`; `SetItemChecked` sends nothing.
  void SetUserTicks(bool on);
  void EnableDeleteKey(bool on) { m_deleteKey = on; }
  /// Tints the list (on) or gives it its own background back.
  void SetHighlight(bool on);
  /// Sends at once the notice a burst of selection changes still waits to send (a button
  /// pressed before the ticks ran out acts on the selection shown); false when none waited.
  bool FlushNotice();

  /// The keys of the items the last Delete removed; their number.
  int GetKeys(std::vector<int>& keys) const;
  std::wstring GetItemLabel(int key) const;
  int GetItemValue(int key) const;

 signals:
  void itemChangeNotice(int index, torvik_10102006::CSymbolList* list);
  void notifyCommand(int id, torvik_10102006::CSymbolList* list);
  void deleted(int id, torvik_10102006::CSymbolList* list);
  /// The user ticked (or unticked) the item's box.
  void ticked(int index, bool checked);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  struct Deleted {
    int value;
    std::wstring text;
  };
  void OnSelectionChange(const QItemSelection& selected, const QItemSelection& deselected);
  QIcon StateIcon(bool checked) const;
  QList<QPixmap> m_stateImages;  ///< unchecked, checked

  bool m_icons = true;
  bool m_userTicks = false;
  bool m_ticksConnected = false;
  bool m_settingCheck = false;
  bool m_deleteKey = true;
  int m_notifyCommand = -1;
  bool m_pending = false;
  int m_ticks = 0;
  QBasicTimer m_timer;
  bool m_backgroundSaved = false;
  QColor m_background;
  std::map<int, Deleted> m_deleted;
};

/// The row of check buttons of the kinds (links or loads): exactly one is checked; each has
/// its tooltip (the text of its command identifier, 79 characters at most) and, when asked,
/// a text.
/// The text broken between words into lines no wider than `width` pixels in that font; a
/// word wider than that stays whole on a line of its own.
/// The number of items of a list, whatever its kind (its model's rows at the top).
int GetListItemCount(const QAbstractItemView* list);

QString BreakBetweenWords(const QFontMetrics& fm, const QString& text, int width);

class CTypeBarCtrl : public QWidget {
  Q_OBJECT
 public:
  /// The text of a command identifier (the add-in's string table unless replaced).
  using Texts = std::function<std::wstring(int id)>;
  static constexpr int kMaxTooltip = 79;

  explicit CTypeBarCtrl(QWidget* parent = nullptr);
  ~CTypeBarCtrl() override;

  void SetButtonBitmapSize(const QSize& size) { m_bitmapSize = size; }
  /// Creates the buttons: one per command identifier, with image i of `strip` (images of
  /// the bitmap size side by side), its tooltip and, with `withTexts`, its text. True.
  bool CreateBar(int id, const std::vector<int>& commandIds, bool withTexts, const QPixmap& strip = QPixmap(),
                 const Texts& texts = {});
  /// Whether buttons show their texts when asked; true here.
  virtual bool HasButtonText() const { return true; }

  int GetCheckedIndex() const;
  int GetCheckedCommand() const;
  /// Checks the button of that index.
  void SetCheckedIndex(int index);
  /// Enables or disables every button, then the checked one again.
  void EnableAllButtons(bool enable);
  /// Lays the buttons out in that many rows (row by row, as many columns as needed), each
  /// button of that size, its text broken between words into the lines the size holds.
  void SetRows(int rows, const QSize& button);
  QToolButton* Button(int index) const;

 signals:
  /// A button was pressed (its command identifier).
  void command(int id);

 private:
  /// The width a button's frame and margins take around its text, the picture aside.
  int TextFrameWidth(const QToolButton& button) const;

  QSize m_bitmapSize{16, 16};
  QButtonGroup* m_group = nullptr;
  std::vector<QString> m_texts;  ///< each button's whole text, before any break
  std::vector<QToolButton*> m_buttons;
};

/// The edit of one floating-point value. The user's text is read back as a number whenever
/// it changes; its colour tells the state: red for a text that is no number (the value keeps
/// its previous content), grey when read-only, green otherwise. The value is shown with
/// "%.3G" below 1e-6 in magnitude, else "%lf", with a decimal point whatever the locale.
class CDbleEdit : public CNotifyEdit {
  Q_OBJECT
 public:
  static constexpr QRgb kInvalidText = qRgb(255, 0, 0);
  static constexpr QRgb kReadOnlyText = qRgb(92, 92, 92);
  static constexpr QRgb kValidText = qRgb(16, 160, 16);

  explicit CDbleEdit(QWidget* parent = nullptr);

  /// The value (0 below the tiny threshold) and its text.
  void SetValue(double x);
  /// The value, the user's text read first when it changed.
  double GetValue();
  virtual std::wstring& FormatValue(std::wstring& text) const;
  void SetReadOnly(bool on);
  /// The text of the window, kept as the stored text.
  std::wstring GetText();
  /// Sets the text and reads it as the value.
  void SetText(const std::wstring& text);
  /// The tiny threshold; the previous one.
  double SetThreshold(double x);
  bool IsInvalid() const { return m_invalid; }
  CDbleEdit& operator=(const CDbleEdit& other);

 private:
  void ParseText();
  void UpdateColour();

  bool m_modified = false;
  std::wstring m_text;
  bool m_invalid = false;
  double m_value = 0;
  double m_threshold = 1e-12;
};

/// A password edit: the window shows one mask character "¤" per character, the real text
/// lives in `m_strRealText`, which the owner reads.
class CSecureEdit : public CTTEdit {
  Q_OBJECT
 public:
  static constexpr char16_t kMask = u'\u00A4';

  explicit CSecureEdit(QWidget* parent = nullptr);
  /// The real text and as many masks in the window.
  void SetPasswordText(const std::wstring& text);

  /// The password as typed.
  std::wstring m_strRealText;

 private:
  void OnUpdate();
  int m_shown = 0;
};

}  // namespace torvik_10102006
