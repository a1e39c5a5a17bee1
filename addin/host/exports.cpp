// The add-in file's face to the CAD program: InitUserDLL3 and the 46 callbacks that the
// menus and toolbar name. Each is a thin forwarder to the application object; nothing is
// thrown across any of them.
#include "addin/services/commands.h"
#include "addin/host/torvik_app.h"
#include "platform/help/help_service.h"
#include "platform/settings/settings.h"
#include "platform/texts/encoding.h"
#include "platform/ui/message_service.h"

#include <cstdint>
#include <filesystem>
#include <memory>

#define TORVIK_EXPORT extern "C" __attribute__((visibility("default")))

using namespace torvik_10102006;

namespace {

// Runs a callback's body; any exception ends in the fallback answer.
template <class Body>
auto Guarded(Body body, decltype(body()) fallback) noexcept -> decltype(body())
{
  try {
    return body();
  } catch (...) {
    return fallback;
  }
}

template <class Body>
void Guarded(Body body) noexcept
{
  try {
    body();
  } catch (...) {
  }
}

void SendCommand(std::uint32_t id)
{
  Guarded([id] {
    if (TheApplication) TheApplication->SendToActiveView(id);
  });
}

// The commands `UpdateAddPart` governs, available whatever the document when no window is
// open: on a document without a tab (an assembly opened before the add-in started, or none)
// they say why nothing happens.
void SendAddPartCommand(std::uint32_t id)
{
  Guarded([id] {
    if (TheApplication && !TheApplication->SendToActiveView(id)) TheApplication->ExplainWithoutTab();
  });
}

int AskUpdate(UpdateKind kind)
{
  return Guarded([kind] { return TheApplication ? TheApplication->Update(kind) : 0; }, 0);
}

// Shuts the add-in down when the library is unloaded.
struct Unloader {
  ~Unloader() { Guarded([] { StopTorvik(); }); }
} g_unloader;

}  // namespace

TORVIK_EXPORT int InitUserDLL3(const std::shared_ptr<tvk::cad::Application>* application)
{
  return Guarded([application] { return application ? StartTorvik(*application) : 0; }, 0);
}

// Command callbacks: the command reaches the active assembly's tab.
TORVIK_EXPORT void MenuItemChooseEditor() { SendCommand(kCmdChooseEditor); }
TORVIK_EXPORT void MenuItemConsultCurve() { SendCommand(kCmdCurveFile); }
TORVIK_EXPORT void MenuItemImportCurve() { SendCommand(kCmdStartConverter); }
TORVIK_EXPORT void MenuItemAddPart() { SendAddPartCommand(kCmdNewPart); }
TORVIK_EXPORT void MenuItemAddLink() { SendCommand(kCmdNewLink); }
TORVIK_EXPORT void MenuItemAddLoad() { SendCommand(kCmdNewLoad); }
TORVIK_EXPORT void MenuItemDefineCurve() { SendCommand(kCmdStartCurveEditor); }
TORVIK_EXPORT void MenuItemCalculate() { SendCommand(kCmdCalculate); }
TORVIK_EXPORT void MenuItemSimulateMvt() { SendCommand(kCmdSimulation); }
TORVIK_EXPORT void MenuItemSimpleCurve() { SendCommand(kCmdSimpleCurves); }
TORVIK_EXPORT void MenuItemModifyOption() { SendCommand(kCmdModifyOptions); }
TORVIK_EXPORT void MenuItemBuildAuto() { SendAddPartCommand(kCmdAutoBuild); }
TORVIK_EXPORT void MenuItemRerero() { SendCommand(kCmdStructureGraph); }
TORVIK_EXPORT void MenuItemAddGravity() { SendAddPartCommand(kCmdGravity); }
TORVIK_EXPORT void MenuItemTrajectories() { SendCommand(kCmdNewTrajectory); }
TORVIK_EXPORT void MenuItemIsolatePart() { SendCommand(kCmdIsolate); }
TORVIK_EXPORT void MenuItemReference() { SendCommand(kCmdReferencePosition); }
TORVIK_EXPORT void MenuItemSymbols() { SendCommand(kCmdSymbols); }
TORVIK_EXPORT void MenuItemMixedCurve() { SendCommand(kCmdParamCurves); }
TORVIK_EXPORT void MenuItemMultiCurve() { SendCommand(kCmdMultiCurves); }
TORVIK_EXPORT void MenuItemHyperstaticites() { SendCommand(kCmdHyperstatism); }
TORVIK_EXPORT void MenuItemTorseurCinematique() { SendCommand(kCmdKinematicTorsor); }
TORVIK_EXPORT void MenuItemBaseRoulante() { SendCommand(kCmdBaseAndRolling); }
TORVIK_EXPORT void MenuItemEnveloppe() { SendCommand(kCmdEnvelopes); }
TORVIK_EXPORT void MenuItemEquiprojectivite() { SendCommand(kCmdEquiprojectivity); }
TORVIK_EXPORT void MenuItemAxoides() { SendCommand(kCmdAxoids); }

