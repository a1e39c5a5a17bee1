// Building a curve data block of several studies from curve files.
#include "curves/curvefiles.h"

#include "curves/datafile.h"
#include "curves/units.h"
#include "platform/texts/encoding.h"
#include "shared/splines/curvefile.h"

#include <cmath>
#include <filesystem>
#include <memory>

namespace curvano {

bool DataBlockFromCurveFiles(const std::vector<std::wstring>& paths, CCrbDataStruct& block, std::wstring& error,
                             const CUnitTranslator* units) {
  if (paths.empty() || paths.size() > static_cast<size_t>(CDataFile::kMaxDataCurves)) {
    error = L"Il faut de 1 à 256 fichiers courbe";
    return false;
  }
  block = CCrbDataStruct();
  block.m_kind = CDataFile::kStudies;
  block.m_title = L"Courbes";
  block.m_windowTitle = L"Curvano";
  block.m_columnHeads.push_back(L"Temps (#x)");
  // The curve model keeps SI values and shows them in the curve's unit: a file's values, in
  // its unit, are brought back to SI here (a unit the catalogue does not know stays as read).
  std::unique_ptr<CUnitTranslator> own;
  if (units == nullptr) units = (own = std::make_unique<CUnitTranslator>()).get();
  for (const std::wstring& path : paths) {
    stavelo::CurveFileData curve;
    if (!stavelo::ReadCurveFile(path, curve, &error)) return false;
    const std::wstring name = tvk::Utf8ToWide(std::filesystem::path(tvk::WideToUtf8(path)).stem().string());
    block.m_columnHeads.push_back(L"#y");
    block.m_columnHeads.push_back(name + L" (#y)");
    block.m_xUnits.push_back(L"s");
    block.m_yUnits.push_back(curve.unit.empty() ? L"y" : curve.unit);
    block.m_sourceNames.push_back(L"curvano-demo");
    block.m_refSystems.push_back(L"");
    const CUnit* unit = curve.unit.empty() ? nullptr : units->FindUnit(curve.unit);
    const double toSi = unit != nullptr ? unit->Unit2SI() : 1.0;
    std::vector<double> row{static_cast<double>(curve.x.size())};
    for (size_t i = 0; i < curve.x.size(); ++i) {
      row.push_back(curve.x[i]);
      row.push_back(curve.y[i] * toSi);
    }
    block.m_rows.push_back(std::move(row));
  }
  return true;
}

bool TableFromCurveFiles(const std::vector<std::wstring>& paths, CCrbDataStruct& block, std::wstring& error) {
  if (!DataBlockFromCurveFiles(paths, block, error)) return false;
  // Each row of the studies block is a count, then the pairs of one file.
  const std::vector<std::vector<double>> studies = std::move(block.m_rows);
  const size_t points = static_cast<size_t>(studies.front().front());
  constexpr double kSameAbscissa = 1e-9;
  for (const std::vector<double>& study : studies) {
    bool same = static_cast<size_t>(study.front()) == points;
    for (size_t i = 0; same && i < points; ++i) {
      same = std::fabs(study[1 + 2 * i] - studies.front()[1 + 2 * i]) <= kSameAbscissa;
    }
    if (!same) {
      error = L"Les fichiers courbe n'ont pas les mêmes abscisses";
      return false;
    }
  }
  block.m_kind = CDataFile::kTable;
  std::vector<std::wstring> heads{block.m_columnHeads.front()};
  for (size_t k = 0; k < studies.size(); ++k) heads.push_back(block.m_columnHeads[2 + 2 * k]);
  block.m_columnHeads = heads;
  block.m_sourceNames.resize(1);
  block.m_rows.clear();
  for (size_t i = 0; i < points; ++i) {
    std::vector<double> row{studies.front()[1 + 2 * i]};
    for (const std::vector<double>& study : studies) row.push_back(study[2 + 2 * i]);
    block.m_rows.push_back(std::move(row));
  }
  return true;
}

}  // namespace curvano
