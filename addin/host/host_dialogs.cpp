// The windows the model asks for by name.
#include "addin/host/host_dialogs.h"

#include "addin/host/pending_dialogs.h"
#include "addin/host/velkora_export.h"
#include "addin/model/mechanism.h"
#include "addin/ui/export_vk_dialog.h"
#include "addin/ui/modal_runner.h"

#include <QApplication>

namespace torvik_10102006 {

namespace {

// The export to Velkora, its file and quality confirmed in the export dialog.
int ExportToVelkora(CMechanism& mechanism)
{
  // The lambda gets path and quality by reference: they fill the dialog first, and are overwritten
  // only when it closes with kIdExport; otherwise both stay as they were.
  CVelkoraExport exporter(mechanism, [](std::wstring& path, int& quality) {
    CExportVKDlg dialog(QApplication::activeWindow());
    dialog.SetPath(path);
    dialog.SetQuality(quality);
    if (RunModal(dialog) != CExportVKDlg::kIdExport) return false;
    path = dialog.GetPath();
    quality = dialog.GetQuality();
    return true;
  });
  return exporter.Run() ? IDOK : IDCANCEL;
}

}  // namespace

int CHostDialogs::Open(const DialogRequest& request)
{
  // Null for a plain QCoreApplication or no application at all; widgets need a QApplication, so
  // the request then falls through to the pending service.
  const bool windows = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
  if (windows && request.dialog == L"CExportVKDlg") {
    // IsValid is asked first because dynamic_cast reads the object itself; failing either test
    // ends in IDCANCEL without a dialog.
    auto* mechanism = CTvkObject::IsValid(request.object) ? dynamic_cast<CMechanism*>(request.object) : nullptr;
    return mechanism != nullptr ? ExportToVelkora(*mechanism) : IDCANCEL;
  }
  return PendingDialogs()->Open(request);
}

IDialogService* HostDialogs()
{
  // Built on the first call and owned here: callers must not delete the pointer.
  static CHostDialogs service;
  return &service;
}

}  // namespace torvik_10102006
