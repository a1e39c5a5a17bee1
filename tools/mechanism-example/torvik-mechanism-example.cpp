// torvik-mechanism-example: makes an example assembly that carries its mechanism. The
// add-in is started on the CAD stand-in, the assembly is opened, "Construction automatique"
// builds the parts and links from the mates, the gravity is set and every part gets its
// weight, then the document is saved with its "TorvikAssembly" stream.
//
//   torvik-mechanism-example [--gravity GX,GY,GZ] INPUT.tvkasm OUTPUT.tvkasm
//
// The gravity defaults to 0,-9.81,0 (m/s²). The output is reproducible: the run works on a
// copy in a scratch folder with the default options, a fixed clock (UTC) and a study folder
// identifier derived from the output's name, so the same input gives the same bytes.
//
// Exit status: 0 written, 1 nothing built, 2 bad arguments or file.
#include "addin/services/commands.h"
#include "addin/host/torvik_app.h"
#include "addin/model/casestudy.h"
#include "addin/model/collections.h"
#include "addin/model/load.h"
#include "addin/model/mechanism.h"
#include "addin/model/part.h"
#include "addin/model/tvkobject.h"
#include "platform/files/checked_output.h"
#include "platform/files/input_file.h"
#include "platform/files/replacing_file.h"
#include "platform/ui/message_service.h"
#include "tools/construct/construct_report.h"
#include "tools/common/program_arguments.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

using namespace torvik_10102006;
namespace fs = std::filesystem;

namespace {

// 2026-01-01 00:00:00 UTC: the creation time of every object the example holds.
constexpr std::int64_t kExampleTime = 1767225600;
std::int64_t ExampleClock() { return kExampleTime; }

constexpr const char* kUsage =
    "usage: torvik-mechanism-example [--gravity GX,GY,GZ] INPUT.tvkasm OUTPUT.tvkasm\n"
    "  writes OUTPUT, the assembly INPUT with the mechanism the automatic construction builds\n"
    "  from its mates, the gravity (default 0,-9.81,0 m/s2) and one weight per part; the study\n"
    "  folder identifier is derived from OUTPUT's file name, the clock is fixed: the same\n"
    "  input and output name give the same bytes\n"
    "  exit status: 0 written, 1 no part built, 2 bad arguments or a file that cannot be read\n"
    "  or written\n";

int Usage(const char* why) { return tvk::tools::BadArguments("torvik-mechanism-example", why, kUsage); }

// A study folder identifier of the GUID form, derived from a text (FNV-1a, 128 bits from
// two seeds): the same output name gives the same identifier.
std::wstring IdentifierFrom(const std::string& text)
{
  std::uint64_t h[2] = {1469598103934665603ull, 1099511628211ull * 31};
  for (std::uint64_t& value : h) {
    for (unsigned char c : text) {
      value ^= c;
      value *= 1099511628211ull;
    }
  }
  const wchar_t* digits = L"0123456789abcdef";
  std::wstring guid = L"{";
  for (int i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) guid += L'-';
    guid += digits[(h[i / 16] >> (4 * (i % 16))) & 0xF];
  }
  return guid + L"}";
}

