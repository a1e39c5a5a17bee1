// curvano-demo: shows curve files in Curvano's chart, or renders them as a page image.
//   curvano-demo FILE.crb... [--render PAGE.png]
// Each file is one curve named after the file; the display options come from the settings
// store (options key + "\Curvano"), the units from the support folder's unit file.
#include "curves/configstruct.h"
#include "curves/crbview.h"
#include "curves/curvefiles.h"
#include "curves/datafile.h"
#include "curves/units.h"
#include "platform/texts/encoding.h"
#include "platform/ui/qt_message_service.h"
#include "shared/utility/regkey.h"
#include "shared/utility/utility.h"

#include <QApplication>
#include <QImage>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The page the demo renders: the size of the report images.
constexpr int kPageWidth = 540;
constexpr int kPageHeight = 480;
// The window's chart size on screen.
constexpr int kChartWidth = 720;
constexpr int kChartHeight = 480;

int usage() {
  std::fprintf(stderr, "usage: curvano-demo FILE.crb... [--render PAGE.png]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::wstring> files;
  std::string output;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--render") {
      if (++i >= argc) return usage();
      output = argv[i];
    } else if (arg == "--help" || arg == "-h") {
      usage();
      return 0;
    } else {
      files.push_back(tvk::Utf8ToWide(arg));
    }
  }
  if (files.empty()) return usage();

  QApplication app(argc, argv);
  CCrbDataStruct block;
  std::wstring error;
  if (!curvano::DataBlockFromCurveFiles(files, block, error)) {
    std::fprintf(stderr, "curvano-demo: %s\n", tvk::WideToUtf8(error).c_str());
    return 1;
  }
  CUnitTranslator catalogue;
  CDataFile model(&catalogue);
  if (!model.Load(&block)) {
    std::fprintf(stderr, "curvano-demo: no curve in the files\n");
    return 1;
  }
  CConfigStruct options;
  CKey key;
  if (key.Open(HKEY_CURRENT_USER, CUtility::GetOptionKey() + L"\\Curvano", false)) {
    options.LoadFromRegistry(key);
  } else {
    options.SetDefaults();
  }

  CCrbView view;
  view.setObjectName(QStringLiteral("CCrbView"));
  view.SetCatalogue(&catalogue);
  for (std::int64_t i = 0; i < model.GetCurveCount(); ++i) view.AddCurve(model.GetCurve(i), model.GetKind(), true);
  view.ApplyOptions(options);
  view.resize(kChartWidth, kChartHeight);

  if (!output.empty()) {
    QImage page;
    view.RenderToBitmap(page, QRect(0, 0, kPageWidth, kPageHeight));
    if (!page.save(QString::fromStdString(output), "PNG")) {
      std::fprintf(stderr, "curvano-demo: cannot write %s\n", output.c_str());
      return 1;
    }
    std::printf("%s: %dx%d page of %lld curves\n", output.c_str(), kPageWidth, kPageHeight,
                static_cast<long long>(model.GetCurveCount()));
    return 0;
  }
  tvk::ui::InstallQtMessageService();
  view.setWindowTitle(QStringLiteral("Curvano"));
  view.show();
  return app.exec();
}
