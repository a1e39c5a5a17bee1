// The calculation window's run: the study checked, then one position per turn of the event
// loop so that the window and the CAD view keep reacting, the cursors driven meanwhile, and
// the end of the run (completed, stopped or failed).
#include "calcwindow/calcul/calc_cfg_page.h"

#include "calcwindow/calcul/calc_cfg_shared.h"
#include "calcwindow/calcul/texts.h"
#include "numeric_controls/control_message.h"
#include "numeric_controls/double_edit.h"
#include "numeric_controls/error_item.h"
#include "numeric_controls/field_check.h"
#include "numeric_controls/number_format.h"
#include "numeric_controls/progress_ctrl_ex.h"
#include "platform/ui/message_service.h"
#include "shared/controls/colorref.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace kinomat {
namespace {

/// The run's progress bar: dark bar on the button face, gradient from cyan to red (0x00BBGGRR
/// values).
constexpr unsigned kProgressBarColour = 0x404040;                // RGB(64,64,64)
constexpr unsigned kProgressGradientStart = 0xEDED7F;            // RGB(127,237,237)
constexpr unsigned kProgressGradientEnd = 0x4040ED;              // RGB(237,64,64)

}  // namespace
}  // namespace kinomat

using kinomat::QText;

bool CCalculCfgPage::ShowProblems()
{
  std::vector<CErrorItem*> problems;
  const bool found = m_condition->FindErrors(problems);
  if (found && !problems.empty()) kinomat::ShowErrorList(this, kinomat::IDS_WARNINGS, problems);
  // Problems without a text to list are still told: a run refused in silence looks broken.
  if (found && problems.empty()) {
    kinomat::Say(L"L'étude comporte des erreurs : le calcul n'est pas lancé.", tvk::ui::MessageIcon::None);
  }
  // Only problems the list did not show are left to delete.
  for (CErrorItem* item : problems) delete item;
  return found;
}

void CCalculCfgPage::RunCalculation()
{
  if (m_run) return;
  // A number that cannot be used is refused, and nothing runs (the duration only where it
  // shows).
  if (!StudySettingsRead()) return;
  const int positions = static_cast<int>(*m_positions);
  const double duration = static_cast<double>(*m_duration);
  if (ShowProblems()) return;
  SaveStudySettings();

  const int kind = m_condition->GetStudyKind();
  const double span = kinomat::CCalculationRun::SpanOf(kind, positions, duration);
  m_cursorDrive.Clear();
  DestroyPilotingWindow();
  m_cursorMotions.clear();
  m_nComputed = 0;
  if (kinomat::CCalculationRun::IsTimedKind(kind)) CreatePilotingWindow();
  m_progress->SetRange(0.0, span);
  // No position, no step: the run begins and ends at once. A step beyond the int range (a
  // duration up to 1e100) is held at its largest.
  const double step = positions > 0 ? span / positions : 0.0;
  m_progress->SetStep(static_cast<int>(std::min(step, static_cast<double>(std::numeric_limits<int>::max()))));
  m_progress->SetBarColor(kinomat::kProgressBarColour);
  m_progress->SetBkColor(ToColorRef(m_progress->palette().color(QPalette::Button)));
  m_progress->m_gradient = 1;
  m_progress->m_gradientStart = kinomat::kProgressGradientStart;
  m_progress->m_gradientEnd = kinomat::kProgressGradientEnd;
  // Seconds in the timed kinds, a percentage otherwise.
  m_progress->m_timeMode = kinomat::CCalculationRun::IsTimedKind(kind) ? 1 : 0;
  m_progress->SetText(L"");
  m_progress->SetShowText(true);
  m_progress->SetPos(0.0);
  m_progressClock.invalidate();
  m_progress->show();
  m_bStopAsked = false;
  EnableControls(false);
  m_stopButton->setFocus();
  m_runStartMs = QDateTime::currentMSecsSinceEpoch();
  m_run = std::make_unique<kinomat::CCalculationRun>(*m_condition);
  // An Escape typed in any window of the program stops the run: the CAD view and the tree
  // as well as this window and "Pilotage".
  qApp->installEventFilter(this);
  if (!m_run->Begin(positions, span, m_nSimulate)) {
    m_run.reset();
    FinishRun();
    return;
  }
  if (m_piloting) {
    std::vector<CCursorValueRecord*> records;
    m_piloting->GetCursorValueRecords(records);
    for (CCursorValueRecord* record : records) {
      torvik_10102006::CMotionCondition* motion = nullptr;
      m_condition->GetMotion(record->motionIndex, motion);
      if (motion != nullptr) m_cursorMotions.push_back({record, static_cast<int>(motion->link), motion->component});
    }
    m_run->afterPosition = [this](int) { DriveCursors(); };
  }
  if (m_run->GetState() == kinomat::CCalculationRun::State::Finished) {
    FinishRun();
    return;
  }
  m_turn.start(0);
}

