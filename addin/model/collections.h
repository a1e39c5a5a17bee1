// The six collections of a mechanism: parts, links, loads (with the gravity), trajectories,
// curves and chains, each with its name, kind, type name and count text.
#pragma once

#include "addin/services/commands.h"
#include "addin/model/collection.h"
#include "addin/model/gravity.h"

#include <array>
#include <string>
#include <vector>

namespace torvik_10102006 {

class CPart;
class ICadAssembly;

/// What the concrete collections share: name, kind, maximum count, type name, count text.
class CNamedCollection : public CTvkCollection {
 public:
  static constexpr int kMaxItems = 65536;

  CNamedCollection(std::int32_t kind, const wchar_t* name, const wchar_t* typeName, const wchar_t* countText);

  /// The base stored form, then the name set again from the text table.
  void Serialize(CArchive& ar) override;
  std::wstring GetTypeName() override { return m_typeName; }
  /// The count text with the number of items, then the base text.
  std::wstring& GetProperties(std::wstring& text) override;

 protected:
  std::wstring CountText() const;

 private:
  const wchar_t* m_fixedName;
  const wchar_t* m_typeName;
  const wchar_t* m_countText;  ///< holds one "%d"
};

class CColPart : public CNamedCollection {
 public:
  CColPart();
  /// The first part whose component name matches without case, or null.
  CPart* FindByComponent(const std::wstring& component) const;
  BOOL IsComponentUsedElsewhere(const std::wstring& component, const CPart* part) const;
  /// Moves the part to index 0 (it becomes the ground); returns 1, 0 when not held.
  BOOL SetGround(CPart* part);
  /// Base data, then a copy of every part.
  BOOL CopyFrom(const CTvkCollection& other) override;
  /// A new part with a unique name, opened in the part sheet; null (nothing made) when
  /// no sheet opens. The caller owns it until the tree adds it to the collection.
  CTvkObject* CreateNewItem() override;
  std::unique_ptr<CMenuModel> GetContextMenu() override;
  /// "Conversion automatique..." rebuilds the current mechanism's parts only.
  BOOL OnCommand(std::uint32_t id, CTvkObject* target) override;
};

/// Appends each part's component name and its placement in the assembly, part by part: an
/// empty name and a zero placement for a part whose component the assembly does not hold.
void AppendPartPlacements(CColPart& parts, ICadAssembly* assembly, std::vector<std::wstring>& components,
                          std::vector<std::array<double, 16>>& placements);

class CColLink : public CNamedCollection {
 public:
  CColLink();
  BOOL SetDisplayOrder(std::uint32_t commandId) override;
  /// Base data, then a copy of every link.
  BOOL CopyFrom(const CTvkCollection& other) override;
  /// A new link with a unique name, handed to the link definition sheet, which keeps it
  /// until Finish inserts it here or Cancel deletes it; null always (nothing to add now).
  CTvkObject* CreateNewItem() override;
  std::unique_ptr<CMenuModel> GetContextMenu() override;
  /// "Construction automatique..." rebuilds the current mechanism's links.
  BOOL OnCommand(std::uint32_t id, CTvkObject* target) override;
};

class CColLoad : public CNamedCollection {
 public:
  CColLoad();

  /// The base stored form, then the gravity (read from archive version 1 on).
  void Serialize(CArchive& ar) override;
  BOOL SetDisplayOrder(std::uint32_t commandId) override;
  BOOL RenameReference(int kind, const std::wstring& oldName, const std::wstring& newName) override;
  std::wstring& GetErrorText(std::wstring& text) override;
  void CollectEntityNames(CNameMap& names) override;
  BOOL Verify() override;
  void Highlight() override;
  void DeleteAll() override;
  std::wstring& GetProperties(std::wstring& text) override;
  BOOL OnCommand(std::uint32_t id, CTvkObject* target) override;
  /// Base data, the no-weight-loads switch and the gravity.
  BOOL CopyFrom(const CTvkCollection& other) override;
  std::unique_ptr<CMenuModel> GetContextMenu() override;

