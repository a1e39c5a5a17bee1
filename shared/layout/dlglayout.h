// Layout helpers of the resizable dialogs and sheets: a batch of window moves applied at
// once, anchoring of child controls by flags, a dialog base that moves and stretches its
// recorded controls as it is resized, and a tab sheet whose tabs and buttons follow its size.
//
// Built once as the static library tvklayout. Its symbols are hidden except CDeferPos, which
// Curvano exports; libraries other than Curvano link it with --exclude-libs so that none of
// it shows in their interface.
#pragma once

#include <QDialog>
#include <QRect>
#include <QString>

#include <vector>

class QPushButton;
class QTabWidget;

#define TVKLAYOUT_EXPORT __attribute__((visibility("default")))

/// Deferred positioning: moves added to the batch are applied together when it ends.
class TVKLAYOUT_EXPORT CDeferPos {
 public:
  /// Positioning flags (as the window system's).
  enum : unsigned { kNoSize = 0x1, kNoMove = 0x2, kNoZOrder = 0x4, kNoRedraw = 0x8, kNoActivate = 0x10,
                    kShowWindow = 0x40, kHideWindow = 0x80, kNoOwnerZOrder = 0x200 };

  explicit CDeferPos(int windows = 1);
  ~CDeferPos();
  CDeferPos(const CDeferPos&) = default;
  CDeferPos& operator=(const CDeferPos&) = default;

  /// Adds a move; nonzero while the batch is valid, 0 after a failure (a null window), after
  /// which every call does nothing.
  int SetWindowPos(QWidget* window, QWidget* insertAfter, int x, int y, int cx, int cy, unsigned flags);
  int MoveWindow(QWidget* window, int x, int y, int width, int height, bool repaint = true);
  int MoveWindow(QWidget* window, const QRect& rect, bool repaint = true);
  /// Whether the batch is still valid.
  bool IsValid() const { return m_valid; }

 private:
  struct Move {
    QWidget* window;
    QWidget* insertAfter;
    QRect rect;
    unsigned flags;
  };
  std::vector<Move> m_moves;
  bool m_valid = true;
};

/// Anchors child controls of a window by flags and lays them out for the window's size.
class CDlgItemResizer {
 public:
  enum : int { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8, kHideOutside = 16 };

  CDlgItemResizer() = default;
  virtual ~CDlgItemResizer() = default;

  /// Records the control with its rectangle in its parent's client area (nothing for flags 0);
  /// the first one records the parent's size as initial size.
  void Add(QWidget* control, int flags);
  /// Lays out every control for the parent's current size (nothing while minimised or before
  /// anything is recorded).
  void Resize(QWidget* parent);
  int GetInitialWidth() const { return m_initialWidth; }
  int GetInitialHeight() const { return m_initialHeight; }

 private:
  struct Item {
    int flags;
    QWidget* control;
    QRect recorded;
  };
  std::vector<Item> m_items;
  int m_initialWidth = 0, m_initialHeight = 0;
};

/// A dialog whose recorded controls (found by identifier, their object name) move right (1),
/// move down (2), widen (4) or heighten (8) with the size; it never shrinks below the size it
/// had when first shown.
class CResizingDialog : public QDialog {
 public:
  explicit CResizingDialog(unsigned templateId, QWidget* parent = nullptr);
  ~CResizingDialog() override;

  /// Records the control's flags (ignored when the low 16 bits are 0).
  void SetControlInfo(int id, int flags);
  /// Takes the current size as the size the window was created with: the minimum size and
  /// the size the next change is measured from. A derived dialog that places its controls
  /// for a size calls it once they are placed; otherwise the size at first show is taken.
  void RecordCreationSize();
  /// Grows the minimum size by (dx, dy) and moves every recorded control by it.
  void ShiftControls(int dx, int dy);
  /// The settings section of the remembered size: the template identifier in hexadecimal.
  virtual QString GetRegistrySection() const;
  /// The control of that identifier among the descendants; null when none.
  QWidget* Control(int id) const;
  bool IsInitialised() const { return m_initialised; }
  QSize MinimumTrackingSize() const { return QSize(m_minWidth, m_minHeight); }

 protected:
  /// Runs once, when the window is first shown; derived dialogs call the base first.
  virtual bool OnInitDialog();
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int m_resized = 0;
  int m_minWidth = 0, m_minHeight = 0;
  bool m_initialised = false;
  int m_lastWidth = 0, m_lastHeight = 0;
  std::vector<unsigned> m_controls;
  unsigned m_templateId;
};

/// A tab sheet whose tab control (12320) fills it and whose buttons (OK 1, Cancel 2, Help 9,
/// Apply 12321) keep to its bottom right; Apply and OK are hidden, so the sheet ends by its
/// Cancel button or its close box. As a child window (embedded) it has no buttons. It never
/// becomes smaller than it opened.
class CResizablePropertySheet : public QDialog {
 public:
  explicit CResizablePropertySheet(const QString& caption, QWidget* parent = nullptr, bool child = false);
  ~CResizablePropertySheet() override;

  void AddPage(QWidget* page, const QString& title);
  QTabWidget* GetTabControl() const;
  int GetPageCount() const;
  QWidget* GetPage(int index) const;
  int GetActiveIndex() const;
  void SetActivePage(int index);
  /// The rectangle of the pages for the current size.
  QRect GetPageRect() const;
  bool IsInitialised() const { return m_initialised; }

 protected:
  virtual bool OnInitDialog();
  virtual void OnSize();
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPushButton* AddButton(int id, const QString& text);
  bool m_initialised = false;
  CDlgItemResizer m_resizer;
  QRect m_initialPage, m_initialClient;
  QTabWidget* m_tabs = nullptr;
  bool m_child;
};
