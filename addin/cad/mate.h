// One CAD mate between two components, classified by its mate type and the kinds of its two
// mated entities, with the frame and the characteristic values its geometry gives.
#pragma once

#include "shared/geometry/tvkgeometry.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace torvik_10102006 {

class CModelDocData;

/// A mate read from the assembly for a pair of components. Element codes: 0 point, 1 line,
/// 2 circle, 3 plane, 4 cylinder, 5 sphere, 7 cone, 8 and more as the CAD system gives them.
class CTvkMate {
 public:
  using Geometry = std::array<double, 12>;

  CTvkMate() = default;
  CTvkMate(const CTvkMate&) = default;
  CTvkMate& operator=(const CTvkMate&) = default;
  virtual ~CTvkMate();

  /// Sets the mate type and forgets the combination kind.
  void SetType(int type);
  int GetType() const { return m_nType; }
  void SetName(const std::wstring& name) { m_strName = name; }
  const std::wstring& GetName() const { return m_strName; }
  void SetEntityName(int index, const std::wstring& component);
  const std::wstring& GetEntityName(int index) const { return m_strEntity[index == 0 ? 0 : 1]; }
  /// Element code and 12-double record of mate entity 0 or 1.
  void SetEntityGeometry(int index, int elementCode, const double* values);
  int GetEntityCode(int index) const { return m_nCode[index == 0 ? 0 : 1]; }
  const Geometry& GetEntityGeometry(int index) const { return m_geometry[index == 0 ? 0 : 1]; }
  /// Stores the value multiplied by the active assembly's length factor (1 without one).
  void SetDistance(double value);
  void SetSecondValue(double value);
  double GetDistance() const { return m_dFirstValue; }
  double GetSecondValue() const { return m_dSecondValue; }
  void SetFlag(bool flag) { m_bFlag = flag ? 1 : 0; }
  int GetFlag() const { return m_bFlag; }
  /// True when the mate joins exactly these two components (display names) in either
  /// order; sets the swapped flag.
  bool IsBetween(const std::wstring& first, const std::wstring& second);
  int IsSwapped() const { return m_nSwapped; }
  /// The element code of the entity on component i of the pair.
  int GetOrderedKind(int i) const;
  /// The combination kind, computed once (0 for a mate type outside the table, asked again).
  int GetCombinationKind();
  std::wstring GetCombinationName();
  /// The frame of the mate; non-zero when one was found. The values below are computed at
  /// the first call and kept.
  int ComputeFrame(CTvkPoint3d& origin, CTvkMatrix3x3& frame);
  int GetExternalFlag();
  int GetParallelFlag();
  int GetPerpendicularFlag();
  /// 0 gives value A, 1 value B.
  double GetValue(int index);
  double GetContactCode();
  double GetAngle();

  /// The combination kind of a mate type and two element codes (the table's rule).
  static int CombinationOf(int mateType, int code0, int code1);
  /// The label of a combination kind ("TODO" for kinds without one).
  static std::wstring CombinationName(int kind);

 private:
  void EnsureComputed();
  int FrameTangentCylinders(CTvkPoint3d& origin, CTvkMatrix3x3& frame);
  int FrameGear(CTvkPoint3d& origin, CTvkMatrix3x3& frame);
  int FrameRackPinion(CTvkPoint3d& origin, CTvkMatrix3x3& frame);

  int m_nType = -1;
  std::wstring m_strName;
  double m_dFirstValue = 0.0;
  double m_dSecondValue = 0.0;
  int m_bFlag = 0;
  std::wstring m_strEntity[2];
  int m_nSwapped = 0;
  int m_nCode[2] = {-1, -1};
  Geometry m_geometry[2]{};
  int m_nCombination = 0;
  int m_nExternal = 0;
  int m_nParallel = 0;
  int m_nPerpendicular = 0;
  double m_dValueA = 0.0;
  double m_dValueB = 0.0;
  double m_dContact = 0.0;
  double m_dAngle = 0.0;
  int m_nComputed = 0;
};

/// Reads the unsuppressed mates of the document that join the two components (display
/// names) into new records appended to the list, in feature-tree order.
void CollectMates(CModelDocData& data, std::vector<std::unique_ptr<CTvkMate>>& mates, const std::wstring& first,
                  const std::wstring& second);

/// The unsuppressed mates of the document between two different components, each read once,
/// grouped by the pair of components they join (display names, the lesser first), each group
/// in feature-tree order: what the links of every pair of parts are built from, without
/// reading every mate again for each pair.
using MatesByPair = std::map<std::pair<std::wstring, std::wstring>, std::vector<std::unique_ptr<CTvkMate>>>;
void CollectMatesByPair(CModelDocData& data, MatesByPair& mates);

/// The key of a pair of components in `MatesByPair`, whichever is named first.
inline std::pair<std::wstring, std::wstring> PairKey(const std::wstring& a, const std::wstring& b)
{
  return a < b ? std::pair{a, b} : std::pair{b, a};
}

}  // namespace torvik_10102006