  CGravity& GetGravity() { return m_gravity; }
  /// Opens the gravity dialog; the no-weight-loads switch is 0 when a weight load exists.
  BOOL OpenGravityDialog();
  int GetNoWeightLoads() const { return m_nNoWeightLoads; }
  /// Removes every weight load (kind 32); notifies a structural change when any went.
  BOOL RemoveWeights();
  /// One weight load per part of the current mechanism heavy enough, added and shown.
  BOOL CreateWeights();
  /// After the gravity dialog: weights created or removed, results invalid, weights
  /// re-verified under a non-null gravity.
  BOOL ApplyGravity();
  /// The 3-D representation switch of every spring (kind 56), each re-verified.
  BOOL SetSpringRepresentation(int show);
  /// A new load with a unique name, opened in the load sheet; null when refused.
  CTvkObject* CreateNewItem() override;
  /// The kind of the weight loads.
  static constexpr std::int32_t kWeightKind = 32;

 private:
  CGravity m_gravity;
  int m_nNoWeightLoads = 1;
};

class CColTrajectory : public CNamedCollection {
 public:
  /// The common factor recomputed and every trajectory's display rebuilt.
  static constexpr std::uint32_t kCmdRescale = kCmdTrajectoryRescale;

  CColTrajectory();
  BOOL AffectsStructure() override { return FALSE; }
  std::unique_ptr<CMenuModel> GetContextMenu() override;
  /// A new trajectory with a unique name, opened in the trajectory dialog, which keeps it
  /// until OK puts it in the collection; null is returned since nothing is added yet.
  CTvkObject* CreateNewItem() override;
  /// Base data, then a copy of every trajectory.
  BOOL CopyFrom(const CTvkCollection& other) override;
  using CNamedCollection::CopyFrom;
  /// 32836: the rescale; 32837: the vector scale dialog.
  BOOL OnCommand(std::uint32_t id, CTvkObject* target) override;
  /// With parameter 0 the largest of the trajectories' factors (from 0), with 1 the smallest
  /// (from 1000), into the common scale; then every trajectory's display rebuilt.
  void Rescale();
};

/// What the mechanism asks of its curves, which belong to the results: whether their
/// quantities exist in results of a study kind.
class ICurveState {
 public:
  virtual ~ICurveState() = default;
  virtual BOOL IsAvailable(int studyKind) = 0;
};

class CColCurve : public CNamedCollection {
 public:
  CColCurve();
  ~CColCurve() override;
  BOOL AffectsStructure() override { return FALSE; }
  BOOL OnCommand(std::uint32_t id, CTvkObject* target) override;
  std::unique_ptr<CMenuModel> GetContextMenu() override;
  int GetNextKind() const { return m_nNextKind; }
  /// A new curve of the next kind ("CSimpleCurve", "CParamCurve", "CMultiCurve") with a
  /// unique name, its dialog opened. The curve waits beside the collection until its
  /// definition is confirmed (`AdoptNew`), so a cancelled dialog adds nothing; null is
  /// returned since nothing is to be added yet.
  CTvkObject* CreateNewItem() override;
  /// Base data, then a copy of every curve made by its class, and the next kind.
  BOOL CopyFrom(const CTvkCollection& other) override;
  using CNamedCollection::CopyFrom;
  /// The waiting new curve joins the collection; false when it is not the one waiting.
  BOOL AdoptNew(CTvkObject* curve);
  /// The new curve waiting for its definition, or null.
  CTvkObject* GetWaitingCurve() const { return m_waiting.get(); }

 private:
  int m_nNextKind = 0;
  std::shared_ptr<CTvkObject> m_waiting;
};

class CColCycle : public CNamedCollection {
 public:
  CColCycle();
  std::wstring& GetProperties(std::wstring& text) override;
  std::unique_ptr<CMenuModel> GetContextMenu() override;
};

}  // namespace torvik_10102006
