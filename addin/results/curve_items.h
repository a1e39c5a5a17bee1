// What the result utilities need of the model's curve and trajectory items: a trajectory's
// point and parts, a multiple curve's definition, and the member curves of an inter-study
// curve. The items implement these; the utilities reach trajectories through the installed
// lookup.
#pragma once

#include "addin/model/result_trajectory.h"

#include <array>
#include <string>

class CCrbDataStruct;

namespace torvik_10102006 {

class CMechanism;

/// The mechanism's trajectories by name (inactive ones included).
class IResultTrajectories {
 public:
  virtual ~IResultTrajectories() = default;
  /// The trajectory of that name, or null; it lives while the mechanism does.
  virtual const IResultTrajectory* FindTrajectory(CMechanism* mechanism, const std::wstring& name) const = 0;
};

/// A multiple curve's definition: its mechanism, its curve count, and the combining formula
/// (flag, option: show the combined curve alone, text).
class IMultiCurveDefinition {
 public:
  virtual ~IMultiCurveDefinition() = default;
  virtual CMechanism* GetResultMechanism() const = 0;
  virtual int GetCurveCount() const = 0;
  virtual int GetCombine() const = 0;
  virtual int GetFormulaOption() const = 0;
  virtual std::wstring GetFormula() const = 0;
};

/// A simple curve: one quantity of one object, defined or edited in the consultation dialog.
class ISimpleCurveDefinition {
 public:
  virtual ~ISimpleCurveDefinition() = default;
  /// Stores the choice: mechanism, object, reference part, rotation flag, component mask
  /// (bit 0 always, X 2, Y 4, Z 8, norm 16), quantity button and page.
  virtual void SetDefinition(CMechanism* mechanism, const std::wstring& object, const std::wstring& reference,
                             int rotation, int mask, int quantity, int page) = 0;
  // The stored choice, read when the curve is edited.
  virtual std::wstring GetObjectName() const = 0;
  virtual std::wstring GetReferenceName() const = 0;
  virtual int GetRotation() const = 0;
  virtual int GetComponentMask() const = 0;
  virtual int GetQuantity() const = 0;
  virtual int GetPage() const = 0;
  /// After an edit: the curve tells the model it changed.
  virtual void OnModified() = 0;
  /// After a definition: the curve takes its place in the tree.
  virtual void Refresh() = 0;
};

/// One curve gathered by an inter-study curve: a simple curve (kind code 66) or a multiple
/// curve (68).
class ISuperCurveMember {
 public:
  static constexpr int kSimpleCurve = 66;
  static constexpr int kMultipleCurve = 68;
  virtual ~ISuperCurveMember() = default;
  virtual int GetKindCode() const = 0;
  /// Its own curve data block (the caller owns it), or null when it gives none.
  virtual CCrbDataStruct* BuildResultCurveData() = 0;
  /// The label of the study the curve belongs to.
  virtual std::wstring GetStudyLabel() const = 0;
  /// A simple curve's components (X 2, Y 4, Z 8, norm 16) and whether it is a rotation.
  virtual int GetComponentMask() const = 0;
  virtual bool IsRotation() const = 0;
};

/// An inter-study curve: its members in the order of its map.
class ISuperCurve {
 public:
  virtual ~ISuperCurve() = default;
  virtual int GetMemberCount() const = 0;
  /// Member i, or null when it is no longer a live object.
  virtual ISuperCurveMember* GetMember(int i) const = 0;
};

}  // namespace torvik_10102006
