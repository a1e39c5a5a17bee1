// curvano-demo: opens curve files in Curvano's curve window, renders their chart page, or
// makes a picture of the window.
//   curvano-demo FILE.crb... [--together] [--modeless] [--render PAGE.png | --picture WINDOW.png |
//                --export PATH | --report PATH]
// Each file is one curve named after the file. The window shows a page per file (the files
// must share their abscissas), or with --together every curve on one chart. --modeless opens
// the window as the add-in does and prints each notice the owner receives as a line.
// --render draws the 540 x 480 chart page of the files (together) into a PNG; --picture
// writes a picture of the curve window (a chart per file, or together) and closes it.
// --export writes the first curve as text, curve file (".crb") or spreadsheet (".xlsx") by
// the path's extension; --report writes the HTML report of the window's first page with its
// chart attached (PATH as given when it ends in ".htm" or ".html", else PATH.htm), without
// opening the browser. One of --render, --picture, --export and --report at a time: a second
// one is refused, both named, before anything is read or written. Pages, pictures
// and reports are drawn with the pinned picture fonts, whatever fonts the machine has.
#include "curves/configstruct.h"
#include "platform/files/replacing_file.h"
#include "curves/crbview.h"
#include "curves/curvano.h"
#include "curves/curvanodlg.h"
#include "curves/curvefiles.h"
#include "curves/datafile.h"
#include "curves/exports.h"
#include "curves/page2.h"
#include "curves/seams.h"
#include "curves/texts.h"
#include "curves/units.h"
#include "platform/files/checked_output.h"
#include "platform/texts/encoding.h"
#include "platform/ui/picture_file.h"
#include "platform/ui/picture_font.h"
#include "platform/ui/qt_translations.h"
#include "platform/ui/qt_message_service.h"
#include "shared/utility/regkey.h"
#include "shared/utility/utility.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The page the demo renders: the size of the report images.
constexpr int kPageWidth = 540;
constexpr int kPageHeight = 480;

int usage(std::FILE* out = stderr) {
  std::fprintf(out,
               "usage: curvano-demo FILE.crb... [--together] [--modeless] [--render PAGE.png | "
               "--picture WINDOW.png | --export PATH | --report PATH]\n"
               "  exit status: 0 done, 1 a file cannot be read or written, 2 bad arguments\n");
  return 2;
}

int renderPage(const CCrbDataStruct& block, const std::string& output) {
  CUnitTranslator catalogue;
  CDataFile model(&catalogue);
  if (!model.Load(&block)) {
    std::fprintf(stderr, "curvano-demo: no curve in the files\n");
    return 1;
  }
  CConfigStruct options;
  CKey key;
  if (key.Open(HKEY_CURRENT_USER, CUtility::GetOptionKey() + L"\\Curvano", false)) options.LoadFromRegistry(key);
  else options.SetDefaults();
  CCrbView view;
  view.SetCatalogue(&catalogue);
  for (std::int64_t i = 0; i < model.GetCurveCount(); ++i) view.AddCurve(model.GetCurve(i), model.GetKind(), true);
  view.ApplyOptions(options);
  QImage page;
  view.RenderToBitmap(page, QRect(0, 0, kPageWidth, kPageHeight));
  if (const std::string failure = tvk::ui::SavePicture(page, output); !failure.empty()) {
    std::fprintf(stderr, "curvano-demo: %s\n", failure.c_str());
    return 1;
  }
  std::printf("%s: %dx%d page of %lld curves\n", output.c_str(), kPageWidth, kPageHeight,
              static_cast<long long>(model.GetCurveCount()));
  return 0;
}

int exportCurve(const CCrbDataStruct& block, const std::string& output) {
  CUnitTranslator catalogue;
  CDataFile model(&catalogue);
  if (!model.Load(&block) || !model.GetCurve(0)) {
    std::fprintf(stderr, "curvano-demo: no curve in the files\n");
    return 1;
  }
  const std::wstring path = tvk::Utf8ToWide(output);
  std::wstring error;
  if (!curvano::ExportCurve(*model.GetCurve(0), path, curvano::ExportFormatOfPath(path), error)) {
    std::fprintf(stderr, "curvano-demo: %s\n", tvk::WideToUtf8(error).c_str());
    return 1;
  }
  std::printf("%s: %lld points\n", output.c_str(), static_cast<long long>(model.GetCurve(0)->GetPointCount()));
  return 0;
}

