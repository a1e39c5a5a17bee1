// calc-demo: the add-in's calculation command on the four-bar. The mechanism is built in the
// add-in's model, its study folder given the example's geometric study, and the mechanism
// starts the calculation, which opens Kinomat's window through the bridge. With --run the
// program clicks "Calcul", prints the run's status, the result file and its record count,
// and closes the window, whose closing hands the results back to the mechanism. With --loads
// the four-bar carries loads that can be exported as parameters; --page opens the grids'
// "Export de paramètres" at one of its pages and prints that page and its items.
#include "addin/bridge/analyze_condition.h"
#include "addin/bridge/vorta.h"
#include "addin/services/commands.h"
#include "addin/services/model_context.h"
#include "addin/linksloads/loaddata.h"
#include "addin/model/load.h"
#include "addin/model/mechanism.h"
#include "addin/model/result_store.h"
#include "calcwindow/calcul/calc_cfg_page.h"
#include "calcwindow/calcul/calcul_info_page.h"
#include "calcwindow/calcul/cursor_properties.h"
#include "calcwindow/calcul/cursor_settings.h"
#include "calcwindow/calcul/export_pages.h"
#include "numeric_controls/control_id.h"
#include "four_bar_builder.h"
#include "platform/files/checked_output.h"
#include "platform/files/input_file.h"
#include "platform/files/replacing_file.h"
#include "platform/cad/interfaces.h"
#include "platform/cad/memory_model.h"
#include "platform/texts/encoding.h"
#include "platform/ui/picture_file.h"
#include "platform/ui/qt_message_service.h"
#include "platform/ui/qt_translations.h"
#include "tools/common/program_arguments.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

using namespace torvik_10102006;
namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: calc-demo [--run] [--grab PNG] [--study FILE.vsc] [--loads] [--page PAGE] [--dialog DIALOG]\n"
    "                 [--keep]\n"
    "  --run         click \"Calcul\", print the status, result file and record count, close\n"
    "  --grab PNG    save a picture of the window at rest (after the start analysis), or with\n"
    "                --page of the \"Export de paramètres\" sheet at that page, or with --dialog\n"
    "                of that dialog\n"
    "  --study FILE  the study conditions to start from (default: the four-bar's geometric study);\n"
    "                a file the study reader cannot read is refused (exit 2)\n"
    "  --loads       give the four-bar four loads that can be exported as parameters: a force on\n"
    "                the rocker, a motor torque on Pivot A, a spring and a torsion bar\n"
    "  --page PAGE   open the grids' \"Export de paramètres\" at its page PAGE, \"efforts\" (the\n"
    "                loads page) or \"ddl1\", \"ddl2\"... (a driven motion's page), print the\n"
    "                current page and its items, and cancel it; a page the sheet has not is\n"
    "                refused (exit 1)\n"
    "  --dialog DIALOG  open the window's dialog DIALOG, \"analyse\" (\"Analyse du mécanisme\"\n"
    "                from its button, OK alone) or \"curseur\" (\"Propriétés Curseur\" of the crank's\n"
    "                cursor, 0 to 360 deg from 30), \"lancement\" (the analysis as the start shows\n"
    "                it, \"Continuer\" and \"Annuler\") or \"suggestions\" (the solver's suggested\n"
    "                driven motions), print its caption and cancel it; with --grab\n"
    "                save its picture\n"
    "  --keep        keep the study folder (removed otherwise)\n"
    "  --help        this text\n"
    "  exit status: 0 done, 1 the window, the page asked or the calculation failed, 2 bad\n"
    "  arguments or a study file that cannot be read\n";

int Usage(const char* why) { return tvk::tools::BadArguments("calc-demo", why, kUsage); }

