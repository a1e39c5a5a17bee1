// rerero-demo FILE [--arrange] [--screenshot PNG]: opens the structure graph window on a
// graph description (examples/graph/), prints each notice the window sends, and, with
// --screenshot, writes the window's drawing area to a PNG file and ends (drawn with the
// pinned picture fonts, whatever fonts the machine has).
#include "graph/description.h"
#include "graph/window.h"
#include "platform/files/checked_output.h"
#include "platform/ui/picture_file.h"
#include "platform/ui/picture_font.h"
#include "platform/ui/qt_translations.h"
#include "platform/ui/qt_message_service.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kUsage =
    "usage: rerero-demo FILE [--arrange] [--screenshot PNG]\n"
    "  opens the structure graph window on the graph description FILE\n"
    "  --arrange         arranges the graph anew (the same arrangement at each run)\n"
    "  --screenshot PNG  writes the drawing area to PNG and ends\n"
    "  exit status: 0 done, 1 FILE or PNG cannot be read or written, 2 bad arguments\n";

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return tvk::FinishStandardOutput("rerero-demo", 0);
    }
  }
  QApplication app(argc, argv);
  tvk::ui::KeepPointDecimals();  // numbers with a point whatever the locale
  tvk::ui::InstallQtFrench();
  tvk::ui::InstallQtMessageService();
  std::string file, screenshot;
  bool arrange = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--arrange") == 0) {
      arrange = true;
    } else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
      screenshot = argv[++i];
    } else if (file.empty() && argv[i][0] != '-') {
      file = argv[i];
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (file.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (!screenshot.empty()) {
    const std::string fontError = tvk::ui::PinPictureFont();
    if (!fontError.empty()) {
      std::fprintf(stderr, "rerero-demo: %s\n", fontError.c_str());
      return 1;
    }
  }
  rerero::Description description;
  std::string error;
  if (!rerero::ReadDescription(file, description, error)) {
    std::fprintf(stderr, "rerero-demo: %s\n", error.c_str());
    return 1;
  }
  void* handle = nullptr;
  handle = CreateRereroPropFrame(nullptr, L"", L"Torvik", [&](int command, std::intptr_t value) {
    std::printf("notice %d %ld\n", command, static_cast<long>(value));
    std::fflush(stdout);
    if (command == rerero::kNotifyClose) QTimer::singleShot(0, &app, &QApplication::quit);
  });
  if (!handle) {
    std::fprintf(stderr, "rerero-demo: the window cannot be created\n");
    return 1;
  }
  auto* sheet = static_cast<rerero::CModelessGrafPropSheet*>(handle);
  // The drawing area's creation size, whatever the platform's window decorations.
  sheet->Page()->View()->resize(600, 400);
  rerero::FillWindow(handle, description);
  if (arrange) {
    std::srand(1);
    sheet->Page()->OnCommand(rerero::kCmdReorganize);
  }
  int result = 0;
  if (!screenshot.empty()) {
    const std::string failure = tvk::ui::SavePicture(sheet->Page()->View()->grab().toImage(), screenshot);
    if (!failure.empty()) {
      std::fprintf(stderr, "rerero-demo: %s\n", failure.c_str());
      result = 1;
    }
  } else {
    result = app.exec();
  }
  InitMecanisme(handle);
  DestroyRereroPropFrame(handle);
  return tvk::FinishStandardOutput("rerero-demo", result);
}
