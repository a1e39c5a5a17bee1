// torvik-construct: builds the mechanism of an assembly file as the add-in's automatic
// construction does (parts, links from the mates, weights) and prints it.
//
//   torvik-construct [options] FILE
//     --json                  print JSON instead of text
//     --pivots / --no-pivots  pivot detection (default: the user's option)
//     --sliders / --no-sliders
//     --gears / --no-gears    gears rather than friction
//     --gravity GX,GY,GZ      gravity vector (m/s²), one weight per part; default none
//     --configuration NAME    the assembly's configuration to use
//
// Exit status: 0 built, 1 no component in the assembly, 2 bad arguments or file.
#include "addin/cad/cad_context.h"
#include "addin/model/constructor.h"
#include "addin/cad/document_assembly.h"
#include "addin/services/model_context.h"
#include "addin/model/mechanism.h"
#include "addin/model/options.h"
#include "platform/cad/memory_model.h"
#include "platform/ui/message_service.h"
#include "tools/construct/construct_report.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

using namespace torvik_10102006;

namespace {

int Usage(const char* why)
{
  std::fprintf(stderr, "torvik-construct: %s\nusage: torvik-construct [--json] [--[no-]pivots] [--[no-]sliders] "
                       "[--[no-]gears] [--gravity GX,GY,GZ] [--configuration NAME] FILE\n", why);
  return 2;
}

}  // namespace

int main(int argc, char** argv)
{
  bool json = false;
  int pivots = -1, sliders = -1, gears = -1;
  double gravity[3] = {0, 0, 0};
  std::string configuration, file;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--json") {
      json = true;
    } else if (arg == "--pivots" || arg == "--no-pivots") {
      pivots = arg == "--pivots";
    } else if (arg == "--sliders" || arg == "--no-sliders") {
      sliders = arg == "--sliders";
    } else if (arg == "--gears" || arg == "--no-gears") {
      gears = arg == "--gears";
    } else if (arg == "--gravity" || arg == "--configuration") {
      if (i + 1 >= argc) return Usage("missing value");
      const std::string value = argv[++i];
      if (arg == "--configuration") {
        configuration = value;
      } else if (!ParseVector(value, gravity)) {
        return Usage("bad gravity vector");
      }
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage("unknown option");
    } else if (file.empty()) {
      file = arg;
    } else {
      return Usage("one file only");
    }
  }
  if (file.empty()) return Usage("no file");

  COptions::Load();
  COptionsData& options = COptions::GetData();
  if (pivots >= 0) options.detectPivots = pivots;
  if (sliders >= 0) options.detectSliders = sliders;
  if (gears >= 0) options.createGears = gears;

  auto application = tvk::cad::CreateApplication();
  std::string error;
  auto document = application->OpenDoc(file, &error);
  if (document == nullptr) {
    std::fprintf(stderr, "torvik-construct: %s: %s\n", file.c_str(), error.c_str());
    return 2;
  }
  if (!configuration.empty() && !document->ShowConfiguration(configuration)) {
    std::fprintf(stderr, "torvik-construct: no configuration \"%s\"\n", configuration.c_str());
    return 2;
  }
  CCadContext cad(application);
  CadContextScope cadScope(cad);
  CDocumentAssembly assembly(document);
  ModelContext context;
  context.assembly = &assembly;
  // Questions and notices are answered by their defaults; the program reports itself.
  context.messages = std::make_shared<tvk::ui::ScriptedMessageService>();
  ModelContextScope scope(context);
  auto mechanism = std::make_unique<CMechanism>();
  context.mechanism = mechanism.get();
  // A fresh mechanism: the full rebuild is the construction itself, under the gravity asked.
  mechanism->GetLoads().GetGravity().SetVector(CTvkVector3d(gravity[0], gravity[1], gravity[2]));
  CTvkConstructor constructor(mechanism.get());
  constructor.BuildAll(true);
  if (mechanism->GetParts().GetCount() == 0) {
    std::fprintf(stderr, "Pas de pièces détectées !!!\n");
    return 1;
  }
  const std::string report = json ? FormatMechanismJson(*mechanism) : FormatMechanismText(*mechanism);
  std::fwrite(report.data(), 1, report.size(), stdout);
  context.mechanism = nullptr;
  return 0;
}
