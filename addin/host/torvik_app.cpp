// The add-in's application object: start-up and shutdown, menus and toolbar from their
// tables, the CAD events it listens to, the tabs of the open assemblies, the update states.
#include "addin/host/torvik_app.h"
#include "addin/results/resutilit.h"
#include "addin/results/trajectory_lookup.h"

#include "addin/cad/model_doc_data.h"
#include "addin/host/advice_dialog.h"
#include "addin/model/mechanism.h"
#include "addin/model/part.h"
#include "addin/model/options.h"
#include "platform/files/replacing_file.h"
#include "platform/files/write_guard.h"
#include "platform/settings/settings.h"
#include "platform/texts/encoding.h"
#include "platform/ui/message_service.h"
#include "shared/pictures/pictures.h"
#include "shared/text/stringlist.h"
#include "shared/utility/englishlocale.h"
#include "torvik_version.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QTemporaryFile>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

namespace torvik_10102006 {

CTorvikApp* TheApplication = nullptr;

const wchar_t* const CTorvikApp::kProductKey = L"Software\\Brano\\Torvik SolidWorks";
const wchar_t* const CTorvikApp::kOpenDialogValue = L"{A3D19C47-8B0F-4c61-9E2A-07B4F6C83D15}";
const wchar_t* const CTorvikApp::kPlanarKey = L"SOFTWARE\\Brano\\Dorsel SolidWorks";
const wchar_t* const CTorvikApp::kPlanarDialogValue = L"{C0E7215A-94D8-4f3c-A71B-6E28D09C45B3}";
const wchar_t* const CTorvikApp::kOptionsKey = L"Software\\Brano\\Torvik SolidWorks\\Options";

namespace {

constexpr int kDocAssembly = 2;
constexpr int kAssemblyMask = 4;
constexpr int kLightweightPreference = 25;
constexpr int kLightweightBuildCode = 1998292;  // date codes above this have the preference
constexpr long kRefused = -1;                   // E_FAIL: the CAD operation is refused
// A component counts as moved when a rotation or translation value changed by more than
// this: below a micrometre, nothing the mechanism draws or computes changes visibly.
constexpr double kPlacementTolerance = 1e-6;
// A component lighter than this has no mass of its own to follow (kg).
constexpr double kMassFloor = 1e-12;
// A mass that moves by more than this changed (kg): far above the rounding of a sum of masses.
constexpr double kMassTolerance = 1e-8;
constexpr const char* kTabTitle = TORVIK_TITLE;
// The tab's bitmap (18168, 16 x 18, 24 bits) is given to the CAD program as a picture file.
constexpr int kTabBitmap = 18168;

const wchar_t* const kNoActiveAssemblyText =
    L"Torvik sera activé lors de l'ouverture\ndu prochain document d'assemblage";
const wchar_t* const kLightweightText =
    L"Veuillez désactivez l'option <Charger automatiquement les pièces allégées> dans l'onglet "
    L"<Performance> de la case de dialogue <Options> de SolidWorks avant d'utiliser Torvik !";
// Writes the tab's bitmap into a new file "swt*.bmp" of the temporary folder, listed as a
// temporary of this process (a program killed leaves it to the next start); its path, or an
// empty path when it cannot be written (the tab then has no picture).
std::string WriteTabBitmap(tvk::TemporaryListing& listing)
{
  QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("swtXXXXXX.bmp")));
  file.setAutoRemove(false);
  if (!file.open()) return {};
  listing.List(std::filesystem::absolute(file.fileName().toStdString()));
  const QImage picture = pictures::BitmapImage(pictures::PictureOwner::Torvik, kTabBitmap);
  QImage opaque(picture.size(), QImage::Format_RGB888);
  opaque.fill(Qt::white);
  QPainter painter(&opaque);
  painter.drawImage(0, 0, picture);
  painter.end();
  if (!opaque.save(&file, "BMP") || !file.flush()) {
    file.remove();
    return {};
  }
  return file.fileName().toStdString();
}

}  // namespace

const wchar_t* const CTorvikApp::kNoTabText =
    L"Ce document d'assemblage a été ouvert avant le démarrage de Torvik : il n'a pas d'onglet Torvik et la commande "
    L"n'y fait rien.\nFermez-le puis ouvrez-le à nouveau pour y travailler avec Torvik.";
const wchar_t* const CTorvikApp::kNoAssemblyText =
    L"Aucun document d'assemblage n'est actif : la commande ne fait rien.\nOuvrez ou activez un assemblage pour y "
    L"travailler avec Torvik.";

namespace {

const wchar_t* const kRegenAllQuestion = L"Confirmez-vous le re-calcul complet de toutes les études ?";

// Event numbers of the CAD objects the add-in listens to.
enum AppEvent : int { kAppFileOpened = 1, kAppNewDocument = 2, kAppClosing = 3, kAppActiveDocChanged = 5 };
enum ViewEvent : int { kViewRepaint = 5, kViewDestroyed = 6 };
enum TabEvent : int { kTabDestroyed = 3 };
enum DocEvent : int {
  kDocClosing = 2, kDocAfterRebuild = 3, kDocSelection = 5, kDocSaving = 6, kDocSavingAs = 7, kDocLoad = 8,
  kDocStore = 9, kDocWritten = 10, kDocViewCreated = 16, kDocItemRenamed = 19, kDocDeletePreNotice = 33, kDocComponentsMoved = 35,
};

}  // namespace