struct ScratchFolder {
  fs::path path;
  ~ScratchFolder()
  {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
};

int Run(int argc, char** argv)
{
  double gravity[3] = {0, -9.81, 0};
  std::string input, output;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--gravity") {
      if (i + 1 >= argc || !ParseVector(argv[++i], gravity)) return Usage("bad gravity vector");
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage("unknown option");
    } else if (input.empty()) {
      input = arg;
    } else if (output.empty()) {
      output = arg;
    } else {
      return Usage("two files only");
    }
  }
  if (output.empty()) return Usage("an input and an output file are needed");

  // A scratch folder holds the settings (the defaults), the copy of the assembly and the
  // computation log the add-in writes beside it.
  ScratchFolder scratch;
  {
    std::string pattern = (fs::temp_directory_path() / "torvik-example-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("torvik-mechanism-example: scratch folder");
      return 2;
    }
    scratch.path = pattern;
  }
  setenv("TORVIK_CONFIG_HOME", scratch.path.c_str(), 1);
  setenv("TZ", "UTC", 1);
  tzset();
  SetModelClock(&ExampleClock);

  const fs::path work = scratch.path / fs::path(output).filename();
  // An unreadable input is the user's; otherwise the scratch folder refused the copy, for the
  // reason of the write that failed (the file-size limit, a full disk).
  if (const std::string problem = tvk::InputFileProblem(input); !problem.empty()) {
    std::fprintf(stderr, "torvik-mechanism-example: %s: %s\n", input.c_str(), problem.c_str());
    return 2;
  }
  std::ifstream source(input, std::ios::binary);
  const std::string copied((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
  if (source.bad()) {
    std::fprintf(stderr, "torvik-mechanism-example: %s: cannot be read\n", input.c_str());
    return 2;
  }
  std::string copyReason;
  if (!tvk::ReplacingFile::WriteWhole(work, copied.data(), copied.size(), &copyReason)) {
    std::fprintf(stderr, "torvik-mechanism-example: %s (the working copy of %s, not made)\n",
                 tvk::CannotWriteMessage(work, copyReason).c_str(), output.c_str());
    return 2;
  }

  // Questions are answered by their defaults; notices go nowhere.
  auto messages = std::make_shared<tvk::ui::ScriptedMessageService>();
  auto previous = tvk::ui::SetMessageService(messages);
  int status = 0;
  {
    auto application = tvk::cad::CreateApplication();
    if (StartTorvik(application) != 1) {
      std::fprintf(stderr, "torvik-mechanism-example: the add-in did not start\n");
      tvk::ui::SetMessageService(previous);
      return 2;
    }
    std::string error;
    auto document = application->OpenDoc(work.string(), &error);
    CFMView* view = document ? TheApplication->GetFMView(document) : nullptr;
    if (view == nullptr) {
      std::fprintf(stderr, "torvik-mechanism-example: %s: %s\n", input.c_str(),
                   error.empty() ? "not an assembly" : error.c_str());
      status = 2;
    } else {
      view->OnCommand(kCmdAutoBuild);  // "Construction automatique"
      CMechanism* mechanism = view->GetCurrentMechanism();
      if (mechanism == nullptr || mechanism->GetParts().GetCount() == 0) {
        std::fprintf(stderr, "Pas de pièces détectées !!!\n");
        status = 1;
      } else {
        mechanism->SetStudyFolderId(IdentifierFrom(fs::path(output).filename().string()));
        // The gravity and one weight per part, as the gravity dialog gives them.
        CColLoad& loads = mechanism->GetLoads();
        loads.GetGravity().SetVector(CTvkVector3d(gravity[0], gravity[1], gravity[2]));
        if (!loads.GetGravity().IsNull()) {
          for (int i = 0; i < mechanism->GetParts().GetCount(); ++i) {
            std::wstring name;
            loads.MakeUniqueName(name);
            if (CLoad* weight = CLoad::CreateWeight(name, static_cast<CPart*>(mechanism->GetParts().GetAt(i)))) {
              loads.Add(weight);
            }
          }
        }
        view->RebuildTree();
        if (!document->Save(&error)) {
          std::fprintf(stderr, "torvik-mechanism-example: %s\n", error.c_str());
          status = 2;
        }
      }
      application->CloseDoc(document);
    }
    StopTorvik();
  }
  tvk::ui::SetMessageService(previous);
  if (status != 0) return status;

  // The saved assembly takes the output's place whole, or the previous output stays.
  std::ifstream saved(work, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  std::string reason = saved.bad() ? tvk::FileErrorReason(EIO) : std::string();
  if (reason.empty() && tvk::ReplacingFile::WriteWhole(output, bytes.data(), bytes.size(), &reason)) return 0;
  std::fprintf(stderr, "torvik-mechanism-example: %s\n", tvk::CannotWriteMessage(output, reason).c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) { return tvk::FinishStandardOutput("torvik-mechanism-example", Run(argc, argv), 2); }
