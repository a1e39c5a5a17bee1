// The structure graph window: the sheet that holds the elements, its one page with the
// drawing area, the status text and the two buttons, and the drawing area itself.
#pragma once

#include "graph/elements.h"
#include "graph/engine.h"
#include "graph/rerero.h"
#include "shared/layout/dlglayout.h"

#include <QColor>
#include <QLabel>
#include <QTransform>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class CButtonST;
class CFile;
class QMenu;
class QPainter;
class QTimer;

namespace rerero {

/// Control and command identifiers of the window.
enum : int {
  kIdStatus = 1000,
  kIdView = 1004,
  kIdExit = 1021,
  kIdAbout = 1022,
  kCmdReset = 40004,
  kCmdLoadInfo = 40007,
  kCmdLoadDelete = 40008,
  kCmdLoadModify = 40009,
  kCmdLinkInfo = 40010,
  kCmdLinkDelete = 40011,
  kCmdLinkModify = 40012,
  kCmdPartInfo = 40013,
  kCmdPartDelete = 40014,
  kCmdPartModify = 40015,
  kCmdZoom = 40016,
  kCmdPan = 40017,
  kCmdOptions = 40025,
  kCmdReorganize = 40026,
  kCmdCopy = 40029,
  kCmdClose = 32786,
  kCmdPrint = 32798,
  kMenuPart = 532,
  kMenuLink = 533,
  kMenuMain = 534,
  kMenuLoad = 537
};

/// Element kinds of the object codes.
enum Kind : int { kKindPart = 0, kKindLink = 1, kKindLoad = 2 };

/// The French texts of the window by number (status texts, messages).
QString Text(int id);

/// A page whose controls keep anchors in percent of its client size.
class CResizablePropertyPage : public QWidget {
 public:
  explicit CResizablePropertyPage(QWidget* parent = nullptr) : QWidget(parent) {}
  /// Anchors a control: its corners keep their offsets to the points at a and b percent of
  /// the page's size; b (-1, -1) means a.
  void AddControl(QWidget* control, QPoint a, QPoint b = QPoint(-1, -1));
  void Relayout(int width, int height);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Anchor {
    QWidget* control;
    QPoint a, b, topLeft, bottomRight;
  };
  std::vector<Anchor> m_controls;
};

class CGrfliaPage;
class CModelessGrafPropSheet;

class CGrfliaView : public QWidget {
 public:
  explicit CGrfliaView(CGrfliaPage* page);

  /// The mapping of drawing coordinates to the view, the zoom amount added to its extent, or,
  /// printing, to the printed area as it is.
  QTransform Mapping(const QRect& area, bool printing = false) const;
  QPoint ToLogical(const QPoint& point) const;
  /// Code of the element under a view point: 2048 + load, part index, 1024 + link, -1.
  int HitTest(const QPoint& point, QString* name = nullptr) const;
  /// Draws the graph; printing selects the printer's brush and label frames, area is the
  /// printed area (the client rectangle on the screen).
  void Draw(QPainter& painter, bool printing, const QRect& area);
  void Print();
  void CopyToClipboard();
  void ResetLayout();
  /// The sheet's first evaluation: the point becomes the view's centre.
  void SetCentre(const QPoint& logical, const QSize& clientSize);
  /// Shows (activate) or hides the name of the element under the mouse in the view's tip.
  void ShowTip(const QString& name, bool activate);
  /// Creates the tip on first use: it shows 150 ms after it is activated, inactive at first.
  void EnsureTip();
  /// The tip's automatic delay in milliseconds; -1 before the tip exists.
  int TipDelay() const;
  QString TipText() const { return m_tipText; }

  int m_zoom = 0;
  QPoint m_origin;
  QColor m_selection{255, 0, 255}, m_parts{0, 0, 255}, m_links{255, 0, 0}, m_loads{0, 255, 0},
      m_background{128, 128, 128};
  int m_pressedPart = -1, m_pressedLink = -1, m_pressedLoad = -1;
  int m_menuPart = -1, m_menuLink = -1, m_menuLoad = -1;
  bool m_truncate = false;
  bool m_panning = false, m_zooming = false;
  QPoint m_last;
  int m_rightPart = -1, m_rightLink = -1, m_rightLoad = -1;
  std::optional<QPoint> m_centre;
  int m_hovered = -1;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  /// Qt's own tooltip, with its longer delay, never shows: the view has its own tip.
  bool event(QEvent* event) override;