// Other callbacks.
TORVIK_EXPORT void MenuRegenAll()
{
  Guarded([] {
    if (!TheApplication) return;
    TheApplication->RefreshActiveDocument();
    if (TheApplication->GetActiveFMView() == nullptr) TheApplication->ExplainWithoutTab();
    else TheApplication->RegenAll(true);
  });
}
TORVIK_EXPORT void MenuUnfragAndZip()
{
  Guarded([] {
    if (TheApplication) TheApplication->UnfragAndZip();
  });
}
TORVIK_EXPORT void MenuItemHelp()
{
  Guarded([] {
    // The help file beside the program named by "DLLPath", or its bare name.
    const auto folder = tvk::settings::GetString(tvk::settings::Scope::Machine,
                                                 L"Software\\Brano\\Torvik SolidWorks\\v13\\Home", L"DLLPath");
    std::filesystem::path file = "tvksolid.hlp";
    if (folder && !folder->empty()) file = tvk::WidePath(*folder) / file;
    tvk::help::CurrentHelpService()->Show({file, L"", std::nullopt});
  });
}
TORVIK_EXPORT void AboutTorvik()
{
  Guarded([] {
    if (TheApplication) TheApplication->ShowAbout();
  });
}
TORVIK_EXPORT void MenuRegenCurrent() {}
TORVIK_EXPORT void MenuShowAllPositions() {}
TORVIK_EXPORT void MenuHideAllPositions() {}
TORVIK_EXPORT void MenuGear() {}
TORVIK_EXPORT void MenuImportQGF() {}
TORVIK_EXPORT int OpenQGF() { return 1; }

// Update callbacks: 1 available, 0 greyed.
TORVIK_EXPORT int UpdateAddPart() { return AskUpdate(UpdateKind::kAddPart); }
TORVIK_EXPORT int UpdateAddLink() { return AskUpdate(UpdateKind::kAddLink); }
TORVIK_EXPORT int UpdateAddLoad() { return AskUpdate(UpdateKind::kAddLoad); }
TORVIK_EXPORT int UpdateRerero() { return AskUpdate(UpdateKind::kStructure); }
TORVIK_EXPORT int UpdateHyperstaticites() { return AskUpdate(UpdateKind::kStructure); }
TORVIK_EXPORT int UpdateCalculate() { return AskUpdate(UpdateKind::kStructure); }
TORVIK_EXPORT int UpdateResults() { return AskUpdate(UpdateKind::kResults); }
TORVIK_EXPORT int UpdateStaticResults() { return AskUpdate(UpdateKind::kStaticResults); }
TORVIK_EXPORT int UpdateKinematicResults() { return AskUpdate(UpdateKind::kKinematicResults); }
TORVIK_EXPORT int UpdateMenuItem() { return AskUpdate(UpdateKind::kMenuItem); }
