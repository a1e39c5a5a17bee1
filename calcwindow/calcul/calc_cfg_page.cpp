// The calculation window's editing of the current study and its run, one position per turn
// of the event loop so that the window and the CAD view keep reacting.
#include "calcwindow/calcul/calc_cfg_page.h"

#include "calcwindow/calcul/calc_cfg_shared.h"
#include "calcwindow/calcul/calcul_info_page.h"
#include "calcwindow/calcul/dialog_units.h"
#include "calcwindow/calcul/export_pages.h"
#include "calcwindow/calcul/grid_message_box.h"
#include "calcwindow/calcul/grids.h"
#include "calcwindow/calcul/icon_button.h"
#include "calcwindow/calcul/solver_choices.h"
#include "calcwindow/calcul/parameter_file.h"
#include "calcwindow/calcul/placement.h"
#include "calcwindow/calcul/texts.h"
#include "numeric_controls/control_id.h"
#include "numeric_controls/control_message.h"
#include "numeric_controls/double_edit.h"
#include "numeric_controls/error_list_dialog.h"
#include "numeric_controls/field_check.h"
#include "numeric_controls/inplace_edit.h"
#include "numeric_controls/progress_ctrl_ex.h"
#include "platform/help/help_service.h"
#include "platform/settings/settings.h"
#include "platform/texts/encoding.h"
#include "platform/ui/message_service.h"
#include "platform/ui/picture_font.h"
#include "shared/controls/buttonst.h"
#include "shared/ini/inifile.h"
#include "shared/pictures/pictures.h"

#include <QDialogButtonBox>
#include <QApplication>
#include <QGuiApplication>
#include <QStyleFactory>
#include <QWindow>

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QCloseEvent>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QShowEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <dlfcn.h>
#include <filesystem>
#include <vector>

namespace kinomat {
CalcSeams& Seams()
{
  static CalcSeams seams;
  return seams;
}
int RunDialog(QDialog& dialog) { return Seams().runDialog ? Seams().runDialog(dialog) : dialog.exec(); }
QAction* PopupMenu(QMenu& menu, const QPoint& at) { return Seams().popupMenu ? Seams().popupMenu(menu, at) : menu.exec(at); }

namespace {

/// A setting kept as a 4-byte binary int32; the default when absent or of another size.
int ReadBinaryInt(const wchar_t* name, int fallback)
{
  const auto bytes = tvk::settings::GetBinary(tvk::settings::Scope::User, CCalculCfgPage::kSettingsKey, name);
  if (!bytes || bytes->size() != 4) return fallback;
  return static_cast<int>(static_cast<std::uint32_t>((*bytes)[0]) | static_cast<std::uint32_t>((*bytes)[1]) << 8 |
                          static_cast<std::uint32_t>((*bytes)[2]) << 16 | static_cast<std::uint32_t>((*bytes)[3]) << 24);
}
void WriteBinaryInt(const wchar_t* name, int value)
{
  const auto v = static_cast<std::uint32_t>(value);
  const std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                        static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
  // Written only when it changed: each write rewrites the user's settings file, before every run.
  if (tvk::settings::GetBinary(tvk::settings::Scope::User, CCalculCfgPage::kSettingsKey, name) == bytes) return;
  tvk::settings::SetBinary(tvk::settings::Scope::User, CCalculCfgPage::kSettingsKey, name, bytes);
}

/// The tooltip delays of the menu, in command order ("Immédiat" .. "Pas d'affichage").
constexpr int kTooltipDelays[] = {20, 250, 500, 1000, 1500, -1};
constexpr const char* kTooltipDelayTexts[] = {"Immédiat", "250 ms", "500 ms", "1 s", "1.5 s", "Pas d'affichage"};
/// The cursor delays of the menu, in command order.
constexpr int kCursorDelays[] = {0, 10, 20, 30, 40, 50};
constexpr const char* kCursorDelayTexts[] = {"0 ms", "10 ms", "20 ms", "30 ms", "40 ms", "50 ms"};

/// Alt and Control both held now.
bool AltAndControlHeld()
{
  const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
  return held.testFlag(Qt::AltModifier) && held.testFlag(Qt::ControlModifier);
}

/// A file of the installation folder (the machine setting "DLLPath"), else its bare name.
std::filesystem::path InstallationFile(const char* name)
{
  const auto folder = tvk::settings::GetString(tvk::settings::Scope::Machine,
                                               L"Software\\Brano\\Torvik SolidWorks\\v13\\Home", L"DLLPath");
  std::filesystem::path file = name;
  if (folder && !folder->empty()) file = tvk::WidePath(*folder) / file;
  return file;
}
/// The product's help file.
std::filesystem::path HelpFile() { return InstallationFile("tvksolid.hlp"); }

/// The study tabs' pictures (image list 3050: a blue tile numbered from 1; tab i shows image
/// i, past the ninth the ninth).
QIcon StudyTabIcon(int index)
{
  const QList<QPixmap> images = pictures::ImageList(pictures::PictureOwner::Kinomat, 3050);
  return QIcon(images.at(std::clamp(index, 0, static_cast<int>(images.size()) - 1)));
}

/// The grid tabs' pictures (image list 3051): image 0 a turning arrow (driven motions), image 1
/// an anchor block (hyperstatic components).
QIcon GridTabIcon(int index) { return QIcon(pictures::ImageList(pictures::PictureOwner::Kinomat, 3051).at(index)); }

constexpr int kStaticKind = 2;
constexpr int kMixedKind = 3;
constexpr double kMaxDuration = 1e100;
constexpr int kMaxPositions = 100000;
/// The smallest values the edits' own range checks accept: a run of no position, or over no
/// time, begins and ends the calculation without asking for a position.
constexpr int kLeastPositions = 0;
constexpr double kLeastDuration = 0.0;
}  // namespace

QString Q(const std::wstring& text) { return QString::fromStdWString(text); }
QString QText(std::uint32_t id) { return Q(Text(id)); }

int RunModal(QDialog& dialog) { return RunDialog(dialog); }

/// The list of warnings or problems under its heading, with the messages' help file. The
/// items, allocated with new, are the dialog's: it deletes them and leaves the array empty.
void ShowErrorList(QWidget* owner, std::uint32_t heading, std::vector<CErrorItem*>& items)
{
  CDlgGlobalErrors dialog(owner);
  dialog.SetLabel(Text(heading));
  dialog.SetHelpFile(tvk::PathText(InstallationFile(CCalculCfgPage::kErrorsHelpFile)));
  dialog.SetError(&items);
  RunDialog(dialog);
}

std::string UsePictureLook()
{
  const std::string error = tvk::ui::PinPictureFont();
  if (!error.empty()) return error;
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSize(9);
  font.setHintingPreference(QFont::PreferNoHinting);
  QApplication::setFont(font);
  return {};
}

void SizeForPicture(QWidget& window)
{
  window.resize(780, 530);
  QApplication::processEvents();
}

void ShowHelpTopic(const wchar_t* topic)
{
  tvk::help::HelpRequest request;
  request.helpFile = HelpFile();
  request.topic = topic;
  tvk::help::CurrentHelpService()->Show(request);
}

CalcSeams SetCalcSeams(CalcSeams seams)
{
  CalcSeams previous = Seams();
  Seams() = std::move(seams);
  return previous;
}

}  // namespace kinomat

