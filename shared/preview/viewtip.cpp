// The preview tip (placement, painting, hover check, context menu and commands) and the
// edit that opens it over the file names of its text.
#include "shared/preview/viewtip.h"

#include "platform/ui/message_service.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QTextBlock>

namespace {

// An empty handler means that nobody takes the consult and edit commands.
struct CommandTarget {
  CViewTip::CommandHandler handler;
  int editCommand = 0;
  int consultCommand = 0;
};

/// The caption of the product's message boxes.
constexpr const wchar_t* kBoxCaption = L"Torvik";

// One target serves all the tips, so setting it once also reaches tips that already exist.
CommandTarget& Target() {
  static CommandTarget target;
  return target;
}

}  // namespace

CViewTip::CViewTip(QWidget* parent) : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  connect(&m_timer, &QTimer::timeout, this, &CViewTip::OnTimer);
}

CViewTip::~CViewTip() = default;

void CViewTip::SetEditCmd(CommandHandler handler, int editCommand, int consultCommand) {
  Target() = {std::move(handler), editCommand, consultCommand};
}

void CViewTip::Show(const QRect& rect, const wchar_t* file, const QRect* hoverRect) {
  // A visible tip is not moved to another file: it has to be hidden before Show takes effect
  // again.
  if (m_busy || rect.isEmpty() || isVisible() || !QGuiApplication::focusWindow()) return;
  QWidget* owner = parentWidget();
  // The tip is a window of its own, placed in screen coordinates; without a parent, rect is taken
  // as already being in them.
  const QPoint origin = owner ? owner->mapToGlobal(rect.topLeft()) : rect.topLeft();
  setGeometry(QRect(origin, rect.size()).adjusted(-2, -2, 2, 2));
  raise();
  show();
  if (hoverRect && owner) {
    // Must follow setGeometry, because mapFromGlobal depends on where the tip now stands.
    m_hoverRect = QRect(mapFromGlobal(owner->mapToGlobal(hoverRect->topLeft())), hoverRect->size());
  } else {
    m_hoverRect = QRect(QPoint(0, 0), size());
  }
  m_file = file ? file : L"";
  m_viewer.SelChanged(m_file.c_str());
  std::wstring description;
  m_viewer.GetDescription(description);
  setToolTip(QString::fromStdWString(description));
  update();
  // The timer repeats until Hide stops it, so the pointer is checked every 500 ms and a short
  // excursion between two checks goes unnoticed.
  m_timer.start(kHoverCheckMs);
}

void CViewTip::Hide() {
  if (m_busy) return;
  m_timer.stop();
  hide();
}

// Polls the pointer's position, since the hover rectangle may reach beyond the tip, where the tip
// receives no mouse events.
void CViewTip::OnTimer() {
  if (m_busy) return;
  if (!m_hoverRect.contains(mapFromGlobal(QCursor::pos()))) Hide();
}

void CViewTip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = rect();
  m_viewer.DrawImage(&painter, &area);
}

void CViewTip::keyPressEvent(QKeyEvent*) { Hide(); }

QMenu* CViewTip::BuildContextMenu() {
  auto* menu = new QMenu(this);
  connect(menu->addAction(QString::fromStdWString(StaveloText(2010))), &QAction::triggered, this,
          &CViewTip::OnPropertyCurve);
  // Without a handler the two commands would do nothing, so the menu leaves them out.
  if (Target().handler) {
    connect(menu->addAction(QString::fromStdWString(StaveloText(2011))), &QAction::triggered, this,
            &CViewTip::OnConsultCurve);
    connect(menu->addAction(QString::fromStdWString(StaveloText(2012))), &QAction::triggered, this,
            &CViewTip::OnEditCurve);
  }
  return menu;
}

void CViewTip::contextMenuEvent(QContextMenuEvent* e) {
  QMenu* menu = BuildContextMenu();
  // popup returns at once, so the menu has to delete itself; otherwise each opening would leave
  // one more child on the tip until the tip is destroyed.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(e->globalPos());
}

