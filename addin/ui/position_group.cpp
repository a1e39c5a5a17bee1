// The position group of the consultation windows over the model.
#include "addin/ui/position_group.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>

#include <algorithm>

#include "addin/results/consult_geometry.h"
#include "addin/services/dyn_params.h"
#include "addin/ui/dialog_icons.h"
#include "addin/ui/help_dialog.h"
#include "numeric_controls/num_edit.h"
#include "shared/controls/buttonst.h"
#include "shared/pictures/pictures.h"

namespace torvik_10102006 {

CPositionGroup::CPositionGroup(QWidget* parent) : QGroupBox(QString::fromWCharArray(L"Position du mécanisme"), parent)
{
  Named(this, kIdGroup);
  auto* layout = new QGridLayout(this);
  auto makeButton = [this](int id, const wchar_t* tip) {
    auto* button = Named(new CButtonST(this), id);
    button->SetTooltipText(tip);
    button->SetBtnCursor();
    return button;
  };
  m_first = makeButton(kIdFirst, L"Début");
  m_previous = makeButton(kIdPrevious, L"Rembobiner");
  m_next = makeButton(kIdNext, L"Avance rapide");
  m_lastButton = makeButton(kIdLast, L"Fin");
  // Icon buttons, with their pushed and disabled icons as in the simulation player: the
  // tooltips name them.
  constexpr auto kTorvik = pictures::PictureOwner::Torvik;
  pictures::SetButtonPicture(m_first, kTorvik, kIconFirst, 18025, 18026);
  pictures::SetButtonPicture(m_previous, kTorvik, kIconPrevious, 18029, 18030);
  pictures::SetButtonPicture(m_next, kTorvik, kIconNext, 18031, 18032);
  pictures::SetButtonPicture(m_lastButton, kTorvik, kIconLast, 18027, 18028);
  // Held down, "Rembobiner" and "Avance rapide" step again and again, at the delay of the
  // display options ("delai auto repeat").
  const int repeat = std::max(1, CDynParams::Get().repeatInterval);
  for (CButtonST* button : {m_previous, m_next}) {
    button->ActivateAutoRepeat(true);
    button->setAutoRepeatDelay(repeat);
    button->setAutoRepeatInterval(repeat);
  }
  m_positionEdit = Named(new QLineEdit(QStringLiteral("0"), this), kIdPosition);
  m_auto = Named(new CButtonST(this), kIdAuto);
  m_auto->setCheckable(true);
  m_auto->setText(QStringLiteral("Auto"));
  m_speed = Named(new QSlider(Qt::Horizontal, this), kIdSpeed);
  m_speed->setRange(0, 100);
  m_speed->setValue(100);
  m_speed->setVisible(false);
  m_timer = new QTimer(this);

  layout->addWidget(m_first, 0, 0);
  layout->addWidget(m_previous, 0, 1);
  layout->addWidget(m_positionEdit, 0, 2);
  layout->addWidget(m_next, 0, 3);
  layout->addWidget(m_lastButton, 0, 4);
  layout->addWidget(new QLabel(QStringLiteral("Intervalle"), this), 1, 0, 1, 2);
  // The interval's arrows step the number its edit holds, typed or not, by 1 within 1 to 100.
  m_intervalEdit = MakeNumberEdit(this, kIdInterval, kIdIntervalSpin, 1, 1, kMaxInterval, 1, layout, 1, 2);
  layout->addWidget(m_auto, 2, 0, 1, 2);
  layout->addWidget(m_speed, 2, 2, 1, 3);

  // Without anything to move through, the steps and the timer do nothing.
  connect(m_first, &QPushButton::clicked, this, [this] { if (HasSomething()) GoFirst(); });
  connect(m_previous, &QPushButton::clicked, this, [this] { if (HasSomething()) GoPrevious(); });
  connect(m_next, &QPushButton::clicked, this, [this] { if (HasSomething()) GoNext(); });
  connect(m_lastButton, &QPushButton::clicked, this, [this] { if (HasSomething()) GoLastPosition(); });
  connect(m_positionEdit, &QLineEdit::textEdited, this, [this] { OnPositionEdited(); });
  connect(m_auto, &QPushButton::toggled, this, [this](bool on) { SetAnimating(on); });
  connect(m_speed, &QSlider::valueChanged, this, [this] {
    if (m_animating) m_timer->start(GetTimerPeriod());
  });
  connect(m_timer, &QTimer::timeout, this, [this] { if (HasSomething()) GoNext(); });
  // "Fin" alone until a computation gives the last position.
  m_lastButton->SetTooltipText(L"Fin");
}

CPositionGroup::~CPositionGroup() = default;

void CPositionGroup::SetLast(int last)
{
  m_last = last < 0 ? 0 : last;
  if (m_position > m_last) {
    m_position = m_last;
    m_positionEdit->setText(QString::number(m_position));
  }
  UpdateLastTooltip();
}

void CPositionGroup::UpdateLastTooltip()
{
  m_lastButton->SetTooltipText(QString("Fin [%1]").arg(m_last).toStdWString());
}

void CPositionGroup::GoTo(int position)
{
  if (position < 0 || position > m_last) return;
  m_position = position;
  m_positionEdit->setText(QString::number(position));
  if (onPosition) onPosition(position);
}

void CPositionGroup::GoNext() { GoTo(NextPosition(m_position, GetInterval(), m_last)); }

void CPositionGroup::GoPrevious() { GoTo(PreviousPosition(m_position, GetInterval(), m_last)); }

void CPositionGroup::OnPositionEdited()
{
  // A text that is not a position 0 to last moves nothing, nor does any while another value
  // of the window does not read.
  const int position = ParsePosition(m_positionEdit->text().toStdWString(), m_last);
  if (position >= 0 && ValuesRead()) GoTo(position);
}

bool CPositionGroup::ValuesRead() const
{
  bool ok = false;
  const double interval = m_intervalEdit->text().toDouble(&ok);
  return ParsePosition(m_positionEdit->text().toStdWString(), kMaxPosition) >= 0 && ok && interval >= 1 &&
         interval <= kMaxInterval && (!valuesRead || valuesRead());
}

bool CPositionGroup::HasSomething() const { return !mayAnimate || mayAnimate(); }

bool CPositionGroup::MayStart() const { return ValuesRead() && HasSomething(); }

int CPositionGroup::GetInterval() const
{
  // The edit's number, truncated; a text that does not read steps by 1.
  return std::clamp(static_cast<int>(m_intervalEdit->GetValue()), 1, kMaxInterval);
}

void CPositionGroup::SetInterval(int interval) { m_intervalEdit->SetValue(std::clamp(interval, 1, kMaxInterval)); }

int CPositionGroup::GetSpeed() const { return m_speed->value(); }

void CPositionGroup::SetSpeed(int speed) { m_speed->setValue(speed); }

int CPositionGroup::GetTimerPeriod() const
{
  return periodForSpeed ? periodForSpeed(GetSpeed()) : AutoTimerPeriod(GetSpeed());
}

void CPositionGroup::SetAnimating(bool on)
{
  if (on == m_animating) return;
  if (on && !MayStart()) {
    m_auto->setChecked(false);
    return;
  }
  m_animating = on;
  if (m_auto->isChecked() != on) m_auto->setChecked(on);
  if (on)
    m_timer->start(GetTimerPeriod());
  else
    m_timer->stop();
  for (auto* button : {m_first, m_previous, m_next, m_lastButton}) button->setVisible(!on);
  m_positionEdit->setEnabled(!on);
  m_speed->setVisible(on);
  if (onAnimation) onAnimation(on);
}

void CPositionGroup::RecheckAnimation()
{
  if (!m_animating) return;
  m_timer->stop();
  if (!MayStart())
    SetAnimating(false);
  else
    m_timer->start(GetTimerPeriod());
}

void CPositionGroup::StopTimer() { m_timer->stop(); }

}  // namespace torvik_10102006