using kinomat::QText;

const wchar_t* const CCalculCfgPage::kSettingsKey = L"Software\\Brano\\Torvik SolidWorks\\Options\\Calcul";

CCalculCfgPage::CCalculCfgPage(CCondition* condition, void* solverModule, QWidget* parent)
    : QDialog(parent), m_condition(condition), m_solverModule(solverModule)
{
  kinomat::SetControlId(this, IDD);
  setWindowTitle(QText(kinomat::IDS_CAPTION));
  setModal(false);
  m_setValeurPrm = reinterpret_cast<SetParameterFunction>(SolverExport("set_valeur_prm"));
  m_cursorDrive.SetSetter(m_setValeurPrm);
  BuildControls();
  ReadSettings();
  m_turn.setInterval(0);
  connect(&m_turn, &QTimer::timeout, this, &CCalculCfgPage::OnRunTurn);
  RefreshStudy();
  EnableControls(true);
  RestoreWindowPlacement();
}

void CCalculCfgPage::SaveWindowPlacement() { kinomat::WritePlacement(kSettingsKey, L"MainWindow Placement", *this); }

bool CCalculCfgPage::RestoreWindowPlacement()
{
  const auto placement = kinomat::ReadPlacement(kSettingsKey, L"MainWindow Placement");
  if (!placement) return false;
  kinomat::ApplyPlacement(*this, *placement, false);
  return true;
}

CCalculCfgPage::~CCalculCfgPage()
{
  // A study name still being typed loses its focus while the dialog below is destroyed: its
  // end must not reach this window, already gone by then.
  m_nameEditor->disconnect(this);
  EndRunNow();
  DestroyPilotingWindow();
  SaveWindowPlacement();
  if (!m_bClosed && m_condition != nullptr) {
    m_bClosed = true;
    m_condition->CloseCalculation();
  }
}

