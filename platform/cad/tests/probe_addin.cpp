// A probe add-in for the tests of the harness and of the CAD program: it builds a menu tree
// with a nested sub-menu and a toolbar, counts the calls of its exports, can be told to
// refuse to start (or refuses a CAD revision below 20), gives each assembly a FeatureManager tab and draws a red triangle over
// the model on each repaint with a GL context. It lets go of every CAD object on the
// application's closing event, or when its library is unloaded.
#include <GL/gl.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/cad/interfaces.h"
#include "platform/ui/message_service.h"

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

// GLX's current context (its header's X11 macros clash with ours).
extern "C" struct __GLXcontextRec* glXGetCurrentContext();

namespace {

using namespace tvk::cad;

int g_exports = 0;
int g_overlays = 0;
int g_streams_read = 0;  // streams read back whole on a document's load event

// What the probe stores in each assembly: every byte value.
std::vector<std::uint8_t> StreamBytes() {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
  return bytes;
}
constexpr const char* kStreamName = "SondeFlux";

class Sink : public EventSink {
 public:
  explicit Sink(long (*handler)(Sink&, int, const std::vector<EventArg>&)) : handler_(handler) {}
  long onEvent(int dispid, const std::vector<EventArg>& args) override { return handler_(*this, dispid, args); }
  std::shared_ptr<Object> source;
  std::weak_ptr<ModelDoc> doc;

 private:
  long (*handler_)(Sink&, int, const std::vector<EventArg>&);
};

struct Probe {
  std::shared_ptr<Application> app;
  std::shared_ptr<Sink> app_sink;
  std::vector<std::shared_ptr<Sink>> view_sinks, doc_sinks;
  std::vector<std::shared_ptr<FeatureManagerTab>> tabs;
};
Probe* g_probe = nullptr;

void Release() {
  if (!g_probe) return;
  for (const auto* list : {&g_probe->view_sinks, &g_probe->doc_sinks}) {
    for (const auto& s : *list) {
      if (auto source = As<EventSource>(s->source)) source->Unadvise(s);
    }
  }
  if (auto source = As<EventSource>(g_probe->app)) source->Unadvise(g_probe->app_sink);
  delete g_probe;
  g_probe = nullptr;
}

// The view repaints: with a GL context, a red triangle over the middle of the model.
long OnViewEvent(Sink& sink, int dispid, const std::vector<EventArg>&) {
  auto doc = sink.doc.lock();
  if (dispid != 5 || !doc || !glXGetCurrentContext()) return 0;
  std::array<double, 6> box{};
  if (!doc->GetBox(0, box)) return 0;
  const double cx = (box[0] + box[3]) / 2, cy = (box[1] + box[4]) / 2, cz = box[5];
  const double r = 0.05 * ((box[3] - box[0]) + (box[4] - box[1]));
  glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_LIGHTING);
  glColor3d(1, 0, 0);
  glBegin(GL_TRIANGLES);
  glVertex3d(cx - r, cy - r, cz);
  glVertex3d(cx + r, cy - r, cz);
  glVertex3d(cx, cy + r, cz);
  glEnd();
  ++g_overlays;
  return 0;
}

// The document stores its data (9): the probe's stream; loads it (8): read back.
long OnDocEvent(Sink& sink, int dispid, const std::vector<EventArg>&) {
  auto doc = sink.doc.lock();
  if (!doc) return 0;
  const auto expected = StreamBytes();
  if (dispid == 9) {
    auto stream = doc->OpenStream(kStreamName, true);
    if (stream) stream->Write(expected.data(), expected.size());
    doc->ReleaseStream(kStreamName);
  } else if (dispid == 8) {
    auto stream = doc->OpenStream(kStreamName, false);
    std::vector<std::uint8_t> read(expected.size() + 1);
    if (stream && stream->Read(read.data(), read.size()) == expected.size() &&
        std::equal(expected.begin(), expected.end(), read.begin())) {
      ++g_streams_read;
    }
    doc->ReleaseStream(kStreamName);
  }
  return 0;
}