 private:
  CModelessGrafPropSheet* sheet() const;
  void rightButton(const QPoint& point, const QPoint& global);
  CGrfliaPage* m_page;
  QTimer* m_tip = nullptr;
  QString m_tipText;
};

class CGrfliaPage : public CResizablePropertyPage {
 public:
  explicit CGrfliaPage(CModelessGrafPropSheet* sheet);

  CGrfliaView* View() const { return m_view; }
  CModelessGrafPropSheet* Sheet() const { return m_sheet; }
  void SetOwner(Notify owner) { m_owner = std::move(owner); }
  void Notify(int command, std::intptr_t value);
  void SetStatus(const QString& text);
  QString Status() const;

  void ZoomIn(bool fine);
  void ZoomOut(bool fine);
  void Pan(int dx, int dy);
  /// Runs a command of the page (menus and buttons).
  void OnCommand(int id);
  /// Builds a menu (534 the view's, 532, 533, 537 the elements') whose items run the page's
  /// commands; each action's object name is its identifier.
  std::unique_ptr<QMenu> BuildMenu(int id);

  void OnReorganize();
  /// F1: the window's page of the help ("hlp_rerero" of "rerero.hlp" in the program folder).
  static void ShowHelp();
  void WritePositions(CFile& file) const;
  void ReadPositions(CFile& file, const QRect& client);
  /// The jitter of the layout engine (empty: the C library's rand).
  void SetRandom(Graph::Random random) { m_random = std::move(random); }

  void LoadSettings();
  void SaveSettings() const;
  QFont DrawingFont() const;

  QString m_fontName = QStringLiteral("Arial");
  int m_shape = kShapeButton;
  bool m_showLinkLabels = true, m_showLoadLabels = false, m_showLoads = true;
  bool m_panMode = true;
  int m_fontSize = 10;
  /// While the view's menu is open, and whether "Fermeture" was chosen in it.
  bool m_inMenu = false, m_closeAsked = false;

 protected:
  void wheelEvent(QWheelEvent* event) override;
  /// The window made active again (a menu closed, another window left): the status text
  /// goes back to its hint (string 2007).
  bool event(QEvent* event) override;

 private:
  void about();
  void options();
  CGrfliaView* m_view;
  QLabel* m_status;
  CButtonST* m_exit;
  CButtonST* m_about;
  CModelessGrafPropSheet* m_sheet;
  rerero::Notify m_owner;
  Graph::Random m_random;
};

class CModelessGrafPropSheet : public CResizablePropertySheet {
 public:
  explicit CModelessGrafPropSheet(const QString& caption, QWidget* parent = nullptr);
  ~CModelessGrafPropSheet() override;

  CGrfliaPage* Page() const { return m_page; }
  void SetOwner(rerero::Notify owner) { m_page->SetOwner(std::move(owner)); }

  void Clear();
  void AddPartItem(CPartGraf* record);
  void AddLinkItem(CLinkGraf* record);
  void AddLoadItem(CLoadGraf* record);
  void Evaluate();
  GRect GetDrawingBounds() const;

  /// Object codes: (position + 1) x 4 + kind, a link or a load named by its record's index.
  int PartCode(int index) const { return (index + 1) * 4 + kKindPart; }
  int LinkCode(int index) const { return (m_links[index]->Record()->index + 1) * 4 + kKindLink; }
  int LoadCode(int index) const { return (m_loads[index]->Record()->index + 1) * 4 + kKindLoad; }

  std::vector<std::unique_ptr<CPiece>> m_parts;
  std::vector<std::unique_ptr<CLiaison>> m_links;
  std::vector<std::unique_ptr<CEffort>> m_loads;
  int m_nextLoad = 0;
  bool m_firstEvaluation = true;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void placeLoads();
  CGrfliaPage* m_page;
};

}  // namespace rerero
