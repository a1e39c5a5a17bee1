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
//     --help                  the usage
//
// Mates that do not hold (with how far they are from holding) and mates no link was built
// from are told on standard error.
//
// Exit status: 0 built, 1 no component in the assembly, 2 bad arguments, a file that cannot
// be read or standard output that cannot be written.
#include "addin/cad/cad_context.h"
#include "addin/model/constructor.h"
#include "addin/cad/document_assembly.h"
#include "addin/services/model_context.h"
#include "addin/model/mechanism.h"
#include "addin/model/options.h"
#include "platform/cad/mate_check.h"
#include "platform/cad/memory_model.h"
#include "platform/files/checked_output.h"
#include "platform/ui/message_service.h"
#include "tools/construct/construct_report.h"
#include "tools/common/program_arguments.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <string_view>

using namespace torvik_10102006;

namespace {

constexpr const char* kUsage =
    "usage: torvik-construct [--json] [--[no-]pivots] [--[no-]sliders] [--[no-]gears] [--gravity GX,GY,GZ] "
    "[--configuration NAME] FILE\n"
    "  FILE                    an assembly file (.tvkasm) or a STEP assembly (.step, .stp)\n"
    "  --json                  print JSON instead of text\n"
    "  --pivots / --no-pivots  pivot detection (default: the user's option)\n"
    "  --sliders / --no-sliders\n"
    "  --gears / --no-gears    gears rather than friction\n"
    "  --gravity GX,GY,GZ      gravity vector (m/s², finite numbers), one weight per part; default none\n"
    "  --configuration NAME    the assembly's configuration to use\n"
    "  --help                  this text\n"
    "Mates that do not hold, and mates not turned into links, are told on standard error.\n"
    "Exit status: 0 built, 1 no component in the assembly, 2 bad arguments, a file that cannot\n"
    "be read or standard output that cannot be written.\n";

int Usage(const char* why) { return tvk::tools::BadArguments("torvik-construct", why, kUsage); }

/// On standard error: the mates that do not hold (the links built from them stand where the
/// parts are, not where the mates say), and the mates no link was built from.
void WarnAboutMates(const std::shared_ptr<tvk::cad::ModelDoc>& document, CMechanism& mechanism)
{
  const auto residuals = tvk::cad::CheckMates(document);
  std::string broken, unused;
  const std::set<std::string> linked = LinkedMateNames(mechanism);
  for (const tvk::cad::MateResidual& r : residuals) {
    if (!tvk::cad::Holds(r)) broken += "\n  " + tvk::cad::DescribeResidual(r);
    if (linked.count(r.name) == 0) unused += "\n  " + r.name + " (" + tvk::cad::MateTypeName(r.type) + ")";
  }
  if (!broken.empty()) {
    std::fprintf(stderr, "torvik-construct: warning: mates that do not hold, their links are misplaced:%s\n",
                 broken.c_str());
  }
  if (!unused.empty()) std::fprintf(stderr, "torvik-construct: mates not turned into links:%s\n", unused.c_str());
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
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return tvk::FinishStandardOutput("torvik-construct", 0, 2);
    }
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
        return Usage("bad gravity vector (three finite numbers GX,GY,GZ)");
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
  WarnAboutMates(document, *mechanism);
  const std::string report = json ? FormatMechanismJson(*mechanism) : FormatMechanismText(*mechanism);
  std::fwrite(report.data(), 1, report.size(), stdout);
  context.mechanism = nullptr;
  // Standard output to a full disk: the mechanism was not delivered.
  return tvk::FinishStandardOutput("torvik-construct", 0, 2);
}
