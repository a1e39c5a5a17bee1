// The simulation player.
#include "addin/ui/simulation_dlg.h"
#include "addin/ui/dialog_icons.h"

#include "addin/cad/assembly.h"
#include "addin/model/mechanism.h"
#include "addin/model/options.h"
#include "addin/model/part.h"
#include "addin/results/simulbase.h"
#include "addin/services/commands.h"
#include "addin/services/dyn_params.h"
#include "addin/services/model_context.h"
#include "addin/ui/mechanism_dialogs.h"
#include "addin/ui/simulation_pages.h"
#include "addin/ui/tvk_registry_key.h"
#include "shared/controls/buttonst.h"
#include "shared/pictures/pictures.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPolygonF>
#include <QPointer>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace torvik_10102006 {

const wchar_t* const CSimulationDlg::kOptionsKey = L"Options\\Simulation";
const wchar_t* const CSimulationDlg::kSaveFailedText = L"Sauvegarde des options à échoué";
const char* const CSimulationDlg::kStateName = "recordingState";
const wchar_t* const CSimulationDlg::kLoopingText =
    L"Toutes les images sont prises : la lecture continue jusqu'à « Arrêter », qui propose d'enregistrer le "
    L"fichier AVI.";

namespace {

// How long the loop waits between two looks at a paused player, in milliseconds.
constexpr int kPausedPoll = 20;

// The player's row of buttons: identifier, tooltip, whether it stays pushed and whether
// holding it repeats.
struct PlayerButton {
  int id;
  const wchar_t* tooltip;
  bool checkable;
  bool repeats;
  int icons[3];  ///< normal, pushed, disabled
};
constexpr PlayerButton kButtons[] = {
    {CSimulationDlg::kIdPlay, L"Animer", true, false, {17897, 18033, 18034}},
    {CSimulationDlg::kIdPause, L"Pause", true, false, {18035, 17896, 18036}},
    {CSimulationDlg::kIdStop, L"Arrêter", true, false, {18037, 17890, 18038}},
    {CSimulationDlg::kIdFirst, L"Début", false, false, {17891, 18025, 18026}},
    {CSimulationDlg::kIdStepBack, L"Rembobiner", false, true, {17898, 18029, 18030}},
    {CSimulationDlg::kIdStepForward, L"Avance rapide", false, true, {17893, 18031, 18032}},
    {CSimulationDlg::kIdLast, L"Fin", false, false, {17892, 18027, 18028}},
};

// A 4-byte value of the key into an int; a missing one leaves it.
void ReadInt(CTvkRegistryKey& key, const wchar_t* name, int& value)
{
  std::int32_t stored = value;
  if (key.GetBinaryValue(&stored, sizeof stored, name)) value = stored;
}

bool WriteInt(CTvkRegistryKey& key, const wchar_t* name, int value)
{
  const std::int32_t stored = value;
  return key.SetBinaryValue(&stored, sizeof stored, name);
}

}  // namespace

