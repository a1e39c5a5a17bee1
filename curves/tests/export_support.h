// Helpers of the export and report tests: a curve built point by point, files read whole.
#pragma once

#include "curves/datafile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace curvano_test {

/// A curve of the points with headings "Temps (#x)" and "<name> (#y)" over the units.
inline std::unique_ptr<CDataBlock> MakeCurve(const std::vector<std::pair<double, double>>& points,
                                             const std::wstring& yUnit = L"N", const std::wstring& name = L"Effort",
                                             const std::wstring& xHeading = L"Temps (#x)",
                                             const std::wstring& yHeading = L"Effort (#y)") {
  auto curve = std::make_unique<CDataBlock>();
  curve->SetTexts(L"Fenêtre", L"Source", L"", L"Bielle", L"essai");
  curve->SetName(name);
  curve->SetXHeadingTemplate(xHeading);
  curve->SetYHeadingTemplate(yHeading);
  for (const auto& [x, y] : points) curve->AddPoint(x, y, false);
  curve->SetUnits(L"s", yUnit);
  curve->FormatXHeading();
  curve->FormatYHeading();
  curve->ComputeRanges();
  return curve;
}

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// This run's own folder under the temporary folder, made once and removed when the run ends,
/// so two runs at the same time (two locales, two checkouts) never share a file.
inline const std::filesystem::path& RunFolder() {
  struct Folder {
    std::filesystem::path path;
    Folder() {
      std::string pattern = (std::filesystem::temp_directory_path() / "curvano-tests-XXXXXX").string();
      if (::mkdtemp(pattern.data()) == nullptr) std::abort();
      path = pattern;
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Folder folder;
  return folder.path;
}

/// A fresh empty folder under this run's own folder.
inline std::filesystem::path FreshFolder(const std::string& name) {
  const std::filesystem::path folder = RunFolder() / ("curvano-" + name);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace curvano_test