std::string ReadText(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/// Lets Qt's event loop run until `done` holds, at most `ms` milliseconds.
template <class Condition>
bool PumpUntil(Condition done, int ms)
{
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

const RecordingNotifier::Notice* ClosingNotice(const RecordingNotifier& notifier)
{
  for (const auto& notice : notifier.notices) {
    if (notice.code == kCmdCalculationClosed) return &notice;
  }
  return nullptr;
}

/// A page's name as --page gives it: lower case, without spaces and "#" ("DDL #1" is "ddl1").
std::string PageKey(const std::string& title)
{
  std::string key;
  for (const char c : title) {
    if (c != ' ' && c != '#') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return key;
}

/// A load of that kind and name added to the mechanism, its data completed by `fill`.
template <class Data, class Fill>
void AddLoad(CMechanism& mechanism, int kind, const std::wstring& name, Fill fill)
{
  auto held = std::make_shared<CLoad>();
  CLoad* load = held.get();
  mechanism.GetLoads().Add(held);
  load->SetName(name);
  load->SetKind(kind, FALSE);
  if (auto* data = dynamic_cast<Data*>(load->GetData())) fill(*data);
  load->Register(TRUE);
}

/// Loads of the four kinds the parameter export lists, named as the load sheet names them:
/// 10 N down on the rocker at C, 2 N·m on Pivot A, a spring of 1000 N/m between the crank's
/// pin B and the rocker's C, a torsion bar of 5 N·m/rad between the crank and the coupler at B.
void AddParameterLoads(CMechanism& mechanism)
{
  auto part = [&](int i) { return mechanism.GetParts().GetAt(i); };
  const CTvkPoint3d b(0.1, 0.0, 0.0), c(0.35, 0.2449489742783178, 0.0);
  AddLoad<CConnuData>(mechanism, 20, L"Constant et fixe1", [&](CConnuData& force) {
    force.SetComponents({part(3)});
    force.SetReductionPoint(c);
    force.SetResultant(CTvkVector3d(0.0, -10.0, 0.0));
  });
  AddLoad<CMoteurData>(mechanism, 27, L"Couple moteur2", [&](CMoteurData& motor) {
    motor.SetComponents({mechanism.GetLinks().GetAt(0)});
    motor.SetTorque(2.0);
  });
  AddLoad<CRessortVarData>(mechanism, 56, L"Ressort variable3", [&](CRessortVarData& spring) {
    spring.SetComponents({part(1), part(3)});
    spring.SetAnchorPoint(0, b);
    spring.SetAnchorPoint(1, c);
    spring.SetCharacteristic(0, 0.25, 1000.0);
  });
  AddLoad<CRessortVarData>(mechanism, 48, L"Barre de torsion4", [&](CRessortVarData& bar) {
    bar.SetComponents({part(1), part(2)});
    bar.SetAnchorPoint(0, b);
    bar.SetAnchorPoint(1, CTvkPoint3d(0.1, 0.0, 0.01));
    bar.SetCharacteristic(0, 0.0, 5.0);
  });
}

// The picture asked with --grab while it is still to be written: named when the run fails
// before it, so that the user knows it was not made.
std::string g_pendingGrab;

// The window's picture written to `file`; false with the message naming it and the reason.
bool SaveGrab(QWidget& window, const std::string& file)
{
  g_pendingGrab.clear();
  const std::string failure = tvk::ui::SavePicture(window.grab().toImage(), file);
  if (!failure.empty()) std::fprintf(stderr, "calc-demo: %s\n", failure.c_str());
  return failure.empty();
}

/// The "Export de paramètres" sheet at the page whose key is `key`: its current page and the
/// items of a loads page printed, its picture saved to `grab` when one is asked. False, with
/// the reason on standard error, when the sheet has no such page or the picture cannot be
/// written.
bool ShowExportPage(QDialog& sheet, const std::string& key, const std::string& grab)
{
  auto* tabs = sheet.findChild<QTabWidget*>();
  int index = -1;
  for (int i = 0; tabs != nullptr && i < tabs->count(); ++i) {
    if (PageKey(tabs->tabText(i).toStdString()) == key) index = i;
  }
  if (index < 0) {
    std::fprintf(stderr, "calc-demo: the sheet \"Export de paramètres\" has no page \"%s\"\n", key.c_str());
    return false;
  }
  tabs->setCurrentIndex(index);
  sheet.show();
  QApplication::processEvents();
  std::printf("Current page: %s\n", tabs->tabText(tabs->currentIndex()).toUtf8().constData());
  if (auto* list = kinomat::FindControl<QTreeWidget>(tabs->currentWidget(), CItemsPage::IDC_LIST)) {
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      std::printf("Item: %s\n", list->topLevelItem(i)->text(0).toUtf8().constData());
    }
  }
  std::fflush(stdout);
  const bool written = grab.empty() || SaveGrab(sheet, grab);
  sheet.hide();
  return written;
}

/// A dialog of the window shown: its caption printed, its picture saved to `grab` when one is
/// asked; false when the picture cannot be written.
bool ShowDialog(QDialog& dialog, const std::string& grab)
{
  dialog.show();
  QApplication::processEvents();
  std::printf("Dialog: %s\n", dialog.windowTitle().toUtf8().constData());
  std::fflush(stdout);
  const bool written = grab.empty() || SaveGrab(dialog, grab);
  dialog.hide();
  return written;
}

int Run(int argc, char** argv)
{
  bool run = false, keep = false, loads = false;
  std::string grab, page, dialogName;
  fs::path study = fs::path(TORVIK_SOURCE_DIR) / "examples" / "four-bar" / "four-bar.vsc";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--run") {
      run = true;
    } else if (arg == "--keep") {
      keep = true;
    } else if (arg == "--loads") {
      loads = true;
    } else if (arg == "--page" && i + 1 < argc) {
      page = PageKey(argv[++i]);
      if (page.empty()) return Usage("--page needs the name of a page");
    } else if (arg == "--dialog" && i + 1 < argc) {
      dialogName = argv[++i];
      if (dialogName != "analyse" && dialogName != "curseur" && dialogName != "lancement" && dialogName != "suggestions")
        return Usage("--dialog needs analyse, lancement, curseur or suggestions");
    } else if (arg == "--grab" && i + 1 < argc) {
      grab = argv[++i];
      g_pendingGrab = grab;
    } else if (arg == "--study" && i + 1 < argc) {
      study = argv[++i];
    } else {
      return Usage(("unknown argument " + arg).c_str());
    }
  }
  if (!dialogName.empty() && !page.empty()) return Usage("--dialog and --page cannot go together");
  const bool scripted = run || !grab.empty() || !page.empty() || !dialogName.empty();
  QApplication app(argc, argv);
  tvk::ui::KeepPointDecimals();  // numbers with a point whatever the locale
  tvk::ui::InstallQtFrench();  // the standard buttons' words as the CAD program shows them
  if (!scripted) tvk::ui::InstallQtMessageService();  // else messages go to standard error
  if (!grab.empty()) {
    const std::string fontError = kinomat::UsePictureLook();
    if (!fontError.empty()) {
      std::fprintf(stderr, "calc-demo: %s\n", fontError.c_str());
      return 1;
    }
  }

  // The document of the example assembly, never saved: its study folder lies in the
  // temporary folder.
  auto application = tvk::cad::CreateApplication();
  std::string error;
  const std::string assembly = ReadText(fs::path(TORVIK_SOURCE_DIR) / "examples" / "assemblies" / "four-bar.tvkasm");
  auto document = tvk::cad::OpenDocumentText(application, assembly, "four-bar.tvkasm", &error);
  if (document == nullptr) {
    std::fprintf(stderr, "calc-demo: the example assembly cannot be opened: %s\n", error.c_str());
    return 2;
  }
  RecordingNotifier notifier;
  ModelContext context;
  context.notifier = &notifier;
  context.document = document;
  ModelContextScope scope(context);
  auto mechanism = std::make_unique<CMechanism>();
  context.mechanism = mechanism.get();
  tvk_four_bar::BuildFourBar(*mechanism);
  if (loads) AddParameterLoads(*mechanism);

  std::wstring folder, base;
  if (!mechanism->GetStudyFolder(folder, base)) return Usage("no study folder");
  std::error_code ignored;
  // Study folders that killed runs left in the temporary folder go now; this run's is listed
  // so that the next start removes it if this one is killed (unless it is to be kept).
  tvk::ReplacingFile::RemoveAbandonedTemporaries();
  tvk::TemporaryListing studyListing;
  if (!keep) studyListing.List(fs::absolute(fs::path(folder)));
  fs::create_directories(fs::path(folder), ignored);
  const fs::path studyCopy = fs::path(folder) / (base + L".vsc");
  // An unreadable study is the user's input; otherwise the study folder refused the copy,
  // which is written whole or not at all (a kept folder never holds a short study).
  if (const std::string problem = tvk::InputFileProblem(study.string()); !problem.empty()) {
    std::fprintf(stderr, "calc-demo: %s: %s\n", study.string().c_str(), problem.c_str());
    if (!keep) fs::remove_all(fs::path(folder), ignored);
    return 2;
  }
  std::ifstream source(study, std::ios::binary);
  const std::string studyBytes((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
  std::string copyFailure;
  if (!tvk::ReplacingFile::WriteWhole(studyCopy, studyBytes.data(), studyBytes.size(), &copyFailure)) {
    std::fprintf(stderr, "calc-demo: %s\n", tvk::CannotWriteMessage(studyCopy, copyFailure).c_str());
    // This run's folder, new and holding nothing worth keeping.
    fs::remove_all(fs::path(folder), ignored);
    return 1;
  }
  auto cleanUp = [&] {
    mechanism.reset();
    if (!keep) fs::remove_all(fs::path(folder), ignored);
  };

  // The parameter export's page asked: not opened (nothing to export), shown, or refused.
  enum class Sheet { kNotOpened, kShown, kRefused } sheet = Sheet::kNotOpened;
  // Once the window is open, the dialog asked with --dialog is shown when it runs.
  bool windowOpen = false, dialogShown = false, dialogWritten = true;
  if (scripted) {
    // The start analysis is answered "Continuer", and its summary printed; the parameter
    // export is shown at the page asked and cancelled.
    kinomat::CalcSeams seams;
    seams.runDialog = [&](QDialog& dialog) {
      if (windowOpen && !dialogName.empty() && !dialogShown) {
        dialogShown = true;
        dialogWritten = ShowDialog(dialog, grab);
        return 0;
      }
      if (auto* info = dynamic_cast<CCalculInfoPage*>(&dialog)) {
        if (auto* summary = kinomat::FindControl<QPlainTextEdit>(info, CCalculInfoPage::IDC_SUMMARY)) {
          std::printf("%s\n", summary->toPlainText().toUtf8().constData());
        }
      } else if (!page.empty() && dialog.windowTitle() == QString::fromUtf8("Export de paramètres")) {
        sheet = ShowExportPage(dialog, page, grab) ? Sheet::kShown : Sheet::kRefused;
        return 0;
      }
      return 1;
    };
    kinomat::SetCalcSeams(seams);
  }
  if (!mechanism->StartCalculation() || mechanism->GetBridge() == nullptr) {
    std::fprintf(stderr, "calc-demo: the calculation does not start\n");
    cleanUp();
    return 1;
  }
  CTvkVorta* bridge = mechanism->GetBridge();
  // A study file the window could not read: refused, or put aside for the default study
  // (the message then names the copy kept).
  if (bridge->GetCondition() != nullptr &&
      (bridge->GetCondition()->StudyFileRefused() || !bridge->GetCondition()->StudyFileProblem().empty())) {
    // The message names the study file the window read, this run's copy in its temporary
    // study folder: the user is told the file given.
    std::wstring problem = bridge->GetCondition()->StudyFileProblem();
    if (const std::size_t at = problem.find(studyCopy.wstring()); at != std::wstring::npos)
      problem.replace(at, studyCopy.wstring().size(), study.wstring());
    // The copy put aside lies in that temporary folder, removed at the end unless kept: the
    // file kept for correcting is then the user's own, untouched.
    const std::wstring keptName = L"Il est gardé sous le nom ", forCorrecting = L" pour y être corrigé";
    if (const std::size_t at = problem.find(keptName); !keep && at != std::wstring::npos) {
      const std::size_t from = at + keptName.size(), to = problem.find(forCorrecting, from);
      if (to != std::wstring::npos) problem.replace(from, to - from, study.wstring());
    }
    if (!problem.empty())
      std::fprintf(stderr, "calc-demo: %s\n", tvk::WideToUtf8(problem).c_str());
    else
      std::fprintf(stderr, "calc-demo: %s: not a study file the study reader can read\n", study.string().c_str());
    if (auto* open = static_cast<QWidget*>(bridge->GetCalculationWindow())) open->close();
    PumpUntil([&] { return ClosingNotice(notifier) != nullptr; }, 10000);
    mechanism->EndCalculation(FALSE);
    cleanUp();
    return 2;
  }
  QPointer<QWidget> window = static_cast<QWidget*>(bridge->GetCalculationWindow());
  if (window == nullptr) {
    std::fprintf(stderr, "calc-demo: no calculation window\n");
    cleanUp();
    return 1;
  }
  const std::wstring resultFile = bridge->GetStudyPath() + L".trs";
  int status = 0;
  windowOpen = true;
  if (!dialogName.empty()) {
    if (dialogName == "analyse") {
      if (auto* calculation = dynamic_cast<CCalculCfgPage*>(window.data())) calculation->ShowAnalysis();
    } else if (dialogName == "lancement") {
      // The analysis as the window's start shows it: "Continuer" and "Annuler".
      CCalculInfoPage info(window.data());
      info.Fill(bridge->GetCondition());
      kinomat::RunModal(info);
    } else if (dialogName == "suggestions") {
      if (auto* calculation = dynamic_cast<CCalculCfgPage*>(window.data()))
        calculation->OnCommand(CCalculCfgPage::ID_SUGGEST_MOBILITY);
    } else {
      // The crank's cursor between 0 and 360 degrees, from 30.
      CScrollBarPropertyDlg cursor(window.data());
      kinomat::CursorSettings settings;
      settings.maximum = 360.0;
      cursor.SetInput(30.0, settings, 4);
      kinomat::RunModal(cursor);
    }
    if (!dialogShown || !dialogWritten) status = 1;
  } else if (!page.empty()) {
    if (auto* calculation = dynamic_cast<CCalculCfgPage*>(window.data())) calculation->ExportParameters();
    if (sheet == Sheet::kNotOpened)
      std::fprintf(stderr, "calc-demo: the study and the loads give nothing to export as parameters\n");
    if (sheet != Sheet::kShown) status = 1;
  } else if (!grab.empty()) {
    kinomat::SizeForPicture(*window);
    if (!SaveGrab(*window, grab)) status = 1;
  }
  if (run) {
    auto* calcul = kinomat::FindControl<QPushButton>(window.data(), CCalculCfgPage::IDC_RUN);
    if (calcul == nullptr) {
      std::fprintf(stderr, "calc-demo: no \"Calcul\" button\n");
      cleanUp();
      return 1;
    }
    calcul->click();
    if (!PumpUntil([&] { return !bridge->IsRunning(); }, 120000)) {
      std::fprintf(stderr, "calc-demo: the run does not end\n");
      cleanUp();
      return 1;
    }
    std::printf("Status: %u\n", bridge->GetLastStatus());
    std::printf("Result file: %s\n", tvk::WideToUtf8(resultFile).c_str());
    // A study the window refused never ran: no results, and the run is a failure.
    if (bridge->GetLastStatus() != 0 || !bridge->AreResultsAvailable()) {
      std::fprintf(stderr, "calc-demo: the calculation did not complete (status %u, results %s)\n",
                   bridge->GetLastStatus(), bridge->AreResultsAvailable() ? "available" : "not available");
      status = 1;
    }
  }
  if (scripted) {
    window->close();
  } else {
    QObject::connect(window.data(), &QObject::destroyed, &app, &QCoreApplication::quit);
    app.exec();
  }
  PumpUntil([&] { return window.isNull() && ClosingNotice(notifier) != nullptr; }, 10000);
  const RecordingNotifier::Notice* closing = ClosingNotice(notifier);
  if (closing == nullptr) {
    std::fprintf(stderr, "calc-demo: the window's closing was not posted\n");
    cleanUp();
    return 1;
  }
  // The tab's answer to 32877: the results taken when available, the bridge deleted (the
  // notices it sends, the chains' among them, may move the recorded ones).
  const bool available = closing->param != 0;
  closing = nullptr;
  mechanism->EndCalculation(available ? TRUE : FALSE);
  std::printf("Closed: results %s\n", available ? "available" : "not available");
  if (mechanism->AreResultsValid()) {
    std::unique_ptr<IResultFile> file = context.results->OpenForReading(*mechanism);
    std::printf("Records: %d\n", file ? file->GetRecordCount() : 0);
  }
  cleanUp();
  return status;
}

}  // namespace

int main(int argc, char** argv)
{
  const int status = Run(argc, argv);
  if (status != 0 && !g_pendingGrab.empty()) std::fprintf(stderr, "calc-demo: %s not made\n", g_pendingGrab.c_str());
  return tvk::FinishStandardOutput("calc-demo", status);
}
