// What the mechanism asks of the bridge to the solver when it starts and ends a calculation.
// The bridge (`CTvkVorta`) lives above the model and installs its factory, so the model
// starts a calculation without knowing the solver.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CTvkVorta;

namespace torvik_10102006 {

class CMechanism;

class ICalculationBridge {
 public:
  virtual ~ICalculationBridge() = default;
  /// The solver was loaded, accepted and initialised.
  virtual bool IsReady() const = 0;
  /// Prepares the study's conditions and opens the calculation window over them (none in
  /// a headless process). True when the conditions are ready and the window, where one can
  /// open, is open.
  virtual bool OpenCalculationWindow(void* parentWindow = nullptr) = 0;
  /// The calculation window is open, or opening (its start questions are asked): the bridge
  /// is in use and must stay.
  virtual bool IsWindowOpen() const = 0;
  /// The study kind of the last run.
  virtual int GetStudyKind() const = 0;
  /// The bridge itself.
  virtual CTvkVorta* GetVorta() = 0;
  /// Hands the model to the solver and counts the chains of its structure graph; 1 when
  /// counted, 0 otherwise.
  virtual int GetChainCounts(int& open, int& closed) = 0;
  /// The 1-based link numbers of chain index (0-based, the closed chains first); the count,
  /// or -1 for a chain the solver does not give.
  virtual int GetSimpleStructure(int index, std::vector<std::int32_t>& links) = 0;

  /// Makes the bridge of a mechanism's calculation in the study folder, under the base name.
  using Factory = std::shared_ptr<ICalculationBridge> (*)(CMechanism* mechanism, const std::string& studyFolder,
                                                         const std::wstring& baseName);
  /// Installs a factory; the one it replaces comes back.
  static Factory SetFactory(Factory factory);
  /// A new bridge; null when none is installed.
  static std::shared_ptr<ICalculationBridge> Create(CMechanism* mechanism, const std::string& studyFolder,
                                                    const std::wstring& baseName);
};

}  // namespace torvik_10102006
