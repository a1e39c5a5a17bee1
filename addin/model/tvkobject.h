// The base of every model object of the mechanism tree: shared fields, the object header
// in the archive, the registry of live objects, the change road and the base context menu.
#pragma once

#include "addin/services/commands.h"
#include "addin/services/menu_model.h"
#include "addin/services/types.h"
#include "platform/archive/archive.h"
#include "shared/utility/utility.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace torvik_10102006 {

class CTvkObject;

/// Names compared without regard to case (ASCII and Latin-1 letters): <0, 0, >0.
int CompareNoCase(const std::wstring& a, const std::wstring& b);
bool EqualNoCase(const std::wstring& a, const std::wstring& b);

/// A reference to a model object that knows when the object is gone: it keeps the
/// object's serial, which no later object ever bears, so an object built at the address
/// of a deleted one is never taken for it.
class CTvkRef {
 public:
  CTvkRef() = default;
  explicit CTvkRef(CTvkObject* object);

  /// The object while it lives, else null.
  CTvkObject* Get() const;
  /// The address held, live or not (for comparisons only).
  CTvkObject* Address() const { return m_object; }
  bool IsLive() const { return Get() != nullptr; }
  bool IsNull() const { return m_object == nullptr; }

 private:
  CTvkObject* m_object = nullptr;
  std::uint64_t m_serial = 0;
};

/// A name set: key = object name, value = the object once bound (null while unresolved).
using CNameMap = std::map<std::wstring, CTvkRef>;

/// The object types of the model.
enum ObjectType : std::uint32_t {
  kTypeNone = 0,
  kTypeMechanism = 1,
  kTypeCollection = 2,
  kTypePart = 6,
  kTypeLink = 7,
  kTypeLoad = 8,
  kTypeTrajectory = 34,
  kTypeCurve = 44,
  kTypeResult = 53,
  kTypeAnalysis = 54,
  kTypeStudy = 61,
  kTypeCycle = 65,
  kTypeSuperCurve = 79,
  kTypeSuperResult = 81,
};

/// The model object base. Every object is entered in the registry of live objects while it
/// lives. Copying is by CopyFrom only.
class CTvkObject : public CObject {
  DECLARE_SERIAL(CTvkObject)

 public:
  /// The schema of the object header written now.
  static constexpr std::int32_t kHeaderSchema = 5;

  /// Type and kind 0, empty name.
  CTvkObject();
  /// Type and kind = type.
  explicit CTvkObject(std::uint32_t type);
  CTvkObject(const CTvkObject&) = delete;
  CTvkObject& operator=(const CTvkObject&) = delete;
  ~CTvkObject() override;

  /// The object header (kind, name, times, colour, display flags, identifier, inactivity,
  /// comment). Throws CArchiveException for an archive that ends early.
  void Serialize(CArchive& ar) override;

  // ---- the model's virtual operations ----
  virtual BOOL RenameReference(int kind, const std::wstring& oldName, const std::wstring& newName);
  virtual BOOL OnCommand(std::uint32_t id, CTvkObject* target);
  virtual BOOL AfterCalculation();
  virtual BOOL AffectsStructure();
  virtual void ShowSymbol(BOOL show);
  virtual std::uint32_t SetVisible(BOOL show);
  virtual void Render(int position);
  virtual void UpdateDisplay();
  virtual void BuildSymbol(int position);
  virtual void OnRepresentation3D();
  virtual void Register(BOOL enter);
  virtual std::wstring& GetErrorText(std::wstring& text);
  virtual void ResetUsers();
  virtual void CollectEntityNames(CNameMap& names);
  virtual BOOL Verify();
  virtual void DropReference(CTvkObject* object);
  virtual std::wstring GetTypeName();
  /// Adds the object (value = entry count before insertion) when absent; subclasses add
  /// what depends on them.
  virtual void CollectDependents(CMapPtrToWord& map);
  virtual BOOL CanRename();
  virtual std::wstring& GetTreeLabel(std::wstring& text);
  virtual std::wstring& GetLabel(std::wstring& text);
  virtual void Unhighlight();
  virtual void Highlight();
  virtual std::wstring& GetReport(std::wstring& text);
  virtual std::wstring& GetProperties(std::wstring& text);
  virtual void ResolveReferences();
  virtual void Touch();
  virtual BOOL Define();
  virtual BOOL Refresh();
  virtual BOOL ShowResults();
  virtual BOOL Edit();
  /// The change road: clears the errors, verifies and updates every dependent, touches the
  /// object and notifies the current mechanism.
  virtual BOOL OnModified();
  /// Asks the tree to take the object's item out (the owner deletes the object).
  virtual void Delete();
  virtual void ShowPropertiesDialog();
  virtual void ShowErrorsDialog();
  virtual void CreateDisplayList();
  virtual BOOL CopyFrom(const CTvkObject& other);
  virtual void SetName(const std::wstring& name);
  virtual std::unique_ptr<CMenuModel> GetContextMenu();

