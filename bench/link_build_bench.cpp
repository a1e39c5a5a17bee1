// "Construction automatique" on roller chains of 100 to 500 links read from STEP (tvkstepgen
// chain N: N links and N - 1 pins, every pin a pivot with each of its two links): the contacts
// found, every mate accepted, then timed from the user's "OK" until the mechanism holds its
// parts and links, as the tree then shows them. Counters: the parts, the links built, and the
// seconds of the contact search before the list is shown.
#include "child_run.h"

#include "addin/cad/cad_context.h"
#include "addin/cad/contact_mate_offer.h"
#include "addin/cad/document_assembly.h"
#include "addin/model/mechanism.h"
#include "addin/services/model_context.h"
#include "platform/cad/interfaces.h"
#include "platform/ui/message_service.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace torvik_10102006;
using Clock = std::chrono::steady_clock;

void BuildLinksFromContacts(benchmark::State& state) {
  const int links = static_cast<int>(state.range(0));
  const fs::path folder = fs::temp_directory_path() / ("link_build_bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  // The options the construction reads are the defaults, and the user's files stay untouched.
  setenv("TORVIK_CONFIG_HOME", folder.c_str(), 1);
  const std::string path = (folder / ("chain-" + std::to_string(links) + ".step")).string();
  if (torvik_bench::RunProgram({TORVIK_STEPGEN, "chain", std::to_string(links), path}).status != 0) {
    state.SkipWithError("tvkstepgen could not write the chain");
    return;
  }
  double search = 0.0;
  int parts = 0, built = 0;
  for (auto _ : state) {
    auto application = tvk::cad::CreateApplication();
    CCadContext context(application);
    CadContextScope scope(context);
    std::string error;
    auto document = application->OpenDoc(path, &error);
    if (document == nullptr) {
      state.SkipWithError(error.c_str());
      break;
    }
    CDocumentAssembly assembly(document);
    CMechanism mechanism;
    ModelContext model;
    model.assembly = &assembly;
    model.messages = std::make_shared<tvk::ui::ScriptedMessageService>();
    model.mechanism = &mechanism;
    ModelContextScope modelScope(model);
    Clock::time_point ok;
    SetContactMateChooser([&](const tvk::cad::ContactFindings&, std::vector<bool>&) {
      ok = Clock::now();
      return true;
    });
    const Clock::time_point start = Clock::now();
    const int rebuilt = mechanism.Rebuild(TRUE);
    const Clock::time_point end = Clock::now();
    SetContactMateChooser({});
    if (rebuilt != 1) {
      state.SkipWithError("the construction failed");
      break;
    }
    search = std::chrono::duration<double>(ok - start).count();
    state.SetIterationTime(std::chrono::duration<double>(end - ok).count());
    parts = mechanism.GetParts().GetCount();
    built = mechanism.GetLinks().GetCount();
  }
  state.counters["parts"] = parts;
  state.counters["links"] = built;
  state.counters["search_s"] = search;
  fs::remove_all(folder);
}

BENCHMARK(BuildLinksFromContacts)
    ->Arg(100)
    ->Arg(200)
    ->Arg(300)
    ->Arg(500)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
