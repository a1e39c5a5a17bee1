// The bridge to Curvano's curve window and unit settings.
#include "addin/results/curvano_bridge.h"

#include "addin/services/model_context.h"
#include "addin/model/mechanism.h"
#include "addin/services/open_dialog.h"
#include "curves/curvano.h"
#include "shared/tables/tvktable.h"

namespace torvik_10102006 {

namespace {

class CurvanoWindows : public ICurvanoWindows {
 public:
  void ShowGraph(QWidget* parent, const CCrbDataStruct* data, int mode, int increment) override
  {
    ::ShowGraph(parent, data, mode, increment, 0);
  }
  void ConfigUnits() override { ::ConfigUnits(); }
};

CurvanoWindows g_curvano;
ICurvanoWindows* g_windows = &g_curvano;

}  // namespace

void RecordingCurvano::ShowGraph(QWidget* parent, const CCrbDataStruct* data, int mode, int increment)
{
  Shown entry;
  entry.parent = parent;
  if (data != nullptr) entry.data = std::make_shared<CCrbDataStruct>(*data);
  entry.mode = mode;
  entry.increment = increment;
  shown.push_back(entry);
}

CCurvano::CCurvano() = default;

CCurvano::CCurvano(CCrbDataStruct* data) : m_pData(data) {}

CCurvano::~CCurvano() { delete m_pData; }

int CCurvano::ShowGraph(int mode)
{
  QWidget* parent = COpenDialog::Get() != nullptr ? COpenDialog::Get() : COpenDialog::GetTabWindow();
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
  ICurvanoWindows* previous = g_windows == &g_curvano ? nullptr : g_windows;
  g_windows = windows != nullptr ? windows : &g_curvano;
  return previous;
}

}  // namespace torvik_10102006