// ---- menus and toolbar ----

const std::vector<std::string>& TorvikMenuPaths()
{
  static const std::vector<std::string> paths = {
      "&Torvik", "&Ajout des composants@&Torvik", "&Courbes@&Torvik", "&Analyse@&Torvik",
      "&Résultats@&Torvik", "&Courbes@&Résultats@&Torvik",
  };
  return paths;
}

const std::vector<MenuItemSpec>& TorvikMenuItems()
{
  static const char* const kAdd = "&Ajout des composants@&Torvik";
  static const char* const kCurves = "&Courbes@&Torvik";
  static const char* const kAnalysis = "&Analyse@&Torvik";
  static const char* const kResults = "&Résultats@&Torvik";
  static const char* const kResultCurves = "&Courbes@&Résultats@&Torvik";
  static const char* const kMain = "&Torvik";
  // In the order they are added: the components' items come last.
  static const std::vector<MenuItemSpec> items = {
      {kCurves, "&Définition...", "MenuItemDefineCurve", "UpdateMenuItem", "Exécution de l'éditeur de courbes"},
      {kCurves, "&Import Excel...", "MenuItemImportCurve", "UpdateMenuItem", "Import de définition Excel"},
      {kCurves, "&Consultation...", "MenuItemConsultCurve", "UpdateMenuItem", "Consultation des données d'un fichier courbe"},
      {kCurves, "Choix de l'éditeur...", "MenuItemChooseEditor", "UpdateMenuItem", "Choix de l'éditeur de courbes"},
      {kMain, "", "", "", ""},
      {kAnalysis, "&Rerero de structure...", "MenuItemRerero", "UpdateRerero", "Affiche le rerero de structure du mécanisme"},
      {kAnalysis, "&Hyperstaticités...", "MenuItemHyperstaticites", "UpdateHyperstaticites", "Analyse des hyperstaticités du mécanisme"},
      {kAnalysis, "&Calcul mécanique...", "MenuItemCalculate", "UpdateCalculate", "Analyse du mécanisme"},
      {kResults, "&Simulation...", "MenuItemSimulateMvt", "UpdateResults", "Simule le mouvement du mécanisme"},
      {kResults, "&Trajectoires", "MenuItemTrajectories", "UpdateResults", "Affichage de la trajectoire de points choisis"},
      {kResultCurves, "&Simples...", "MenuItemSimpleCurve", "UpdateResults", "Courbes simples"},
      {kResultCurves, "&Paramétrées...", "MenuItemMixedCurve", "UpdateResults", "Courbes paramétrées"},
      {kResultCurves, "&Multiples...", "MenuItemMultiCurve", "UpdateResults", "Courbes multiples"},
      {kResults, "", "", "", ""},
      {kResults, "&Isolement de pièces...", "MenuItemIsolatePart", "UpdateStaticResults", "Isolement de pièces"},
      {kResults, "&Torseurs cinématiques...", "MenuItemTorseurCinematique", "UpdateKinematicResults", "Torseurs cinématiques"},
      {kResults, "&Axoïdes...", "MenuItemAxoides", "UpdateKinematicResults", "Surfaces axoïdes"},
      {kResults, "&Equiprojectivité...", "MenuItemEquiprojectivite", "UpdateKinematicResults", "Equiprojectivité des vecteurs vitesse"},
      {kResults, "", "", "", ""},
      {kResults, "&Position de référence...", "MenuItemReference", "UpdateResults", "Modification de la position de référence"},
      {kMain, "", "", "", ""},
      {kMain, "&Affichage des symboles...", "MenuItemSymbols", "", "Contrôle l'affichage des symboles"},
      {kMain, "&Options...", "MenuItemModifyOption", "UpdateMenuItem", "Modifie les paramètres de préférence de l'utilisateur pour Torvik"},
      {kMain, "&Archivage", "MenuUnfragAndZip", "", "Défragmente les fichiers et archive le projet courant"},
      {kMain, "Régénération complète", "MenuRegenAll", "UpdateAddPart", "Régénération complète du mécanisme"},
      {kMain, "", "", "", ""},
      {kMain, "R&ubriques d'aide Torvik", "MenuItemHelp", "UpdateMenuItem", "Affiche les rubriques d'aide pour Torvik"},
      {kMain, "&A propos de Torvik...", "AboutTorvik", "UpdateMenuItem", "Affiche des informations concernant Torvik"},
      {kAdd, "&Pièce...", "MenuItemAddPart", "UpdateAddPart", "Ajoute des pièces"},
      {kAdd, "&Liaison...", "MenuItemAddLink", "UpdateAddLink", "Ajoute des liaisons"},
      {kAdd, "&Effort...", "MenuItemAddLoad", "UpdateAddLoad", "Ajoute des efforts"},
      {kAdd, "&Construction automatique", "MenuItemBuildAuto", "UpdateAddPart",
       "Construction automatique du mécanisme à partir des contraintes d'assemblage"},
  };
  return items;
}

