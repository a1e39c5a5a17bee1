// The repaint of an assembly's view: the current mechanism of the active tab draws over it.
#include "addin/services/open_dialog.h"
#include "addin/host/torvik_app.h"
#include "addin/model/mechanism.h"
#include "addin/ui/help_dialog.h"
#include "addin/ui/modeless_sheet.h"

namespace torvik_10102006 {

namespace {

// The overlay hooks of the add-in's open window: a dialog builds and draws its own, a
// define sheet draws its own.
class OpenWindowOverlay : public IDialogOverlay {
 public:
  explicit OpenWindowOverlay(QWidget* window) : m_window(window) {}
  void BuildOverlay() override
  {
    if (auto* dialog = dynamic_cast<CHelpDialog*>(m_window)) dialog->BuildOverlay();
  }
  void DrawOverlay() override
  {
    if (auto* dialog = dynamic_cast<CHelpDialog*>(m_window)) dialog->DrawOverlay();
    if (auto* sheet = dynamic_cast<CModelessSheet*>(m_window)) sheet->DrawOverlay();
  }

 private:
  QWidget* m_window;
};

}  // namespace

void CTorvikApp::ForwardViewEvent(int value)
{
  CFMView* view = GetActiveFMView();
  if (view == nullptr) return;
  CMechanism* mechanism = view->GetCurrentMechanism();
  if (mechanism == nullptr) return;
  ModelContextScope scope(view->Context());
  OpenWindowOverlay window(COpenDialog::Get());
  IDialogOverlay* overlay = GetOpenDialogOverlay();
  if (overlay == nullptr && COpenDialog::Get() != nullptr) overlay = &window;
  mechanism->DrawAll(value, overlay);
}

}  // namespace torvik_10102006
