// The tab's dialog service: the dialogs built so far by name, the others through the
// message of the windows not shown yet.
#include "addin/host/dialog_service.h"

#include "addin/bridge/library_loader.h"
#include "addin/cad/contact_mate_offer.h"
#include "addin/host/pending_dialogs.h"
#include "addin/host/studylist.h"
#include "addin/host/velkora_export.h"
#include "addin/model/object_guard.h"
#include "addin/model/mechanism.h"
#include "addin/model/collections.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/part.h"
#include "addin/results/curvano_bridge.h"
#include "addin/results/curves.h"
#include "addin/results/supercurve.h"
#include "addin/ui/axoides_dlg.h"
#include "addin/ui/consult_result.h"
#include "addin/ui/contact_mates_dlg.h"
#include "addin/ui/equiprojectivite_dlg.h"
#include "addin/ui/loads_on_part_dlg.h"
#include "addin/ui/torseur_cin_dlg.h"
#include "addin/ui/dlg_delete.h"
#include "addin/ui/dlg_link_options.h"
#include "addin/ui/dlg_property.h"
#include "addin/ui/export_vk_dialog.h"
#include "addin/ui/hyperstaticite.h"
#include "addin/ui/link_define_sheet.h"
#include "addin/ui/load_define_sheet.h"
#include "addin/ui/load_gravity_dialog.h"
#include "addin/ui/load_spring_dialog.h"
#include "addin/ui/mechanism_dialogs.h"
#include "addin/ui/mixed_result.h"
#include "addin/ui/modal_runner.h"
#include "addin/ui/multi_result.h"
#include "addin/ui/part_define_sheet.h"
#include "addin/ui/simulation_dlg.h"
#include "addin/ui/study_dialogs.h"
#include "addin/ui/supermulti_result.h"
#include "addin/ui/trajectory_dlg.h"
#include "addin/ui/consult_trajectory.h"
#include "addin/model/trajectory.h"
#include "addin/model/collections.h"
#include "numeric_controls/error_list_dialog.h"

#include <QApplication>
#include <QFileDialog>

#include <string>