const std::vector<ToolbarButtonSpec>& TorvikToolbarButtons()
{
  static const std::vector<ToolbarButtonSpec> buttons = {
      {"MenuItemAddPart", "UpdateAddPart", "Ajout de pièce\nAjout de pièce"},
      {"MenuItemAddLink", "UpdateAddLink", "Ajout de liaison\nAjout de liaison"},
      {"MenuItemAddLoad", "UpdateAddLoad", "Ajout d'effort\nAjout d'effort"},
      {"MenuItemAddGravity", "UpdateAddPart", "Définition de l'accélération de la pesanteur\nGravité"},
      {"MenuItemBuildAuto", "UpdateAddPart",
       "Construction automatique du mécanisme à partir des contraintes d'assemblage\nConstruction automatique"},
      {"", "", ""},
      {"MenuItemRerero", "UpdateRerero", "Affiche le rerero de structure du mécanisme\nRerero de structure"},
      {"MenuItemHyperstaticites", "UpdateHyperstaticites", "Analyse des hyperstaticités du mécanisme\nHyperstaticités"},
      {"MenuItemCalculate", "UpdateCalculate", "Analyse du mécanisme\nCalcul mécanique"},
      {"", "", ""},
      {"MenuItemSimulateMvt", "UpdateResults", "Simulation du mouvement du mécanisme\nSimulation"},
      {"MenuItemTrajectories", "UpdateResults", "Affichage de la trajectoire de points choisis\nTrajectoires"},
      {"MenuItemSimpleCurve", "UpdateResults", "Courbe de résultats simple\nCourbe simple"},
      {"MenuItemMixedCurve", "UpdateResults", "Courbe de résultats paramétrée\nCourbe paramétrée"},
      {"MenuItemMultiCurve", "UpdateResults", "Courbe de résultats multiple\nCourbe multiple"},
      {"MenuItemIsolatePart", "UpdateStaticResults", "Isolement de pièce\nIsolement de pièce"},
      {"MenuItemTorseurCinematique", "UpdateKinematicResults", "Torseurs cinématiques\nTorseurs cinématiques"},
      {"MenuItemAxoides", "UpdateKinematicResults", "Surfaces axoïdes\nAxoïdes"},
      {"MenuItemEquiprojectivite", "UpdateKinematicResults", "Equiprojectivité du champ des vecteurs vitesse\nEquiprojectivité"},
      {"MenuItemReference", "UpdateResults", "Changement de la position de référence\nPosition de référence"},
      {"", "", ""},
      {"MenuItemSymbols", "", "Gestion de l'affichage des symboles du mécanisme\nSymboles"},
      {"MenuItemModifyOption", "UpdateMenuItem", "Configuration des options du programme\nOptions"},
      {"MenuUnfragAndZip", "UpdateMenuItem", "Défragmente les fichiers et archive le projet courant\nArchivage"},
      {"MenuItemHelp", "UpdateMenuItem", "Affiche les rubriques d'aide du programme\nAide"},
  };
  return buttons;
}

// ---- event sinks ----

class CControlItem : public tvk::cad::EventSink {
 public:
  using Handler = std::function<long(int, const std::vector<tvk::cad::EventArg>&)>;
  CControlItem(std::shared_ptr<tvk::cad::Object> source, Handler handler)
      : m_source(std::move(source)), m_handler(std::move(handler))
  {
  }
  long onEvent(int dispid, const std::vector<tvk::cad::EventArg>& args) override
  {
    try {
      return m_handler(dispid, args);
    } catch (...) {
      return 0;  // nothing crosses back into the CAD program
    }
  }
  const std::shared_ptr<tvk::cad::Object>& Source() const { return m_source; }
  void Release() { m_source.reset(); }

 private:
  std::shared_ptr<tvk::cad::Object> m_source;
  Handler m_handler;
};

// ---- the application object ----

CTorvikApp::CTorvikApp(std::shared_ptr<tvk::cad::Application> application)
    : m_application(std::move(application)),
      m_dynParams(std::make_unique<CDynParams>()),
      m_cad(std::make_unique<CCadContext>(m_application))
{
  m_previousDynParams = CDynParams::Install(m_dynParams.get());
  // The result dialogs reach the trajectories by name.
  m_trajectories = std::make_unique<CTrajectoryLookup>();
  m_previousTrajectories = CResUtilit::SetTrajectories(m_trajectories.get());
  m_previousCad = SetCadContext(m_cad.get());
  m_previousAdviceViewer = CAdvice::SetViewer(&CAdviceDlg::Show);
  tvk::settings::SetString(tvk::settings::Scope::User, kProductKey, L"Current Version", L"v13");
  // What the user chooses to write never replaces a file an open document holds.
  tvk::SetWriteGuard([this](const std::filesystem::path& chosen) { return HeldFileRefusal(chosen); });
}

CTorvikApp::~CTorvikApp()
{
  tvk::SetWriteGuard({});
  Shutdown();
  m_views.clear();
  CAdvice::SetViewer(m_previousAdviceViewer);
  SetCadContext(m_previousCad);
  CDynParams::Install(m_previousDynParams);
  CResUtilit::SetTrajectories(m_previousTrajectories);
}

void CTorvikApp::SetRevision(double major, double minor, double service)
{
  m_revision[0] = major;
  m_revision[1] = minor;
  m_revision[2] = service;
}

