// The tab's dialog service: the dialogs built so far by name, the others through the
// message of the windows not shown yet.
#include "addin/host/dialog_service.h"

#include "addin/host/pending_dialogs.h"
#include "addin/model/mechanism.h"
#include "addin/model/link.h"
#include "addin/ui/dlg_delete.h"
#include "addin/ui/dlg_link_options.h"
#include "addin/ui/link_define_sheet.h"

#include <QApplication>

#include <string>

namespace torvik_10102006 {

int CTabDialogs::Open(const DialogRequest& request)
{
  QWidget* parent = m_parent ? m_parent() : nullptr;
  // Without a window (a headless host) nothing can be shown.
  if (parent != nullptr && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
    if (request.dialog == L"CDlgDelete") return OpenDelete(request, parent);
    if (request.dialog == L"CLinkDefineSheet") return OpenLinkSheet(request, parent);
    if (request.dialog == L"CDlgLinkOptions") return OpenLinkOptions(request, parent);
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

int CTabDialogs::OpenLinkOptions(const DialogRequest& request, QWidget* parent)
{
  auto* link = dynamic_cast<CLink*>(request.object);
  if (link == nullptr) return IDCANCEL;
  CDlgLinkOptions dialog(parent);
  dialog.SetFriction(link->GetKind(), request.mode, link->GetDryFriction(), link->GetViscousFriction(),
                     link->GetEquivalentRadius(), link->GetEquivalentLength());
  if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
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
  if (request.page > 0) sheet->SetActivePage(request.page);
  return 1;
}

}  // namespace torvik_10102006
