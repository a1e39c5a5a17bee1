// The property and error dialogs: the object's text shaped for the read-only edit, its full
// report saved as UTF-8 or printed, and the colour and visibility of a symbol.
#include "addin/ui/dlg_property.h"
#include "platform/files/write_guard.h"
#include "platform/texts/encoding.h"

#include "addin/cad/assembly.h"
#include "addin/cad/cad_context.h"
#include "addin/cad/model_doc_data.h"
#include "addin/bridge/calculation_log.h"
#include "addin/host/fmview.h"
#include "addin/host/study_archive.h"
#include "addin/model/tvkobject.h"
#include "addin/model/mechanism.h"
#include "addin/model/object_guard.h"
#include "addin/services/model_context.h"
#include "addin/services/replace_file.h"
#include "addin/ui/controls/print_text.h"
#include "addin/ui/modal_runner.h"
#include "platform/cad/interfaces.h"
#include "platform/files/replacing_file.h"
#include "shared/controls/buttonst.h"
#include "shared/preview/viewtip.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>


#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace torvik_10102006 {

const wchar_t* const CDlgProperty::kCaption = L"Propriétés des objets Torvik";
const wchar_t* const CDlgProperty::kSaveFailedText = L"Impossible d'enregistrer le fichier %s !";
const wchar_t* const CDlgProperty::kDefaultExtension = L"txt";
const wchar_t* const kOpenAssemblyText = L"Impossible d'enregistrer le fichier %s : c'est le fichier de l'assemblage ouvert.";
const wchar_t* const kOpenStudyFileText =
    L"Impossible d'enregistrer le fichier %s : c'est un fichier des études de l'assemblage ouvert.";
const wchar_t* const kOpenLogText =
    L"Impossible d'enregistrer le fichier %s : c'est le journal de calcul de l'assemblage ouvert.";
const wchar_t* const kUsedFileText =
    L"Impossible d'enregistrer le fichier %s : c'est un fichier que l'assemblage ouvert utilise.";
const wchar_t* const CDlgError::kErrorCaption = L"Erreur de constrution du mécanisme";