namespace {

// The CAD date code "YYYY/MM/DD" as year × 1000 + day of the year; 0 when unreadable.
int BuildCode(const std::string& date)
{
  int year = 0, month = 0, day = 0;
  if (std::sscanf(date.c_str(), "%d/%d/%d", &year, &month, &day) != 3 || month < 1 || month > 12) return 0;
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = 12;
  std::mktime(&tm);
  return year * 1000 + tm.tm_yday + 1;
}

}  // namespace

bool CTorvikApp::Init()
{
  CheckSchoolEdition();
  WriteOpenDialogValue(0);
  COptions::Load();
  if (BuildCode(m_application->DateCode()) > kLightweightBuildCode &&
      m_application->GetUserPreferenceToggle(kLightweightPreference)) {
    m_application->SetUserPreferenceToggle(kLightweightPreference, false);
    if (m_application->GetUserPreferenceToggle(kLightweightPreference)) {
      tvk::ui::ShowMessage({kLightweightText, L"Torvik", tvk::ui::MessageIcon::None});
    }
  }
  if (m_application->ActiveDoc() != nullptr) {
    tvk::ui::ShowMessage({kNoActiveAssemblyText, L"Torvik", tvk::ui::MessageIcon::Information});
  }
  Advise(m_application, std::make_shared<CControlItem>(
                            m_application, [this](int dispid, const std::vector<tvk::cad::EventArg>& args) {
                              return OnApplicationEvent(dispid, args);
                            }));
  return true;
}

void CTorvikApp::Advise(const std::shared_ptr<tvk::cad::Object>& source, std::shared_ptr<CControlItem> sink)
{
  m_retired.clear();
  if (auto events = tvk::cad::As<tvk::cad::EventSource>(source)) {
    if (events->Advise(sink)) m_sinks.push_back(std::move(sink));
  }
}

void CTorvikApp::EnsureMenus()
{
  auto active = m_application->ActiveDoc();
  if (active == nullptr || active->GetType() != kDocAssembly || m_menusAdded) return;
  AddMenus();
  m_menusAdded = true;
}

void CTorvikApp::AddMenus()
{
  bool first = true;
  for (const std::string& path : TorvikMenuPaths()) {
    m_application->AddMenu(kDocAssembly, path, first ? 5 : -1);
    first = false;
  }
  for (const MenuItemSpec& item : TorvikMenuItems()) {
    std::string callback;
    if (*item.callback != '\0') {
      callback = std::string(kModuleName) + "@" + item.callback;
      if (*item.update != '\0') callback += std::string("@") + item.update;
      callback += std::string(", ") + item.hint;
    }
    m_application->AddMenuItem(kDocAssembly, item.menu, item.text, -1, callback);
  }
}

void CTorvikApp::AddToolbar()
{
  if (m_toolbar != 0) return;
  const int id = m_application->AddToolbarWithBitmaps(kModuleName, "Torvik", ToolbarBitmap(false), ToolbarBitmap(true),
                                                      -1, kAssemblyMask);
  if (id <= 0) return;
  m_toolbar = id;
  int index = 0;
  for (const ToolbarButtonSpec& button : TorvikToolbarButtons()) {
    std::string command;
    if (*button.callback != '\0') {
      command = button.callback;
      if (*button.update != '\0') command += std::string("@") + button.update;
      command += std::string(",") + button.hint;
    }
    m_application->AddToolbarCommand(kModuleName, m_toolbar, index++, command);
  }
}

void CTorvikApp::RemoveMenus()
{
  if (m_menusAdded) m_application->RemoveMenu(kDocAssembly, "&Torvik");
  m_menusAdded = false;
}

void CTorvikApp::RemoveToolbar()
{
  if (m_toolbar == 0) return;
  m_application->RemoveToolbar(kModuleName, m_toolbar);
  m_toolbar = 0;
}

CFMView* CTorvikApp::GetFMView(const std::shared_ptr<tvk::cad::ModelDoc>& document) const
{
  auto found = m_views.find(document);
  return found == m_views.end() ? nullptr : found->second.get();
}

CFMView* CTorvikApp::GetActiveFMView()
{
  return m_active ? GetFMView(m_active) : nullptr;
}

void CTorvikApp::RefreshActiveDocument()
{
  auto active = m_application ? m_application->ActiveDoc() : nullptr;
  if (active != nullptr && active->GetType() != kDocAssembly) active = nullptr;
  m_active = std::move(active);
}

bool CTorvikApp::SendToActiveView(std::uint32_t id)
{
  RefreshActiveDocument();
  CFMView* view = GetActiveFMView();
  if (view == nullptr) return false;
  // The tab's flag is its registered windows'; the rule adds only what it alone knows of (the
  // planar program's dialog), and takes back only what it added.
  FollowOpenDialogRule(view->Context(), *this);
  view->OnCommand(id);
  return true;
}

void CTorvikApp::ExplainWithoutTab() const
{
  tvk::ui::ShowMessage({m_active != nullptr ? kNoTabText : kNoAssemblyText, L"Torvik", tvk::ui::MessageIcon::Information});
}

