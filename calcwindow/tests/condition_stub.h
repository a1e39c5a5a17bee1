// A condition that answers every slot with nothing (false, 0, empty): tests derive from it
// and script the few slots their case needs.
#pragma once

#include "addin/bridge/condition.h"

// Gives tests a concrete CCondition whose overrides keep no state and have no side effects: bool
// slots return false, counts and degrees 0, the duration 0.0, pointers null. Slots that answer
// through a reference leave it as the caller passed it, so a test sees its own initial value
// there, not a cleared one. Setters drop their argument, so the matching getter still gives its
// fixed answer afterwards. A derived class overrides the slots its case reads and inherits the
// rest; `override` makes the compiler reject a slot whose signature no longer matches CCondition.
class CConditionStub : public CCondition {
 public:
  CConditionStub() = default;
  virtual ~CConditionStub() = default;

  bool CallSolverFunction(const char*) override { return false; }
  // The vector is not cleared: names already in it stay, so a caller that reuses one vector for
  // several calls still finds the old entries.
  void GetParameterLoadNames(std::vector<std::wstring>&) override {}
  void GetLoadIcons(std::vector<unsigned int>&) override {}
  int GetLoadIcon(const std::wstring&) override { return 0; }
  void GetLinkNames(std::vector<std::wstring>&) override {}
  void GetLinkIcons(std::vector<unsigned int>&) override {}
  int GetHyperLinkIcon(int) override { return 0; }
  int GetMotionLinkIcon(int) override { return 0; }
  // A test whose code reads through this pointer has to override the slot first.
  const void* GetImageList() override { return nullptr; }
  void GetMotionPositionUnit(int, std::wstring&) override {}
  void GetMotionVelocityUnit(int, std::wstring&) override {}
  void GetHyperValueUnit(int, std::wstring&) override {}
  bool IsStaticStudyPossible() override { return false; }
  bool GetSelectedLinkName(std::wstring&) override { return false; }
  void CloseCalculation() override {}
  bool FindErrors(std::vector<CErrorItem*>&) override { return false; }
  bool BeginCalculation(int, double, int, CalculationProgress, void*) override { return false; }
  // The double is not written, so a caller has to initialise it before it reads it back.
  int ComputePosition(int, double&) override { return 0; }
  int EndCalculation(unsigned int) override { return 0; }
  void GetMobilityReport(std::wstring&) override {}
  void GetStaticReport(std::wstring&) override {}
  void GetKinematicReport(std::wstring&) override {}
  void GetMotionComponentName(int, std::wstring&) override {}
  // The pointer is not set to null here. A caller that passes an uninitialised pointer gets it
  // back uninitialised, so it must start as nullptr.
  void GetMotion(int, torvik_10102006::CMotionCondition*&) override {}
  void GetMotionLinkName(int, std::wstring&) override {}
  void GetHyperComponentNames(int, std::vector<std::wstring>&) override {}
  void GetMotionComponentNames(int, std::vector<std::wstring>&) override {}
  void GetLinkChoices(std::vector<std::wstring>&) override {}
  void GetHyperComponentName(int, std::wstring&) override {}
  void GetHyperLinkName(int, std::wstring&) override {}
  void GetHyperComponent(int, torvik_10102006::CHyperCondition*&) override {}
  bool LoadConditionsIfPresent() override { return false; }
  bool SaveConditions() override { return false; }
  bool LoadConditions() override { return false; }
  bool DeleteStudy() override { return false; }
  bool RenameStudy(const std::wstring&) override { return false; }
  bool DuplicateStudy() override { return false; }
  bool SelectStudy(int) override { return false; }
  void GetStudyNames(std::vector<std::wstring>&) override {}
  bool ChangeStudyKind(int) override { return false; }
  bool SetHyperValue(int, const std::wstring&) override { return false; }
  bool SetHyperComponent(int, const std::wstring&) override { return false; }
  bool SetHyperLink(int, const std::wstring&) override { return false; }
  bool SetMotionFinalPosition(int, const std::wstring&) override { return false; }
  bool SetMotionInitialPosition(int, const std::wstring&) override { return false; }
  bool ChangeMotionLaw(int, const std::wstring&) override { return false; }
  bool SetMotionLaw(int, const std::wstring&) override { return false; }
  bool SetMotionInitialVelocity(int, const std::wstring&) override { return false; }
  bool SetMotionKind(int, const std::wstring&) override { return false; }
  bool SetMotionComponent(int, const std::wstring&) override { return false; }
  bool SetMotionLink(int, const std::wstring&) override { return false; }
  bool IsMotionVariable(int) override { return false; }
  bool IsMotionUniform(int) override { return false; }
  void FormatHyperValue(int, std::wstring&) override {}
  void FormatMotionFinalPosition(int, std::wstring&) override {}
  void FormatMotionInitialPosition(int, std::wstring&) override {}
  void GetMotionCurveFile(int, std::wstring&, std::wstring&) override {}
  void GetMotionCursorSettings(int, std::wstring&) override {}
  void FormatMotionInitialVelocity(int, std::wstring&) override {}
  void GetMotionKindName(int, std::wstring&) override {}
  void GetMotionKindChoices(std::vector<std::wstring>&) override {}
  int GetCurrentStudyIndex() override { return 0; }
  int GetMobilityDegree() override { return 0; }
  // The degree is not stored: after SetMobilityDegree(2), GetMobilityDegree still returns 0. A
  // test that needs the round trip overrides both slots.
  void SetMobilityDegree(int) override {}
  int GetHyperstatismDegree() override { return 0; }
  void SetHyperstatismDegree(int) override {}
  torvik_10102006::CStudyCondition* GetCurrentStudy() override { return nullptr; }
  // A null pointer is not an empty comment: a caller has to test it before it reads the string.
  std::wstring* GetStudyComment() override { return nullptr; }
  void SetStudyComment(const std::wstring&) override {}
  int GetStudyKind() override { return 0; }
  void SetStudyKind(int) override {}
  int GetPositionCount() override { return 0; }
  void SetPositionCount(int) override {}
  double GetDuration() override { return 0.0; }
  void SetDuration(double) override {}
};
