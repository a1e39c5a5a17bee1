// The coordinate list of the curve window: a table with per-cell colours that tells its window
// when a row becomes selected (1044, then 1054), when the mouse rests on the selected row
// (1054) or leaves it (1055), forwards its right-click menu's commands, and carries tips over
// its column headers. Resting the mouse on a row selects it (track-select); its window tip
// shows 100 ms after the mouse comes to it and stays 32767 ms; its scroll bars are flat.
#pragma once

#include <QTableWidget>
#include <QTimer>

#include <functional>
#include <string>

class QMenu;

/// Draws the view's scroll bars flat: a plain channel, a plain thumb and plain arrow boxes.
void SetFlatScrollBars(QAbstractScrollArea* view);

class CXListCtrlEx : public QTableWidget {
 public:
  enum : int { kMsgRowSelected = 1044, kMsgShowTip = 1054, kMsgHideTip = 1055 };
  /// The window tip's delays (milliseconds). Its text is plain and never wrapped, whatever
  /// its width.
  static constexpr int kTipInitialDelay = 100;
  static constexpr int kTipReshowDelay = 100;
  static constexpr int kTipAutoPop = 32767;
  /// How long the mouse rests on a row before the row is selected: the desktop's hover time.
  static constexpr int kTrackSelectDelay = 400;
  using MessageTarget = std::function<void(int message, std::int64_t wParam)>;
  using CommandTarget = std::function<void(int command)>;

  explicit CXListCtrlEx(QWidget* parent = nullptr);

  void SetMessageTarget(MessageTarget target) { m_target = std::move(target); }
  void SetCommandTarget(CommandTarget target) { m_commands = std::move(target); }
  /// Adds a command to the right-click menu (its object name is the command).
  void AddMenuCommand(int command, const QString& text, bool checkable = false);
  void CheckMenuCommand(int command, bool check);
  QMenu* Menu() const { return m_menu; }
  /// Makes the row the selected row (nothing when it is already), which sends 1044 and 1054.
  void SelectRow(int row);
  int SelectedRow() const { return m_selectedRow; }
  /// Forgets the selected row (before a refill).
  void ResetSelection();
  /// A tip over the column header: the given text, or the column's heading.
  void AddHeaderTip(int column, const std::wstring* text = nullptr);
  QString HeaderTip(int column) const;
  /// The text the column's header shows: its heading, left-aligned, ended with an ellipsis
  /// where the section is too narrow for it.
  QString PaintedHeading(int column) const;
  /// The header rectangle the tip of the column covers, in the header's coordinates.
  QRect HeaderTipRect(int column) const;
  /// Adds a cell of text and colours (0x00BBGGRR).
  void SetCell(int row, int column, const std::wstring& text, std::uint32_t textColour, std::uint32_t background);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  /// The right button shows the menu at the click and nothing else: no row is selected, so
  /// the window and the mechanism stay where they are.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  /// The menu key shows the menu; the mouse's menu event is the press's, already shown.
  void contextMenuEvent(QContextMenuEvent* event) override;
  /// The window tip is shown by the list's own delays, not the style's.
  bool viewportEvent(QEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void ShowWindowTip();
  void OnRowChanged(int row);
  void Send(int message, std::int64_t wParam);

  MessageTarget m_target;
  CommandTarget m_commands;
  QMenu* m_menu;
  int m_selectedRow = -1;
  int m_tipRow = -1;
  QTimer m_tipTimer;
  QTimer m_trackTimer;
  int m_trackRow = -1;   ///< the row the mouse rests on
  QPoint m_lastMouse;    ///< in the viewport's coordinates
  bool m_tipShown = false;
};