namespace {

bool ChooseWithDialog(QWidget* parent, std::wstring& path)
{
  QFileDialog dialog(parent, QString(), QString::fromStdWString(path),
                     QString::fromUtf8("Fichiers Texte (*.txt);;Tous les fichiers (*)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QString::fromWCharArray(CDlgProperty::kDefaultExtension));
  if (!path.empty()) dialog.selectFile(QString::fromStdWString(path));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  path = dialog.selectedFiles().front().toStdWString();
  return true;
}

CDlgProperty::SaveChooser& Chooser()
{
  static CDlgProperty::SaveChooser chooser = ChooseWithDialog;
  return chooser;
}

// The text with its "%s" replaced by the file.
std::wstring Naming(const wchar_t* text, const std::wstring& file)
{
  std::wstring named(text);
  named.replace(named.find(L"%s"), 2, file);
  return named;
}

// True when the folder is one of the study folders of the assembly in that folder: braced
// and directly beside it, links resolved.
bool IsStudyFolderBeside(const std::filesystem::path& folder, const std::filesystem::path& assemblyFolder)
{
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(folder, error);
  if (error) return false;
  const std::wstring name = tvk::PathText(real.filename());
  if (name.size() < 2 || name.front() != L'{' || name.back() != L'}') return false;
  return std::filesystem::equivalent(real.parent_path(), assemblyFolder, error) && !error;
}

CAssemblyDocData* ActiveDocument()
{
  CCadContext* cad = CurrentCadContext();
  return cad != nullptr ? cad->GetAssemblyDocData() : nullptr;
}

}  // namespace

CDlgProperty::SaveChooser CDlgProperty::SetSaveChooser(SaveChooser chooser)
{
  SaveChooser previous = Chooser();
  Chooser() = chooser ? std::move(chooser) : SaveChooser(ChooseWithDialog);
  return previous;
}

CDlgProperty::CDlgProperty(int templateId, QWidget* parent) : CHelpDialog(templateId, parent)
{
  m_strCaption = kCaption;
  auto* layout = new QVBoxLayout(this);
  m_text = new CStaveloEdit(this);
  m_text->setObjectName(QString::number(kIdText));
  m_text->setReadOnly(true);
  // The line under the pointer names the file whose preview shows.
  m_text->SetMultiLine(true);
  m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_text->setMinimumSize(420, 260);
  layout->addWidget(m_text, 1);
  if (templateId != kTemplate) {
    auto* group = new QGroupBox(this);
    layout->addWidget(group);
    m_symbolGroup = group;
  }
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(AddButton(kIdOk, QString::fromUtf8("OK")));
  buttons->addStretch(1);
  buttons->addWidget(AddButton(kIdPrint, QString::fromUtf8("Imprimer...")));
  buttons->addWidget(AddButton(kIdSave, QString::fromUtf8("Enregistrer...")));
  buttons->addWidget(AddButton(kIdHelp, QString::fromUtf8("Aide")));
  layout->addLayout(buttons);
}

CDlgProperty::~CDlgProperty() = default;

std::wstring& CDlgProperty::GetText(std::wstring& text) { return m_pObject->GetProperties(text); }

std::wstring CDlgProperty::ShapeText(const std::wstring& text)
{
  std::wstring shaped;
  std::size_t start = 0;
  for (std::size_t end = text.find(L'\n'); end != std::wstring::npos; end = text.find(L'\n', start)) {
    const std::wstring line = text.substr(start, end - start);
    if (!line.empty()) shaped += L" " + line;
    shaped += L"\r\n";
    start = end + 1;
  }
  shaped += L" " + text.substr(start);
  return shaped;
}

bool CDlgProperty::WriteReport(const std::wstring& path, const std::wstring& text, std::string* reason)
{
  // Through a temporary renamed into place, with the permissions a new file gets.
  const QByteArray bytes = QString::fromStdWString(text).toUtf8();
  return CReplacingFile::WriteWhole(tvk::WidePath(path), bytes.constData(), static_cast<std::size_t>(bytes.size()),
                                    reason);
}

bool CDlgProperty::OnInitDialog()
{
  CHelpDialog::OnInitDialog();
  if (CTvkObject::IsValid(m_pObject)) {
    std::wstring text;
    GetText(text);
    // The edit shows the lines; the shaped text keeps the CR LF ends the report file has.
    QString shown = QString::fromStdWString(ShapeText(text));
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_text->setPlainText(shown);
  }
  if (!m_strCaption.empty()) setWindowTitle(QString::fromStdWString(m_strCaption));
  m_strHelpTopic = GetHelpTopicName();
  return true;
}

bool CDlgProperty::OnCommand(int id)
{
  switch (id) {
    case kIdSave: OnSave(); return true;
    case kIdPrint: OnPrint(); return true;
    default: return CHelpDialog::OnCommand(id);
  }
}

std::wstring CDlgProperty::WithDefaultExtension(const std::wstring& path)
{
  const std::filesystem::path chosen = tvk::WidePath(path);
  if (!chosen.has_filename() || chosen.has_extension()) return path;
  return path + L"." + kDefaultExtension;
}

std::wstring CDlgProperty::HeldFileRefusal(const std::wstring& path, const std::string& assemblyPath,
                                           const std::string& logPath, const std::vector<std::wstring>& usedFiles,
                                           bool newFilesInStudyFolders)
{
  namespace fs = std::filesystem;
  const fs::path chosen = tvk::WidePath(path);
  // The file the write replaces: the chosen one, or the one a link standing there leads to.
  std::string unreachable;
  fs::path written = tvk::WritingDestination(chosen, &unreachable);
  if (written.empty()) written = chosen;  // the write itself says why it cannot be done
  std::error_code error;
  // True when the chosen file, or the one the write would replace, is `held` (the same file
  // under any name: a link to it, another spelling of its folder, a hard link).
  const auto either = [&](const auto& is) { return is(chosen) || is(written); };
  const auto same = [&](const fs::path& held) {
    return either([&](const fs::path& file) { return fs::equivalent(file, held, error) && !error; });
  };
  // A document read from its design without a path of its own still holds the files it uses.
  if (!assemblyPath.empty()) {
    const fs::path assembly = fs::u8path(assemblyPath);
    const fs::path assemblyFolder = fs::absolute(assembly, error).parent_path();
    if (same(assembly)) return Naming(kOpenAssemblyText, path);
    // A file standing in a study folder beside it is a study's (its results, its conditions);
    // a new one there is refused only when asked (`newFilesInStudyFolders`).
    if (either([&](const fs::path& file) {
          std::error_code missing;
          return (newFilesInStudyFolders || fs::exists(fs::symlink_status(file, missing))) &&
                 IsStudyFolderBeside(fs::absolute(file, error).parent_path(), assemblyFolder);
        })) {
      return Naming(kOpenStudyFileText, path);
    }
  }
  if (!logPath.empty() && same(fs::u8path(logPath))) return Naming(kOpenLogText, path);
  for (const std::wstring& used : usedFiles) {
    if (same(tvk::WidePath(used))) return Naming(kUsedFileText, path);
  }
  return {};
}

void CDlgProperty::OnSave()
{
  if (!CTvkObject::IsValid(m_pObject)) return;
  std::wstring path;
  if (CAssemblyDocData* document = ActiveDocument()) document->GetPathNoExt(path);
  if (!path.empty()) path += L".txt";
  if (!Chooser()(this, path) || path.empty()) return;
  path = WithDefaultExtension(path);
  // A text never goes over a file the program holds open: the assembly and its studies would
  // be lost with it.
  const ModelContext& context = CurrentModelContext();
  std::vector<std::wstring> used;
  auto* view = dynamic_cast<CFMView*>(context.notifier);
  CStudyArchive::ListHeldFiles(context.document.get(), view != nullptr ? &view->Studies() : nullptr, used);
  std::wstring refusal =
      HeldFileRefusal(path, context.document ? context.document->GetPathName() : std::string(),
                      context.log != nullptr ? context.log->GetPath() : std::string(), used);
  // Nor a file another open document holds, nor the design the document was read from.
  if (refusal.empty()) refusal = tvk::WriteRefusal(tvk::WidePath(path));
  if (!refusal.empty()) {
    CurrentModelContext().ShowMessage(refusal, tvk::ui::MessageIcon::Error);
    return;
  }
  std::wstring report;
  m_pObject->GetReport(report);
  std::string reason;
  if (WriteReport(path, report, &reason)) return;
  // The system's reason under the message: a full disk, a folder that refuses the file.
  std::wstring text = Naming(kSaveFailedText, path);
  if (!reason.empty()) text += L"\n" + tvk::Utf8ToWide(reason);
  CurrentModelContext().ShowMessage(text, tvk::ui::MessageIcon::Error);
}

void CDlgProperty::OnPrint()
{
  if (!CTvkObject::IsValid(m_pObject)) return;
  std::wstring title;
  if (CAssemblyDocData* document = ActiveDocument()) document->GetTitle(title);
  std::wstring report;
  m_pObject->GetReport(report);
  CPrintText printer(title);
  printer.Print(report, this, true);
}

std::wstring& CDlgError::GetText(std::wstring& text)
{
  m_pObject->GetErrorText(text);
  m_strCaption = kErrorCaption;
  return text;
}

CDlgPropertyComposant::CDlgPropertyComposant(int templateId, QWidget* parent) : CDlgProperty(templateId, parent)
{
  auto* group = static_cast<QGroupBox*>(m_symbolGroup);
  group->setTitle(QString::fromUtf8("Symbole"));
  auto* row = new QHBoxLayout(group);
  m_colour = new CColourPickerXP(group);
  m_colour->setObjectName(QString::number(kIdColour));
  m_colour->setText(QString::fromUtf8("Couleur..."));
  m_colour->SetDefaultText(L"");
  m_colour->SetCustomText(L"Plus de couleurs...");
  m_visible = new QCheckBox(QString::fromUtf8("Visible"), group);
  m_visible->setObjectName(QString::number(kIdVisible));
  row->addWidget(m_colour);
  row->addWidget(m_visible);
  row->addStretch(1);
}

void CDlgPropertyComposant::SetObject(CTvkObject* object)
{
  CDlgProperty::SetObject(object);
  if (!CTvkObject::IsValid(object)) return;
  m_visible->setChecked((object->GetDisplayFlags() & 1u) != 0);
  m_colour->SetColor(object->GetColour());
}

void CDlgPropertyComposant::AddFile(const std::wstring& name, bool reset) { m_text->AddFile(name.c_str(), reset); }

bool CDlgPropertyComposant::OnCommand(int id)
{
  if (id == kIdOk) {
    OnOK();
    return true;
  }
  return CDlgProperty::OnCommand(id);
}

void CDlgPropertyComposant::OnOK()
{
  if (RefusedWhileHeld()) return;
  bool changed = false;
  if (CTvkObject::IsValid(m_pObject)) {
    if (m_colour->GetColor() != m_pObject->GetColour()) {
      m_pObject->SetColour(m_colour->GetColor());
      changed = true;
    }
    const int visible = m_visible->isChecked() ? 1 : 0;
    if (visible != static_cast<int>(m_pObject->GetDisplayFlags() & 1u)) {
      m_pObject->SetVisible(visible);
      changed = true;
    }
  }
  // The colour and the visibility are stored with the object: the document is marked
  // modified (as by "Cacher symbole"), so that closing it asks to save them.
  CMechanism* mechanism = CurrentModelContext().mechanism;
  if (changed && mechanism != nullptr) {
    mechanism->OnModified(FALSE);
  } else if (ICadAssembly* assembly = CurrentModelContext().assembly) {
    if (changed) assembly->Refresh();
    assembly->Redraw();
  }
  done(kIdOk);
}

bool CDlgPropertyComposant::RefusedWhileHeld()
{
  // The result windows hold the mechanism only against its deletion: they put nothing back.
  if (!CTvkObject::IsValid(m_pObject) || dynamic_cast<CMechanism*>(m_pObject) != nullptr) return false;
  const bool changed = m_colour->GetColor() != m_pObject->GetColour() ||
                       (m_visible->isChecked() ? 1u : 0u) != (m_pObject->GetDisplayFlags() & 1u);
  const CObjectGuard* holder = CObjectGuard::WindowHolderOf(m_pObject);
  if (!changed || holder == nullptr) return false;
  // The window that holds the object may put its own copy back (a sheet's "Annuler"): the
  // change would be lost, so it waits for that window.
  CurrentModelContext().ShowMessage(L"« " + m_pObject->GetName() + L" » est ouvert dans la fenêtre « " +
                                        holder->GetHolder() + L" »" +
                                        L" : sa couleur et sa visibilité ne changent pas avant qu'elle soit "
                                        L"fermée.\nFermez-la d'abord, ou annulez ce changement.",
                                    tvk::ui::MessageIcon::Warning);
  return true;
}

CDlgPropertyMec::CDlgPropertyMec(QWidget* parent) : CDlgPropertyComposant(kTemplate, parent)
{
  static_cast<QGroupBox*>(m_symbolGroup)->setTitle(QString::fromUtf8("Icône du repère général"));
}

int OpenPropertyDialog(const DialogRequest& request, QWidget* parent)
{
  std::unique_ptr<CDlgProperty> dialog;
  if (request.dialog == L"CDlgProperty") {
    dialog = std::make_unique<CDlgProperty>(parent);
  } else if (request.dialog == L"CDlgError") {
    dialog = std::make_unique<CDlgError>(parent);
  } else if (request.dialog == L"CDlgPropertyComposant") {
    dialog = std::make_unique<CDlgPropertyComposant>(parent);
  } else if (request.dialog == L"CDlgPropertyMec") {
    dialog = std::make_unique<CDlgPropertyMec>(parent);
  } else {
    return 0;
  }
  dialog->SetObject(request.object);
  if (auto* symbol = dynamic_cast<CDlgPropertyComposant*>(dialog.get())) {
    for (const std::wstring& file : request.files) symbol->AddFile(file, false);
  }
  // Closed without OK is still a window shown: IDCANCEL, never 0 (a window not shown).
  return RunCommandModal(*dialog) == QDialog::Accepted ? IDOK : IDCANCEL;
}

}  // namespace torvik_10102006
