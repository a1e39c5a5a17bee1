// The piloting window and its bars: placement of the bars, the values they post, their
// joystick polling, and the filters the run steps.
#include "calcwindow/calcul/piloting.h"

#include "shared/pictures/pictures.h"

#include "calcwindow/calcul/calc_cfg_page.h"
#include "calcwindow/calcul/placement.h"
#include "numeric_controls/browse_button.h"
#include "numeric_controls/control_id.h"
#include "numeric_controls/control_message.h"
#include "numeric_controls/disabled_combo.h"
#include "numeric_controls/num_edit.h"
#include "numeric_controls/xscrollbar.h"
#include "shared/controls/colorref.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>

#include <algorithm>

namespace {

/// Template 3053, in pixels: the bar dialog and its controls.
constexpr QSize kBarDialogSize(412, 36);
constexpr QRect kAxesRect(4, 7, 64, 22);
constexpr QRect kLabelRect(72, 1, 220, 15);
// Same left edge and width as the label, so InitDialog can widen both in the same way.
constexpr QRect kBarRect(72, 18, 220, 15);
constexpr QRect kValueRect(298, 7, 110, 22);
/// Template 3056: the window and its hidden frame.
constexpr QSize kWindowSize(428, 56);
// Leaves 8 pixels on every side of the frame: 8 + 412 + 8 = 428 wide and 8 + 40 + 8 = 56 high.
constexpr QRect kFrameRect(8, 8, 412, 40);

/// The bar's bitmaps: coloured and plain thumb, channel, left arrow (normal, pressed,
/// disabled), right arrow (normal, pressed, disabled).
constexpr int kBarBitmaps[9] = {206, 207, 205, 201, 202, 208, 203, 204, 209};

/// The entries of the axis list after "Aucun": X, Y and, with a Z axis, Z of each joystick.
void FillAxes(CDisabledItemComboBox& list, const CJoystickCtrl& joystick)
{
  constexpr unsigned kEnabled = 1;
  list.AddString(QStringLiteral("Aucun"), kEnabled);
  for (int id = 0; id < 2; ++id) {
    // NumJoystick is read as a bit mask, bit 0 for the first joystick and bit 1 for the second; an
    // absent one adds no entries.
    if ((joystick.NumJoystick() & (1u << id)) == 0) continue;
    const QString name = QStringLiteral("J%1").arg(id + 1);
    list.AddString(name + QLatin1Char('x'), kEnabled);
    list.AddString(name + QLatin1Char('y'), kEnabled);
    if (joystick.GotZAxis(id)) list.AddString(name + QLatin1Char('z'), kEnabled);
  }
}

}  // namespace

// Makes the dialog a child of parent, to which the bar later posts its messages. Without a parent
// nothing is built and the result is false.
bool CRHGenericChildDialog::CreateAt(QWidget* parent, const QPoint& point, int childId, const QPoint& offset)
{
  if (parent == nullptr) return false;
  setParent(parent);
  m_childId = childId;
  kinomat::SetControlId(this, childId);
  // Runs before show(), because Qt shows children together with their parent only if they exist by
  // then.
  InitDialog();
  move(point + offset);
  show();
  return true;
}

CScrollBarDialog::CScrollBarDialog(QWidget* parent) : CRHGenericChildDialog(parent)
{
  setFixedSize(kBarDialogSize);
  m_axes = new CDisabledItemComboBox(this);
  kinomat::SetControlId(m_axes, IDC_AXES);
  m_axes->setGeometry(kAxesRect);
  m_label = new QLabel(this);
  kinomat::SetControlId(m_label, IDC_LABEL);
  m_label->setGeometry(kLabelRect);
  // Only a placeholder: it holds the bar's rectangle and identifier until CreateBar puts the real
  // scroll bar there.
  m_barStatic = new QWidget(this);
  kinomat::SetControlId(m_barStatic, IDC_BAR);
  m_barStatic->setGeometry(kBarRect);
  m_edit = new CValidateEdit(this);
  kinomat::SetControlId(m_edit, IDC_VALUE);
  m_edit->setGeometry(kValueRect);
  connect(m_axes, &CDisabledItemComboBox::disabledComboSelChange, this, &CScrollBarDialog::OnAxisChosen);
  // Connected here but started only in CreateBar, once the joystick has a bar to drive.
  connect(&m_poll, &QTimer::timeout, this, [this] { m_joystick.UpdateStatus(); });
}

CScrollBarDialog::~CScrollBarDialog()
{
  // Stopped first, so that no timeout asks for the status of a released joystick.
  m_poll.stop();
  m_joystick.Release();
}

