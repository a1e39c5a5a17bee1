// The bridge to Curvano's curve window and unit settings.
#include "addin/results/curvano_bridge.h"

#include "addin/services/model_context.h"
#include "addin/model/mechanism.h"
#include "addin/services/open_dialog.h"
#include "curves/curvano.h"
#include "shared/tables/tvktable.h"

#include <utility>

namespace torvik_10102006 {

namespace {

// Passes curve blocks to Curvano through a replaceable interface. CCurvano::ShowGraph gathers the
// parent, the display increment and, for a modeless window, a callback into the context's command
// sink, then calls whatever g_windows points to: the real windows, or a substitute installed by
// SetWindows. That pointer is shared by all CCurvano objects.
class CurvanoWindows : public ICurvanoWindows {
 public:
  void ShowGraph(QWidget* parent, const CCrbDataStruct* data, int mode, int increment,
                 const CurveWindowNotify& notify) override
  {
    curvano::Notify owner;
    if (notify) {
      owner = [notify](int command, std::intptr_t value) {
        // The window itself goes as the widget it is.
        if (command == curvano::kNotifyOpened) {
          // The integer holds a CCurvanoDlg pointer. Casting through that class lets the compiler
          // adjust the address to its QWidget base, so the receiver may cast the value straight
          // back to QWidget*.
          value = reinterpret_cast<std::intptr_t>(static_cast<QWidget*>(reinterpret_cast<CCurvanoDlg*>(value)));
        }
        notify(command, value);
      };
    }
    ::ShowGraph(parent, data, mode, increment, 0, std::move(owner));
  }
  void ConfigUnits() override { ::ConfigUnits(); }
};

CurvanoWindows g_curvano;
ICurvanoWindows* g_windows = &g_curvano;

}  // namespace

void RecordingCurvano::ShowGraph(QWidget* parent, const CCrbDataStruct* data, int mode, int increment,
                                 const CurveWindowNotify& notify)
{
  Shown entry;
  entry.parent = parent;
  // The record needs its own copy because CCurvano deletes its block when it is destroyed.
  if (data != nullptr) entry.data = std::make_shared<CCrbDataStruct>(*data);
  entry.mode = mode;
  entry.increment = increment;
  entry.notify = notify;
  shown.push_back(entry);
}

CCurvano::CCurvano() = default;

CCurvano::CCurvano(CCrbDataStruct* data) : m_pData(data) {}

CCurvano::~CCurvano() { delete m_pData; }

int CCurvano::ShowGraph(int mode)
{
  QWidget* parent = COpenDialog::Get() != nullptr ? COpenDialog::Get() : COpenDialog::GetTabWindow();
  ModelContext& context = CurrentModelContext();
  CMechanism* mechanism = context.mechanism;
  const int increment = mechanism != nullptr ? mechanism->GetDisplayIncrement() : 1;
  CurveWindowNotify notify;
  if (mode != 0 && context.notifier != nullptr) {
    if (auto sink = context.notifier->CommandSink()) {
      notify = [sink](int command, std::intptr_t value) { sink(static_cast<std::uint32_t>(command), value); };
    }
  }
  g_windows->ShowGraph(parent, m_pData, mode, increment, notify);
  return 1;
}

int CCurvano::ConfigUnits()
{
  g_windows->ConfigUnits();
  return 1;
}

ICurvanoWindows* CCurvano::SetWindows(ICurvanoWindows* windows)
{
  // The built-in windows are reported as null, so passing the result back to SetWindows restores
  // them.
  ICurvanoWindows* previous = g_windows == &g_curvano ? nullptr : g_windows;
  g_windows = windows != nullptr ? windows : &g_curvano;
  return previous;
}

}  // namespace torvik_10102006
