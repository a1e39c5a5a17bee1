// torvik-construct: its arguments (help, gravity that is not a finite vector), JSON numbers that
// read back to the mechanism's doubles, and the warnings about mates that do not hold or that
// no link was built from.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "addin/cad/cad_context.h"
#include "addin/model/constructor.h"
#include "addin/cad/document_assembly.h"
#include "addin/services/model_context.h"
#include "addin/model/link.h"
#include "addin/model/mechanism.h"
#include "addin/model/options.h"
#include "platform/cad/mate_check.h"
#include "platform/cad/memory_model.h"
#include "platform/ui/message_service.h"
#include "tools/construct/construct_report.h"

extern char** environ;

namespace {

using namespace torvik_10102006;

std::string Example(const std::string& name) {
  return std::string(TORVIK_SOURCE_DIR) + "/examples/assemblies/" + name + ".tvkasm";
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct ProgramRun {
  int code = -1;
  std::string out, err;
};

// The program run with an argument vector, its outputs kept in files.
ProgramRun RunConstruct(std::vector<std::string> args) {
  args.insert(args.begin(), std::string(TORVIK_BINARY_DIR) + "/bin/torvik-construct");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "construct-out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "construct-err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  ProgramRun run;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = ReadText("construct-out.txt");
  run.err = ReadText("construct-err.txt");
  return run;
}

TEST(TorvikConstruct, HelpAndGravityThatIsNotAFiniteVector) {
  const struct {
    std::vector<std::string> args;
    int code;
    const char* said;
  } cases[] = {
      {{"--help"}, 0, "usage: torvik-construct"},
      {{"--gravity", "nan,0,0", Example("four-bar")}, 2, "bad gravity vector"},
      {{"--gravity", "0,inf,0", Example("four-bar")}, 2, "bad gravity vector"},
      {{"--gravity", "0,0,-infinity", Example("four-bar")}, 2, "bad gravity vector"},
      {{"--gravity", "1e999,0,0", Example("four-bar")}, 2, "bad gravity vector"},
      {{"--gravity", "0,-9.81,0", Example("four-bar")}, 0, "Pivot4"},
      {{"--frobnicate"}, 2, "unknown option"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = RunConstruct(c.args);
    EXPECT_EQ(run.code, c.code) << c.args[0] << run.err;
    EXPECT_NE((run.out + run.err).find(c.said), std::string::npos) << c.args[0] << run.out << run.err;
  }
}

// The four-bar built in this process as the program builds it: its JSON's numbers are the
// mechanism's doubles, bit for bit.
TEST(TorvikConstruct, JsonNumbersReadBackToTheSameDoubles) {
  COptions::Load();
  auto application = tvk::cad::CreateApplication();
  std::string error;
  auto document = application->OpenDoc(Example("four-bar"), &error);
  ASSERT_TRUE(document) << error;
  CCadContext cad(application);
  CadContextScope cadScope(cad);
  CDocumentAssembly assembly(document);
  ModelContext context;
  context.assembly = &assembly;
  context.messages = std::make_shared<tvk::ui::ScriptedMessageService>();
  ModelContextScope scope(context);
  auto mechanism = std::make_unique<CMechanism>();
  context.mechanism = mechanism.get();
  mechanism->GetLoads().GetGravity().SetVector(CTvkVector3d(0, -9.81, 0));
  CTvkConstructor constructor(mechanism.get());
  constructor.BuildAll(true);
  const auto json = nlohmann::json::parse(FormatMechanismJson(*mechanism));
  CColLink& links = mechanism->GetLinks();
  ASSERT_EQ(json["links"].size(), static_cast<size_t>(links.GetCount()));
  ASSERT_GT(links.GetCount(), 0);
  int inexact = 0;
  for (int i = 0; i < links.GetCount(); ++i) {
    auto* link = static_cast<CLink*>(links.GetAt(i));
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(json["links"][i]["centre"][k].get<double>(), link->GetPoint()[k]) << i << " " << k;
      EXPECT_EQ(json["links"][i]["x"][k].get<double>(), link->GetOrientation()(0, k)) << i << " " << k;
      // Nine digits would not do for these: the test means something.
      char nine[32];
      std::snprintf(nine, sizeof nine, "%.9g", link->GetPoint()[k]);
      inexact += std::strtod(nine, nullptr) != link->GetPoint()[k];
    }
  }
  EXPECT_GT(inexact, 0);
  context.mechanism = nullptr;
}

TEST(TorvikConstruct, MatesThatDoNotHoldOrMadeNoLinkAreTold) {
  // The four-bar's rocker moved 10 mm along x: its two pivots' mates no longer hold.
  auto app = tvk::cad::CreateApplication();
  std::string error;
  auto doc = app->OpenDoc(Example("four-bar"), &error);
  ASSERT_TRUE(doc) << error;
  auto rocker = tvk::cad::FindComponentByPath(doc, "Balancier-1");
  ASSERT_TRUE(rocker);
  tvk::cad::Placement p = rocker->GetPlacement();
  p[9] += 0.010;
  ASSERT_TRUE(rocker->SetPlacement(p));
  ASSERT_TRUE(doc->SaveAs("four-bar-moved.tvkasm", &error)) << error;
  const auto broken = tvk::cad::BrokenMates(doc);
  ASSERT_EQ(broken.size(), 2u);
  const ProgramRun moved = RunConstruct({"four-bar-moved.tvkasm"});
  EXPECT_EQ(moved.code, 0) << moved.err;
  EXPECT_NE(moved.err.find("mates that do not hold"), std::string::npos) << moved.err;
  for (const auto& r : broken) {
    EXPECT_NE(moved.err.find(r.name + " (concentric): axis offset 0.01 m"), std::string::npos) << moved.err;
  }
  EXPECT_NE(moved.err.find("Coaxialité"), std::string::npos) << moved.err;
  // The example as it stands: nothing to tell.
  const ProgramRun fine = RunConstruct({Example("four-bar")});
  EXPECT_EQ(fine.code, 0);
  EXPECT_EQ(fine.err, "");
  // The cam: its cam mate makes no link and is listed. The belt's mates are all pivots' (the
  // belt itself is no mate): nothing is listed.
  const ProgramRun cam = RunConstruct({Example("cam")});
  EXPECT_EQ(cam.code, 0) << cam.err;
  EXPECT_NE(cam.err.find("mates not turned into links:\n  "), std::string::npos) << cam.err;
  EXPECT_EQ(cam.err.find("Coaxialité1"), std::string::npos) << cam.err;
  const ProgramRun belt = RunConstruct({Example("belt")});
  EXPECT_EQ(belt.code, 0) << belt.err;
  EXPECT_EQ(belt.err, "");
}

}  // namespace
