// The short-lived formula editor of one grid cell, and the dialog data exchange of the
// formula edits: loading their texts and validating their values with the user's messages.
#pragma once

#include "numeric_controls/double_edit.h"

#include <QRect>
#include <QString>

/// Edits one grid cell: created over the cell by the grid with the key that started the edit,
/// it ends on Return, Tab, Escape (initial text back), the page and arrow keys (unless opened
/// by the mouse, then only with Control held) or the loss of the focus. It then sends
/// `endLabelEdit` (the grid's end-of-label-edit notification, code -176, with the text and the
/// key that ended the edit) and deletes itself.
class CInPlaceDoubleEdit : public CDoubleEdit {
  Q_OBJECT
 public:
  /// Keys as the grid knows them (Windows virtual-key and character codes).
  enum Key : unsigned {
    kMouse = 1,
    kBackspace = 8,
    kTab = 9,
    kReturn = 13,
    kEscape = 27,
    kSpace = 32,
    kPageUp = 33,
    kPageDown = 34,
    kEnd = 35,
    kHome = 36,
    kLeft = 37,
    kUp = 38,
    kRight = 39,
    kDown = 40,
  };
  static constexpr int LVN_ENDLABELEDIT = -176;

  /// firstKey: kMouse or kReturn put the caret at the end; kBackspace also erases its last
  /// character; kTab, kSpace and the page, end, home and arrow keys select the whole text; any
  /// other character replaces the text.
  CInPlaceDoubleEdit(QWidget* parent, const QRect& cell, int style, int id, int row, int column,
                     const std::wstring& initialText, unsigned firstKey);

  /// The first key of an edit a grid opens for this event: kMouse without a key event (the
  /// mouse, the program), kReturn for Return, Enter, F2 and keys without text, kBackspace,
  /// kTab, else the key's first character.
  static unsigned FirstKeyOf(const QEvent* event);

  using CDoubleEdit::operator=;
  int Row() const { return m_row; }
  int Column() const { return m_column; }
  unsigned LastKey() const { return m_lastKey; }

 signals:
  void endLabelEdit(int controlId, int row, int column, const QString& text, unsigned lastKey);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  /// Tab stays with the editor (it ends the edit) instead of moving the focus.
  bool focusNextPrevChild(bool next) override;
  /// Sends the end notification once and closes the editor.
  virtual void EndEdit();

 private:
  void EndWith(unsigned key);
  void GrowToText();

  std::wstring m_initialText;
  int m_row, m_column;
  unsigned m_lastKey = 0;
  bool m_exitOnArrows;
  bool m_ended = false;
};

/// The dialog data exchange: whether values are saved (read from the controls and checked)
/// or loaded, and whether a check failed (further exchanges are then skipped).
struct CDataExchange {
  QWidget* m_pDlgWnd = nullptr;
  bool m_bSaveAndValidate = false;
  bool m_bFailed = false;
};

/// Binds the edit to the identifier. Loading: the edit shows its stored text, selection kept.
/// Saving: an invalid formula fails the exchange silently, the focus back on the edit.
bool DDX_DoubleEdit(CDataExchange* pDX, int id, CDoubleEdit& edit);
/// As DDX_DoubleEdit; an invalid text shows "Saisissez un nombre entier, S.V.P. !".
bool DDX_IntegerEdit(CDataExchange* pDX, int id, CIntegerEdit& edit);
/// Saving only: below min "La valeur est trop petite !", above max "La valeur est trop
/// grande !", and the exchange fails.
bool DDV_DoubleEdit(CDataExchange* pDX, CDoubleEdit& edit, double min, double max);
bool DDV_IntegerEdit(CDataExchange* pDX, CIntegerEdit& edit, int min, int max);
