// cadhost, the CAD program: cadhost [FILE...] [--addin LIBRARY]... [--revision TEXT]
// [--script FILE --size WxH]. Exit status: 0 the window closed or every line of the script
// ran, 1 a FILE cannot be opened (after its message) or a line failed, 2 bad arguments. A script's captures are drawn with the pinned picture fonts, whatever fonts
// the machine has. TVK_CADHOST_QUIT_AFTER_MS, when set, closes the window that many
// milliseconds after the files opened (exit 0), so that a test runs the program as a user does.
#include <QApplication>
#include <QTimer>
#include <QStyleHints>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/cad/definition.h"
#include "platform/files/checked_output.h"
#include "platform/files/replacing_file.h"
#include "platform/cad/interfaces.h"
#include "platform/cad/step_file.h"
#include "platform/cadhost/script.h"
#include "platform/cadhost/window.h"
#include "platform/files/input_file.h"
#include "platform/ui/message_service.h"
#include "platform/ui/picture_file.h"
#include "platform/ui/picture_font.h"
#include "platform/ui/qt_message_service.h"
#include "platform/ui/qt_translations.h"

namespace {

constexpr const char* kUsage =
    "usage: cadhost [FILE...] [--addin LIBRARY]... [--revision TEXT] [--script FILE [--size WxH]]\n"
    "  FILE            an assembly to open (.tvkasm, or a STEP assembly .step or .stp)\n"
    "  --addin LIBRARY an add-in to load (its InitUserDLL3 is called)\n"
    "  --revision TEXT the revision number the program tells the add-ins\n"
    "  --script FILE   runs the script's commands without a person (see platform/cadhost/script.h);\n"
    "                  exit 0 when every line succeeds, 1 at the first failing line\n"
    "  --size WxH      the view's size in pixels, with --script\n"
    "  --help          this text\n"
    "  exit status: 0 the window closed or every script line ran, 1 a FILE cannot be opened\n"
    "  or a script line failed, 2 bad arguments\n";

int Usage(const std::string& why) {
  std::cerr << "cadhost: " << why << "\n" << kUsage;
  return 2;
}

// Why a file named on the command line cannot be opened, found before the window opens: an
// assembly file read whole, a STEP file checked as its reading starts (signature, end line,
// size; the reading itself is the window's, which tells its refusal in a box too).
std::string CommandLineFileProblem(const std::string& path) {
  if (tvk::cad::IsStepPath(path)) return tvk::cad::StepFileProblem(path);
  std::string error = tvk::InputFileProblem(path);
  if (error.empty()) tvk::cad::ReadAssemblyFile(path, &error);
  return error;
}

// The test hook's delay in milliseconds; negative when unset or not a number.
int QuitAfterMs() {
  const char* text = std::getenv("TVK_CADHOST_QUIT_AFTER_MS");
  if (!text || !*text) return -1;
  char* end = nullptr;
  const long ms = std::strtol(text, &end, 10);
  return *end || ms < 0 || ms > 3600000 ? -1 : static_cast<int>(ms);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files, addins;
  std::string revision, script;
  int width = 0, height = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return tvk::FinishStandardOutput("cadhost", 0);
    }
    if (a == "--addin") {
      if (!value(v)) return Usage("--addin needs a library");
      addins.push_back(v);
    } else if (a == "--revision") {
      if (!value(revision)) return Usage("--revision needs a text");
    } else if (a == "--script") {
      if (!value(script)) return Usage("--script needs a file");
    } else if (a == "--size") {
      char x = 0, rest = 0;
      if (!value(v) || std::sscanf(v.c_str(), "%d%c%d%c", &width, &x, &height, &rest) != 3 || x != 'x' || width < 16 ||
          height < 16 || width > 8192 || height > 8192) {
        return Usage("--size needs WxH, 16 to 8192 pixels each");
      }
    } else if (!a.empty() && a[0] == '-') {
      return Usage("unknown option " + a);
    } else {
      files.push_back(a);
    }
  }
  if (width && script.empty()) return Usage("--size goes with --script");
  // Without a script, a file that cannot be opened would wait in a message box: it is refused
  // on standard error before the window opens.
  if (script.empty()) {
    for (const auto& f : files) {
      if (const std::string error = CommandLineFileProblem(f); !error.empty()) {
        std::cerr << "cadhost: " << f << ": " << error << "\n";
        return 1;
      }
    }
  }

  QApplication qapp(argc, argv);
  tvk::ui::KeepPointDecimals();  // numbers with a point whatever the locale
  // The standard dialogs and buttons speak French, as the add-ins do.
  if (const std::string missing = tvk::ui::InstallQtFrench(); !missing.empty()) std::cerr << "cadhost: " << missing << "\n";
  // Files a killed run of the CAD program or its add-ins was writing.
  tvk::ReplacingFile::RemoveAbandonedTemporaries();
  auto app = tvk::cad::CreateApplication();
  if (!app) return 1;
  if (!revision.empty()) app->SetRevisionNumber(revision);
  std::shared_ptr<tvk::ui::ScriptedMessageService> messages;
  if (script.empty()) {
    tvk::ui::InstallQtMessageService();
  } else {
    messages = std::make_shared<tvk::ui::ScriptedMessageService>();
    tvk::ui::SetMessageService(messages);
    // A text cursor that does not blink: a picture does not depend on when it is taken.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    const std::string fontError = tvk::ui::PinPictureFont();
    if (!fontError.empty()) {
      std::cerr << "cadhost: " << fontError << "\n";
      return 1;
    }
    // Nor on whether the pointer the window system put mid-screen lies over a button.
    tvk::ui::ParkPointer();
  }
  int status = 0;
  {
    tvk::cadhost::CadWindow window(app);
    window.show();
    if (width) window.SetViewSize(width, height);
    for (const auto& lib : addins) {
      std::string error;
      if (!window.LoadAddin(lib, &error)) {
        std::cerr << "cadhost: " << error << "\n";
        if (!script.empty()) status = 1;
      }
    }
    for (const auto& f : files) {
      std::string error;
      if (!window.OpenFile(f, &error)) {
        std::cerr << "cadhost: " << error << "\n";
        status = 1;
      }
    }
    if (width) window.SetViewSize(width, height);
    if (script.empty()) {
      // A file named on the command line that cannot be opened ends the program (exit 1).
      if (const int ms = QuitAfterMs(); ms >= 0) QTimer::singleShot(ms, &window, [&window] { window.close(); });
      if (status == 0) status = qapp.exec();
    } else if (status == 0) {
      // The questions and notices of the files opened above are printed with the script's.
      status = tvk::cadhost::RunScript(window, script, *messages, std::cerr, true);
    }
    window.Exit();
  }
  tvk::ui::SetMessageService(nullptr);
  return tvk::FinishStandardOutput("cadhost", status);
}
