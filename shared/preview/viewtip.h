// The hover tips and the edit that previews the files named in its text: a borderless tip
// showing a curve's picture (its description as the tip's own tooltip), and the edit that
// opens it when the mouse rests on a listed file name.
#pragma once

#include "shared/preview/viewer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMenu;

/// A borderless tip over its parent that draws the preview of a curve file and hides once the
/// pointer leaves its hover rectangle. Its context menu offers the curve's properties and,
/// once a command handler is set, its consultation and edition.
class CViewTip : public QWidget {
  Q_OBJECT
 public:
  /// Receives the consult or edit command with the file of the tip (the window message
  /// WM_COMMAND with the command identifier and the file name).
  using CommandHandler = std::function<void(int commandId, const std::wstring& file)>;
  /// Commands of the context menu.
  static constexpr int ID_PROPERTY_CURVE = 32770, ID_EDIT_CURVE = 32771, ID_CONSULT_CURVE = 32772;
  static constexpr int kHoverCheckMs = 500;

  explicit CViewTip(QWidget* parent = nullptr);
  ~CViewTip() override;

  /// Shows the tip over rect (parent coordinates, enlarged by 2 pixels) with the preview of
  /// file; it hides when the pointer leaves hoverRect (parent coordinates; null: the tip).
  /// Nothing when busy, when rect is empty, when the tip is visible or when no window of the
  /// application has the focus.
  void Show(const QRect& rect, const wchar_t* file, const QRect* hoverRect);
  /// Hides the tip unless it is busy.
  void Hide();
  /// Where the consult and edit commands go; null handler: the menu offers only properties.
  static void SetEditCmd(CommandHandler handler, int editCommand, int consultCommand);

  const std::wstring& File() const { return m_file; }
  CCurveViewer& Viewer() { return m_viewer; }
  /// The context menu as it would open now (owned by the caller).
  QMenu* BuildContextMenu();
  /// "Propriétés de la courbe:" and the description, in an information box.
  void OnPropertyCurve();
  /// Hides the tip and sends the consult or edit command.
  void OnConsultCurve();
  void OnEditCurve();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void OnTimer();
  void SendCommand(bool consult);

  CCurveViewer m_viewer;
  std::wstring m_file;
  QTimer m_timer;
  QRect m_hoverRect;  // in the tip's own coordinates
  bool m_busy = false;
};

/// The title tip of a list: shows an item's whole text over the item when the item is too
/// narrow for it; when the text names a file and no title was needed, the pointer resting a
/// second inside the hover rectangle opens the file's preview tip.
class CTitleAndViewTip : public QLabel {
  Q_OBJECT
 public:
  static constexpr int kRestMs = 1000;
  /// Size of the preview tip.
  static constexpr int kPreviewWidth = 62, kPreviewHeight = 35;

  /// parent: the list whose items the tip completes.
  explicit CTitleAndViewTip(QWidget* parent);

  /// Shows text over rect (parent coordinates, text starting `offset` pixels in) when it does
  /// not fit there; hoverRect (parent coordinates) is where the pointer keeps the tip. When
  /// the text is a file and the title was not needed, the preview waits for the pointer.
  void Show(const QRect& rect, const QString& text, int offset, const QRect& hoverRect,
            const QFont& font);
  void Hide();
  void SetIsFile(bool isFile) { m_isFile = isFile; }
  /// Whether the title is shown.
  bool TitleShown() const { return isVisible(); }
  /// What the rest timer does with the pointer at `global` (screen coordinates).
  void PreviewAt(const QPoint& global);
  CViewTip& Preview();

 protected:
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  QString m_text;
  QRect m_hoverRect;  // parent coordinates
  QTimer m_timer;
  std::unique_ptr<CViewTip> m_preview;
  bool m_isFile = true;
};

/// The mouse's rest over an area of an edit that shows a tip: each move hides the tip and,
/// when the pointer moved, starts the wait again; at the end of the wait, with the pointer
/// still inside the area, `rested` is called with it in the area's coordinates.
class CMouseRest {
 public:
  CMouseRest(QWidget* area, CViewTip& tip, int restMs, std::function<void(const QPoint&)> rested);
  /// A move of the pointer to `at`.
  void OnMove(const QPoint& at);

 private:
  QWidget* m_area;
  CViewTip& m_tip;
  int m_restMs;
  std::function<void(const QPoint&)> m_rested;
  QTimer m_timer;
  QPoint m_lastMouse{-1, -1};
};

/// A read-only edit that previews the files named in its text: when the mouse rests a second
/// over a line holding a listed file name (longest names first), or over a single-line text,
/// a `CViewTip` shows that file.
class CStaveloEdit : public QPlainTextEdit {
  Q_OBJECT
 public:
  static constexpr int kRestMs = 1000;
  /// Longest part of a line searched for a file name.
  static constexpr int kLineSearched = 200;

  explicit CStaveloEdit(QWidget* parent = nullptr);

  /// Adds a file name (kept longest first); reset empties the list first.
  void AddFile(const wchar_t* name, bool reset = false);
  const std::vector<std::wstring>& Files() const { return m_files; }
  /// Size of the preview tip.
  void SetImageSize(int cx, int cy);
  /// Multi-line: the line under the pointer names the file; otherwise the whole text does.
  void SetMultiLine(bool multiLine) { m_multiLine = multiLine; }
  CStaveloEdit& operator=(const wchar_t* text);
  std::wstring GetText() const;
  /// The first listed name contained in line, or null.
  const std::wstring* GetFileFromString(const std::wstring& line) const;
  /// What the rest timer does with the pointer at `at` (viewport coordinates).
  void ShowTipAt(const QPoint& at);
  CViewTip& Tip() { return m_tip; }

 protected:
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  std::vector<std::wstring> m_files;
  CViewTip m_tip;
  CMouseRest m_rest;
  QSize m_imageSize{62, 35};
  bool m_multiLine = false;
};

/// The single-line edit of a file name, typed or chosen: when the mouse rests a second over
/// it, a `CViewTip` shows the preview of the file it names.
class CStaveloLineEdit : public QLineEdit {
  Q_OBJECT
 public:
  static constexpr int kRestMs = 1000;

  explicit CStaveloLineEdit(QWidget* parent = nullptr);

  /// Size of the preview tip.
  void SetImageSize(int cx, int cy) { m_imageSize = QSize(cx, cy); }
  /// What the rest timer does with the pointer at `at` (the edit's coordinates): the preview
  /// of the file named by the text (its blanks around trimmed), nothing for an empty text.
  void ShowTipAt(const QPoint& at);
  CViewTip& Tip() { return m_tip; }

 protected:
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  CViewTip m_tip;
  CMouseRest m_rest;
  QSize m_imageSize{62, 35};
};