void CCalculCfgPage::BuildControls()
{
  // Each an icon button with its tooltip, its icon (the same when pressed) and its disabled
  // icon, and the hand cursor.
  auto button = [this](int id, std::uint32_t tip, int icon, int disabledIcon, bool checkable = false) {
    CButtonST* b = kinomat::WithHandCursor(kinomat::IconButton(this, QText(tip), id, icon, icon, disabledIcon));
    b->setCheckable(checkable);
    return b;
  };
  m_studyTabs = kinomat::Identified(new QTabBar(this), IDC_STUDY_TABS);
  m_studyTabs->setExpanding(false);  // one row of study tabs from the left
  m_nameEditor = kinomat::Identified(new QLineEdit(m_studyTabs), IDC_STUDY_NAME);
  m_nameEditor->hide();
  m_gridTabs = kinomat::Identified(new QTabWidget(this), IDC_GRID_TABS);
  m_gridTabs->setTabPosition(QTabWidget::South);
  m_gridTabs->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_gridTabs->tabBar(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // Only on the selected tab.
    if (m_gridTabs->tabBar()->tabAt(at) == m_gridTabs->currentIndex()) {
      m_gridTabs->tabBar()->setFocus(Qt::MouseFocusReason);
      ShowGridTabMenu(m_gridTabs->tabBar()->mapToGlobal(at));
    }
  });
  // The grid of the tab chosen shows and takes the keyboard.
  connect(m_gridTabs, &QTabWidget::currentChanged, this, [this](int index) {
    if (QWidget* grid = m_gridTabs->widget(index); grid != nullptr) grid->setFocus(Qt::TabFocusReason);
  });
  m_motions = new CCineGridCtrl(this);
  m_motions->SetCondition(m_condition);
  m_hypers = new CStatGridCtrl(this);
  m_hypers->SetCondition(m_condition);
  for (CCineGridCtrl* grid : {static_cast<CCineGridCtrl*>(m_motions), static_cast<CCineGridCtrl*>(m_hypers)}) {
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& at) {
      // Only over a cell.
      if (grid->itemAt(at) != nullptr) ShowGridMenu(grid->viewport()->mapToGlobal(at));
    });
  }
  m_kindBox = kinomat::Identified(new QComboBox(this), IDC_KIND);
  m_positions = kinomat::Identified(new CIntegerEdit(this), IDC_POSITIONS);
  m_positions->SetUnit(kinomat::Text(kinomat::IDS_UNIT_POSITIONS));
  m_duration = kinomat::Identified(new CDoubleEdit(this), IDC_DURATION);
  m_duration->SetUnit(kinomat::Text(kinomat::IDS_UNIT_SECONDS));
  // A study runs 0 positions or more, over a time of 0 or more in the timed kinds.
  kinomat::SetField(m_positions, kinomat::FieldNameOfLabel(kinomat::Text(kinomat::IDS_POSITIONS_LABEL)),
                    {static_cast<double>(kinomat::kLeastPositions), static_cast<double>(kinomat::kMaxPositions)});
  kinomat::SetField(m_duration, kinomat::FieldNameOfLabel(kinomat::Text(kinomat::IDS_DURATION_LABEL)),
                    {kinomat::kLeastDuration, kinomat::kMaxDuration});
  m_durationLabel = kinomat::Identified(new QLabel(QText(kinomat::IDS_DURATION_LABEL), this), IDC_DURATION_LABEL);
  m_comment = kinomat::Identified(new QPlainTextEdit(this), IDC_COMMENT);
  m_progress = kinomat::Identified(new CProgressCtrlEx(this), IDC_PROGRESS);
  m_progress->hide();
  // The bar's place in the buttons' row stays while it is hidden: nothing moves when a run
  // starts or ends.
  m_progress->setFixedSize(kinomat::DialogUnitsToPixels(*this, 116, 17));
  QSizePolicy keepPlace = m_progress->sizePolicy();
  keepPlace.setRetainSizeWhenHidden(true);
  m_progress->setSizePolicy(keepPlace);
  // Wide enough for every grid's headings whole, whatever the buttons' row asks.
  setMinimumWidth(780);
  m_helpButton = button(IDC_HELP, kinomat::IDS_TIP_HELP, 3058, 3059);
  m_analysisButton = button(IDC_ANALYSIS, kinomat::IDS_TIP_ANALYSIS, 3031, 3036);
  m_animationButton = button(IDC_ANIMATION, kinomat::IDS_TIP_ANIMATION, 3048, 3049, true);
  m_runButton = button(IDC_RUN, kinomat::IDS_TIP_RUN, 3042, 3043);
  m_pauseButton = button(IDC_PAUSE, kinomat::IDS_TIP_PAUSE, 3040, 3041, true);
  m_stopButton = button(IDC_STOP, kinomat::IDS_TIP_STOP, 3035, 3045);
  m_closeButton = button(IDC_CLOSE, kinomat::IDS_TIP_CLOSE, 3033, 3037);

  auto* fields = new QGridLayout;
  fields->addWidget(new QLabel(QText(kinomat::IDS_KIND_LABEL), this), 0, 0);
  fields->addWidget(m_kindBox, 0, 1);
  fields->addWidget(new QLabel(QText(kinomat::IDS_POSITIONS_LABEL), this), 1, 0);
  fields->addWidget(m_positions, 1, 1);
  fields->addWidget(m_durationLabel, 2, 0);
  fields->addWidget(m_duration, 2, 1);
  fields->addWidget(new QLabel(QText(kinomat::IDS_COMMENT_LABEL), this), 0, 2);
  fields->addWidget(m_comment, 1, 2, 2, 1);
  auto* buttons = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{m_helpButton, m_analysisButton, m_animationButton, m_runButton,
                                                     m_pauseButton, m_stopButton, m_progress}) {
    buttons->addWidget(w);
  }
  buttons->addStretch();
  buttons->addWidget(m_closeButton);
  auto* main = new QVBoxLayout(this);
  main->addWidget(m_studyTabs);
  main->addWidget(m_gridTabs);
  main->addLayout(fields);
  main->addLayout(buttons);

  connect(m_studyTabs, &QTabBar::currentChanged, this, &CCalculCfgPage::OnStudyTabChanged);
  connect(m_studyTabs, &QTabBar::tabBarDoubleClicked, this, [this](int) { BeginRenameStudy(); });
  m_studyTabs->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_studyTabs, &QTabBar::customContextMenuRequested, this, [this](const QPoint& at) {
    if (kinomat::AltAndControlHeld()) {
      ShowSolverData();
      return;
    }
    ShowStudyMenu(m_studyTabs->mapToGlobal(at));
  });
  m_nameEditor->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_nameEditor, &QWidget::customContextMenuRequested, this, [this](const QPoint&) {
    if (kinomat::AltAndControlHeld()) ShowSolverData();
  });
  connect(m_nameEditor, &QLineEdit::editingFinished, this, &CCalculCfgPage::OnRenameFinished);
  connect(m_kindBox, qOverload<int>(&QComboBox::activated), this, &CCalculCfgPage::OnKindChosen);
  connect(m_runButton, &QPushButton::clicked, this, &CCalculCfgPage::RunCalculation);
  connect(m_stopButton, &QPushButton::clicked, this, &CCalculCfgPage::StopCalculation);
  connect(m_pauseButton, &QPushButton::toggled, this, [this](bool paused) {
    if (!m_run) return;
    m_run->SetPaused(paused);
    // A paused run waits without turning: nothing is computed until it is unchecked. The
    // bar shows at once where it stopped.
    if (paused) {
      m_turn.stop();
      DrawProgress(true);
    } else {
      m_turn.start(0);
    }
  });
  connect(m_animationButton, &QPushButton::toggled, this, [this](bool on) { m_nSimulate = on ? 1 : 0; });
  connect(m_closeButton, &QPushButton::clicked, this, &CCalculCfgPage::close);
  connect(m_analysisButton, &QPushButton::clicked, this, &CCalculCfgPage::ShowAnalysis);
  connect(m_helpButton, &QPushButton::clicked, this, &CCalculCfgPage::ShowHelp);
  for (CCineGridCtrl* grid : {static_cast<CCineGridCtrl*>(m_motions), static_cast<CCineGridCtrl*>(m_hypers)}) {
    connect(grid, &CCineGridCtrl::cellEdited, this,
            [this] { ShowGridWarnings(kinomat::IDS_LAST_OPERATION_EVENTS); });
  }
}

