// The bridge to Curvano's curve window and unit settings.
#include "addin/bridge/curvano_bridge.h"

#include "addin/host/model_context.h"
#include "addin/model/mechanism.h"
#include "curves/curvano.h"
#include "shared/tables/tvktable.h"

namespace torvik_10102006 {

namespace {

// Passes curve display and unit requests to the curve library through a replaceable receiver
// pointer, so another ICurvanoWindows can take the calls instead. Each CCurvano owns its data
// struct, while the receiver, the open dialog and the tab are globals shared by all of them. The
// setters return the former value so that a caller can put it back.
class CurvanoWindows : public ICurvanoWindows {
 public:
  void ShowGraph(QWidget* parent, const CCrbDataStruct* data, int mode, int increment) override
  {
    ::ShowGraph(parent, data, mode, increment, 0);
  }
  // Without the leading :: the name would find this member and the call would recurse without end.
  void ConfigUnits() override { ::ConfigUnits(); }
};

CurvanoWindows g_curvano;
ICurvanoWindows* g_windows = &g_curvano;
QWidget* g_openDialog = nullptr;
QWidget* g_tab = nullptr;

}  // namespace

void RecordingCurvano::ShowGraph(QWidget* parent, const CCrbDataStruct* data, int mode, int increment)
{
  Shown entry;
  entry.parent = parent;
  // Copying the struct keeps the entry usable after the caller's CCurvano has deleted its own;
  // null data leaves the entry's pointer empty.
  if (data != nullptr) entry.data = std::make_shared<CCrbDataStruct>(*data);
  entry.mode = mode;
  entry.increment = increment;
  shown.push_back(entry);
}

CCurvano::CCurvano() = default;

CCurvano::CCurvano(CCrbDataStruct* data) : m_pData(data) {}

// The data must come from new and be deleted nowhere else.
CCurvano::~CCurvano() { delete m_pData; }

int CCurvano::ShowGraph(int mode)
{
  // An open dialog wins over the tab; with neither set the parent is null.
  QWidget* parent = g_openDialog != nullptr ? g_openDialog : g_tab;
  CMechanism* mechanism = CurrentModelContext().mechanism;
  const int increment = mechanism != nullptr ? mechanism->GetDisplayIncrement() : 1;
  g_windows->ShowGraph(parent, m_pData, mode, increment);
  return 1;
}

int CCurvano::ConfigUnits()
{
  g_windows->ConfigUnits();
  return 1;
}

ICurvanoWindows* CCurvano::SetWindows(ICurvanoWindows* windows)
{
  // Null stands for the built-in receiver in both directions, so passing the returned value back
  // restores the former state.
  ICurvanoWindows* previous = g_windows == &g_curvano ? nullptr : g_windows;
  g_windows = windows != nullptr ? windows : &g_curvano;
  return previous;
}

QWidget* CCurvano::SetOpenDialog(QWidget* dialog)
{
  QWidget* previous = g_openDialog;
  g_openDialog = dialog;
  return previous;
}

QWidget* CCurvano::SetTabWindow(QWidget* tab)
{
  QWidget* previous = g_tab;
  g_tab = tab;
  return previous;
}

QWidget* CCurvano::GetOpenDialog() { return g_openDialog; }

QWidget* CCurvano::GetTabWindow() { return g_tab; }

}  // namespace torvik_10102006
