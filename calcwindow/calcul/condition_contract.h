// What the calculation window needs of its caller, declared here on the window's side: the
// condition it edits and runs (the studies of a mechanism, their driven motions and
// hyperstatic components, the run), the records it reads through the condition's pointers,
// and the picture list behind `GetImageList`. The add-in's bridge implements the condition;
// the window reaches everything through the virtual slots, so it never links the add-in.
#pragma once

#include "numeric_controls/error_item.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace torvik_10102006 {

/// Component bits of a link: rotations about and translations along its frame's axes.
enum StudyComponentBit : int { kBitRx = 1, kBitRy = 2, kBitRz = 4, kBitTx = 8, kBitTy = 16, kBitTz = 32 };
/// Motion kinds.
enum MotionKind : int { kMotionUniform = 0, kMotionPosition = 1, kMotionVelocity = 2, kMotionFree = 3 };

/// One driven motion of a study. The link is an index into the condition's link choices.
struct CMotionCondition {
  unsigned int link = 0;
  int component = 0;
  int kind = kMotionUniform;
  double initialPosition = 0.0;
  double finalPosition = 0.0;
  double initialVelocity = 0.0;
  std::wstring law;  ///< curve file, or cursor settings when it holds a ';'
};

/// One imposed hyperstatic component.
struct CHyperCondition {
  unsigned int link = 0;
  int component = 0;
  double value = 0.0;
};

/// One study: kind (0 geometric ... 4 dynamic), positions, duration and the conditions.
struct CStudyCondition {
  std::wstring name;
  std::wstring comment;
  int kind = 0;
  int positions = 10;
  int motionCount = 0;
  int hyperCount = 0;
  double duration = 1.0;
  std::vector<std::unique_ptr<CMotionCondition>> motions;
  std::vector<std::unique_ptr<CHyperCondition>> hypers;
  int fitted = 0;
};

/// An image list: pictures of 16 x 16 COLORREF pixels (0x00BBGGRR), row by row, with a mask
/// colour (pixels of that colour are transparent) and overlays by number.
struct CTvkImageList {
  static constexpr int kSize = 16;
  std::vector<std::vector<std::uint32_t>> images;
  std::uint32_t maskColour = 0;
  int growth = 0;
  std::map<int, int> overlays;  ///< overlay number -> image index
};

}  // namespace torvik_10102006

/// Called after every computed position: 0, the position index, the user data.
using CalculationProgress = void (*)(int, unsigned int, void*);