CSimulationDlg::CSimulationDlg(QWidget* parent)
    : CHelpDialog(kTemplate, parent), m_pContext(&CurrentModelContext()), m_key(std::make_unique<CTvkRegistryKey>())
{
  m_strCaption = L"Simulation";
  m_strHelpTopic = L"hlp_dlg_simulation";
  ModelContextScope scope(*m_pContext);
  m_pMechanism = m_pContext->mechanism;
  m_key->Open(kOptionsKey, true);
  m_engine = std::make_unique<CSimulBase>();
  m_nSavedDisplayMode = m_engine->SetDisplayMode(1);
  CDynParams& display = CDynParams::Get();
  display.simulation = 1;
  display.repeatInterval = 100;
  display.progressiveRepeat = 1;
  display.recording = 0;

  // The player row.
  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  auto* row = new QHBoxLayout;
  for (std::size_t i = 0; i < std::size(kButtons); ++i) {
    const PlayerButton& entry = kButtons[i];
    auto* button = Named(new CButtonST(this), entry.id);
    // The picture says what the button does; its name stays for screen readers.
    pictures::SetButtonPicture(button, pictures::PictureOwner::Torvik, entry.icons[0], entry.icons[1], entry.icons[2]);
    // Only "Arrêter" takes the hand (17848); the others keep the arrow.
    if (entry.id == kIdStop) SetHandCursor(button);
    button->setAccessibleName(QString::fromWCharArray(entry.tooltip));
    button->SetTooltipText(entry.tooltip);
    button->setCheckable(entry.checkable);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedWidth(40);
    if (entry.repeats) button->ActivateAutoRepeat(true);
    connect(button, &QPushButton::clicked, this, InContext(*m_pContext, [this, id = entry.id] { OnCommand(id); }));
    m_buttons[i] = button;
    row->addWidget(button);
  }
  m_position = Named(new QLabel(QStringLiteral("0"), this), kIdPosition);
  m_position->setMinimumWidth(48);
  m_position->setAlignment(Qt::AlignCenter);
  m_position->setFrameShape(QFrame::Panel);
  m_position->setFrameShadow(QFrame::Sunken);
  row->addWidget(m_position);
  // The animated picture 17913, shown and played while a collision message holds the frame.
  m_picture = Named(new pictures::CAnimatedPicture(this), kIdPicture);
  m_picture->SetAnimation(pictures::PictureOwner::Torvik, 17913);
  m_picture->setVisible(false);
  row->addWidget(m_picture);
  m_options = Named(new CButtonST(this), kIdOptions);
  m_options->setText(QStringLiteral("+"));
  pictures::SetButtonPicture(m_options, pictures::PictureOwner::Torvik, 17895);
  m_options->setCheckable(true);
  m_options->setFocusPolicy(Qt::NoFocus);
  m_options->setFixedWidth(40);
  m_options->SetTooltipText(L"Afficher les options");
  connect(m_options, &QPushButton::clicked, this, InContext(*m_pContext, [this] { OnToggleOptions(); }));
  row->addWidget(m_options);
  layout->addLayout(row);
  // The state line: said only while a recording waits for the user's Stop.
  m_state = new QLabel(QString::fromWCharArray(kLoopingText), this);
  m_state->setObjectName(QString::fromLatin1(kStateName));
  m_state->setWordWrap(true);
  m_state->setVisible(false);
  layout->addWidget(m_state);

  // The options area.
  m_area = new QWidget(this);
  auto* areaLayout = new QVBoxLayout(m_area);
  areaLayout->setContentsMargins(0, 0, 0, 0);
  m_tabs = Named(new QTabWidget(m_area), kIdTabs);
  m_selection = new CSimSelDlg(this, m_pMechanism, m_tabs);
  m_movement = new CSimMvtDlg(this, m_tabs);
  m_aviPage = new CSimAviDlg(m_tabs);
  m_aviPage->SetPlayer({[this](int recording) { SetRecording(recording); }, [this](bool automatic) { EndOfRecording(automatic); },
                        [this]() -> QWidget* { return this; }});
  m_avi = m_aviPage;
  m_bAviPage = true;
  m_trajectories = new CSimTrajDlg(this, m_pMechanism, m_tabs);
  // The tabs' titles: blue, red under the mouse, black when chosen; greyed when disabled.
  m_tabs->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { color: #0000ff; } QTabBar::tab:hover { color: #ff0000; } "
                                                 "QTabBar::tab:selected { color: #000000; } "
                                                 "QTabBar::tab:disabled { color: palette(mid); }"));
  m_tabs->addTab(m_selection, QStringLiteral("Sélection"));
  m_tabs->addTab(m_movement, QStringLiteral("Mouvement"));
  m_tabs->addTab(m_avi, QStringLiteral("Fichiers AVI"));
  m_tabs->addTab(m_trajectories, QStringLiteral("Trajectoires"));
  // The result charts, whose cursors follow the positions shown and whose points move the player.
  auto* curves = new CSimCrbDlg(m_pMechanism, *this, m_tabs);
  m_tabs->addTab(curves, QStringLiteral("Courbes"));
  AddPositionListener([curves](int record) { curves->OnPositionShown(record); });
  // While a video is recorded, each position shown is a frame.
  AddPositionListener([this](int) {
    if (m_aviPage != nullptr && m_aviPage->IsStarted()) m_aviPage->CaptureFrame();
  });
  areaLayout->addWidget(m_tabs);
  auto* bottom = new QHBoxLayout;
  m_saveOptions = Named(new QCheckBox(QStringLiteral("Sauvegarder les options"), m_area), kIdSaveOptions);
  bottom->addWidget(m_saveOptions);
  bottom->addStretch(1);
  bottom->addWidget(AddButton(kIdHelp, QStringLiteral("Aide")));
  areaLayout->addLayout(bottom);
  layout->addWidget(m_area);
  m_area->setVisible(false);

  SaveVisibility();

  // The settings: the mechanism's increment unless the key has one.
  if (m_pMechanism != nullptr) m_nIncrement = m_pMechanism->GetDisplayIncrement();
  LoadOptions();
  m_saveOptions->setChecked(m_nSaveOptions != 0);
  connect(m_saveOptions, &QCheckBox::toggled, this, InContext(*m_pContext, [this](bool on) { m_nSaveOptions = on ? 1 : 0; }));
  m_trajectories->LoadOptions();
  if (m_aviPage != nullptr && static_cast<bool>(m_key->Handle())) m_aviPage->LoadOptions(*m_key);
  // The window's icons: 17909, and 17908 while a video is recorded.
  m_normalIcon = pictures::Icon(pictures::PictureOwner::Torvik, 17909);
  setWindowIcon(m_normalIcon);
  for (int id : {kIdStepBack, kIdStepForward}) {
    if (auto* button = findChild<CButtonST*>(QString::number(id))) button->setAutoRepeatInterval(std::max(1, display.repeatInterval));
  }

  Register(this, m_registration);

  m_engine->SetParts(m_selection->GetReferencePartName(), m_selection->GetMovedParts(), m_selection->GetCollisionParts());
  m_nLast = m_engine->GetLastPositionIndex();
  if (m_aviPage != nullptr) m_aviPage->SetFrameCount(m_nLast + 1);
  m_movement->SetMaxIncrement(m_nLast);
  m_nIncrement = std::clamp(m_nIncrement, 1, std::max(1, m_nLast));
  m_movement->SetIncrementText(m_nIncrement);
  m_movement->SetSpeedPos(m_nSpeed);
  m_movement->SetReverseCheck(m_nReverse);
  m_movement->SetFrameChecks(m_nFrameParts, m_nFrameLinks);
  UpdateAviTab();

  m_loop.setSingleShot(true);
  m_loop.setTimerType(Qt::PreciseTimer);
  connect(&m_loop, &QTimer::timeout, this, InContext(*m_pContext, [this] { LoopTurn(); }));

  SetButtonStates(kEnabledReleased, kDisabledReleased, kPushed);
  m_nPosition = 0;
  ShowPositionText();
  m_engine->ShowPosition(0, 1);
}