// Order matters: the joystick decides the layout, the layout must be final before CreateBar takes
// over the placeholder's rectangle, and ResetAxes then leaves each slot unassigned until
// SetParameters or the user picks an axis.
void CScrollBarDialog::InitDialog()
{
  m_poll.stop();
  m_record = CCursorValueRecord{};
  const bool joysticks = m_joystick.Init(this) != 0;
  if (!joysticks || !m_showAxisList) {
    // Bar and label take the list's place, their right edges kept.
    m_axes->hide();
    const int left = m_axes->geometry().left();
    // The left edge moves from 72 to 4 while the last pixel column stays 291, so the width grows
    // from 220 to 288.
    for (QWidget* w : std::initializer_list<QWidget*>{m_barStatic, m_label}) w->setGeometry(QRect(QPoint(left, w->y()), w->geometry().bottomRight()));
  }
  // Filled even when the list is hidden, since SetParameters still selects an entry by its index.
  if (joysticks) {
    FillAxes(*m_axes, m_joystick);
    // The begin and end messages are relayed by event(); the three others are the bar's own scroll
    // messages, so the joystick moves it as its arrows would.
    m_joystick.SetScrollMsgs(WM_JOYSTICK_BEGIN, WM_JOYSTICK_END, CXDoubleScrollBar::WM_XSB_SCROLLLEFT,
                             CXDoubleScrollBar::WM_XSB_SCROLLRIGHT, CXDoubleScrollBar::WM_XSB_ENDSCROLL);
  }
  CreateBar();
  ResetAxes();
}

// Takes range, colour and position from the members, so values given to SetParameters before the
// bar existed are applied here.
void CScrollBarDialog::CreateBar()
{
  m_bar = new CXDoubleScrollBar;
  m_bar->CreateFromStatic(0, this, IDC_BAR, IDC_BAR);
  delete m_barStatic;  // the bar has its place and its identifier
  m_barStatic = nullptr;
  const int* b = kBarBitmaps;
  m_bar->SetBitmaps(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8]);
  m_bar->EnableChannelColor(true);
  m_bar->SetThumbColor(FromColorRef(m_colour).rgb());
  m_bar->SetBuddy(m_edit);
  m_bar->SetScrollRange(m_minimum, m_maximum, m_steps);
  m_bar->SetPageSize(m_increment);
  m_bar->SetScrollPos(m_position);
  m_bar->SetElasticMode(m_elastic);
  m_joystick.AddControl(m_bar);
  for (QWidget* w : std::initializer_list<QWidget*>{m_bar, m_edit, m_label}) w->setEnabled(true);
  m_poll.start(kPollMs);
  CBrowseButton* button = AttachBrowseButton(m_edit, ID_VALUE_BUTTON);
  button->SetButtonWidth(kValueButtonWidth);
  button->SetIcons(pictures::Icon(pictures::PictureOwner::Kinomat, kValueButtonIcon),
                   pictures::Icon(pictures::PictureOwner::Kinomat, kValueButtonIdleIcon));
  // The unique connection keeps a typed value from being handled twice if the same button were
  // connected again.
  connect(button, &CBrowseButton::command, this, &CScrollBarDialog::OnValueTyped, Qt::UniqueConnection);
  // Only the code is passed on; OnScroll reads the position from the bar itself.
  connect(m_bar, &CXScrollBar::hscroll, this, [this](int code, int) { OnScroll(code); });
}

void CScrollBarDialog::ResetAxes()
{
  m_axes->setCurrentIndex(0);
  for (int i = 0; i < m_axes->count(); ++i) m_axes->setItemData(i, 0u);
  // -1 marks a slot as unassigned, and 0 assigns it to this dialog's bar.
  for (int slot = 0; slot < CJoystickCtrl::kSlots; ++slot) m_joystick.SetData(slot, -1);
}

// Turns an entry of the axis list, counted from 1, into a joystick slot. With the first joystick
// present entry 1 gives slot 0; with only the second it gives slot 3. Entry 0 is "Aucun" and must
// not be passed.
int CScrollBarDialog::SlotOfAxis(int axis) const { return (m_joystick.NumJoystick() & 1) != 0 ? axis - 1 : axis + 2; }

// Keeps the values for CreateBar and also applies them at once when the bar exists. The axis is
// assigned only after InitDialog has found a joystick, which is why Create calls CreateAt first.
void CScrollBarDialog::SetParameters(const std::wstring& label, unsigned colour, double minimum, double maximum,
                                     int steps, double increment, double position, bool elastic, int axis)
{
  m_colour = colour;
  m_minimum = minimum;
  m_maximum = maximum;
  m_steps = steps;
  m_increment = increment;
  m_position = position;
  m_elastic = elastic;
  m_axis = axis;
  m_label->setText(QString::fromStdWString(label));
  if (m_bar != nullptr) {
    m_bar->EnableChannelColor(true);
    m_bar->SetThumbColor(FromColorRef(colour).rgb());
    m_bar->SetScrollRange(minimum, maximum, steps);
    m_bar->SetPageSize(increment);
    m_bar->SetScrollPos(position);
    m_bar->SetElasticMode(elastic);
  }
  if (m_joystick.NumJoystick() != 0 && axis != 0) {
    m_joystick.SetData(SlotOfAxis(axis), 0);
    m_axes->setCurrentIndex(axis);
  }
}