int writeReport(CCrbDataStruct& block, const std::string& output) {
  const std::wstring path = tvk::Utf8ToWide(output);
  int status = 1;
  curvano::SetSeams({.runDialog = [&](QDialog& window) {
    auto* curves = dynamic_cast<CCurvanoDlg*>(&window);
    CPage2* page = curves ? curves->Page(0) : nullptr;
    if (page) {
      window.show();
      QApplication::processEvents();
      if (page->CreateReport(curves->IsCombined(), path, true, false)) status = 0;
    }
    window.reject();
    return 1;
  }});
  ShowGraph(nullptr, &block, 0, 1, 0);
  return status;
}

int Run(int argc, char** argv) {
  std::vector<std::wstring> files;
  std::string render, picture, exported, report;
  std::string output;  // the output option given, "" while none is
  bool together = false, modeless = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--render" || arg == "--picture" || arg == "--export" || arg == "--report") {
      if (++i >= argc) return usage();
      if (!output.empty()) {
        std::fprintf(stderr, "curvano-demo: %s and %s both given: one of --render, --picture, --export, --report at a time\n",
                     output.c_str(), arg.c_str());
        return usage();
      }
      output = arg;
      (arg == "--render" ? render : arg == "--picture" ? picture : arg == "--export" ? exported : report) = argv[i];
    } else if (arg == "--together") {
      together = true;
    } else if (arg == "--modeless") {
      modeless = true;
    } else if (arg == "--help" || arg == "-h") {
      usage(stdout);
      return 0;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // An option this program does not know is not a curve file (a file so named: "./-x.crb").
      std::fprintf(stderr, "curvano-demo: unknown option %s\n", arg.c_str());
      return usage();
    } else {
      files.push_back(tvk::Utf8ToWide(arg));
    }
  }
  if (files.empty()) return usage();

  QApplication app(argc, argv);
  tvk::ui::KeepPointDecimals();  // numbers with a point whatever the locale
  tvk::ui::InstallQtFrench();  // the file and print dialogs in French
  tvk::ReplacingFile::RemoveAbandonedTemporaries();  // exports a killed run was writing
  if (!render.empty() || !picture.empty() || !report.empty()) {
    const std::string fontError = tvk::ui::PinPictureFont();
    if (!fontError.empty()) {
      std::fprintf(stderr, "curvano-demo: %s\n", fontError.c_str());
      return 1;
    }
  }
  CCrbDataStruct block;
  std::wstring error;
  const bool read = (together || !render.empty()) ? curvano::DataBlockFromCurveFiles(files, block, error)
                                                  : curvano::TableFromCurveFiles(files, block, error);
  if (!read) {
    std::fprintf(stderr, "curvano-demo: %s\n", tvk::WideToUtf8(error).c_str());
    return 1;
  }
  if (!render.empty()) return renderPage(block, render);
  if (!exported.empty()) return exportCurve(block, exported);
  if (!report.empty()) return writeReport(block, report);

  if (!picture.empty()) {
    // The window as it opens, painted offscreen, then closed.
    int status = 1;
    curvano::SetSeams({.runDialog = [&](QDialog& window) {
      window.show();
      QApplication::processEvents();
      const QImage image = window.grab().toImage();
      const std::string failure = tvk::ui::SavePicture(image, picture);
      status = failure.empty() ? 0 : 1;
      if (status == 0) std::printf("%s: %dx%d curve window\n", picture.c_str(), image.width(), image.height());
      else std::fprintf(stderr, "curvano-demo: %s\n", failure.c_str());
      window.reject();
      return 1;
    }});
    ShowGraph(nullptr, &block, 0, 1, 0);
    return status;
  }

  tvk::ui::InstallQtMessageService();
  if (!modeless) {
    ShowGraph(nullptr, &block, 0, 1, 0);
    return 0;
  }
  ShowGraph(nullptr, &block, 1, 1, 0, [&app](int command, std::intptr_t value) {
    std::printf("notice %d %lld\n", command, static_cast<long long>(command == 1025 ? 0 : value));
    std::fflush(stdout);
    if (command == 1026) QTimer::singleShot(0, &app, &QCoreApplication::quit);
  });
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) { return tvk::FinishStandardOutput("curvano-demo", Run(argc, argv)); }