void CCalculCfgPage::ShowHelp() { kinomat::ShowHelpTopic(kHelpTopic); }

void CCalculCfgPage::ShowSolverData() { m_condition->CallSolverFunction("affiche_donnees"); }

void CCalculCfgPage::ApplySelectedLink()
{
  auto* grid = qobject_cast<CCineGridCtrl*>(m_gridTabs->currentWidget());
  if (grid == nullptr) return;
  bool any = false;
  for (QTableWidgetItem* cell : grid->selectedItems()) any = any || cell->column() == 1;
  std::wstring name;
  if (!any || !m_condition->GetSelectedLinkName(name)) return;
  grid->ApplyLinkToSelection(name);
  ShowGridWarnings(kinomat::IDS_LAST_OPERATION_EVENTS);
}

void CCalculCfgPage::ShowGridWarnings(std::uint32_t heading)
{
  std::vector<std::wstring> texts = m_motions->TakeWarnings();
  for (auto& text : m_hypers->TakeWarnings()) texts.push_back(std::move(text));
  if (texts.empty()) return;
  std::vector<CErrorItem*> list;
  for (const auto& text : texts) list.push_back(new CErrorItem(text, 0, -1));
  kinomat::ShowErrorList(this, heading, list);
}

void CCalculCfgPage::ReadSettings()
{
  m_nTooltipDelay = kinomat::ReadBinaryInt(L"Tooltip delay", 1000);
  m_nSimulate = kinomat::ReadBinaryInt(L"Simulate", 0) != 0 ? 1 : 0;
  m_bTimerEnabled = kinomat::ReadBinaryInt(L"Timer enabled", 0) != 0;
  m_nCursorDelay = kinomat::ReadBinaryInt(L"Cursor delay", 30);
  m_animationButton->setChecked(m_nSimulate != 0);
  ApplyTooltipDelay();
  m_positions->SetStyle(CTTEdit::kBalloonStyle);
  m_duration->SetStyle(CTTEdit::kBalloonStyle);
}