  // ---- registry of live objects ----
  /// True when the pointer is not null and denotes a live object. An address alone cannot
  /// tell a new object from a dead one built at the same place: holders that keep a
  /// pointer across other code keep a CTvkRef instead.
  static BOOL IsValid(const CTvkObject* object);
  static BOOL IsValid(const CTvkRef& ref) { return ref.IsLive(); }
  /// A reference to this object.
  CTvkRef Ref() { return CTvkRef(this); }
  /// The serial of a live object (0 when not live).
  static std::uint64_t SerialOf(const CTvkObject* object);

  // ---- fields ----
  std::uint32_t GetType() const { return m_uType; }
  std::int32_t GetKind() const { return m_nKind; }
  void SetKind(std::int32_t kind) { m_nKind = kind; }
  const std::wstring& GetName() const { return m_strName; }
  std::uint16_t GetErrorFlags() const { return m_wErrors; }
  void SetErrorFlags(std::uint16_t flags) { m_wErrors = flags; }
  COLORREF GetColour() const { return m_colour; }
  void SetColour(COLORREF colour) { m_colour = colour; }
  /// Bit 0 shown, bit 1 highlighted. The highlight follows the tree's selection of the
  /// moment and is never stored: the stored flags leave it out.
  std::uint32_t GetDisplayFlags() const { return m_uDisplay; }
  static constexpr std::uint32_t kHighlightBit = 2u;
  bool IsVisible() const { return (m_uDisplay & 1u) != 0; }
  void SetHighlighted(BOOL on);
  std::int64_t GetCreationTime() const { return m_tCreation; }
  std::int64_t GetModificationTime() const { return m_tModification; }
  std::int32_t GetIdentifierValue() const { return m_nIdentifier; }
  /// The pair (creation time as int32, identifier).
  void GetIdentifier(std::int32_t pair[2]) const;
  std::uint32_t GetInactive() const { return m_uInactive; }
  void SetInactive(std::uint32_t inactive) { m_uInactive = inactive; }
  bool IsActive() const { return m_uInactive == 0; }
  const std::wstring& GetComment() const { return m_strComment; }
  void SetComment(const std::wstring& comment) { m_strComment = comment; }

  /// Sends 32864 or 32865 with the object to the tree window.
  void NotifyActiveState();
  /// Raises (deactivate) or lowers (activate) the inactivity counter of every dependent by
  /// 2, down the whole chain of dependents.
  void PropagateActivation(BOOL activate);

 protected:
  /// The base menu "COMPOSANT" with its greying rules.
  std::unique_ptr<CMenuModel> BuildObjectMenu();
  /// Toggles the user's deactivation (command 32815).
  void ToggleUserDeactivation();

  std::int64_t m_tModification = 0;
  std::int64_t m_tCreation = 0;
  std::uint32_t m_uType = 0;
  std::int32_t m_nKind = 0;
  std::wstring m_strName;
  std::uint16_t m_wErrors = 0;
  COLORREF m_colour = 255;
  std::uint32_t m_uDisplay = 1;
  std::int32_t m_nIdentifier = 0;
  std::uint32_t m_uInactive = 0;
  std::wstring m_strComment;
};

/// Seconds since 1970 now; tests may replace the clock (null restores the system's).
std::int64_t ModelNow();
void SetModelClock(std::int64_t (*clock)());
/// The identifier counter: the value the next identifier handed out adds to its time.
std::int32_t IdentifierCounter();

/// The current mechanism's archive version (47 without a mechanism).
int CurrentArchiveVersion();

}  // namespace torvik_10102006