void CViewTip::OnPropertyCurve() {
  // While this is set, Hide and the hover check do nothing, so the tip stays in place as the
  // pointer goes to the box.
  m_busy = true;
  std::wstring description;
  m_viewer.GetDescription(description);
  tvk::ui::ShowMessage(
      {StaveloText(2009) + description, kBoxCaption, tvk::ui::MessageIcon::Information, tvk::ui::ButtonOk});
  // Brings the pointer back over the tip before m_busy is cleared; left where the box was, it
  // could make the next hover check hide the tip.
  QCursor::setPos(mapToGlobal(rect().center()));
  m_busy = false;
}

void CViewTip::SendCommand(bool consult) {
  const CommandTarget& target = Target();
  if (!target.handler) return;
  // The tip goes before the handler runs, so it does not stay over what the handler may open.
  // m_file survives hiding and is still valid for the call.
  Hide();
  target.handler(consult ? target.consultCommand : target.editCommand, m_file);
}

void CViewTip::OnConsultCurve() { SendCommand(true); }

void CViewTip::OnEditCurve() { SendCommand(false); }

CTitleAndViewTip::CTitleAndViewTip(QWidget* parent)
    : QLabel(parent, Qt::ToolTip | Qt::FramelessWindowHint) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setMouseTracking(true);
  // Single shot: each start begins the wait again, so it ends only after a full second without a
  // new start.
  m_timer.setSingleShot(true);
  connect(&m_timer, &QTimer::timeout, this, [this] { PreviewAt(QCursor::pos()); });
}

// The preview is created on first use as a child of the list, not of the title, so the rectangles
// given to it are in the list's coordinates.
CViewTip& CTitleAndViewTip::Preview() {
  if (!m_preview) m_preview = std::make_unique<CViewTip>(parentWidget());
  return *m_preview;
}

void CTitleAndViewTip::Show(const QRect& rect, const QString& text, int offset,
                            const QRect& hoverRect, const QFont& font) {
  m_text = text;
  m_hoverRect = hoverRect;
  Preview();
  setFont(font);
  setText(text);
  // Width the text takes, its indent included. With an offset of 20 and a text of 90 pixels,
  // needed is 110: an item 100 wide gets a title of 114, one 120 wide gets none.
  const int needed = offset + QFontMetrics(font).horizontalAdvance(text);
  if (!text.isEmpty() && needed > rect.width() && parentWidget()) {
    const QPoint origin = parentWidget()->mapToGlobal(rect.topLeft());
    setGeometry(QRect(origin, QSize(needed + 4, rect.height())));
    setIndent(offset);
    show();
  } else if (m_isFile) {
    m_timer.start(kRestMs);
  }
}

// Stopping the timer also cancels a preview still waiting to open; one already open closes by its
// own hover check.
void CTitleAndViewTip::Hide() {
  m_timer.stop();
  hide();
}

void CTitleAndViewTip::mouseMoveEvent(QMouseEvent* e) {
  if (m_isFile && !Preview().isVisible()) m_timer.start(kRestMs);
  QLabel::mouseMoveEvent(e);
}

void CTitleAndViewTip::PreviewAt(const QPoint& global) {
  m_timer.stop();
  QWidget* owner = parentWidget();
  if (m_text.isEmpty() || !owner) return;
  // The title can extend past the list, so a pointer over either is accepted, provided it is also
  // inside the hover rectangle.
  const bool overTip = isVisible() && geometry().contains(global);
  const QPoint inOwner = owner->mapFromGlobal(global);
  const bool overOwner = owner->rect().contains(inOwner);
  if (!(overTip || overOwner) || !m_hoverRect.contains(inOwner)) return;
  const std::wstring file = m_text.toStdWString();
  // The preview's corner is put at the pointer, which therefore starts inside the tip; with a null
  // hover rectangle the tip lasts until the pointer leaves it.
  Preview().Show(QRect(inOwner, QSize(kPreviewWidth, kPreviewHeight)), file.c_str(), nullptr);
}

CMouseRest::CMouseRest(QWidget* area, CViewTip& tip, int restMs, std::function<void(const QPoint&)> rested)
    : m_area(area), m_tip(tip), m_restMs(restMs), m_rested(std::move(rested)) {
  m_timer.setSingleShot(true);
  QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
    // The position is read again when the wait ends, as the pointer may have left the area without
    // a further move being reported here.
    const QPoint at = m_area->mapFromGlobal(QCursor::pos());
    if (m_area->rect().contains(at)) m_rested(at);
  });
}