// An assembly opened or created: a tab and a view sink, once per document.
void Watch(const std::shared_ptr<ModelDoc>& doc) {
  if (!g_probe || !doc || doc->GetType() != 2) return;
  for (const auto& s : g_probe->view_sinks) {
    if (s->doc.lock() == doc) return;
  }
  g_probe->tabs.push_back(doc->CreateFeatureManagerTab("sonde.bmp", "Sonde", 1));
  auto view = doc->GetActiveView();
  auto sink = std::make_shared<Sink>(&OnViewEvent);
  sink->source = view;
  sink->doc = doc;
  if (auto source = As<EventSource>(view)) source->Advise(sink);
  g_probe->view_sinks.push_back(sink);
  auto doc_sink = std::make_shared<Sink>(&OnDocEvent);
  doc_sink->source = doc;
  doc_sink->doc = doc;
  if (auto source = As<EventSource>(doc)) source->Advise(doc_sink);
  g_probe->doc_sinks.push_back(doc_sink);
}

// The library's end: unloaded by a program or by another add-in, the probe stops first.
struct AtUnload {
  ~AtUnload() { Release(); }
} g_at_unload;

int g_self_unload = -1;  // the answer to the probe's request to unload itself

long OnAppEvent(Sink&, int dispid, const std::vector<EventArg>& args) {
  if (!g_probe) return 0;
  if (dispid == 1) Watch(g_probe->app->ActiveDoc());
  if (dispid == 2 && !args.empty()) Watch(As<ModelDoc>(args[0].object));
  if (dispid == 3) Release();
  return 0;
}

}  // namespace

PROBE_EXPORT int InitUserDLL3(const std::shared_ptr<tvk::cad::Application>* app) {
  if (!app || !*app || g_probe) return 0;
  if (std::getenv("TVK_PROBE_REFUSE")) {
    tvk::ui::ShowMessage({L"La sonde refuse de démarrer", L"Sonde"});
    return 0;
  }
  auto& a = **app;
  if (std::atoi(a.RevisionNumber().c_str()) < 20) {  // as the add-in, it needs revision 20 or later
    tvk::ui::ShowMessage({L"Version de la CAO trop ancienne", L"Sonde"});
    return 0;
  }
  a.AddMenu(2, "&Torvik", 5);
  a.AddMenu(2, "&Résultats@&Torvik", -1);
  a.AddMenu(2, "&Courbes@&Résultats@&Torvik", -1);
  a.AddMenuItem(2, "&Résultats@&Torvik", "&Simulation...", -1, "Torvik@ProbeExport@ProbeEnabled, Simule");
  a.AddMenuItem(2, "&Résultats@&Torvik", "", -1, "");
  a.AddMenuItem(2, "&Courbes@&Résultats@&Torvik", "&Simples...", -1, "Torvik@ProbeExport@ProbeGreyed, Courbes");
  a.AddMenuItem(2, "&Torvik", "&Symboles...", -1, "Torvik@ProbeAsk, Symboles");
  const int toolbar = a.AddToolbar("Torvik", "Torvik", -1, 4);
  a.AddToolbarCommand("Torvik", toolbar, 0, "ProbeExport@ProbeEnabled,Lance la simulation\nSimule");
  a.AddToolbarCommand("Torvik", toolbar, -1, "");
  a.AddToolbarCommand("Torvik", toolbar, 1, "ProbeExport,Sans mise à jour\nSonde");
  g_probe = new Probe;
  g_probe->app = *app;
  g_probe->app_sink = std::make_shared<Sink>(&OnAppEvent);
  if (auto source = As<EventSource>(*app)) source->Advise(g_probe->app_sink);
  return 1;
}

PROBE_EXPORT void ProbeExport() { ++g_exports; }
// A callback that asks the program to unload the probe's own file: refused while it runs.
PROBE_EXPORT void ProbeUnloadSelf() {
  Dl_info info{};
  if (!g_probe || dladdr(reinterpret_cast<void*>(&ProbeUnloadSelf), &info) == 0 || !info.dli_fname) return;
  g_self_unload = g_probe->app->UnloadAddIn(info.dli_fname);
}
PROBE_EXPORT int ProbeSelfUnloadAnswer() { return g_self_unload; }
PROBE_EXPORT int ProbeExportCount() { return g_exports; }
PROBE_EXPORT int ProbeOverlayCount() { return g_overlays; }
PROBE_EXPORT int ProbeStreamsRead() { return g_streams_read; }
PROBE_EXPORT int ProbeEnabled() { return 1; }
PROBE_EXPORT int ProbeGreyed() { return 0; }
PROBE_EXPORT void ProbeAsk() {
  if (tvk::ui::ShowMessage({L"Continuer ?", L"Sonde", tvk::ui::MessageIcon::Question,
                            tvk::ui::ButtonYes | tvk::ui::ButtonNo}) == tvk::ui::ButtonYes) {
    ++g_exports;
  }
}