namespace torvik_10102006 {

const wchar_t* const CTabDialogs::kLoadMessagesHeading =
    L"Les évènements suivants sont survenus lors de la relecture du fichier mécanisme";

namespace {

// False when there is no application object and also when it is a plain QCoreApplication, since
// qobject_cast gives null in both cases. Callers test this before building a dialog, because Qt
// aborts the process when a QWidget is created without a QApplication.
bool HasWindows() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// The contacts of an assembly without mates are listed over the active window; a host
// without windows takes the mates as found, every one ticked, as the list opens.
bool ChooseFoundMates(const tvk::cad::ContactFindings& found, std::vector<bool>& ticked)
{
  // The || stops at the first true: without windows the list is not opened, the ticks stay as the
  // caller filled them, and the answer is the same as for a confirmed list.
  return !HasWindows() || ChooseContactMates(found, ticked, QApplication::activeWindow());
}

// The comma expression registers the chooser during this unit's static initialisation and then
// yields true. The constant exists only to give that call a place to run, hence the maybe_unused.
[[maybe_unused]] const bool kContactMateChooserInstalled = (SetContactMateChooser(&ChooseFoundMates), true);

}  // namespace

int ShowErrorListWindow(QWidget* parent, const std::vector<CErrorItem>& items, const std::wstring& heading)
{
  // The window owns the items it lists and deletes them: it is given copies of the caller's.
  std::vector<CErrorItem*> list;
  for (const CErrorItem& item : items) list.push_back(new CErrorItem(item));
  CDlgGlobalErrors dialog(parent);
  dialog.SetLabel(heading);
  dialog.SetHelpFile(HKEY_LOCAL_MACHINE, kInstallationKey, kInstallationValue, L"XR_Errors.chm");
  dialog.SetError(&list);
  // exec() returns only once the window is closed, so the local vector whose address SetError
  // received is still alive for as long as the window can use it.
  return dialog.exec();
}

void CTabDialogs::ShowErrorList(const std::vector<CErrorItem>& items, const std::wstring& heading)
{
  // An empty list shows neither window nor message, so a caller can pass the errors of a run that
  // had none without testing first.
  if (items.empty()) return;
  QWidget* parent = m_parent ? m_parent() : nullptr;
  // Both tests are needed: the parent callback may be empty or give null, and a tab without a
  // widget application cannot open a window even when it has a parent.
  if (parent != nullptr && HasWindows()) {
    ShowErrorListWindow(parent, items, heading);
    return;
  }
  std::wstring text = heading;
  bool error = false;
  for (const CErrorItem& item : items) {
    text += L"\n" + item.m_message;
    // One item of kind 1 makes the whole message an error, wherever it stands: kinds 0, 1, 0 give
    // the Error icon, kinds 0, 0 the Warning icon.
    error = error || item.m_kind == 1;
  }
  CurrentModelContext().ShowMessage(text, error ? tvk::ui::MessageIcon::Error : tvk::ui::MessageIcon::Warning);
}

// Matches the dialog's exact name against the handlers in turn; a name nobody takes ends at
// PendingDialogs. The meaning of the result depends on the dialog: modeless windows answer 1 when
// shown and 0 when not, while several modal ones answer IDOK or IDCANCEL. Callers must therefore
// compare with the value that belongs to the name they asked for.
int CTabDialogs::Open(const DialogRequest& request)
{
  QWidget* parent = m_parent ? m_parent() : nullptr;
  // The object a dialog opens on waits for it: held until a modal dialog returns (a modeless
  // window holds what it edits itself). The delete dialog is the deletion itself.
  CObjectGuard hold;
  // The guard is a local, so whichever return is taken below also ends the hold.
  if (request.dialog != L"CDlgDelete") hold.Hold(request.object);
  // Handled ahead of the window tests because ShowErrorList has its own fallback to a plain
  // message. The answer is IDOK even when the object is no mechanism or has no errors.
  if (request.dialog == L"CDlgGlobalErrors") {
    auto* mechanism = dynamic_cast<CMechanism*>(request.object);
    if (mechanism != nullptr) ShowErrorList(mechanism->GetErrors(), request.text != nullptr ? *request.text : L"");
    return IDOK;
  }
  // The assistant is modal over the tree window's parent (the tab's window); without widgets
  // (a headless host) nothing can be shown.
  if (request.dialog == L"CHyperstaticite" && HasWindows()) {
    // A null tab window is accepted here, which is why this case stands outside the parent test
    // that follows.
    return CHyperstaticite::ShowModal(parent != nullptr ? parent->parentWidget() : nullptr) ? 1 : 0;
  }
  // Without a parent or a widget application the whole block is skipped, and even a name known
  // below goes to PendingDialogs.
  if (parent != nullptr && HasWindows()) {
    if (request.dialog == L"CDlgDelete") return OpenDelete(request, parent);
    if (request.dialog == L"CCurvano") return CCurvano().ConfigUnits();
    // The bool says whether the name was recognised and "shown" carries the answer. They are kept
    // apart because 0 is a valid answer here: a known window that did not open must not be passed
    // on to the later handlers.
    if (int shown = 0; OpenResultDialog(request, shown)) return shown;
    // Here, and for the property, study and mechanism dialogs below, the result alone decides: 0
    // lets the search go on, whether the name was unknown or its window could not open, and any
    // other value ends it.
    if (int result = OpenTrajectoryDialog(request, parent); result != 0) return result;
    if (request.dialog == L"CLinkDefineSheet") return OpenLinkSheet(request, parent);
    if (request.dialog == L"CLoadDefineSheet") return OpenLoadSheet(request, parent);
    if (request.dialog == L"CDlgGravity") return OpenGravity(request, parent);
    if (request.dialog == L"CDlgRessort") return OpenSpringDrawing(request, parent);
    if (request.dialog == L"CDlgLinkOptions") return OpenLinkOptions(request, parent);
    if (request.dialog == L"CExportVKDlg") return OpenExport(request, parent);
    if (request.dialog == L"CPartDefineSheet") {
      auto* part = dynamic_cast<CPart*>(request.object);
      // Tested before the sheet is asked for, so that a request on something other than a part
      // does not bring up a sheet with nothing to edit.
      if (part == nullptr) return 0;
      CPartDefineSheet* sheet = CPartDefineSheet::ShowModeless(parent);
      if (sheet == nullptr) return 0;
      sheet->SetPart(part, request.mode != 0);
      return 1;
    }
    if (int result = OpenPropertyDialog(request, parent); result != 0) return result;
    if (int result = OpenStudyDialog(request, parent); result != 0) return result;
    if (int result = OpenMechanismDialog(request, parent); result != 0) return result;
  }
  return PendingDialogs()->Open(request);
}

bool CTabDialogs::OpenResultDialog(const DialogRequest& request, int& shown)
{
  // The result windows are modeless: "shown" tells whether one opened.
  const bool edit = request.mode == 1;
  if (request.dialog == L"CConsultResult") {
    // A simple curve binds the dialog; a part, link or load opens it on that object's page.
    auto* curve = dynamic_cast<CSimpleCurve*>(request.object);
    // A simple curve is not passed to Open: Open gets null, and the curve's definition is bound
    // afterwards with the edit flag. Any other object, null included, goes to Open as it is.
    CConsultResult* dialog = CConsultResult::Open(curve == nullptr ? request.object : nullptr, nullptr);
    if (dialog != nullptr && curve != nullptr) dialog->SetCurve(&curve->Definition(), edit);
    shown = dialog != nullptr ? 1 : 0;
    return true;
  }
  // The consultation windows over the model, on a part or link when one is given.
  CTvkObject* object = CTvkObject::IsValid(request.object) ? request.object : nullptr;
  // "object" is null unless IsValid accepted the pointer, so GetType is not called on one it
  // rejected.
  const bool onObject = object != nullptr && (object->GetType() == kTypePart || object->GetType() == kTypeLink);
  if (request.dialog == L"CAxoidesDlg") {
    CAxoidesDlg* dialog = CAxoidesDlg::CreateModeless();
    // SetLink is called even without a usable object, with null; the torsor and loads windows
    // below are left as they are in that case.
    if (dialog != nullptr) dialog->SetLink(onObject ? object : nullptr);
    shown = dialog != nullptr ? 1 : 0;
    return true;
  }
  if (request.dialog == L"CConsultTorseurCinDlg") {
    CConsultTorseurCinDlg* dialog = CConsultTorseurCinDlg::CreateModeless();
    if (dialog != nullptr && onObject) dialog->SetObject(object);
    shown = dialog != nullptr ? 1 : 0;
    return true;
  }
  if (request.dialog == L"CConsultLoadsOnPartDlg") {
    CConsultLoadsOnPartDlg* dialog = CConsultLoadsOnPartDlg::CreateModeless();
    // onObject also lets links through, so the type is tested again; that test is what makes the
    // static_cast to CPart correct.
    if (dialog != nullptr && onObject && object->GetType() == kTypePart) dialog->AddPart(static_cast<CPart*>(object));
    shown = dialog != nullptr ? 1 : 0;
    return true;
  }
  if (request.dialog == L"CEquiprojectiviteDlg") {
    shown = CEquiprojectiviteDlg::CreateModeless() != nullptr ? 1 : 0;
    return true;
  }
  if (request.dialog == L"CMixedResult") {
    // The cast gives null for a null object or another type, and Open is still called. The
    // result-window menu relies on this, as it sends its request without an object.
    shown = CMixedResult::Open(dynamic_cast<CParamCurve*>(request.object), edit) != nullptr ? 1 : 0;
    return true;
  }
  if (request.dialog == L"CSimulationDlg") {
    shown = CSimulationDlg::CreateModeless(m_parent ? m_parent() : nullptr) != nullptr ? 1 : 0;
    return true;
  }
  if (request.dialog == L"CMultiResult") {
    shown = CMultiResult::Open(dynamic_cast<CMultiCurve*>(request.object), edit) != nullptr ? 1 : 0;
    return true;
  }
  // Unlike the other windows here this one is modal, and "shown" receives its DoModal result.
  // Without an inter-study curve or a study list the answer is false, so the request travels on
  // through Open's remaining handlers.
  if (request.dialog == L"CSuperMultiResult" && m_studies) {
    auto* curve = dynamic_cast<CSuperMultiCurve*>(request.object);
    if (curve == nullptr || m_studies() == nullptr) return false;
    CSuperMultiResult dialog(*m_studies(), m_parent ? m_parent() : nullptr);
    dialog.SetCurve(curve, edit);
    shown = dialog.DoModal();
    return true;
  }
  return false;
}

// The two windows and the factor dialog answer 1 or 0. The export file choice instead answers
// IDCANCEL or one of CTrajectory's export constants, and writes the chosen path into the request's
// text.
int CTabDialogs::OpenTrajectoryDialog(const DialogRequest& request, QWidget* parent)
{
  if (request.dialog == L"CTrajectoryDlg") {
    auto* trajectory = dynamic_cast<CTrajectory*>(request.object);
    // GetInstance is asked only when the object really is a trajectory, so a wrong request does
    // not create the window.
    CTrajectoryDlg* dialog = trajectory != nullptr ? CTrajectoryDlg::GetInstance(parent) : nullptr;
    if (dialog == nullptr) return 0;
    dialog->SetTrajectory(trajectory, request.mode == 1);
    return 1;
  }
  if (request.dialog == L"CDlgConsultTrajectory") {
    return CDlgConsultTrajectory::Open(dynamic_cast<CTrajectory*>(request.object), nullptr) != nullptr ? 1 : 0;
  }
  if (request.dialog == L"CTrajFactorDlg") {
    return CTrajFactorDlg::Open(dynamic_cast<CColTrajectory*>(request.object), nullptr) != nullptr ? 1 : 0;
  }
  if (request.dialog == L"CTrajectoryExportFile" && request.text != nullptr) {
    // Qt's own dialog, the same on every desktop, so that scripts can answer it.
    const QStringList filters = {QStringLiteral("Fichier Trajectoire (*.trj)"), QStringLiteral("Fichier Excel (*.xlsx)")};
    QFileDialog dialog(COpenDialog::Get() != nullptr ? COpenDialog::Get() : parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    // The request's text serves both ways: it proposes the file name here and receives the full
    // path once the user accepts. On cancel it keeps the proposal.
    dialog.selectFile(QString::fromStdWString(*request.text));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return IDCANCEL;
    *request.text = dialog.selectedFiles().front().toStdWString();
    // The selected filter decides the format, not the extension typed. Index 1 is the Excel
    // filter; 0, or -1 for no match, gives the trajectory file, so reordering the filters changes
    // the result.
    return filters.indexOf(dialog.selectedNameFilter()) == 1 ? CTrajectory::kExportWorkbook
                                                             : CTrajectory::kExportTrajectoryFile;
  }
  return 0;
}

int CTabDialogs::OpenDelete(const DialogRequest& request, QWidget* parent)
{
  // The context's mechanism comes first; the request's object replaces it only when there is none
  // and the object is itself a mechanism.
  CMechanism* mechanism = CurrentModelContext().mechanism;
  if (mechanism == nullptr) mechanism = dynamic_cast<CMechanism*>(request.object);
  if (mechanism == nullptr || request.object == nullptr) return IDCANCEL;
  CDlgDelete dialog(*mechanism, parent);
  // Inter-study curves belong to the study list, not to a mechanism, so the dialog receives them
  // separately, and only when the tab has a list.
  if (CStudyList* studies = m_studies ? m_studies() : nullptr) dialog.SetInterStudyCurves(&studies->GetSuperCurves());
  dialog.SetObject(request.object);
  return dialog.DoModal();
}

int CTabDialogs::OpenLinkOptions(const DialogRequest& request, QWidget* parent)
{
  auto* link = dynamic_cast<CLink*>(request.object);
  if (link == nullptr) return IDCANCEL;
  CDlgLinkOptions dialog(parent);
  dialog.SetFriction(link->GetKind(), request.mode, link->GetDryFriction(), link->GetViscousFriction(),
                     link->GetEquivalentRadius(), link->GetEquivalentLength());
  // The link is written only after acceptance: GetFriction fills its four fields directly through
  // references, so calling it before this test would change the link even on cancel.
  if (RunCommandModal(dialog) != QDialog::Accepted) return IDCANCEL;
  CFrottement& friction = link->GetFriction();
  dialog.GetFriction(friction.dry, friction.viscous, friction.radius, friction.length);
  return IDOK;
}

int CTabDialogs::OpenLinkSheet(const DialogRequest& request, QWidget* parent)
{
  auto* link = dynamic_cast<CLink*>(request.object);
  if (link == nullptr) return 0;
  CLinkDefineSheet* sheet = CLinkDefineSheet::Open(true, parent);
  if (sheet == nullptr) return 0;
  // A new link is the sheet's from here on.
  sheet->SetLink(link, request.mode == CLink::kSheetModify);
  // Done after SetLink, on a sheet that already has its link; page 0 or below leaves the sheet on
  // its own opening page.
  if (request.page > 0) sheet->SetActivePage(request.page);
  return 1;
}

int CTabDialogs::OpenLoadSheet(const DialogRequest& request, QWidget* parent)
{
  auto* load = dynamic_cast<CLoad*>(request.object);
  if (load == nullptr) return 0;
  CLoadDefineSheet* sheet = CLoadDefineSheet::Open(parent);
  if (sheet == nullptr) return 0;
  // A new load is the sheet's from here on.
  sheet->SetLoad(load, request.mode == CLoad::kSheetModify);
  // Modifying an existing load goes straight to page 1, while a new load starts on the sheet's
  // opening page.
  if (request.mode == CLoad::kSheetModify) sheet->SetActivePage(1);
  return 1;
}

int CTabDialogs::OpenSpringDrawing(const DialogRequest& request, QWidget* parent)
{
  auto* load = dynamic_cast<CLoad*>(request.object);
  auto* spring = load != nullptr ? dynamic_cast<CRessortVarData*>(load->GetData()) : nullptr;
  // One test covers three cases, as each cast passes null on: the object is no load, the load has
  // no data, or its data is not of the spring type.
  if (spring == nullptr) return IDCANCEL;
  // The dialog shows lengths in the document's unit; the data keeps metres.
  const LengthUnit unit = ActiveLengthUnit();
  // Guards the divisions below against a unit of zero. With millimetres the factor is 0.001: a
  // wire of 0.002 m is shown as 0.002 / 0.001 = 2, and an entry of 3 is stored as 3 * 0.001 =
  // 0.003 m.
  const double factor = unit.metresPerUnit != 0.0 ? unit.metresPerUnit : 1.0;
  int show = 0, type = 0, end = 0, turns = 0, quality = 0;
  std::int32_t colour = 0;
  double outer = 0.0, wire = 0.0;
  spring->GetDrawingValues(show, type, end, colour, outer, wire, turns, quality);
  CDlgRessort dialog(parent);
  dialog.SetDrawing(show, type, end, colour, *spring->GetFreeLength() / factor, outer / factor, wire / factor, turns,
                    quality);
  if (RunCommandModal(dialog) != QDialog::Accepted) return IDCANCEL;
  double free = 0.0;
  dialog.GetDrawing(show, type, end, colour, free, outer, wire, turns, quality);
  spring->SetDrawingValues(show, type, end, colour, outer * factor, wire * factor, turns, quality);
  return IDOK;
}

int CTabDialogs::OpenGravity(const DialogRequest& request, QWidget* parent)
{
  auto* loads = dynamic_cast<CColLoad*>(request.object);
  // While a gravity dialog is open a second request is refused with 0, so two of them cannot edit
  // the loads at once.
  if (loads == nullptr || CDlgGravity::GetOpen() != nullptr) return 0;
  auto* dialog = new CDlgGravity(*loads, parent);
  return dialog->Create() ? 1 : 0;
}

// The export to Velkora, its file and quality confirmed in the export dialog: IDOK when a
// file was written, IDCANCEL otherwise.
int CTabDialogs::OpenExport(const DialogRequest& request, QWidget* parent)
{
  // IsValid must come first: dynamic_cast reads the object itself, so it cannot be tried on a
  // pointer that no longer leads to one.
  auto* mechanism = CTvkObject::IsValid(request.object) ? dynamic_cast<CMechanism*>(request.object) : nullptr;
  if (mechanism == nullptr) return IDCANCEL;
  // The exporter passes its proposed path and quality by reference. They are overwritten only when
  // the dialog ends with its own kIdExport code; any other ending returns false and leaves both as
  // proposed.
  CVelkoraExport exporter(*mechanism, [parent](std::wstring& path, int& quality) {
    CExportVKDlg dialog(parent);
    dialog.SetPath(path);
    dialog.SetQuality(quality);
    if (RunCommandModal(dialog) != CExportVKDlg::kIdExport) return false;
    path = dialog.GetPath();
    quality = dialog.GetQuality();
    return true;
  });
  return exporter.Run() ? IDOK : IDCANCEL;
}

}  // namespace torvik_10102006