void CScrollBarDialog::OnScroll(int code)
{
  if (code != CXScrollBar::SB_THUMBPOSITION) {
    // While the thumb is dragged its position must be stored first, because PostValue and
    // RefreshEdit read GetScrollPos. Releasing the thumb posts nothing more and only refreshes the
    // edit.
    if (code == CXScrollBar::SB_THUMBTRACK) m_bar->SetScrollPos(m_bar->GetTrackPos());
    PostValue();
  }
  RefreshEdit();
}

void CScrollBarDialog::OnValueTyped()
{
  m_bar->UpdateFromEdit();
  // Writes the bar's position back, so the edit shows the value the bar holds rather than the text
  // typed.
  RefreshEdit();
  PostValue();
}

void CScrollBarDialog::RefreshEdit()
{
  m_edit->SetValue(m_bar->GetScrollPos());
  m_edit->Validate();
}

void CScrollBarDialog::OnAxisChosen()
{
  const int chosen = m_axes->currentIndex();
  // The old slot is freed before the new one is taken, so choosing the same axis again leaves it
  // assigned. With the first joystick, going from entry 1 to 2 sets slot 0 to -1 and slot 1 to 0.
  if (m_axis != 0) m_joystick.SetData(SlotOfAxis(m_axis), -1);
  if (chosen > 0) m_joystick.SetData(SlotOfAxis(chosen), 0);
  // An empty selection (-1) counts as no axis.
  m_axis = std::max(chosen, 0);
}

// The message carries a pointer to the member record, not a copy. If several are queued, each one
// handled finds the latest value.
void CScrollBarDialog::PostValue()
{
  m_record.value = m_bar->GetScrollPos();
  kinomat::PostControlMessage(parentWidget(), WM_CURSOR_VALUE, reinterpret_cast<qintptr>(this),
                              reinterpret_cast<qintptr>(&m_record));
}

bool CScrollBarDialog::event(QEvent* e)
{
  if (e->type() == kinomat::CControlMessage::EventType()) {
    const int message = static_cast<kinomat::CControlMessage*>(e)->Message();
    if (message == WM_JOYSTICK_BEGIN || message == WM_JOYSTICK_END) {
      // Relayed with this bar as the first parameter, so the receiver knows which cursor the
      // joystick acts on.
      kinomat::PostControlMessage(parentWidget(), message, reinterpret_cast<qintptr>(this));
      return true;
    }
    return false;
  }
  return CRHGenericChildDialog::event(e);
}

const wchar_t* const CScrollBarControlDlg::kPlacementValue = L"ScrollBarControl Placement";

CScrollBarControlDlg::CScrollBarControlDlg(QWidget* parent) : QDialog(parent)
{
  kinomat::SetControlId(this, IDD);
  setWindowTitle(QStringLiteral("Pilotage"));
  setModal(false);
  resize(kWindowSize);
  m_frame = new QFrame(this);
  kinomat::SetControlId(m_frame, IDC_FRAME);
  m_frame->setGeometry(kFrameRect);
  m_frame->hide();
}

CScrollBarControlDlg::~CScrollBarControlDlg()
{
  // Without Create the window was never placed, and saving would overwrite the stored placement
  // with a default one.
  if (m_created) kinomat::WritePlacement(CCalculCfgPage::kSettingsKey, kPlacementValue, *this);
}

bool CScrollBarControlDlg::AddCursor(int motionIndex, const std::wstring& label, unsigned colour, double minimum,
                                     double maximum, int steps, double increment, double initialValue, bool elastic,
                                     int axis, int filterKind, int timeConstant, double timeStep)
{
  // Refused once Create has built the bars, since a later record would have no bar or filter; the
  // limit also bounds the index into m_filters.
  if (m_created || static_cast<int>(m_records.size()) >= kMostCursors) return false;
  m_records.push_back(CursorRecord{motionIndex, label, colour, minimum, maximum, steps, increment, initialValue,
                                   elastic, axis, filterKind, timeConstant, timeStep});
  return true;
}

