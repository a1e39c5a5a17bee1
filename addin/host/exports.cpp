// The add-in file's face to the CAD program: InitUserDLL3 and the 46 callbacks that the
// menus and toolbar name. Each is a thin forwarder to the application object; nothing is
// thrown across any of them.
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
TORVIK_EXPORT void MenuItemChooseEditor() { SendCommand(32771); }
TORVIK_EXPORT void MenuItemConsultCurve() { SendCommand(32773); }
TORVIK_EXPORT void MenuItemImportCurve() { SendCommand(32774); }
TORVIK_EXPORT void MenuItemAddPart() { SendCommand(32775); }
TORVIK_EXPORT void MenuItemAddLink() { SendCommand(32776); }
TORVIK_EXPORT void MenuItemAddLoad() { SendCommand(32777); }
TORVIK_EXPORT void MenuItemDefineCurve() { SendCommand(32778); }
TORVIK_EXPORT void MenuItemCalculate() { SendCommand(32779); }
TORVIK_EXPORT void MenuItemSimulateMvt() { SendCommand(32780); }
TORVIK_EXPORT void MenuItemSimpleCurve() { SendCommand(32781); }
TORVIK_EXPORT void MenuItemModifyOption() { SendCommand(32782); }
TORVIK_EXPORT void MenuItemBuildAuto() { SendCommand(32792); }
TORVIK_EXPORT void MenuItemRerero() { SendCommand(32796); }
TORVIK_EXPORT void MenuItemAddGravity() { SendCommand(32797); }
TORVIK_EXPORT void MenuItemTrajectories() { SendCommand(32799); }
TORVIK_EXPORT void MenuItemIsolatePart() { SendCommand(32807); }
TORVIK_EXPORT void MenuItemReference() { SendCommand(32808); }
TORVIK_EXPORT void MenuItemSymbols() { SendCommand(32809); }
TORVIK_EXPORT void MenuItemMixedCurve() { SendCommand(32810); }
TORVIK_EXPORT void MenuItemMultiCurve() { SendCommand(32811); }
TORVIK_EXPORT void MenuItemHyperstaticites() { SendCommand(32820); }
TORVIK_EXPORT void MenuItemTorseurCinematique() { SendCommand(32849); }
TORVIK_EXPORT void MenuItemBaseRoulante() { SendCommand(32878); }
TORVIK_EXPORT void MenuItemEnveloppe() { SendCommand(32879); }
TORVIK_EXPORT void MenuItemEquiprojectivite() { SendCommand(32881); }
TORVIK_EXPORT void MenuItemAxoides() { SendCommand(32933); }

// Other callbacks.
TORVIK_EXPORT void MenuRegenAll()
{
  Guarded([] {
    if (TheApplication) TheApplication->RegenAll(true);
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
