// The tab's dialog service: the dialogs built so far by name, the others through the
// message of the windows not shown yet.
#include "addin/host/dialog_service.h"

#include "addin/host/pending_dialogs.h"
#include "addin/host/velkora_export.h"
#include "addin/model/mechanism.h"
#include "addin/ui/dlg_delete.h"
#include "addin/ui/export_vk_dialog.h"
#include "addin/ui/modal_runner.h"

#include <QApplication>

#include <string>

namespace torvik_10102006 {

int CTabDialogs::Open(const DialogRequest& request)
{
  QWidget* parent = m_parent ? m_parent() : nullptr;
  // Without a window (a headless host) nothing can be shown.
  if (parent != nullptr && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
    if (request.dialog == L"CDlgDelete") return OpenDelete(request, parent);
    if (request.dialog == L"CExportVKDlg") return OpenExport(request, parent);
  }
  return PendingDialogs()->Open(request);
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

// The export to Velkora, its file and quality confirmed in the export dialog: IDOK when a
// file was written, IDCANCEL otherwise.
int CTabDialogs::OpenExport(const DialogRequest& request, QWidget* parent)
{
  auto* mechanism = CTvkObject::IsValid(request.object) ? dynamic_cast<CMechanism*>(request.object) : nullptr;
  if (mechanism == nullptr) return IDCANCEL;
  CVelkoraExport exporter(*mechanism, [parent](std::wstring& path, int& quality) {
    CExportVKDlg dialog(parent);
    dialog.SetPath(path);
    dialog.SetQuality(quality);
    if (RunModal(dialog) != CExportVKDlg::kIdExport) return false;
    path = dialog.GetPath();
    quality = dialog.GetQuality();
    return true;
  });
  return exporter.Run() ? IDOK : IDCANCEL;
}

}  // namespace torvik_10102006
