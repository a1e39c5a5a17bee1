// The repaint of an assembly's view: the current mechanism of the active tab draws over it.
#include "addin/host/torvik_app.h"
#include "addin/model/mechanism.h"

namespace torvik_10102006 {

void CTorvikApp::ForwardViewEvent(int value)
{
  CFMView* view = GetActiveFMView();
  if (view == nullptr) return;
  CMechanism* mechanism = view->GetCurrentMechanism();
  if (mechanism == nullptr) return;
  ModelContextScope scope(view->Context());
  mechanism->DrawAll(value, GetOpenDialogOverlay());
}

}  // namespace torvik_10102006