// Builds one bar per record. Index i links m_records, m_bars and m_filters from here on, so their
// order must not change.
void CScrollBarControlDlg::Create()
{
  if (m_created) return;
  m_created = true;
  QPoint at = m_frame->geometry().topLeft();
  for (std::size_t i = 0; i < m_records.size(); ++i) {
    const CursorRecord& r = m_records[i];
    auto* bar = new CScrollBarDialog;
    // Must precede CreateAt, whose InitDialog reads this choice for the layout.
    bar->SetShowAxisList(false);
    bar->CreateAt(this, at, static_cast<int>(i));
    bar->SetParameters(r.label, r.colour, r.minimum, r.maximum, r.steps, r.increment, r.initialValue, r.elastic, r.axis);
    m_bars.push_back(bar);
    m_filters[i].SetFilter(r.filterKind, r.timeConstant, r.timeStep, r.initialValue);
    at.ry() += bar->height() + kGap;
  }
  if (!m_bars.empty()) {
    const QRect frame = m_frame->geometry();
    // Measured from the last bar's bottom, so the gap after it does not count. One bar 36 high at
    // the frame's top gives 44 - 8 - 40 = -4, and the window shrinks from 56 to 52.
    const int grown = m_bars.back()->geometry().bottom() + 1 - frame.top() - frame.height();
    m_frame->resize(frame.width(), frame.height() + grown);
    resize(width(), height() + grown);
  }
  // Fixed before the placement is restored, so the height follows the number of bars of this run
  // and not a saved size.
  setFixedSize(size());
  if (const auto placement = kinomat::ReadPlacement(CCalculCfgPage::kSettingsKey, kPlacementValue)) {
    kinomat::ApplyPlacement(*this, *placement, true);
  }
  show();
}

CScrollBarDialog* CScrollBarControlDlg::GetBar(int i) const
{
  return i >= 0 && i < static_cast<int>(m_bars.size()) ? m_bars[static_cast<std::size_t>(i)] : nullptr;
}

// Gives the filter's output, not the bar's raw position; an index out of range gives 0.
double CScrollBarControlDlg::GetCursorValue(int i) const
{
  return i >= 0 && i < static_cast<int>(m_records.size()) ? m_filters[static_cast<std::size_t>(i)].GetValue() : 0.0;
}

void CScrollBarControlDlg::StepCursor(int i)
{
  if (i >= 0 && i < static_cast<int>(m_records.size())) m_filters[static_cast<std::size_t>(i)].Step();
}

// Appends to the list without clearing it. The bars own the records, so the pointers last only as
// long as the bars; the value in each is the one PostValue last stored.
void CScrollBarControlDlg::GetCursorValueRecords(std::vector<CCursorValueRecord*>& records)
{
  for (std::size_t i = 0; i < m_bars.size(); ++i) {
    CCursorValueRecord& record = m_bars[i]->GetRecord();
    record.motionIndex = m_records[i].motionIndex;
    record.cursorIndex = static_cast<int>(i);
    record.filterKind = m_records[i].filterKind;
    records.push_back(&record);
  }
}

void CScrollBarControlDlg::OnCursorValue(const CScrollBarDialog* bar)
{
  // Only a bar of this window counts; the value is the one it holds now.
  const auto found = std::find(m_bars.begin(), m_bars.end(), bar);
  // The pointer is only compared until it is found among the bars, so an unknown one is never
  // dereferenced.
  if (found == m_bars.end()) return;
  const auto i = static_cast<std::size_t>(found - m_bars.begin());
  m_filters[i].SetValue((*found)->GetRecord().value);
}

bool CScrollBarControlDlg::event(QEvent* e)
{
  if (e->type() != kinomat::CControlMessage::EventType()) return QDialog::event(e);
  const auto* message = static_cast<kinomat::CControlMessage*>(e);
  switch (message->Message()) {
    case CScrollBarDialog::WM_CURSOR_VALUE:
      OnCursorValue(reinterpret_cast<const CScrollBarDialog*>(message->WParam()));
      return true;
    case CScrollBarDialog::WM_JOYSTICK_BEGIN:
    case CScrollBarDialog::WM_JOYSTICK_END:
      // Passed on unchanged to this window's parent, the last step of the path from bar to window
      // to owner.
      kinomat::PostControlMessage(parentWidget(), message->Message(), message->WParam(), message->LParam());
      return true;
    default: return false;
  }
}

// Escape does not close the window: the key is posted to the parent, which decides. Qt's event
// queue takes ownership of the event, hence the new.
void CScrollBarControlDlg::reject()
{
  if (parentWidget() != nullptr) {
    QCoreApplication::postEvent(parentWidget(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  }
}

// Ignoring the event keeps the window open, and skipping QDialog's handler means closing does not
// reach reject() and post an Escape.
void CScrollBarControlDlg::closeEvent(QCloseEvent* e) { e->ignore(); }