int CTorvikApp::Update(UpdateKind kind)
{
  // Curve programs, options, help and About stay available under an open window of the
  // add-in; only an animation playing in it (or the planar edition's dialog) greys them.
  if (kind == UpdateKind::kMenuItem) return IsMenuAvailable() ? 1 : 0;
  // "Pièce...", "Construction automatique", "Régénération complète" and gravity ask for no
  // mechanism: available whenever no window is open (without a tab they say why they do
  // nothing).
  if (kind == UpdateKind::kAddPart) return IsDialogOpen() ? 0 : 1;
  RefreshActiveDocument();
  CFMView* view = GetActiveFMView();
  CMechanism* mechanism = view ? view->GetCurrentMechanism() : nullptr;
  if (mechanism == nullptr || IsDialogOpen()) return 0;
  const int parts = mechanism->GetParts().GetCount();
  const bool results = mechanism->AreResultsValid() != 0;
  const int study = mechanism->GetResultStudyKind();
  switch (kind) {
    case UpdateKind::kAddLink: return parts >= 2 ? 1 : 0;
    case UpdateKind::kAddLoad: return parts >= 1 ? 1 : 0;
    case UpdateKind::kStructure: return mechanism->GetLinks().GetCount() >= 1 ? 1 : 0;
    case UpdateKind::kResults: return results ? 1 : 0;
    case UpdateKind::kStaticResults: return results && study != 0 && study != 1 ? 1 : 0;
    case UpdateKind::kKinematicResults: return results && study != 0 && study != 2 ? 1 : 0;
    case UpdateKind::kMenuItem:
    case UpdateKind::kAddPart: break;  // answered above
  }
  return 0;
}

// ---- the one-open-dialog rule ----