void CCalculCfgPage::ApplyTooltipDelay()
{
  m_positions->SetDelay(m_nTooltipDelay);
  m_duration->SetDelay(m_nTooltipDelay);
  m_motions->SetEditDelay(m_nTooltipDelay);
  m_hypers->SetEditDelay(m_nTooltipDelay);
}

void CCalculCfgPage::SaveStudySettings()
{
  StoreStudySettings();
  m_condition->SaveConditions();
  kinomat::WriteBinaryInt(L"Tooltip delay", m_nTooltipDelay);
  kinomat::WriteBinaryInt(L"Simulate", m_nSimulate);
  kinomat::WriteBinaryInt(L"Cursor delay", m_nCursorDelay);
}

bool CCalculCfgPage::OnCommand(int id)
{
  if (m_run) return false;
  if (id >= ID_TOOLTIP_IMMEDIATE && id < ID_TOOLTIP_IMMEDIATE + 6) {
    m_nTooltipDelay = kinomat::kTooltipDelays[id - ID_TOOLTIP_IMMEDIATE];
    ApplyTooltipDelay();
    return true;
  }
  if (id >= ID_CURSOR_DELAY_0 && id < ID_CURSOR_DELAY_0 + 6) {
    m_nCursorDelay = kinomat::kCursorDelays[id - ID_CURSOR_DELAY_0];
    return true;
  }
  switch (id) {
    case ID_ADD_STUDY:
      if (!StudySettingsRead()) return true;
      StoreStudySettings();
      if (m_condition->DuplicateStudy()) {
        RefreshStudy();
        BeginRenameStudy();
      }
      return true;
    case ID_DELETE_STUDY: {
      const auto* study = m_condition->GetCurrentStudy();
      const std::wstring name = study != nullptr ? study->name : m_studyTabs->tabText(m_studyTabs->currentIndex()).toStdWString();
      if (Say(L"Supprimer l'étude <" + name + L"> ?", 0, tvk::ui::ButtonYes | tvk::ui::ButtonNo, kConfirmation) == tvk::ui::ButtonYes &&
          m_condition->DeleteStudy()) {
        RefreshStudy();
      }
      return true;
    }
    case ID_TEST_MOBILITY:
      TestMobility();
      return true;
    case ID_SUGGEST_MOBILITY:
      SuggestMobilityChoices(true);
      return true;
    case ID_TEST_HYPER:
      TestHyperstatism();
      return true;
    case ID_SUGGEST_HYPER:
      SuggestHyperstaticChoices(true);
      return true;
    case ID_RENAME_STUDY:
      BeginRenameStudy();
      return true;
    case ID_RESTORE_STUDIES:
      if (Say(L"Les modifications depuis la dernière sauvegarde seront perdues, continuer ?", 0,
              tvk::ui::ButtonYes | tvk::ui::ButtonNo, kConfirmation) != tvk::ui::ButtonYes) {
        return true;
      }
      if (m_condition->LoadConditionsIfPresent()) {
        RefreshStudy();
      } else {
        Say(L"Impossible de lire le fichier !", 0);
      }
      return true;
    case ID_SAVE_STUDIES:
      if (StudySettingsRead()) SaveStudySettings();
      return true;
    case ID_TOGGLE_SIMULATION:
      m_animationButton->setChecked(m_nSimulate == 0);
      return true;
    case ID_TREE_SELECTION:
      ApplySelectedLink();
      return true;
    default:
      return false;
  }
}

void CCalculCfgPage::ShowStudyMenu(const QPoint& screenPoint)
{
  QMenu menu(this);
  auto add = [&](QMenu& into, const char* text, int id, bool checked = false) {
    QAction* action = into.addAction(QString::fromUtf8(text));
    action->setData(id);
    if (checked) {
      action->setCheckable(true);
      action->setChecked(true);
    }
  };
  add(menu, "Ajouter un scénario", ID_ADD_STUDY);
  add(menu, "Renommer le scénario", ID_RENAME_STUDY);
  if (m_studyTabs->count() > 1) add(menu, "Supprimer le scénario...", ID_DELETE_STUDY);
  add(menu, "Restaurer les scénarios...", ID_RESTORE_STUDIES);
  add(menu, "Sauvegarder les scénarios", ID_SAVE_STUDIES);
  menu.addSeparator();
  add(menu, "Animation simultanée", ID_TOGGLE_SIMULATION, m_nSimulate != 0);
  QMenu* tips = menu.addMenu(QStringLiteral("Affichage infobulle"));
  const int* tip = std::find(std::begin(kinomat::kTooltipDelays), std::end(kinomat::kTooltipDelays), m_nTooltipDelay);
  if (tip == std::end(kinomat::kTooltipDelays)) tip = std::end(kinomat::kTooltipDelays) - 1;
  for (int i = 0; i < 6; ++i) {
    add(*tips, kinomat::kTooltipDelayTexts[i], ID_TOOLTIP_IMMEDIATE + i, tip == kinomat::kTooltipDelays + i);
  }
  QMenu* cursor = menu.addMenu(QStringLiteral("Temporisation curseur"));
  const int* delay = std::find(std::begin(kinomat::kCursorDelays), std::end(kinomat::kCursorDelays), m_nCursorDelay);
  if (delay == std::end(kinomat::kCursorDelays)) delay = std::begin(kinomat::kCursorDelays);
  for (int i = 0; i < 6; ++i) {
    add(*cursor, kinomat::kCursorDelayTexts[i], ID_CURSOR_DELAY_0 + i, delay == kinomat::kCursorDelays + i);
  }
  QAction* chosen = kinomat::PopupMenu(menu, screenPoint);
  if (chosen != nullptr && chosen->isEnabled()) OnCommand(chosen->data().toInt());
}

