// The school edition's stand-in for the tests of the add-in's start-up: the add-in file
// "hullox.so" of "Torvik Melvar". Started, it writes its open-dialog value 0 (running, no
// dialog open) as that edition does, adds its menu "&Torvik Melvar" and listens to the
// application. When its library is unloaded it takes its menu away and stops listening, as
// every add-in must before its code goes.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/cad/interfaces.h"
#include "platform/settings/settings.h"

#define MELVAR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace tvk::cad;

constexpr const char* kMenu = "&Torvik Melvar";
int g_events = 0;

class Sink : public EventSink {
 public:
  long onEvent(int dispid, const std::vector<EventArg>&) override;
};

struct Melvar {
  std::shared_ptr<Application> app;
  std::shared_ptr<Sink> sink;
};
Melvar* g_melvar = nullptr;

// Lets go of the application: its menu, its sink and the application itself.
void Stop() {
  if (g_melvar == nullptr) return;
  g_melvar->app->RemoveMenu(2, kMenu);
  if (auto source = As<EventSource>(g_melvar->app)) source->Unadvise(g_melvar->sink);
  delete g_melvar;
  g_melvar = nullptr;
}

long Sink::onEvent(int dispid, const std::vector<EventArg>&) {
  ++g_events;
  if (dispid == 3) Stop();  // the program closes
  return 0;
}

// The library's end: whoever unloads it, the add-in stops first.
struct AtUnload {
  ~AtUnload() { Stop(); }
} g_at_unload;

}  // namespace

MELVAR_EXPORT int InitUserDLL3(const std::shared_ptr<Application>* app) {
  if (app == nullptr || *app == nullptr || g_melvar != nullptr) return 0;
  tvk::settings::SetBinary(tvk::settings::Scope::User, L"SOFTWARE\\Brano\\Torvik Melvar",
                           L"{6F2C0D58-E913-4a7b-8C95-2D50A1B79E07}", std::vector<std::uint8_t>(8, 0));
  g_melvar = new Melvar{*app, std::make_shared<Sink>()};
  g_melvar->app->AddMenu(2, kMenu, 5);
  g_melvar->app->AddMenuItem(2, kMenu, "&A propos de Torvik Melvar...", -1, "hullox@MelvarAbout, A propos");
  if (auto source = As<EventSource>(g_melvar->app)) source->Advise(g_melvar->sink);
  return 1;
}

MELVAR_EXPORT void MelvarAbout() {}
/// The application's events heard so far.
MELVAR_EXPORT int MelvarEvents() { return g_events; }