void CTorvikApp::WriteOpenDialogValue(std::uint64_t value)
{
  using tvk::settings::Scope;
  if (!tvk::settings::KeyExists(Scope::User, kProductKey)) return;
  std::vector<std::uint8_t> bytes(8);
  for (int i = 0; i < 8; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
  tvk::settings::SetBinary(Scope::User, kProductKey, kOpenDialogValue, bytes);
}

namespace {

// The title of the window registered as the add-in's open dialog; empty for another window.
std::string RegisteredWindowTitle(const void* window)
{
  const QWidget* open = COpenDialog::Get();
  return open != nullptr && open == window ? open->windowTitle().toStdString() : std::string();
}

}  // namespace

void CTorvikApp::SetOpenDialog(const void* window, bool isDialog, int animation)
{
  WriteOpenDialogValue(reinterpret_cast<std::uintptr_t>(window));
  const bool wasOpen = m_openDialog != nullptr;
  m_openDialog = isDialog ? window : nullptr;
  m_animation = m_openDialog != nullptr ? animation : 0;
  RefreshActiveDocument();
  if (m_openDialog == nullptr) {
    // The document the dialog blocked is unblocked, whichever is active now.
    if (m_blockedDocument != nullptr && m_blockedDocument->UnblockUserInterface()) m_blockedDocument.reset();
    m_dialogDocument.reset();
    FollowOpenDialogInEveryTab();
    return;
  }
  if (!wasOpen || m_dialogDocument == nullptr) m_dialogDocument = m_active;
  if (m_blockedDocument == nullptr && m_dialogDocument != nullptr && m_dialogDocument->BlockUserInterface(2)) {
    m_blockedDocument = m_dialogDocument;
  }
  // The CAD program names the window when it refuses a save for the block.
  if (m_blockedDocument != nullptr) m_blockedDocument->SetUserInterfaceBlockTitle(RegisteredWindowTitle(window));
  FollowOpenDialogInEveryTab();
}

void CTorvikApp::FollowOpenDialogInEveryTab()
{
  // Every tab, not only the one the window was opened from: another document's tree greys
  // and refuses the same commands (it cannot be shown meanwhile, but its menus are its own).
  for (auto& [document, view] : m_views) {
    if (view) FollowOpenDialogRule(view->Context(), *this);
  }
}

namespace {

bool PlanarDialogOpen()
{
  auto bytes = tvk::settings::GetBinary(tvk::settings::Scope::User, CTorvikApp::kPlanarKey,
                                        CTorvikApp::kPlanarDialogValue);
  if (!bytes) return false;
  for (std::uint8_t byte : *bytes) {
    if (byte != 0) return true;
  }
  return false;
}

}  // namespace

bool CTorvikApp::IsDialogOpen() const
{
  return m_openDialog != nullptr || PlanarDialogOpen();
}

bool CTorvikApp::IsMenuAvailable() const
{
  return m_animation == 0 && !PlanarDialogOpen();
}

// ---- CAD events ----

namespace {

// The context of the document a notice of the CAD program is about, in force while the notice
// is handled: its handlers read mass records and results, and tell the tree, in that context.
// None for a document without a tree.
class NoticeContext {
 public:
  explicit NoticeContext(CFMView* view)
  {
    if (view != nullptr) m_scope.emplace(view->Context());
  }

 private:
  std::optional<ModelContextScope> m_scope;
};

}  // namespace

long CTorvikApp::OnApplicationEvent(int dispid, const std::vector<tvk::cad::EventArg>& args)
{
  // The program's closing takes every tree, and their contexts, along.
  if (dispid == kAppClosing) {
    Shutdown();
    return 0;
  }
  RefreshActiveDocument();
  NoticeContext inContext(GetActiveFMView());
  switch (dispid) {
    case kAppFileOpened:
      OnDocumentOpened(m_application->ActiveDoc());
      break;
    case kAppNewDocument:
      if (!args.empty()) OnDocumentOpened(tvk::cad::As<tvk::cad::ModelDoc>(args[0].object));
      break;
    case kAppActiveDocChanged:
      OnActiveDocumentChanged();
      break;
    default:
      break;
  }
  return 0;
}

void CTorvikApp::OnDocumentOpened(const std::shared_ptr<tvk::cad::ModelDoc>& document)
{
  if (document == nullptr || document->GetType() != kDocAssembly || GetFMView(document) != nullptr) return;
  WatchDocument(document);
  EnsureMenus();
  AddToolbar();
  RefreshActiveDocument();
}

void CTorvikApp::WatchDocument(const std::shared_ptr<tvk::cad::ModelDoc>& document)
{
  tvk::TemporaryListing listing;
  const std::string bitmap = WriteTabBitmap(listing);
  auto tab = document->CreateFeatureManagerTab(bitmap, kTabTitle, 1);
  m_views[document] = std::make_unique<CFMView>(document, tab);
  m_views[document]->SetTabBitmapFile(bitmap, std::move(listing));
  // A document opened while a window is open: its tree knows of the window from the start.
  FollowOpenDialogRule(m_views[document]->Context(), *this);
  std::weak_ptr<tvk::cad::ModelDoc> weak = document;
  // The stored mechanism is read once per document, whatever the CAD program sends.
  auto loaded = std::make_shared<bool>(false);
  Advise(document, std::make_shared<CControlItem>(
                       document, [this, weak, loaded](int dispid, const std::vector<tvk::cad::EventArg>& args) {
                         auto held = weak.lock();
                         if (held == nullptr) return dispid == kDocSavingAs ? 1L : 0L;
                         if (dispid == kDocLoad) {
                           if (*loaded) return 0L;
                           *loaded = true;
                         }
                         return OnDocumentEvent(held, dispid, args);
                       }));
  // The tab's own sink: a tab the CAD program removes takes its tree along.
  if (tab != nullptr) {
    Advise(tab, std::make_shared<CControlItem>(
                    tab, [this, weak, tabWeak = std::weak_ptr<tvk::cad::FeatureManagerTab>(tab)](
                             int dispid, const std::vector<tvk::cad::EventArg>&) {
                      if (dispid == kTabDestroyed) OnTabDestroyed(weak.lock(), tabWeak.lock());
                      return 0L;
                    }));
  }
  AttachViewSink(document);
}

void CTorvikApp::AttachViewSink(const std::shared_ptr<tvk::cad::ModelDoc>& document)
{
  auto modelView = document->GetActiveView();
  if (modelView == nullptr) return;
  for (const auto& sink : m_sinks) {
    if (sink->Source() == modelView) return;  // one sink per view
  }
  // The view's repaints draw the mechanism over the model; the sink goes with the view.
  Advise(modelView, std::make_shared<CControlItem>(
                        modelView, [this, viewWeak = std::weak_ptr<tvk::cad::ModelView>(modelView)](
                                       int dispid, const std::vector<tvk::cad::EventArg>&) {
                          auto held = viewWeak.lock();
                          if (held == nullptr) return 0L;
                          if (dispid == kViewRepaint) ForwardViewEvent(held->viewValue(2));
                          if (dispid == kViewDestroyed) DropSinksOf(held);
                          return 0L;
                        }));
}

void CTorvikApp::DropSinksOf(const std::shared_ptr<tvk::cad::Object>& source)
{
  for (auto it = m_sinks.begin(); it != m_sinks.end();) {
    if ((*it)->Source() != source) {
      ++it;
      continue;
    }
    if (auto events = tvk::cad::As<tvk::cad::EventSource>(source)) events->Unadvise(*it);
    (*it)->Release();
    // The sink may be the one whose event runs now: it is let go at the next advice.
    m_retired.push_back(std::move(*it));
    it = m_sinks.erase(it);
  }
}

void CTorvikApp::OnTabDestroyed(const std::shared_ptr<tvk::cad::ModelDoc>& document,
                                const std::shared_ptr<tvk::cad::FeatureManagerTab>& tab)
{
  if (tab == nullptr) return;
  DropSinksOf(tab);
  // The tree lived in the tab's window: the studies it showed go with it.
  if (document == nullptr) return;
  auto found = m_views.find(document);
  if (found == m_views.end() || found->second->Tab() != tab) return;
  std::unique_ptr<CFMView> view = std::move(found->second);
  m_views.erase(found);
  if (m_active == document) m_active.reset();
}

long CTorvikApp::OnDocumentEvent(const std::shared_ptr<tvk::cad::ModelDoc>& document, int dispid,
                                 const std::vector<tvk::cad::EventArg>& args)
{
  CFMView* view = GetFMView(document);
  // The closing takes the tree and its context along; the tree closes in its own.
  if (dispid == kDocClosing) {
    OnDocumentClosing(document);
    return 0;
  }
  NoticeContext inContext(view);
  switch (dispid) {
    case kDocLoad:
      return view == nullptr || view->LoadStored() ? 0 : kRefused;
    case kDocStore:
      return view == nullptr || view->Store() ? 0 : kRefused;
    case kDocSaving:
    case kDocSavingAs:
      if (view && !args.empty()) view->OnFileSaved(args[0].text);
      return 0;
    case kDocWritten:
      if (view && !args.empty()) view->OnFileWritten(args[0].number == 1);
      return 0;
    case kDocViewCreated:
      AttachViewSink(document);
      return 0;
    case kDocSelection:
      OnSelectionChanged();
      return 0;
    case kDocAfterRebuild:
      return OnAfterRebuild();
    case kDocDeletePreNotice:
      return RefuseWhileBusy();
    case kDocItemRenamed:
      if (view && args.size() >= 3) {
        view->RenameReference(static_cast<int>(args[0].number), tvk::Utf8ToWide(args[1].text),
                              tvk::Utf8ToWide(args[2].text));
      }
      return 0;
    case kDocComponentsMoved:
      return RecheckPlacements();
    default:
      return 0;
  }
}

void CTorvikApp::OnDocumentClosing(const std::shared_ptr<tvk::cad::ModelDoc>& document)
{
  // The document's sink goes now; its view's and tabs' sinks go with their own events.
  DropSinksOf(document);
  auto found = m_views.find(document);
  if (found != m_views.end()) found->second->OnDocumentClose();
  // With the option "destroy featuremanager view" the add-in removes its tab itself;
  // otherwise the CAD program removes it when it pleases.
  found = m_views.find(document);
  if (found != m_views.end() && found->second->Tab() != nullptr && DestroysTabAtClose()) {
    const auto tab = found->second->Tab();
    document->RemoveFeatureManagerTab(tab);
  }
  m_views.erase(document);
  if (m_active == document) m_active.reset();
  if (m_dialogDocument == document) m_dialogDocument.reset();
  if (m_blockedDocument == document) m_blockedDocument.reset();
}

bool CTorvikApp::DestroysTabAtClose()
{
  auto value = tvk::settings::GetBinary(tvk::settings::Scope::User, kOptionsKey, L"destroy featuremanager view");
  if (!value || value->size() < 4) return false;
  return ((*value)[0] | (*value)[1] | (*value)[2] | (*value)[3]) != 0;
}

void CTorvikApp::OnActiveDocumentChanged()
{
  EnsureMenus();
  AddToolbar();
  // The user cannot leave the document of the open dialog: it is made active again (the
  // notice comes after the active document was already read, so the dialog's own is kept).
  if (m_openDialog != nullptr && m_dialogDocument != nullptr && m_application->ActiveDoc() != m_dialogDocument) {
    m_application->ActivateDoc(m_dialogDocument);
  }
  RefreshActiveDocument();
}

void CTorvikApp::OnSelectionChanged()
{
  SendToActiveView(kCmdCadSelection);
}

int CTorvikApp::OnAfterRebuild()
{
  RefreshActiveDocument();
  if (m_active == nullptr) return 1;
  CheckComponentPlacements();
  return 0;
}

bool CTorvikApp::CheckComponentPlacements()
{
  RefreshActiveDocument();
  CFMView* view = GetActiveFMView();
  CMechanism* mechanism = view ? view->GetCurrentMechanism() : nullptr;
  CAssemblyDocData* data = m_cad->GetAssemblyDocData();
  if (mechanism == nullptr || data == nullptr) return false;
  // The records read are the active document's, in its context whoever asked.
  NoticeContext inContext(view);
  bool changed = false, moved = false;
  CColPart& parts = mechanism->GetParts();
  for (int i = 0; i < parts.GetCount() && !changed; ++i) {
    auto* part = static_cast<CPart*>(parts.GetAt(i));
    std::shared_ptr<tvk::cad::Component> component;
    if (!data->FindComponent(part->GetComponentName(), &component) || component == nullptr) continue;
    const auto model = component->GetModelDoc();
    if (model == nullptr) continue;
    CMassCacheEntry* entry = m_cad->GetMassCache().Find(component);
    if (entry == nullptr || model->GetUpdateStamp() != entry->stamp) {
      if (entry != nullptr) entry->stale = true;
      changed = true;
      break;
    }
    // The mass of its models changed (a material, a child suppressed): the record goes.
    const double mass = ComponentMass(component);
    if (mass > kMassFloor && std::abs(mass - entry->modelMass) > kMassTolerance) {
      entry->stale = true;
      changed = true;
      break;
    }
    const tvk::cad::Placement placement = component->GetPlacement();
    for (std::size_t k = 0; k < 12; ++k) {
      if (std::abs(placement[k] - entry->placement[k]) > kPlacementTolerance) {
        entry->stale = true;
        moved = true;
        break;
      }
    }
    // Another model file stands in the component's place.
    if (model->GetPathName() != entry->path) {
      entry->stale = true;
      changed = true;
      break;
    }
  }
  // The records read afresh where the components now stand, so that one move is one notice.
  if (ICadAssembly* assembly = view->Context().assembly) {
    for (int i = 0; i < parts.GetCount(); ++i) {
      MassRecord record{};
      assembly->GetMassProperties(static_cast<CPart*>(parts.GetAt(i))->GetComponentName(), 1, 0.0, record);
    }
  }
  if (!changed && !moved) return false;
  return SendToActiveView(kCmdVerifyAll);
}

int CTorvikApp::RecheckPlacements()
{
  RefreshActiveDocument();
  CFMView* view = GetActiveFMView();
  CMechanism* mechanism = view ? view->GetCurrentMechanism() : nullptr;
  if (mechanism != nullptr && !mechanism->IsResultDialogOpen() && COptions::GetRegenOnPositionChange()) {
    CheckComponentPlacements();
  }
  return 0;
}

long CTorvikApp::RefuseWhileBusy()
{
  for (const auto& [document, tab] : m_views) {
    if (tab->IsDeletingMarkers()) return 0;  // the add-in's own deletion of unused markers
  }
  if (IsDialogOpen()) return kRefused;
  RefreshActiveDocument();
  CFMView* view = GetActiveFMView();
  if (view == nullptr || !view->HasFocus()) return 0;
  view->DeleteSelectedItems();  // the Delete key was meant for the tree
  return kRefused;
}

int CTorvikApp::RegenAll(bool confirm)
{
  RefreshActiveDocument();
  CFMView* view = GetActiveFMView();
  if (view == nullptr) return 0;
  if (confirm && view->Studies().GetCount() > 1 &&
      tvk::ui::ShowMessage({kRegenAllQuestion, L"Torvik", tvk::ui::MessageIcon::Question,
                            tvk::ui::ButtonYes | tvk::ui::ButtonNo}) != tvk::ui::ButtonYes) {
    return 0;
  }
  // Every component's mass properties are read again by the verification.
  m_cad->GetMassCache().MarkAllStale();
  view->OnCommand(kCmdVerifyAll);
  return 1;
}

void CTorvikApp::Shutdown()
{
  if (m_shutDown) return;
  m_shutDown = true;
  tvk::settings::DeleteValue(tvk::settings::Scope::User, kProductKey, kOpenDialogValue);
  if (m_application == nullptr) return;
  RemoveMenus();
  RemoveToolbar();
  for (const auto& sink : m_sinks) {
    if (auto events = tvk::cad::As<tvk::cad::EventSource>(sink->Source())) events->Unadvise(sink);
    sink->Release();
  }
  m_sinks.clear();
  m_views.clear();
  m_active.reset();
  m_dialogDocument.reset();
  m_blockedDocument.reset();
}

std::size_t CTorvikApp::CountSinksOf(const std::shared_ptr<tvk::cad::Object>& source) const
{
  std::size_t count = 0;
  for (const auto& sink : m_sinks) {
    if (sink->Source() == source) ++count;
  }
  return count;
}

// ---- start and stop ----

namespace {

const char* const kTooOldFormat = "Cette version de %s est incompatible avec SolidWorks %d\n%lf";

// The model reached with no context installed: a window's handler that forgot its
// document's context (`InContext`). Said on the standard error, where the CAD program's
// tests look for it, and answered with the active assembly's context, the nearest right one.
ModelContext* ContextForUnscopedCall()
{
  static bool answering = false;
  if (answering) return nullptr;
  answering = true;
  std::fputs("Torvik: the model was reached outside its document's context\n", stderr);
  CFMView* view = TheApplication != nullptr ? TheApplication->GetActiveFMView() : nullptr;
  answering = false;
  return view != nullptr ? &view->Context() : nullptr;
}

}  // namespace

std::array<double, 3> CadRevisionNumbers(const std::string& revision)
{
  const CStringArray pieces = SplitString(tvk::Utf8ToWide(revision), L".");
  std::array<double, 3> numbers{0, 0, 0};
  for (std::size_t i = 0; i < numbers.size(); ++i) GetArrayDouble(pieces, static_cast<int>(i), numbers[i]);
  return numbers;
}

int StartTorvik(const std::shared_ptr<tvk::cad::Application>& application)
{
  if (TheApplication != nullptr) {
    tvk::ui::ShowMessage({L"TheApplication is not NULL !!!", L"Torvik"});
    return 0;
  }
  if (application == nullptr) return 0;
  const auto revision = CadRevisionNumbers(application->RevisionNumber());
  if (revision[0] < 20) {
    CEnglishLocale english;
    char text[256];
    std::snprintf(text, sizeof text, kTooOldFormat, "Torvik v13", static_cast<int>(revision[0]) + 1992, revision[0]);
    tvk::ui::ShowMessage({tvk::Utf8ToWide(text), L"Torvik"});
    return 0;
  }
  TheApplication = new CTorvikApp(application);
  SetUnscopedContextHandler(&ContextForUnscopedCall);
  // The add-in's windows register with the application's one-open-dialog rule.
  COpenDialog::SetRule(TheApplication);
  if (!TheApplication->Init()) return 0;
  TheApplication->SetRevision(revision[0], revision[1], revision[2]);
  return 1;
}

void StopTorvik()
{
  if (COpenDialog::GetRule() == TheApplication) COpenDialog::SetRule(nullptr);
  SetUnscopedContextHandler(nullptr);
  delete TheApplication;
  TheApplication = nullptr;
}

}  // namespace torvik_10102006