void CCalculCfgPage::ShowAnalysis()
{
  CCalculInfoPage dialog(this);
  dialog.Fill(m_condition);
  dialog.SetSingleButton();
  kinomat::RunDialog(dialog);
}

bool CCalculCfgPage::ShowStartAnalysis()
{
  if (!CCalculInfoPage::ShowAtStart()) return true;
  CCalculInfoPage dialog(this);
  dialog.Fill(m_condition);
  return kinomat::RunDialog(dialog) == QDialog::Accepted;
}

void CCalculCfgPage::ShowGridMenu(const QPoint& screenPoint)
{
  QMenu menu(this);
  menu.addAction(QString::fromUtf8("Export de paramètres"))->setData(ID_EXPORT_PARAMETERS);
  QAction* chosen = kinomat::PopupMenu(menu, screenPoint);
  if (chosen != nullptr && chosen->data().toInt() == ID_EXPORT_PARAMETERS) ExportParameters();
}

void CCalculCfgPage::ExportParameters()
{
  const std::wstring path = m_condition->GetStudyPath() + L".ini";
  CIniFile file(path);
  const std::vector<kinomat::DofPage> pages = kinomat::ReadDofPages(*m_condition, file);
  const std::vector<kinomat::LoadItem> loads = kinomat::ReadLoadItems(*m_condition, file);
  if (pages.empty() && loads.empty()) return;
  QDialog sheet(this);
  sheet.setWindowTitle(QString::fromUtf8("Export de paramètres"));
  auto* tabs = new QTabWidget(&sheet);
  std::vector<CConfigPage*> dofs;
  for (const auto& page : pages) {
    dofs.push_back(new CConfigPage(page, tabs));
    tabs->addTab(dofs.back(), QStringLiteral("DDL #%1").arg(page.index + 1));
  }
  CItemsPage* items = nullptr;
  if (!loads.empty()) {
    items = new CItemsPage(loads, m_condition->GetImageList(), tabs);
    tabs->addTab(items, QStringLiteral("Efforts"));
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &sheet);
  // OK takes the pages only when every bound typed can be read: the first one that cannot
  // is named, its page shown and the sheet stays open.
  connect(buttons, &QDialogButtonBox::accepted, &sheet, [&sheet, tabs, &dofs] {
    for (CConfigPage* page : dofs) {
      const std::wstring refusal = kinomat::CheckFields(*page);
      if (refusal.empty()) continue;
      tabs->setCurrentWidget(page);
      kinomat::Say(refusal, tvk::ui::MessageIcon::Error);
      return;
    }
    sheet.accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, &sheet, &QDialog::reject);
  auto* layout = new QVBoxLayout(&sheet);
  layout->addWidget(tabs);
  layout->addWidget(buttons);
  if (kinomat::RunDialog(sheet) != QDialog::Accepted) return;
  std::vector<kinomat::DofPage> chosen;
  for (CConfigPage* page : dofs) chosen.push_back(page->GetPage());
  const std::vector<kinomat::LoadItem> checked = items != nullptr ? items->GetItems() : loads;
  std::wstring reason;
  if (!kinomat::WriteParameters(file, chosen, checked, &reason)) {
    kinomat::Say(L"Impossible d'écrire le fichier de paramètres " + path + (reason.empty() ? L"" : L" : " + reason),
                 tvk::ui::MessageIcon::None);
  }
}

void* CCalculCfgPage::SolverExport(const char* name) const
{
  return m_solverModule != nullptr ? dlsym(m_solverModule, name) : nullptr;
}

unsigned int CCalculCfgPage::Say(const std::wstring& text, int icon, unsigned int buttons, const wchar_t* caption)
{
  return kinomat::Say(text, static_cast<tvk::ui::MessageIcon>(icon), buttons, caption);
}

void CCalculCfgPage::ShowGridTabMenu(const QPoint& screenPoint)
{
  const bool hyper = m_gridTabs->currentWidget() == m_hypers;
  QMenu menu(this);
  menu.setTitle(hyper ? QString::fromUtf8("Hyperstaticités") : QString::fromUtf8("Mobilités"));
  menu.addAction(hyper ? QString::fromUtf8("Tester l'hyperstaticité") : QString::fromUtf8("Tester les mobilités"))
      ->setData(hyper ? ID_TEST_HYPER : ID_TEST_MOBILITY);
  menu.addAction(QStringLiteral("Suggestion"))->setData(hyper ? ID_SUGGEST_HYPER : ID_SUGGEST_MOBILITY);
  QAction* chosen = kinomat::PopupMenu(menu, screenPoint);
  if (chosen != nullptr) OnCommand(chosen->data().toInt());
}

void CCalculCfgPage::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  // Every move of the pointer over the window reaches its native window, whichever child it
  // is over: watched there for "Pilotage".
  if (QWindow* native = windowHandle(); native != nullptr && !m_watchingMoves) {
    native->installEventFilter(this);
    m_watchingMoves = true;
  }
  if (!event->spontaneous()) ShowLoadMessages();
}

