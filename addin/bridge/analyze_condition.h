// The analysis conditions the add-in hands to the calculation window: the studies over the
// live mechanism (its active links and loads, their components and names) and the run,
// forwarded to the solver bridge.
#pragma once

#include "addin/bridge/condition.h"
#include "addin/model/icons.h"

#include <cstdint>
#include <memory>

struct analyse_struct;
class CTvkVorta;

namespace torvik_10102006 {

class CLink;
class CTvkCollection;

/// What the bridge tells the conditions of the mechanism's structure.
struct CStructureInfo {
  const analyse_struct* analysis = nullptr;
  int partCount = 0;
  void* module = nullptr;
};

/// Link indices of the studies count the active links only, in collection order, so that
/// index + 1 is the solver's joint number.
class CTvkAnalyzeCondition : public CAnalyzeCondition {
 public:
  explicit CTvkAnalyzeCondition(const std::wstring& path, bool withImages = false);
  virtual ~CTvkAnalyzeCondition();

  void SetBridge(CTvkVorta* bridge) { m_pBridge = bridge; }
  void SetStructureInfo(std::unique_ptr<CStructureInfo> info);
  void SetLinks(CTvkCollection* links);
  void SetLoads(CTvkCollection* loads) { m_pLoads = loads; }

  bool CallSolverFunction(const char* name) override;
  void GetParameterLoadNames(std::vector<std::wstring>& names) override;
  void GetLoadIcons(std::vector<unsigned int>& icons) override;
  int GetLoadIcon(const std::wstring& name) override;
  void GetLinkNames(std::vector<std::wstring>& names) override;
  void GetLinkIcons(std::vector<unsigned int>& icons) override;
  int GetHyperLinkIcon(int index) override;
  int GetMotionLinkIcon(int index) override;
  const void* GetImageList() override { return m_images.get(); }
  void GetMotionPositionUnit(int index, std::wstring& text) override;
  void GetMotionVelocityUnit(int index, std::wstring& text) override;
  void GetHyperValueUnit(int index, std::wstring& text) override;
  bool IsStaticStudyPossible() override;
  bool GetSelectedLinkName(std::wstring& name) override;
  void CloseCalculation() override;
  bool BeginCalculation(int positions, double duration, int simulate, CalculationProgress progress,
                        void* userData) override;
  int ComputePosition(int index, double& time) override;
  int EndCalculation(unsigned int status) override;
  void GetMobilityReport(std::wstring& text) override;
  void GetStaticReport(std::wstring& text) override;
  void GetKinematicReport(std::wstring& text) override;
  void GetMotionComponentName(int index, std::wstring& text) override;
  void GetMotionLinkName(int index, std::wstring& text) override;
  void GetHyperComponentNames(int index, std::vector<std::wstring>& names) override;
  void GetMotionComponentNames(int index, std::vector<std::wstring>& names) override;
  void GetLinkChoices(std::vector<std::wstring>& names) override;
  void GetHyperComponentName(int index, std::wstring& text) override;
  void GetHyperLinkName(int index, std::wstring& text) override;
  void GetHyperComponentsOfLink(int link, std::vector<unsigned int>& bits) override;
  void GetMotionComponentsOfLink(int link, std::vector<unsigned int>& bits) override;
  int HyperComponentToFile(int bit) override;
  int MotionComponentToFile(int bit) override;
  int HyperComponentFromFile(int& number) override;
  int MotionComponentFromFile(int& number) override;
  int GetLinkCount() override { return static_cast<int>(m_activeLinks.size()); }
  double GetModelDiagonal() override;

  /// The active link of a study's link index (null out of range).
  CLink* GetActiveLink(unsigned int index) const;
  /// The link of motion (hyperstatic entry) i; null out of range.
  CLink* MotionLink(int index) const;
  CLink* HyperLink(int index) const;

 private:
  void ComponentsOfMask(int index, bool motion, std::vector<unsigned int>& bits) const;

  CTvkCollection* m_pLoads = nullptr;
  CTvkCollection* m_pLinks = nullptr;
  CTvkVorta* m_pBridge = nullptr;
  std::unique_ptr<CStructureInfo> m_info;
  std::unique_ptr<CTvkImageList> m_images;
  std::vector<CLink*> m_activeLinks;
};

}  // namespace torvik_10102006