CSimulationDlg::~CSimulationDlg()
{
  // Gone without a close (its document closed): a recording in progress is kept, unasked.
  if (m_aviPage != nullptr && m_aviPage->IsStarted()) m_aviPage->StopRecording(true);
  m_bStop = true;
  m_loop.stop();
  WatchEscape(false);
  ModelContextScope scope(*m_pContext);
  Unregister(this, m_registration);
  RestoreVisibility();
  if (m_engine != nullptr) m_engine->SetDisplayMode(m_nSavedDisplayMode);
  if (m_nSaveOptions != 0 && !SaveOptions()) m_pContext->ShowMessage(kSaveFailedText, tvk::ui::MessageIcon::None);
  CDynParams& display = CDynParams::Get();
  display.simulation = 0;
  display.recording = 0;
  display.dynamicTrajectories = 0;
  display.unitTrajectoryFields = 0;
  if (static_cast<bool>(m_key->Handle())) WriteInt(*m_key, L"Sauvegarde", m_nSaveOptions);
  m_key->Close();
  m_engine.reset();  // puts the assembly back
}

CSimulationDlg* CSimulationDlg::CreateModeless(QWidget* parent)
{
  if (DialogAlreadyOpen()) return nullptr;
  auto* dialog = new CSimulationDlg(parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();
  return dialog;
}

// ---- the API of the other windows ----

void CSimulationDlg::GoToPosition(int position)
{
  if (m_nRecording != 0 || m_bFrameLock) return;  // a collision message holds the frame
  m_nPosition = std::clamp(position, 0, std::max(0, m_nLast));
  ShowFrame(false);
}

void CSimulationDlg::AddPositionListener(std::function<void(int)> listener)
{
  if (listener) m_listeners.push_back(std::move(listener));
}

void CSimulationDlg::AddPage(QWidget* page, const QString& title)
{
  if (page == nullptr) return;
  // Before the collision message when one is shown.
  const int at = m_message != nullptr ? m_tabs->indexOf(m_message) : m_tabs->count();
  m_tabs->insertTab(at, page, title);
}

void CSimulationDlg::SetAviPage(QWidget* page)
{
  if (page == nullptr) return;
  const int current = m_tabs->currentIndex();
  m_tabs->removeTab(kTabAvi);
  delete m_avi;
  m_avi = page;
  m_aviPage = dynamic_cast<CSimAviDlg*>(page);
  m_tabs->insertTab(kTabAvi, page, QStringLiteral("Fichiers AVI"));
  m_tabs->setCurrentIndex(current);
  m_bAviPage = true;
  UpdateAviTab();
}

// ---- the loop ----

double CSimulationDlg::Now()
{
  if (m_clock) return m_clock();
  return m_timer.GetElapsed();
}

void CSimulationDlg::LoopTurn()
{
  if (m_bStop) return;
  if (m_bPaused) {
    m_loop.start(kPausedPoll);
    return;
  }
  const double now = Now();
  if (now >= m_deadline) {
    m_deadline = now + FrameDelay(m_nSpeed);
    ShowFrame(true);
    if (m_bStop || m_bPaused) {
      if (!m_bStop) m_loop.start(kPausedPoll);
      return;
    }
  }
  // The rest of the frame: the timer's milliseconds, then turns of the event loop until the
  // clock reaches the deadline.
  const double wait = m_deadline - Now();
  m_loop.start(wait > 1000.0 ? static_cast<int>(wait / 1000.0) : 0);
}

int CSimulationDlg::ShowFrame(bool advance)
{
  if (m_bFrameLock) return 1;
  m_bFrameLock = true;
  if (advance) {
    if (m_nReverse == 0) {
      m_nPosition = m_nPosition + m_nIncrement <= m_nLast ? m_nPosition + m_nIncrement : 0;
    } else {
      m_nPosition = m_nPosition - m_nIncrement > 0 ? m_nPosition - m_nIncrement : m_nLast;
    }
  }
  ShowPositionText();
  ModelContextScope scope(*m_pContext);
  const int shown = m_engine->ShowPosition(m_nPosition, COptions::GetSimulationVsTime() == 0 ? 1 : 0);
  if (shown == -1) {
    m_bFrameLock = false;
    return 1;
  }
  for (const auto& listener : m_listeners) listener(shown - 1);
  std::wstring text;
  if (m_nRecording == 0 && m_bCollisionTesting && m_engine->CheckCollision(text) != 0) {
    ShowCollision(text);
    return 0;  // locked until the message is closed
  }
  m_bFrameLock = false;
  return 1;
}

void CSimulationDlg::ShowCollision(const std::wstring& text)
{
  OnPause();
  if (m_message != nullptr) {
    m_tabs->removeTab(m_tabs->indexOf(m_message));
    m_message->deleteLater();
  }
  m_message = new CSimMsgDlg(this, m_tabs);
  m_message->SetText(text);
  const int index = m_tabs->addTab(m_message, QStringLiteral("Message"));
  m_bSavedExpansion = IsExpanded();
  m_nSavedTab = m_tabs->currentIndex();
  SetExpanded(true);
  m_tabs->setCurrentIndex(index);
  ShowPlayerButtons(false);
  m_picture->setVisible(true);
  m_picture->Play();
}

void CSimulationDlg::CloseCollisionMessage()
{
  m_picture->Stop();
  m_picture->setVisible(false);
  ShowPlayerButtons(true);
  SetExpanded(m_bSavedExpansion);
  m_tabs->setCurrentIndex(m_nSavedTab);
  if (m_message != nullptr) {
    m_tabs->removeTab(m_tabs->indexOf(m_message));
    m_message->deleteLater();
    m_message = nullptr;
  }
  m_bFrameLock = false;
}

void CSimulationDlg::ShowPlayerButtons(bool show)
{
  for (CButtonST* button : m_buttons) button->setVisible(show);
  m_options->setVisible(show);
  m_position->setVisible(show);
}

// ---- buttons ----

void CSimulationDlg::SetButtonStates(ButtonState play, ButtonState pause, ButtonState stop)
{
  const std::pair<CButtonST*, ButtonState> states[] = {{m_buttons[0], play}, {m_buttons[1], pause}, {m_buttons[2], stop}};
  for (const auto& [button, state] : states) {
    button->SetCheck(state == kPushed ? 1 : 0);
    button->setEnabled(state != kDisabledReleased);
  }
}

CSimulationDlg::ButtonState CSimulationDlg::GetButtonState(int id) const
{
  for (CButtonST* button : m_buttons) {
    if (button->objectName() != QString::number(id)) continue;
    if (button->isChecked()) return kPushed;
    return button->isEnabled() ? kEnabledReleased : kDisabledReleased;
  }
  return kDisabledReleased;
}

void CSimulationDlg::OnPlay()
{
  if (m_bFrameLock && m_message != nullptr) return;
  // The recording's file first: a start refused leaves the player stopped on the page the
  // user is on ("Fichiers AVI"), with nothing of the playing state set.
  if (m_nRecording != 0 && m_aviPage != nullptr && !m_aviPage->IsStarted()) {
    // The frame count before the start: the rate may follow it when the sound is synchronised.
    m_aviPage->SetFrameCount(m_nLast / std::max(1, m_nIncrement) + 1);
    // The compressor choice runs a window of its own, in which the player may be closed.
    const QPointer<CSimulationDlg> alive(this);
    const bool started = m_aviPage->StartRecording();
    if (!alive) return;
    if (!started) {
      OnStop();
      return;
    }
    m_aviPage->CaptureFrame();  // the position shown when playing starts
  }
  m_bPlaying = true;
  m_bPaused = false;
  m_bStop = false;
  m_registration.SetAnimation(1);  // "Propriétés..." and the like unavailable while it plays
  m_tabs->setTabEnabled(kTabSelection, false);
  m_tabs->setTabEnabled(kTabAvi, false);
  m_tabs->setCurrentIndex(kTabMovement);
  EnableItem(kIdHelp, false);
  SetButtonStates(kPushed, kEnabledReleased, kEnabledReleased);
  // The loop: a first frame at once, the next ones on the timer.
  WatchEscape(true);
  m_timer.Start();
  m_deadline = Now();
  LoopTurn();
}

void CSimulationDlg::OnPause()
{
  if (m_bPaused) {
    m_bPlaying = true;
    m_bPaused = false;
    m_bStop = false;
    m_registration.SetAnimation(1);
    SetButtonStates(kPushed, kEnabledReleased, kEnabledReleased);
  } else {
    m_bPlaying = false;
    m_bPaused = true;
    m_registration.SetAnimation(0);
    m_bStop = false;
    SetButtonStates(kEnabledReleased, kPushed, kEnabledReleased);
    FinishRecording();
  }
  // Playing again, "Fichiers AVI" and Help stay disabled as Animer leaves them: the page's
  // "Générer" ticked then would show a recording that writes no frame (its file starts with
  // Animer only).
  UpdateAviTab();
  EnableItem(kIdHelp, !m_bPlaying);
  if (!m_loop.isActive() && !m_bStop) LoopTurn();
}

void CSimulationDlg::OnStop()
{
  m_bPlaying = false;
  m_bPaused = false;
  m_bStop = true;
  m_registration.SetAnimation(0);
  m_loop.stop();
  m_timer.Stop();
  WatchEscape(false);
  // The video is finished before the first position is shown again.
  FinishRecording();
  EnableItem(kIdHelp, true);
  m_tabs->setTabEnabled(kTabSelection, true);
  UpdateAviTab();
  m_nPosition = 0;
  SetButtonStates(kEnabledReleased, kDisabledReleased, kPushed);
  ShowFrame(false);
}

void CSimulationDlg::OnFirst()
{
  if (m_nRecording != 0 || m_bFrameLock) return;  // a collision message holds the frame
  m_nPosition = 0;
  ShowFrame(false);
}

void CSimulationDlg::OnLast()
{
  if (m_nRecording != 0 || m_bFrameLock) return;  // a collision message holds the frame
  m_nPosition = m_nLast;
  ShowFrame(false);
}

void CSimulationDlg::OnStepForward()
{
  if (m_nRecording != 0 || m_bFrameLock) return;  // a collision message holds the frame
  m_nPosition = m_nPosition + m_nIncrement > m_nLast ? 0 : m_nPosition + m_nIncrement;
  ShowFrame(false);
}

void CSimulationDlg::OnStepBack()
{
  if (m_nRecording != 0 || m_bFrameLock) return;  // a collision message holds the frame
  m_nPosition = m_nPosition - m_nIncrement < 0 ? m_nLast : m_nPosition - m_nIncrement;
  ShowFrame(false);
}

bool CSimulationDlg::IsExpanded() const { return m_area->isVisibleTo(this); }

void CSimulationDlg::SetExpanded(bool expanded)
{
  m_area->setVisible(expanded);
  m_options->SetCheck(expanded ? 1 : 0);
  m_options->SetTooltipText(expanded ? L"Cacher les options" : L"Afficher les options");
}

void CSimulationDlg::OnToggleOptions() { SetExpanded(!IsExpanded()); }

void CSimulationDlg::ShowPositionText()
{
  if (isMinimized()) {
    setWindowTitle(QStringLiteral("Frame %1").arg(m_nPosition));
  } else {
    m_position->setText(QString::number(m_nPosition));
  }
}

void CSimulationDlg::changeEvent(QEvent* event)
{
  if (event->type() == QEvent::WindowStateChange && m_bPlaying && !isMinimized() && !isMaximized()) {
    setWindowTitle(QString::fromStdWString(m_strCaption));
    m_position->setText(QString::number(m_nPosition));
  }
  CHelpDialog::changeEvent(event);
}

bool CSimulationDlg::OnCommand(int id)
{
  switch (id) {
    case kIdPlay: OnPlay(); return true;
    case kIdPause: OnPause(); return true;
    case kIdStop: OnStop(); return true;
    case kIdFirst: OnFirst(); return true;
    case kIdStepBack: OnStepBack(); return true;
    case kIdStepForward: OnStepForward(); return true;
    case kIdLast: OnLast(); return true;
    case kIdOk: return true;  // Enter does nothing
    case kIdCancel: OnCancel(); return true;
    default: return CHelpDialog::OnCommand(id);
  }
}

void CSimulationDlg::OnTreeCommand(std::uint32_t code, const std::vector<CTvkObject*>& selection)
{
  if (code != kCmdObjectsPicked || m_bPlaying || !IsExpanded() || m_tabs->currentIndex() != kTabSelection) return;
  ModelContextScope scope(*m_pContext);
  m_selection->TakeTreeSelection(selection);
  m_engine->SetParts(m_selection->GetReferencePartName(), m_selection->GetMovedParts(), m_selection->GetCollisionParts());
  m_engine->ShowPosition(0, 1);
}

// ---- pages ----

void CSimulationDlg::OnSelectionChanged(const std::vector<std::int32_t>& moved, const std::vector<std::int32_t>& collision)
{
  ModelContextScope scope(*m_pContext);
  m_engine->SetParts(m_selection->GetReferencePartName(), moved, collision);
  m_bCollisionTesting = collision.size() > 1;
  UpdateAviTab();
}

void CSimulationDlg::UpdateAviTab()
{
  // Recording and collision tests never run together; the page itself comes with the
  // video recording.
  m_tabs->setTabEnabled(kTabAvi, m_bAviPage && !m_bCollisionTesting && !m_bPlaying);
}

void CSimulationDlg::ApplyFrameDisplay(int parts, int links)
{
  m_nFrameParts = parts;
  m_nFrameLinks = links;
  if (m_pMechanism == nullptr || !CTvkObject::IsValid(m_pMechanism)) return;
  ModelContextScope scope(*m_pContext);
  auto apply = [](CTvkCollection& collection, const std::vector<bool>& saved, int check) {
    for (int i = 0; i < collection.GetCount() && static_cast<std::size_t>(i) < saved.size(); ++i) {
      if (CTvkObject* object = collection.GetAt(i)) object->SetVisible(check != 0 && saved[static_cast<std::size_t>(i)] ? TRUE : FALSE);
    }
  };
  apply(m_pMechanism->GetParts(), m_partsVisible, parts);
  apply(m_pMechanism->GetLinks(), m_linksVisible, links);
  m_engine->SetDisplayMode(1);
}

void CSimulationDlg::SetRecording(int recording)
{
  m_nRecording = recording;
  SetPlayerRecording(this, recording, m_normalIcon);
  if (recording == 0) m_state->setVisible(false);
}

void CSimulationDlg::FinishRecording()
{
  if (m_aviPage != nullptr && m_aviPage->IsStarted()) m_aviPage->StopRecording(m_aviPage->IsAutomatic());
}

void CSimulationDlg::EndOfRecording(bool automatic)
{
  setWindowIcon(m_normalIcon);
  if (!automatic) {
    // The file stays open while the positions go round again: the user is told to stop.
    if (m_aviPage != nullptr && m_aviPage->IsStarted()) m_state->setVisible(true);
    return;
  }
  // Called while the last frame is shown: no further frame, then the stop once it is drawn.
  m_bStop = true;
  m_loop.stop();
  QMetaObject::invokeMethod(this, [this] { OnStop(); }, Qt::QueuedConnection);
}

void CSimulationDlg::Redraw()
{
  ModelContextScope scope(*m_pContext);
  if (ICadAssembly* assembly = m_pContext->assembly) assembly->Redraw();
}

// ---- visibility ----

void CSimulationDlg::SaveVisibility()
{
  if (m_pMechanism == nullptr) return;
  m_bMechanismVisible = m_pMechanism->IsVisible();
  m_pMechanism->SetVisible(FALSE);
  auto save = [](CTvkCollection& collection, std::vector<bool>& saved, bool& collectionVisible) {
    saved.clear();
    for (int i = 0; i < collection.GetCount(); ++i) saved.push_back(collection.GetAt(i) != nullptr && collection.GetAt(i)->IsVisible());
    collectionVisible = collection.IsVisible();
    collection.SetVisible(FALSE);
  };
  save(m_pMechanism->GetParts(), m_partsVisible, m_bPartsVisible);
  save(m_pMechanism->GetLinks(), m_linksVisible, m_bLinksVisible);
  save(m_pMechanism->GetLoads(), m_loadsVisible, m_bLoadsVisible);
}

void CSimulationDlg::RestoreVisibility()
{
  if (m_pMechanism == nullptr || !CTvkObject::IsValid(m_pMechanism)) return;
  m_pMechanism->SetVisible(m_bMechanismVisible ? TRUE : FALSE);
  auto restore = [](CTvkCollection& collection, const std::vector<bool>& saved, bool collectionVisible) {
    collection.SetVisible(collectionVisible ? TRUE : FALSE);
    for (int i = 0; i < collection.GetCount() && static_cast<std::size_t>(i) < saved.size(); ++i) {
      if (CTvkObject* object = collection.GetAt(i)) object->SetVisible(saved[static_cast<std::size_t>(i)] ? TRUE : FALSE);
    }
  };
  restore(m_pMechanism->GetParts(), m_partsVisible, m_bPartsVisible);
  restore(m_pMechanism->GetLinks(), m_linksVisible, m_bLinksVisible);
  restore(m_pMechanism->GetLoads(), m_loadsVisible, m_bLoadsVisible);
}

// ---- settings ----

void CSimulationDlg::LoadOptions()
{
  if (!static_cast<bool>(m_key->Handle())) return;
  CDynParams& display = CDynParams::Get();
  ReadInt(*m_key, L"Incrément", m_nIncrement);
  ReadInt(*m_key, L"Vitesse animation", m_nSpeed);
  m_nSpeed = std::clamp(m_nSpeed, 0, 1000);
  ReadInt(*m_key, L"Inverse", m_nReverse);
  ReadInt(*m_key, L"Sauvegarde", m_nSaveOptions);
  ReadInt(*m_key, L"affichage dynamique trajectoires", display.dynamicTrajectories);
  ReadInt(*m_key, L"champ unitaire trajectoires", display.unitTrajectoryFields);
  ReadInt(*m_key, L"champs trajectoires seuls", display.trajectoryFieldsOnly);
  ReadInt(*m_key, L"affichage champs trajectoires", display.trajectoryFieldsShown);
  ReadInt(*m_key, L"delai auto repeat", display.repeatInterval);
  ReadInt(*m_key, L"auto repeat progressif", display.progressiveRepeat);
  ReadInt(*m_key, L"animation repères pièces", m_nFrameParts);
  ReadInt(*m_key, L"animation repères liaisons", m_nFrameLinks);
}

bool CSimulationDlg::SaveOptions()
{
  if (!static_cast<bool>(m_key->Handle())) return false;
  const CDynParams& display = CDynParams::Get();
  m_movement->GetFrameChecks(m_nFrameParts, m_nFrameLinks);
  const std::pair<const wchar_t*, int> values[] = {
      {L"Incrément", m_nIncrement},
      {L"Vitesse animation", m_nSpeed},
      {L"Inverse", m_nReverse},
      {L"affichage dynamique trajectoires", display.dynamicTrajectories},
      {L"champ unitaire trajectoires", display.unitTrajectoryFields},
      {L"champs trajectoires seuls", display.trajectoryFieldsOnly},
      {L"affichage champs trajectoires", display.trajectoryFieldsShown},
      {L"delai auto repeat", display.repeatInterval},
      {L"auto repeat progressif", display.progressiveRepeat},
      {L"animation repères pièces", m_nFrameParts},
      {L"animation repères liaisons", m_nFrameLinks},
  };
  bool written = true;
  for (const auto& [name, value] : values) written = WriteInt(*m_key, name, value) && written;
  if (m_aviPage != nullptr) written = m_aviPage->SaveOptions(*m_key) && written;
  return written;
}

// ---- closing ----

void CSimulationDlg::OnEscape()
{
  if (!m_bStop) {
    OnStop();
    return;
  }
  OnCancel();
}

void CSimulationDlg::OnCancel()
{
  // A recording in progress is finished as Stop finishes it (asked, or kept when automatic)
  // before the window goes.
  FinishRecording();
  m_nPosition = 0;
  m_bCollisionTesting = false;
  m_bStop = true;
  m_loop.stop();
  m_bClosing = true;
  WatchEscape(false);
  close();
}

void CSimulationDlg::reject()
{
  // Closing the window ends the player as its title bar's cross does: through the stop, so
  // that a recording in progress is finished or given up by the user, never dropped.
  close();
}

void CSimulationDlg::closeEvent(QCloseEvent* event)
{
  if (!m_bClosing) {
    // The assembly at the start of the study, relative to the frame.
    ModelContextScope scope(*m_pContext);
    std::wstring frame;
    if (m_pMechanism != nullptr && CTvkObject::IsValid(m_pMechanism) && m_pMechanism->GetParts().GetCount() > 0 &&
        m_pMechanism->GetParts().GetAt(0) != nullptr) {
      frame = m_pMechanism->GetParts().GetAt(0)->GetName();
    }
    m_engine->SetParts(frame, m_selection->GetMovedParts(), m_selection->GetCollisionParts());
    m_engine->ShowPosition(0, 1);
    OnStop();
  }
  m_bStop = true;
  m_loop.stop();
  event->accept();
}

void CSimulationDlg::WatchEscape(bool on)
{
  if (on == m_bWatchingEscape || QCoreApplication::instance() == nullptr) return;
  if (on) QCoreApplication::instance()->installEventFilter(this);
  else QCoreApplication::instance()->removeEventFilter(this);
  m_bWatchingEscape = on;
}

bool CSimulationDlg::EscapeIsAnotherWindows() const
{
  // A menu open (the tree's context menu) or a modal window over the player takes its own
  // Escape: the menu closes, the window is cancelled, and the player plays on.
  if (QApplication::activePopupWidget() != nullptr) return true;
  const QWidget* modal = QApplication::activeModalWidget();
  return modal != nullptr && modal != this;
}

bool CSimulationDlg::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::KeyPress && !m_bStop && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
      !EscapeIsAnotherWindows()) {
    ModelContextScope scope(*m_pContext);
    OnStop();
    return true;
  }
  return CHelpDialog::eventFilter(watched, event);
}

void CSimulationDlg::keyPressEvent(QKeyEvent* event)
{
  ModelContextScope scope(*m_pContext);
  switch (event->key()) {
    case Qt::Key_Escape: OnEscape(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: return;
    default: CHelpDialog::keyPressEvent(event);
  }
}

}  // namespace torvik_10102006