void CCalculCfgPage::ShowLoadMessages()
{
  // The warnings gathered while the grids were filled come first, the condition's messages
  // after them; the condition keeps its messages: they come back whenever the window is
  // shown again.
  std::vector<std::wstring> texts = m_motions->TakeWarnings();
  for (const auto& text : m_condition->GetMessages()) texts.push_back(text);
  if (texts.empty()) return;
  std::vector<CErrorItem*> list;
  for (const auto& text : texts) list.push_back(new CErrorItem(text, 0, -1));
  kinomat::ShowErrorList(this, kinomat::IDS_LOAD_EVENTS, list);
}

void CCalculCfgPage::FillKindBox()
{
  // Static and mixed studies need loads the mechanism cannot take: they are not offered then,
  // and a stored study of such a kind falls back to its kind without loads.
  const bool staticPossible = m_condition->IsStaticStudyPossible();
  int kind = m_condition->GetStudyKind();
  if (!staticPossible && (kind == kinomat::kStaticKind || kind == kinomat::kMixedKind)) {
    kind = kind == kinomat::kStaticKind ? 0 : 1;
    m_condition->SetStudyKind(kind);
  }
  m_kindBox->clear();
  for (int k = 0; k <= 4; ++k) {
    if (!staticPossible && (k == kinomat::kStaticKind || k == kinomat::kMixedKind)) continue;
    m_kindBox->addItem(QText(kinomat::IDS_KIND_GEOMETRIC + static_cast<std::uint32_t>(k)), k);
  }
  m_kindBox->setCurrentIndex(m_kindBox->findData(kind));
}

void CCalculCfgPage::RefreshStudy()
{
  m_bRefreshing = true;
  std::vector<std::wstring> names;
  m_condition->GetStudyNames(names);
  while (m_studyTabs->count() > 0) m_studyTabs->removeTab(0);
  for (const auto& name : names) {
    const int index = m_studyTabs->addTab(kinomat::Q(name));
    m_studyTabs->setTabIcon(index, kinomat::StudyTabIcon(index));
  }
  m_studyTabs->setCurrentIndex(m_condition->GetCurrentStudyIndex());
  FillKindBox();
  *m_positions = m_condition->GetPositionCount();
  *m_duration = m_condition->GetDuration();
  RebuildGrids();
  const std::wstring* comment = m_condition->GetStudyComment();
  m_comment->setPlainText(comment != nullptr ? kinomat::Q(*comment) : QString());
  m_bRefreshing = false;
  // The last run's progress belonged to the study shown before.
  m_progress->hide();
}

void CCalculCfgPage::RebuildGrids()
{
  const int kind = m_condition->GetStudyKind();
  const bool timed = kinomat::CCalculationRun::IsTimedKind(kind);
  m_motions->Fill(timed);
  // The duration goes with the velocities layout.
  m_duration->setVisible(timed);
  m_durationLabel->setVisible(timed);
  m_hypers->Fill(false);
  // Imposed hyperstatic components matter only where loads are computed.
  const bool hyper = kind >= kinomat::kStaticKind && m_condition->GetHyperstatismDegree() > 0;
  // Rebuilt tabs are not chosen by the user: the focus stays where it is.
  const QSignalBlocker quiet(m_gridTabs);
  while (m_gridTabs->count() > 0) m_gridTabs->removeTab(0);
  m_gridTabs->addTab(m_motions, kinomat::GridTabIcon(0), QText(kinomat::IDS_MOTIONS_TAB));
  if (hyper) m_gridTabs->addTab(m_hypers, kinomat::GridTabIcon(1), QText(kinomat::IDS_HYPER_TAB));
  m_hypers->setVisible(hyper && m_gridTabs->currentWidget() == m_hypers);
}

void CCalculCfgPage::StoreStudySettings()
{
  // A value the window refuses never reaches the study: it stays in its edit until mended.
  if (kinomat::CheckField(*m_positions).empty()) m_condition->SetPositionCount(static_cast<int>(*m_positions));
  if (kinomat::CheckField(*m_duration).empty()) m_condition->SetDuration(static_cast<double>(*m_duration));
  m_condition->SetStudyComment(m_comment->toPlainText().toStdWString());
}

