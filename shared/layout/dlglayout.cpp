// Layout helpers of the resizable dialogs and sheets, over Qt geometry.
#include "shared/layout/dlglayout.h"

#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTabWidget>

#include <tuple>

namespace {

// Spacing of the sheet's buttons and margins, in pixels.
constexpr int kMargin = 7;
// With these sizes a button row takes 23 + 2 * 7 = 37 pixels, and neighbouring buttons start 75 +
// 6 = 81 pixels apart.
constexpr int kButtonWidth = 75, kButtonHeight = 23, kButtonGap = 6;

// Asks the top-level window, because an embedded child does not carry the minimised state itself.
bool minimised(const QWidget* window) { return window->window()->windowState() & Qt::WindowMinimized; }

}  // namespace

// --- CDeferPos ----------------------------------------------------------------------------

CDeferPos::CDeferPos(int windows) { m_moves.reserve(windows > 0 ? static_cast<size_t>(windows) : 1u); }

// Applies the recorded moves in the order they were added. The widgets are held as plain pointers,
// so they must outlive the batch. An invalid batch applies nothing, not even the moves accepted
// before the failure.
CDeferPos::~CDeferPos() {
  if (!m_valid) return;
  for (const Move& move : m_moves) {
    QWidget* w = move.window;
    if (!(move.flags & kNoMove) && !(move.flags & kNoSize)) {
      w->setGeometry(move.rect);
    } else if (!(move.flags & kNoMove)) {
      w->move(move.rect.topLeft());
    } else if (!(move.flags & kNoSize)) {
      w->resize(move.rect.size());
    }
    // stackUnder works among siblings, so insertAfter must share the window's parent; null leaves
    // the stacking order alone.
    if (!(move.flags & kNoZOrder) && move.insertAfter) w->stackUnder(move.insertAfter);
    // Showing comes before hiding, so a move that carries both flags ends with the widget hidden.
    if (move.flags & kShowWindow) w->show();
    if (move.flags & kHideWindow) w->hide();
    if (!(move.flags & kNoRedraw)) w->update();
  }
}

int CDeferPos::SetWindowPos(QWidget* window, QWidget* insertAfter, int x, int y, int cx, int cy, unsigned flags) {
  if (!m_valid) return 0;
  if (!window) {
    m_valid = false;
    return 0;
  }
  // Nothing moves yet: until the batch is destroyed, geometry() still returns the old rectangle.
  m_moves.push_back({window, insertAfter, QRect(x, y, cx, cy), flags});
  return 1;
}

int CDeferPos::MoveWindow(QWidget* window, int x, int y, int width, int height, bool repaint) {
  return SetWindowPos(window, nullptr, x, y, width, height,
                      kNoZOrder | kNoOwnerZOrder | kNoActivate | (repaint ? 0u : unsigned(kNoRedraw)));
}

int CDeferPos::MoveWindow(QWidget* window, const QRect& rect, bool repaint) {
  return MoveWindow(window, rect.x(), rect.y(), rect.width(), rect.height(), repaint);
}

// --- CDlgItemResizer ----------------------------------------------------------------------

void CDlgItemResizer::Add(QWidget* control, int flags) {
  if (flags == 0 || !control) return;
  m_items.push_back({flags, control, control->geometry()});
  // The initial size and the recorded rectangles must belong to the same layout, so add the
  // controls before the parent is resized. A zero width or height counts as not yet recorded, and
  // the next control added tries again.
  if ((m_initialWidth == 0 || m_initialHeight == 0) && control->parentWidget()) {
    m_initialWidth = control->parentWidget()->width();
    m_initialHeight = control->parentWidget()->height();
  }
}

// Anchored edges are computed from the recorded rectangle and the total growth, not from the last
// step, so repeated resizing does not drift. Example: the parent grows from 360 to 400 (dX = 40);
// a control recorded at left 100, width 75, with kRight gets right = 215 and left = 140.
void CDlgItemResizer::Resize(QWidget* parent) {
  if (m_initialWidth == 0 || m_initialHeight == 0 || !parent || minimised(parent)) return;
  const QRect client = parent->rect();
  const int dX = client.width() - m_initialWidth, dY = client.height() - m_initialHeight;
  for (const Item& item : m_items) {
    const QRect current = item.control->geometry();
    const QRect& rec = item.recorded;
    // Here right is left + width, one more than QRect::right(), so that right - left gives the
    // width back. An axis without flags keeps these current values.
    int left = current.left(), right = current.left() + current.width();
    const bool l = item.flags & kLeft, r = item.flags & kRight;
    if (l && r) {
      left = rec.left();
      right = rec.left() + rec.width() + dX;
    } else if (r) {
      right = rec.left() + rec.width() + dX;
      left = right - current.width();
    } else if (l) {
      left = rec.left();
      right = left + current.width();
    }
    int top = current.top(), bottom = current.top() + current.height();
    const bool t = item.flags & kTop, b = item.flags & kBottom;
    if (t && b) {
      top = rec.top();
      bottom = rec.top() + rec.height() + dY;
    } else if (b) {
      bottom = rec.top() + rec.height() + dY;
      top = bottom - current.height();
    } else if (t) {
      top = rec.top();
      bottom = top + current.height();
    }
    const QRect next(left, top, right - left, bottom - top);
    if (item.flags & kHideOutside) {
      // The union equals the client area only if the new rectangle does not stick out of it. A
      // control that does is hidden with its old geometry, and is placed and shown again once it
      // fits.
      if (client.united(next) == client) {
        item.control->setGeometry(next);
        if (item.control->isHidden()) item.control->show();
      } else {
        item.control->hide();
      }
    } else {
      item.control->setGeometry(next);
    }
  }
}

