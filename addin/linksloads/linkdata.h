// The data every link kind shares: how the link's geometry is defined in the CAD model
// (mates or marked entities), the names of those items, their recomputation into the
// link's frame, and the friction record that every link embeds.
#pragma once

#include "addin/cad/assembly.h"
#include "addin/model/tvkobject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace torvik_10102006 {

class CLink;
class CLinkDataPage;

/// The friction of a link: viscous coefficient (Pa.s), dry coefficient, equivalent radius
/// and length (mm). Stored dry, viscous, radius, length.
class CFrottement {
 public:
  virtual ~CFrottement();
  /// Four doubles; an archive of version 14 or below holds only the first three and the
  /// equivalent length keeps its value.
  void Serialize(CArchive& ar);
  BOOL Copy(const CFrottement& other);

  double viscous = 0.0;
  double dry = 0.0;
  double radius = 0.0;
  double length = 0.0;
};

/// The base of every link kind's data; the plain kinds (10 to 16 and 40) use it as it is.
/// The owner link writes it by a direct call, without class information.
class CLinkData : public CObject {
  DECLARE_SERIAL(CLinkData)

 public:
  /// Status flags: mates deleted or moved, objects deleted or moved, frame failed.
  static constexpr std::uint16_t kMatesMissing = 2;
  static constexpr std::uint16_t kObjectsMissing = 4;
  static constexpr std::uint16_t kFrameFailed = 8;

  CLinkData();
  ~CLinkData() override;
  CLinkData(const CLinkData&) = delete;
  CLinkData& operator=(const CLinkData&) = delete;

  /// Mode, names; on reading, a stored mode 2 becomes 1, the flags are rebuilt, names of
  /// versions below 7 converted, and a pivot or slider of version 36 or 37 skips 20 bytes.
  void Serialize(CArchive& ar) override;

  /// The C++ class of the kind (for tables and tests).
  virtual const char* GetClassName() const { return "CLinkData"; }
  virtual void DrawRepresentation(COLORREF colour, BOOL highlighted, int position);
  virtual void BuildRepresentation();
  virtual void OnRepresentation3D();
  virtual int GetSubKind() const { return 0; }
  virtual BOOL RecomputeFromObjects();
  virtual std::wstring& GetSubKindName(std::wstring& text) const;
  virtual BOOL RenameReference(int kind, const std::wstring& oldName, const std::wstring& newName);
  virtual std::wstring& AppendStatusText(std::wstring& text) const;
  virtual void CollectEntityNames(CNameMap& names) const;
  virtual void SelectEntities();
  /// Mode 0 from the mates, mode 1 from the objects, others nothing; TRUE.
  virtual BOOL Recompute();
  virtual const std::vector<std::wstring>& GetEntityNames() const { return m_names; }
  /// Mode, status, names and flags (not the owner).
  virtual BOOL CopyFrom(const CLinkData& other);
  virtual std::wstring& AppendDescription(std::wstring& text) const;
  /// Point, orientation and part exchange from a link geometry record to the owner.
  virtual void ApplyFrame(const LinkRecord& record);
  /// The page that edits the data in the link definition sheet, the caller's; the plain
  /// kinds take the base page, a kind without page answers null.
  virtual CLinkDataPage* CreatePage();

  /// Builds a data page by its class name ("CLinkDataPage", "CCameDataPage", ...); the
  /// windows install it, and without it no page is made. Returns the previous factory.
  using PageFactory = CLinkDataPage* (*)(const char* pageClass);
  static PageFactory SetPageFactory(PageFactory factory);
  /// The installed factory's page of that class, or null.
  static CLinkDataPage* MakePage(const char* pageClass);

  void SetLink(CLink* link) { m_pLink = link; }
  CLink* GetLink() const { return m_pLink; }
  int GetDefinitionMode() const { return m_nMode; }
  void SetDefinitionMode(int mode) { m_nMode = mode; }
  std::uint16_t GetStatusFlags() const { return m_wStatus; }
  void SetStatusFlags(std::uint16_t flags) { m_wStatus = flags; }
  /// Copies the names; every flag 0, status 0.
  void SetEntityNames(const std::vector<std::wstring>& names);
  const std::vector<std::uint16_t>& GetNameFlags() const { return m_flags; }
  /// Clears the flag of the first name equal to the given one; FALSE when none is.
  BOOL MarkNameFound(const std::wstring& name);
  BOOL RecomputeFromMates();

 protected:
  /// Status 8 and every name flagged missing, before an analysis.
  void StartRecompute();
  /// ORs the flag into the status when a name is still missing.
  void MarkMissing(std::uint16_t flag);
  /// The owner's kind code (0 without owner).
  int OwnerKind() const;
  /// The two parts' component names; false unless the owner has both parts.
  bool OwnerComponents(std::wstring& component1, std::wstring& component2) const;

  std::int32_t m_nMode = 0;
  std::vector<std::wstring> m_names;
  std::vector<std::uint16_t> m_flags;
  CLink* m_pLink = nullptr;
  std::uint16_t m_wStatus = 0;
};

/// The active assembly of the model context, or null.
ICadAssembly* ActiveAssembly();
/// Redraws the active assembly's view (its symbols changed); nothing without one.
void RedrawView();
/// Each marked entity's display text ("\n  " before it), " (  Effacée ! )" after one not
/// found last time, or the line of an entity the assembly cannot name; nothing without an
/// assembly. The entities are named as entities of the components given (both empty: of any
/// component), whatever the assembly analysed last.
void AppendEntityLines(const std::vector<std::wstring>& names, const std::vector<std::uint16_t>& flags,
                       const std::wstring& component1, const std::wstring& component2, std::wstring& text);
/// The document's length unit (metres without an assembly).
LengthUnit ActiveLengthUnit();

}  // namespace torvik_10102006
