// A probe add-in for the harness's tests: it builds a menu tree with a nested sub-menu and a
// toolbar, counts the calls of its exports and can be told to refuse to start.
#include <cstdlib>
#include <memory>

#include "platform/cad/interfaces.h"
#include "platform/ui/message_service.h"

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
int g_exports = 0;
}

PROBE_EXPORT int InitUserDLL3(const std::shared_ptr<tvk::cad::Application>* app) {
  if (!app || !*app) return 0;
  if (std::getenv("TVK_PROBE_REFUSE")) {
    tvk::ui::ShowMessage({L"La sonde refuse de démarrer", L"Sonde"});
    return 0;
  }
  auto& a = **app;
  a.AddMenu(2, "&Torvik", 5);
  a.AddMenu(2, "&Résultats@&Torvik", -1);
  a.AddMenu(2, "&Courbes@&Résultats@&Torvik", -1);
  a.AddMenuItem(2, "&Résultats@&Torvik", "&Simulation...", -1, "Torvik@ProbeExport@ProbeEnabled, Simule");
  a.AddMenuItem(2, "&Résultats@&Torvik", "", -1, "");
  a.AddMenuItem(2, "&Courbes@&Résultats@&Torvik", "&Simples...", -1, "Torvik@ProbeExport@ProbeGreyed, Courbes");
  a.AddMenuItem(2, "&Torvik", "&Symboles...", -1, "Torvik@ProbeAsk, Symboles");
  const int toolbar = a.AddToolbar("Torvik", "Torvik", -1, 4);
  a.AddToolbarCommand("Torvik", toolbar, 0, "Torvik@ProbeExport@ProbeEnabled, Simule");
  return 1;
}

PROBE_EXPORT void ProbeExport() { ++g_exports; }
PROBE_EXPORT int ProbeExportCount() { return g_exports; }
PROBE_EXPORT int ProbeEnabled() { return 1; }
PROBE_EXPORT int ProbeGreyed() { return 0; }
PROBE_EXPORT void ProbeAsk() {
  if (tvk::ui::ShowMessage({L"Continuer ?", L"Sonde", tvk::ui::MessageIcon::Question,
                            tvk::ui::ButtonYes | tvk::ui::ButtonNo}) == tvk::ui::ButtonYes) {
    ++g_exports;
  }
}