void CCalculCfgPage::OnRunTurn()
{
  if (!m_run) {
    m_turn.stop();
    return;
  }
  m_stepClock.start();
  // One position a turn, then the window's events (Pause, Stop, Escape, the CAD view): a press
  // is answered once the position being computed is done. With cursors their values are
  // imposed between positions.
  m_run->Step();
  if (m_run->GetState() == kinomat::CCalculationRun::State::Finished) {
    FinishRun();
    return;
  }
  DrawProgress(false);
  // With cursors a step lasts at least the cursor delay: the next turn waits for the rest of
  // it, the window and the bars reacting meanwhile (an Escape then stops the run after it).
  // Without cursors the zero-interval timer runs on untouched: no timer is made again for
  // each position.
  if (!m_piloting) return;
  const qint64 rest = m_nCursorDelay - m_stepClock.elapsed();
  if (m_turn.isActive()) m_turn.start(static_cast<int>(std::max<qint64>(rest, 0)));
}

void CCalculCfgPage::DrawProgress(bool now)
{
  if (!m_run) return;
  if (!now && m_progressClock.isValid() && m_progressClock.elapsed() < kProgressIntervalMs) return;
  m_progressClock.start();
  m_progress->SetPos(m_run->GetCurrentValue());
}

void CCalculCfgPage::DriveCursors()
{
  if (!m_piloting) return;
  // The values the bars posted since the last position count for this one.
  QCoreApplication::sendPostedEvents(m_piloting, kinomat::CControlMessage::EventType());
  for (const CursorMotion& cursor : m_cursorMotions) {
    m_piloting->StepCursor(cursor.record->cursorIndex);
    const std::size_t motion = static_cast<std::size_t>(cursor.record->motionIndex);
    const bool position = motion < m_cursorKinds.size() && m_cursorKinds[motion] != kinomat::kCursorVelocity;
    DriveCursorMotion(position, cursor.link + 1, cursor.componentBit, *cursor.record);
  }
}

int CCalculCfgPage::DriveCursorMotion(bool positionCursor, int linkNumber, int componentBit,
                                      const CCursorValueRecord& record)
{
  if (m_setValeurPrm == nullptr || !m_piloting || !m_run) return 0;
  const double d = m_piloting->GetCursorValue(record.cursorIndex);
  return m_cursorDrive.Drive(positionCursor, linkNumber, componentBit, record.cursorIndex, record.filterKind, d,
                             m_run->GetCurrentValue(), m_run->GetPreviousValue());
}

void CCalculCfgPage::CreatePilotingWindow()
{
  const kinomat::CursorPlan plan = kinomat::PlanCursors(*m_condition);
  m_cursorKinds = plan.kinds;
  if (!plan.leftOut.empty()) Say(kinomat::LeftOutCursorsText(plan.leftOut), 2);
  if (plan.cursors.empty()) return;
  // The time step as entered in the window: the duration over the positions.
  const int positions = static_cast<int>(*m_positions);
  const double timeStep = positions > 0 ? static_cast<double>(*m_duration) / positions : 0.0;
  constexpr unsigned kYellow = 0xFFFF;
  auto* window = new CScrollBarControlDlg(this);
  for (const auto& c : plan.cursors) {
    const kinomat::CursorSettings& s = c.cursor.settings;
    window->AddCursor(c.motion, c.label, kYellow, s.minimum, s.maximum, s.steps, s.increment, c.cursor.start,
                      s.elastic, s.axis, s.filter, s.timeConstant, timeStep);
  }
  window->Create();
  m_piloting = window;
}

void CCalculCfgPage::DestroyPilotingWindow()
{
  m_cursorMotions.clear();
  delete m_piloting.data();
}

void CCalculCfgPage::enterEvent(QEnterEvent* event)
{
  QDialog::enterEvent(event);
  TakeKeyboardFromPiloting();
}

bool CCalculCfgPage::eventFilter(QObject* watched, QEvent* event)
{
  if (m_run && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    StopCalculation();
    return true;  // taken from the queue, never dispatched
  }
  if (watched == static_cast<QObject*>(windowHandle()) && event->type() == QEvent::MouseMove) {
    TakeKeyboardFromPiloting();
  }
  return QDialog::eventFilter(watched, event);
}

void CCalculCfgPage::TakeKeyboardFromPiloting()
{
  if (!m_piloting || QApplication::activeWindow() == this) return;
  activateWindow();
  setFocus();
}

void CCalculCfgPage::EndRunNow()
{
  m_turn.stop();
  qApp->removeEventFilter(this);
  if (m_run) {
    m_nComputed = m_run->GetNextIndex();
    m_run->End();
    m_run.reset();
  }
}

void CCalculCfgPage::FinishRun()
{
  const bool begun = m_run != nullptr;
  if (begun) m_progress->SetPos(m_run->GetCurrentValue());
  EndRunNow();
  m_pauseButton->setChecked(false);
  EnableControls(true);
  DestroyPilotingWindow();
  // The window is back to its editing look: the progress bar goes.
  m_progress->hide();
  if (m_bTimerEnabled) {
    // Shown in the comment; the study keeps its own comment until the studies are saved.
    const double seconds = static_cast<double>(QDateTime::currentMSecsSinceEpoch() - m_runStartMs) / 1000.0;
    QString format = QText(kinomat::IDS_CALCULATION_TIME);
    m_comment->setPlainText(
        format.replace(QStringLiteral("%.3f"), QString::fromStdString(kinomat::numtext::Fixed(seconds, 3))));
  }
}

void CCalculCfgPage::StopCalculation()
{
  if (m_run) {
    m_bStopAsked = true;
    m_run->Stop();
    if (m_run->IsPaused()) m_turn.start(0);
  }
}