// --- CResizingDialog ----------------------------------------------------------------------

CResizingDialog::CResizingDialog(unsigned templateId, QWidget* parent) : QDialog(parent), m_templateId(templateId) {}

CResizingDialog::~CResizingDialog() = default;

// Packs the identifier into the low 16 bits and the flags into the high 16: identifier 1001 with
// flags 3 is stored as 0x000303E9. Higher bits of either are lost.
void CResizingDialog::SetControlInfo(int id, int flags) {
  if ((flags & 0xFFFF) == 0) return;
  m_controls.push_back((static_cast<unsigned>(id) & 0xFFFFu) | (static_cast<unsigned>(flags) << 16));
}

// Searches by decimal object name at each call, so a control created after SetControlInfo is found
// too, and one that is gone gives null.
QWidget* CResizingDialog::Control(int id) const { return findChild<QWidget*>(QString::number(id)); }

QString CResizingDialog::GetRegistrySection() const { return QString::number(m_templateId, 16); }

void CResizingDialog::ShiftControls(int dx, int dy) {
  m_minWidth += dx;
  m_minHeight += dy;
  if (m_minWidth > 0 && m_minHeight > 0) setMinimumSize(m_minWidth, m_minHeight);
  // The shift applies to the recorded controls whatever their flags say.
  for (unsigned entry : m_controls) {
    if (QWidget* c = Control(static_cast<int>(entry & 0xFFFFu))) c->move(c->pos() + QPoint(dx, dy));
  }
  m_lastWidth += dx;
  m_lastHeight += dy;
}

bool CResizingDialog::OnInitDialog() { return false; }

// The nonzero minimum keeps showEvent from taking the size again, and the nonzero last size makes
// the next resizeEvent move the controls instead of only noting the size.
void CResizingDialog::RecordCreationSize() {
  m_minWidth = width();
  m_minHeight = height();
  setMinimumSize(m_minWidth, m_minHeight);
  m_lastWidth = width();
  m_lastHeight = height();
}

void CResizingDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (m_minWidth == 0) {
    m_minWidth = width();
    m_minHeight = height();
    setMinimumSize(m_minWidth, m_minHeight);
  }
  if (!m_initialised) {
    // Set before the call, so that a show event raised inside OnInitDialog does not run it a
    // second time.
    m_initialised = true;
    OnInitDialog();
  }
}

void CResizingDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Leaves the last size untouched, so the change after restoring is measured from the size before
  // minimising.
  if (windowState() & Qt::WindowMinimized) return;
  const int cx = event->size().width(), cy = event->size().height();
  const int dx = cx - m_lastWidth, dy = cy - m_lastHeight;
  // A zero last width means no size is known yet: this event only records one. Otherwise the batch
  // applies its moves when this block ends.
  if (m_lastWidth != 0) {
    m_resized = 1;
    CDeferPos batch(static_cast<int>(m_controls.size()));
    for (unsigned entry : m_controls) {
      const int flags = static_cast<int>(entry >> 16);
      QWidget* c = Control(static_cast<int>(entry & 0xFFFFu));
      if (!c || flags == 0) continue;
      QRect r = c->geometry();
      // Stretching wins over moving on the same axis. Example for dx = 40: a control at x 10,
      // width 100, becomes 140 wide with flag 4, or moves to x 50 with flag 1.
      if (flags & 4) r.setRight(r.right() + dx);
      else if (flags & 1) r.translate(dx, 0);
      if (flags & 8) r.setBottom(r.bottom() + dy);
      else if (flags & 2) r.translate(0, dy);
      batch.MoveWindow(c, r, true);
    }
  }
  m_lastWidth = cx;
  m_lastHeight = cy;
}

// --- CResizablePropertySheet --------------------------------------------------------------