/// The interface the calculation window drives. "Index" is a driven motion's (or a
/// hyperstatic entry's) place in the current study; an index outside the list does nothing
/// (false, empty text).
class CCondition {
 public:
  virtual bool CallSolverFunction(const char* name) = 0;
  virtual void GetParameterLoadNames(std::vector<std::wstring>& names) = 0;
  virtual void GetLoadIcons(std::vector<unsigned int>& icons) = 0;
  virtual int GetLoadIcon(const std::wstring& name) = 0;
  virtual void GetLinkNames(std::vector<std::wstring>& names) = 0;
  virtual void GetLinkIcons(std::vector<unsigned int>& icons) = 0;
  virtual int GetHyperLinkIcon(int index) = 0;
  virtual int GetMotionLinkIcon(int index) = 0;
  virtual const void* GetImageList() = 0;
  virtual void GetMotionPositionUnit(int index, std::wstring& text) = 0;
  virtual void GetMotionVelocityUnit(int index, std::wstring& text) = 0;
  virtual void GetHyperValueUnit(int index, std::wstring& text) = 0;
  virtual bool IsStaticStudyPossible() = 0;
  virtual bool GetSelectedLinkName(std::wstring& name) = 0;
  virtual void CloseCalculation() = 0;
  virtual bool FindErrors(std::vector<CErrorItem*>& errors) = 0;
  virtual bool BeginCalculation(int positions, double duration, int simulate, CalculationProgress progress,
                                void* userData) = 0;
  virtual int ComputePosition(int index, double& time) = 0;
  virtual int EndCalculation(unsigned int status) = 0;
  virtual void GetMobilityReport(std::wstring& text) = 0;
  virtual void GetStaticReport(std::wstring& text) = 0;
  virtual void GetKinematicReport(std::wstring& text) = 0;
  virtual void GetMotionComponentName(int index, std::wstring& text) = 0;
  virtual void GetMotion(int index, torvik_10102006::CMotionCondition*& motion) = 0;
  virtual void GetMotionLinkName(int index, std::wstring& text) = 0;
  virtual void GetHyperComponentNames(int index, std::vector<std::wstring>& names) = 0;
  virtual void GetMotionComponentNames(int index, std::vector<std::wstring>& names) = 0;
  virtual void GetLinkChoices(std::vector<std::wstring>& names) = 0;
  virtual void GetHyperComponentName(int index, std::wstring& text) = 0;
  virtual void GetHyperLinkName(int index, std::wstring& text) = 0;
  virtual void GetHyperComponent(int index, torvik_10102006::CHyperCondition*& entry) = 0;
  virtual bool LoadConditionsIfPresent() = 0;
  virtual bool SaveConditions() = 0;
  virtual bool LoadConditions() = 0;
  virtual bool DeleteStudy() = 0;
  virtual bool RenameStudy(const std::wstring& name) = 0;
  virtual bool DuplicateStudy() = 0;
  virtual bool SelectStudy(int index) = 0;
  virtual void GetStudyNames(std::vector<std::wstring>& names) = 0;
  virtual bool ChangeStudyKind(int kind) = 0;
  virtual bool SetHyperValue(int index, const std::wstring& text) = 0;
  virtual bool SetHyperComponent(int index, const std::wstring& text) = 0;
  virtual bool SetHyperLink(int index, const std::wstring& name) = 0;
  virtual bool SetMotionFinalPosition(int index, const std::wstring& text) = 0;
  virtual bool SetMotionInitialPosition(int index, const std::wstring& text) = 0;
  virtual bool ChangeMotionLaw(int index, const std::wstring& text) = 0;
  virtual bool SetMotionLaw(int index, const std::wstring& text) = 0;
  virtual bool SetMotionInitialVelocity(int index, const std::wstring& text) = 0;
  virtual bool SetMotionKind(int index, const std::wstring& label) = 0;
  virtual bool SetMotionComponent(int index, const std::wstring& text) = 0;
  virtual bool SetMotionLink(int index, const std::wstring& name) = 0;
  virtual bool IsMotionVariable(int index) = 0;
  virtual bool IsMotionUniform(int index) = 0;
  virtual void FormatHyperValue(int index, std::wstring& text) = 0;
  virtual void FormatMotionFinalPosition(int index, std::wstring& text) = 0;
  virtual void FormatMotionInitialPosition(int index, std::wstring& text) = 0;
  virtual void GetMotionCurveFile(int index, std::wstring& file, std::wstring& warnings) = 0;
  virtual void GetMotionCursorSettings(int index, std::wstring& text) = 0;
  virtual void FormatMotionInitialVelocity(int index, std::wstring& text) = 0;
  virtual void GetMotionKindName(int index, std::wstring& text) = 0;
  virtual void GetMotionKindChoices(std::vector<std::wstring>& labels) = 0;
  virtual int GetCurrentStudyIndex() = 0;
  virtual int GetMobilityDegree() = 0;
  virtual void SetMobilityDegree(int degree) = 0;
  virtual int GetHyperstatismDegree() = 0;
  virtual void SetHyperstatismDegree(int degree) = 0;
  virtual torvik_10102006::CStudyCondition* GetCurrentStudy() = 0;
  virtual std::wstring* GetStudyComment() = 0;
  virtual void SetStudyComment(const std::wstring& text) = 0;
  virtual int GetStudyKind() = 0;
  virtual void SetStudyKind(int kind) = 0;
  virtual int GetPositionCount() = 0;
  virtual void SetPositionCount(int count) = 0;
  virtual double GetDuration() = 0;
  virtual void SetDuration(double seconds) = 0;

  const std::wstring& GetStudyPath() const { return m_strPath; }
  const std::wstring& GetAssemblyFolder() const { return m_strAssemblyFolder; }
  /// Messages left by loading for the window.
  std::vector<std::wstring>& GetMessages() { return m_messages; }

 protected:
  CCondition() = default;
  ~CCondition() = default;

  std::wstring m_strPath;
  std::wstring m_strAssemblyFolder;
  std::vector<std::wstring> m_messages;
};
