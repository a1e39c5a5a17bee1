// The tab's dialog service: the dialogs built so far by name, the others through the
// message of the windows not shown yet.
#include "addin/host/dialog_service.h"

#include "addin/host/pending_dialogs.h"
#include "addin/model/mechanism.h"
#include "addin/results/curves.h"
#include "addin/results/supercurve.h"
#include "addin/ui/consult_result.h"
#include "addin/ui/dlg_delete.h"
#include "addin/ui/mixed_result.h"
#include "addin/ui/multi_result.h"
#include "addin/ui/supermulti_result.h"

#include <QApplication>

#include <string>

namespace torvik_10102006 {

int CTabDialogs::Open(const DialogRequest& request)
{
  QWidget* parent = m_parent ? m_parent() : nullptr;
  // Without a window (a headless host) nothing can be shown.
  if (parent != nullptr && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
    if (request.dialog == L"CDlgDelete") return OpenDelete(request, parent);
    if (int shown = 0; OpenResultDialog(request, shown)) return shown;
  }
  return PendingDialogs()->Open(request);
}

bool CTabDialogs::OpenResultDialog(const DialogRequest& request, int& shown)
{
  // The result windows are modeless: "shown" tells whether one opened.
  const bool edit = request.mode == 1;
  if (request.dialog == L"CConsultResult") {
    auto* curve = dynamic_cast<CSimpleCurve*>(request.object);
    CConsultResult* dialog = CConsultResult::Open(nullptr, nullptr);
    if (dialog != nullptr && curve != nullptr) dialog->SetCurve(&curve->Definition(), edit);
    shown = dialog != nullptr ? 1 : 0;
    return true;
  }
  if (request.dialog == L"CMixedResult") {
    shown = CMixedResult::Open(dynamic_cast<CParamCurve*>(request.object), edit) != nullptr ? 1 : 0;
    return true;
  }
  if (request.dialog == L"CMultiResult") {
    shown = CMultiResult::Open(dynamic_cast<CMultiCurve*>(request.object), edit) != nullptr ? 1 : 0;
    return true;
  }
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

int CTabDialogs::OpenDelete(const DialogRequest& request, QWidget* parent)
{
  CMechanism* mechanism = CurrentModelContext().mechanism;
  if (mechanism == nullptr) mechanism = dynamic_cast<CMechanism*>(request.object);
  if (mechanism == nullptr || request.object == nullptr) return IDCANCEL;
  CDlgDelete dialog(*mechanism, parent);
  dialog.SetObject(request.object);
  return dialog.DoModal();
}

}  // namespace torvik_10102006