void CMouseRest::OnMove(const QPoint& at) {
  m_tip.Hide();
  // A move reported at the same place hides the tip but does not start a new wait.
  if (at != m_lastMouse) {
    m_lastMouse = at;
    m_timer.start(m_restMs);
  }
}

// The rest watches the viewport, because the text edit receives its mouse moves in viewport
// coordinates. m_rest keeps a reference to m_tip, so m_tip must stay declared before it.
CStaveloEdit::CStaveloEdit(QWidget* parent)
    : QPlainTextEdit(parent),
      m_tip(this),
      m_rest(viewport(), m_tip, kRestMs, [this](const QPoint& at) { ShowTipAt(at); }) {
  setReadOnly(true);
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
  connect(this, &QPlainTextEdit::textChanged, this, [this] { m_tip.Hide(); });
}

void CStaveloEdit::AddFile(const wchar_t* name, bool reset) {
  // The reset comes before the test for an empty name, so a null name with reset simply empties
  // the list.
  if (reset) m_files.clear();
  const std::wstring file = name ? name : L"";
  if (file.empty()) return;
  // Inserting before the first strictly shorter name keeps the list longest first, with names of
  // equal length in the order they were added. Duplicates are kept.
  auto shorter = std::find_if(m_files.begin(), m_files.end(), [&](const std::wstring& listed) {
    return listed.size() < file.size();
  });
  m_files.insert(shorter, file);
}

void CStaveloEdit::SetImageSize(int cx, int cy) { m_imageSize = QSize(cx, cy); }

CStaveloEdit& CStaveloEdit::operator=(const wchar_t* text) {
  setPlainText(QString::fromWCharArray(text ? text : L""));
  return *this;
}

std::wstring CStaveloEdit::GetText() const { return toPlainText().toStdWString(); }

// Since the longest names come first, a line holding "grand_arc.txt" finds that name even if
// "arc.txt" is listed too. The pointer refers into m_files and is valid only until the list
// changes.
const std::wstring* CStaveloEdit::GetFileFromString(const std::wstring& line) const {
  for (const std::wstring& file : m_files) {
    if (line.find(file) != std::wstring::npos) return &file;
  }
  return nullptr;
}

void CStaveloEdit::mouseMoveEvent(QMouseEvent* e) {
  QPlainTextEdit::mouseMoveEvent(e);
  m_rest.OnMove(e->position().toPoint());
}

void CStaveloEdit::ShowTipAt(const QPoint& at) {
  std::wstring file;
  if (m_multiLine) {
    // A block is a whole paragraph, so a wrapped line is searched from its paragraph's start, up
    // to 200 characters.
    const std::wstring line =
        cursorForPosition(at).block().text().left(kLineSearched).toStdWString();
    const std::wstring* found = GetFileFromString(line);
    if (!found) return;
    file = *found;
  } else {
    file = GetText();
    if (file.empty()) return;
  }
  // The tip's parent is the edit, not its viewport, so the point is converted before Show uses it.
  const QPoint inEdit = viewport()->mapTo(this, at);
  m_tip.Show(QRect(inEdit, m_imageSize), file.c_str(), nullptr);
}

CStaveloLineEdit::CStaveloLineEdit(QWidget* parent)
    : QLineEdit(parent), m_tip(this), m_rest(this, m_tip, kRestMs, [this](const QPoint& at) { ShowTipAt(at); }) {
  setMouseTracking(true);
  // Once the text changes, the picture may no longer belong to the file it names.
  connect(this, &QLineEdit::textChanged, this, [this] { m_tip.Hide(); });
}

void CStaveloLineEdit::mouseMoveEvent(QMouseEvent* e) {
  QLineEdit::mouseMoveEvent(e);
  m_rest.OnMove(e->position().toPoint());
}

// Here the watched area and the tip's parent are both the edit itself, so the point needs no
// conversion.
void CStaveloLineEdit::ShowTipAt(const QPoint& at) {
  const std::wstring file = text().trimmed().toStdWString();
  if (file.empty()) return;
  m_tip.Show(QRect(at, m_imageSize), file.c_str(), nullptr);
}