void CCalculCfgPage::EnableControls(bool editing)
{
  for (QWidget* w : std::initializer_list<QWidget*>{m_runButton, m_closeButton, m_analysisButton, m_helpButton,
                                                     m_comment, m_animationButton, m_positions, m_duration,
                                                     m_studyTabs, m_kindBox, m_gridTabs}) {
    w->setEnabled(editing);
  }
  m_stopButton->setEnabled(!editing);
  m_pauseButton->setEnabled(!editing);
}

bool CCalculCfgPage::StudySettingsRead()
{
  // The edits' own exchange and range checks, with their own messages ("Saisissez un nombre
  // entier, S.V.P. !", "La valeur est trop petite !", "La valeur est trop grande !").
  CDataExchange exchange{this, true, false};
  if (!DDX_IntegerEdit(&exchange, IDC_POSITIONS, *m_positions) ||
      !DDV_IntegerEdit(&exchange, *m_positions, kinomat::kLeastPositions, kinomat::kMaxPositions)) {
    return false;
  }
  // A duration that is no number is named.
  return !m_duration->isVisibleTo(this) ||
         kinomat::ExchangeNumber(&exchange, IDC_DURATION, *m_duration, kinomat::kLeastDuration, kinomat::kMaxDuration);
}

void CCalculCfgPage::OnStudyTabChanged(int index)
{
  if (m_bRefreshing || index < 0) return;
  // The study keeps its tab while a setting or a cell typed for it is no number; a cell's
  // edit still open goes to the study first.
  if (!StudySettingsRead() || !GridEditsFinished()) {
    m_bRefreshing = true;
    m_studyTabs->setCurrentIndex(m_condition->GetCurrentStudyIndex());
    m_bRefreshing = false;
    return;
  }
  m_studyTabs->setFocus();
  StoreStudySettings();
  if (m_condition->SelectStudy(index)) RefreshStudy();
}

bool CCalculCfgPage::GridEditsFinished()
{
  for (CCineGridCtrl* grid : {static_cast<CCineGridCtrl*>(m_motions), static_cast<CCineGridCtrl*>(m_hypers)}) {
    const std::wstring refusal = grid->FinishEdit();
    if (!refusal.empty()) {
      Say(refusal, 3);
      if (QWidget* editor = grid->indexWidget(grid->currentIndex())) editor->setFocus();
      return false;
    }
  }
  return true;
}

void CCalculCfgPage::OnKindChosen(int item)
{
  if (item < 0) return;
  // The position count, duration and comment stay in their controls as typed: they reach the
  // study on a tab change, an added study, a save or a run, where a wrong value is refused.
  if (m_condition->ChangeStudyKind(m_kindBox->itemData(item).toInt())) {
    RebuildGrids();
  } else {
    m_kindBox->setCurrentIndex(m_kindBox->findData(m_condition->GetStudyKind()));
  }
}

void CCalculCfgPage::BeginRenameStudy()
{
  const int index = m_studyTabs->currentIndex();
  if (index < 0) return;
  m_nameEditor->setGeometry(m_studyTabs->tabRect(index));
  m_nameEditor->setText(m_studyTabs->tabText(index));
  m_nameEditor->show();
  m_nameEditor->selectAll();
  m_nameEditor->setFocus();
}

void CCalculCfgPage::OnRenameFinished()
{
  if (!m_nameEditor->isVisible()) return;
  m_nameEditor->hide();
  const QString name = m_nameEditor->text();
  if (name.isEmpty()) return;
  if (m_condition->RenameStudy(name.toStdWString())) m_studyTabs->setTabText(m_studyTabs->currentIndex(), name);
}

void CCalculCfgPage::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Escape && m_run) {
    StopCalculation();  // Escape during a run stops the run, not the window
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CCalculCfgPage::reject()
{
  if (m_run) {
    StopCalculation();
    return;
  }
  close();
}

void CCalculCfgPage::closeEvent(QCloseEvent* event)
{
  // Closing while a run goes on ends the run first; the window then goes (modeless: no
  // dialog result to give).
  EndRunNow();
  DestroyPilotingWindow();
  event->accept();
}

extern "C" __attribute__((visibility("default"))) void* DoCalculation(void* solverModule, void* condition,
                                                                      void* parentWindow)
{
  if (condition == nullptr) return nullptr;
  try {
    auto* window = new CCalculCfgPage(static_cast<CCondition*>(condition), solverModule,
                                      static_cast<QWidget*>(parentWindow));
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (!window->ShowStartAnalysis()) {
      // Cancelled at start: never shown, closed from the event loop (the caller still gets
      // the window it asked for), which tells the condition once.
      QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
      return window;
    }
    window->show();
    return window;
  } catch (...) {
    return nullptr;
  }
}
