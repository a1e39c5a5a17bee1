// The application object's dealings with the user outside the menus: the school edition
// met at start-up and the About dialog.
#include "addin/host/about_dialog.h"
#include "addin/host/fmview.h"
#include "addin/host/study_archive.h"
#include "addin/host/torvik_app.h"
#include "addin/bridge/calculation_log.h"
#include "addin/host/studylist.h"
#include "addin/ui/dlg_property.h"
#include "addin/ui/modal_runner.h"
#include "platform/settings/settings.h"
#include "platform/texts/encoding.h"
#include "platform/ui/message_service.h"
#include "torvik_version.h"

#include <QApplication>
#include <QWidget>

#include <dlfcn.h>

#include <filesystem>

namespace torvik_10102006 {

const wchar_t* const CTorvikApp::kSchoolKey = L"SOFTWARE\\Brano\\Torvik Melvar";
const wchar_t* const CTorvikApp::kSchoolValue = L"{6F2C0D58-E913-4a7b-8C95-2D50A1B79E07}";
const char* const CTorvikApp::kSchoolFile = "hullox.so";
const wchar_t* const CTorvikApp::kSchoolUnloadedText =
    L"ATTENTION !!!\n\nTorvik et Torvik Melvar ne peuvent pas être chargés simultanément.\nTorvik Melvar a été "
    L"désactivé automatiquement.";
const wchar_t* const CTorvikApp::kSchoolRunningText =
    L"ATTENTION !!!\n\nIl est très fortement recommandé de ne pas activer\nsimultanément Torvik et Torvik Melvar";

bool CTorvikApp::CheckSchoolEdition()
{
  using tvk::settings::Scope;
  const auto value = tvk::settings::GetBinary(Scope::User, kSchoolKey, kSchoolValue);
  if (!value || value->empty()) return false;
  for (std::uint8_t byte : *value) {
    if (byte != 0) return false;  // the school edition has a dialog open: it is not idle
  }
  const std::wstring version = tvk::settings::GetString(Scope::User, kSchoolKey, L"Current Version").value_or(L"");
  const std::wstring home = std::wstring(kSchoolKey) + L"\\" + version + L"\\Home";
  const std::wstring folder = tvk::settings::GetString(Scope::Machine, home, L"DLLPath").value_or(L"");
  // The CAD program switches the school edition off: its answer 0 says it did.
  const std::filesystem::path file = tvk::WidePath(folder) / kSchoolFile;
  const bool unloaded = m_application != nullptr && m_application->UnloadAddIn(file.string()) == 0;
  if (unloaded) tvk::settings::DeleteValue(Scope::User, kSchoolKey, kSchoolValue);
  tvk::ui::Message message{unloaded ? kSchoolUnloadedText : kSchoolRunningText, L"Information",
                           tvk::ui::MessageIcon::Information};
  message.closeAfterMs = kSchoolMessageMs;
  tvk::ui::ShowMessage(message);
  return true;
}

std::string CTorvikApp::ToolbarBitmap(bool large)
{
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&CTorvikApp::ToolbarBitmap), &info) == 0 || info.dli_fname == nullptr) return {};
  const std::filesystem::path file = std::filesystem::path(info.dli_fname).parent_path() /
                                     (large ? "torvik-toolbar-large.png" : "torvik-toolbar-small.png");
  std::error_code error;
  return std::filesystem::is_regular_file(file, error) ? file.string() : std::string();
}

void CTorvikApp::ShowAbout()
{
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    // No windows in this process: the same facts in a message.
    tvk::ui::ShowMessage(
        {QString::fromUtf8(TORVIK_TITLE "\n").toStdWString() + CDlgAbout::VersionLine(), L"A propos de Torvik", tvk::ui::MessageIcon::Information});
    return;
  }
  QWidget* parent = nullptr;
  CFMView* view = GetActiveFMView();
  if (view != nullptr && view->Tab() != nullptr) {
    if (auto* tab = static_cast<QWidget*>(view->Tab()->GetWindowHandle())) parent = tab->parentWidget();
  }
  // Registered in the active tab's context as any window a command opens (none: a context of
  // its own), so that no other window of the add-in opens over it.
  ModelContext context;
  ModelContextScope scope(view != nullptr ? view->Context() : context);
  CDlgAbout dialog(parent, GetMajorRevision());
  RunCommandModal(dialog);
}

void CTorvikApp::UnfragAndZip()
{
  std::shared_ptr<tvk::cad::ModelDoc> document = m_application ? m_application->ActiveDoc() : nullptr;
  if (document == nullptr) return;
  // The messages and the studies are those of the document's tab, when it has one.
  CFMView* view = GetFMView(document);
  ModelContext context;
  ModelContextScope scope(view != nullptr ? view->Context() : context);
  if (view == nullptr && !document->GetPathName().empty()) {
    context.documentFolder = DocumentFolderOf(document->GetPathName());
  }
  // The archive saves the assembly first: never under an open window, which may change it
  // still (as the CAD program's own save is refused then).
  if (IsDialogOpen()) {
    CurrentModelContext().ShowMessage(L"Le projet n'est pas archivé : " + OpenWindowName() +
                            L" est ouverte dessus.\nFermez-la, puis archivez.",
                        tvk::ui::MessageIcon::Warning);
    return;
  }
  CStudyArchive::UnfragAndZip(document, view != nullptr ? &view->Studies() : nullptr);
}

std::wstring CTorvikApp::HeldFileRefusal(const std::filesystem::path& chosen) const
{
  const std::wstring path = chosen.wstring();
  for (const auto& [document, view] : m_views) {
    if (document == nullptr) continue;
    // Each document judged in its own context: its folder, its studies.
    ModelContext context;
    ModelContextScope scope(view != nullptr ? view->Context() : context);
    std::vector<std::wstring> used;
    for (const std::string& source : document->GetSourceFiles()) used.push_back(tvk::Utf8ToWide(source));
    CStudyArchive::ListHeldFiles(document.get(), view != nullptr ? &view->Studies() : nullptr, used);
    std::string log;
    if (view != nullptr) {
      if (const CCalculationLog* held = view->Studies().GetLog()) log = held->GetPath();
    }
    // The writers asking here (a curve window's report proposed in the study's folder among
    // them) may make a new file in a study folder; the files standing there are the studies'.
    std::wstring refusal = CDlgProperty::HeldFileRefusal(path, document->GetPathName(), log, used, false);
    if (!refusal.empty()) return refusal;
  }
  return {};
}

}  // namespace torvik_10102006