CResizablePropertySheet::CResizablePropertySheet(const QString& caption, QWidget* parent, bool child)
    : QDialog(parent), m_child(child) {
  // Replaces the dialog's window flag, so that the sheet sits inside its parent instead of opening
  // as a window.
  if (child) setWindowFlags(Qt::Widget);
  setWindowTitle(caption);
  m_tabs = new QTabWidget(this);
  m_tabs->setObjectName(QStringLiteral("12320"));
  if (!child) {
    resize(360, 300);
    AddButton(1, QStringLiteral("OK"));
    AddButton(2, QStringLiteral("Annuler"));
    AddButton(12321, QStringLiteral("Appli&quer"));
    AddButton(9, QStringLiteral("Aide"));
  }
}

CResizablePropertySheet::~CResizablePropertySheet() = default;

// The sheet owns the button, and the object name is how OnInitDialog finds it. Only identifiers 1
// and 2 are connected here.
QPushButton* CResizablePropertySheet::AddButton(int id, const QString& text) {
  auto* button = new QPushButton(text, this);
  button->setObjectName(QString::number(id));
  if (id == 1) connect(button, &QPushButton::clicked, this, &QDialog::accept);
  if (id == 2) connect(button, &QPushButton::clicked, this, &QDialog::reject);
  return button;
}

void CResizablePropertySheet::AddPage(QWidget* page, const QString& title) { m_tabs->addTab(page, title); }

QTabWidget* CResizablePropertySheet::GetTabControl() const { return m_tabs; }

int CResizablePropertySheet::GetPageCount() const { return m_tabs->count(); }

QWidget* CResizablePropertySheet::GetPage(int index) const { return m_tabs->widget(index); }

int CResizablePropertySheet::GetActiveIndex() const { return m_tabs->currentIndex(); }

// The range check also absorbs the -1 that currentIndex gives for a sheet without pages.
void CResizablePropertySheet::SetActivePage(int index) {
  if (index >= 0 && index < m_tabs->count()) m_tabs->setCurrentIndex(index);
}

// Adds the growth of the client area since OnInitDialog to the page rectangle recorded there, so
// it needs that call first.
QRect CResizablePropertySheet::GetPageRect() const {
  QRect r = m_initialPage;
  r.setRight(m_initialPage.right() + rect().right() - m_initialClient.right());
  r.setBottom(m_initialPage.bottom() + rect().bottom() - m_initialClient.bottom());
  return r;
}

bool CResizablePropertySheet::OnInitDialog() {
  // The opening layout: the tab control over the client area less the button row, which a
  // sheet that hid its Cancel and Help buttons (a modeless one, ended by its page) goes without.
  bool buttons = false;
  for (int id : {2, 9})
    if (auto* b = findChild<QPushButton*>(QString::number(id))) buttons = buttons || !b->isHidden();
  const int buttonRow = m_child ? 0 : buttons ? kButtonHeight + 2 * kMargin : kMargin;
  // For a sheet of 360 x 300 with its buttons, the tab control gets 346 x 256 at (7, 7); without
  // them its height is 286.
  m_tabs->setGeometry(m_child ? rect() : QRect(kMargin, kMargin, width() - 2 * kMargin, height() - kMargin - buttonRow));
  int x = width() - kMargin;
  // Places the buttons from right to left: at width 360 they start at x 278, 197, 116 and 35. A
  // hidden button still takes its slot.
  for (int id : {9, 12321, 2, 1}) {
    if (auto* b = findChild<QPushButton*>(QString::number(id))) {
      x -= kButtonWidth;
      b->setGeometry(x, height() - kMargin - kButtonHeight, kButtonWidth, kButtonHeight);
      x -= kButtonGap;
    }
  }
  m_initialClient = rect();
  m_initialPage = m_tabs->currentWidget() ? m_tabs->currentWidget()->geometry() : m_tabs->geometry();
  m_initialised = true;
  // Flags 10 are kRight + kBottom, and 15 below is all four edges, which stretches the tabs.
  // Buttons must already stand in their opening places, since Add records their geometry;
  // identifiers without a button are skipped.
  for (const auto& [id, flags, hide] : {std::tuple{12321, 10, true}, {12323, 10, false}, {12324, 10, false},
                                        {12325, 10, false}, {1, 10, true}, {9, 10, false}, {2, 10, false}}) {
    if (auto* b = findChild<QPushButton*>(QString::number(id))) {
      m_resizer.Add(b, flags);
      if (hide) b->hide();
    }
  }
  m_resizer.Add(m_tabs, 15);
  if (!m_child) setMinimumSize(size());
  SetActivePage(0);
  return true;
}

void CResizablePropertySheet::OnSize() {
  // Resize events that arrive before the opening layout is recorded are ignored.
  if (!m_initialised || !m_tabs) return;
  const int current = m_tabs->currentIndex();
  m_resizer.Resize(this);
  SetActivePage(current);
}

void CResizablePropertySheet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!m_initialised) OnInitDialog();
}

void CResizablePropertySheet::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (!(windowState() & Qt::WindowMinimized)) OnSize();
}
