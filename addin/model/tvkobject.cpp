// The model object base: header storage, live-object registry and identifiers, the change
// road with activation propagation, base commands and the base context menu.
#include "addin/model/tvkobject.h"

#include "addin/services/model_context.h"
#include "addin/model/mechanism.h"
#include "addin/model/object_guard.h"

#include <chrono>
#include <unordered_map>

namespace torvik_10102006 {

// Gives model objects their identity, their archive header and the road by which a change or a
// deactivation reaches the objects that depend on them. Construction enters an object in a
// registry under a new serial and destruction takes it out; a CTvkRef checks its own serial
// against that registry. Changes and activations gather the dependents through the virtual
// CollectDependents, hold them as such references and skip those that died on the way. The tree,
// the dialogs and the mechanism come from the current model context, and each is tested for null
// before use.
IMPLEMENT_SERIAL(CTvkObject, CObject, 4)

namespace {

// The registry of live objects: address -> serial of the object living there.
std::unordered_map<const CTvkObject*, std::uint64_t>& LiveObjects()
{
  // A function-local static is built on first use, so even an object constructed during static
  // initialisation finds the registry ready.
  static std::unordered_map<const CTvkObject*, std::uint64_t> live;
  return live;
}
// Raised before it is stored, so the first object gets 1 and 0 stays free to mean "not live".
std::uint64_t g_lastSerial = 0;
// The identifier counter: grows by one for each identifier handed out.
std::int32_t g_identifierCounter = 0;

std::int64_t SystemClock()
{
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}
std::int64_t (*g_clock)() = SystemClock;

std::int32_t Low32(std::int64_t t)
{
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(t)));
}

// A fresh identifier from a time: its low 32 bits plus the counter, which then counts up.
std::int32_t FreshIdentifier(std::int64_t time)
{
  // Added as unsigned values so that an overflow wraps instead of being undefined. Two objects
  // made in the same second still differ: time 1000 with the counter at 5, then 6, gives 1005 and
  // 1006.
  const auto identifier = static_cast<std::int32_t>(static_cast<std::uint32_t>(Low32(time)) +
                                                    static_cast<std::uint32_t>(g_identifierCounter));
  ++g_identifierCounter;
  return identifier;
}

wchar_t FoldCase(wchar_t c)
{
  if (c >= L'A' && c <= L'Z') return static_cast<wchar_t>(c + 32);
  // The Latin-1 capitals lie 32 below their small letters (0xC9 becomes 0xE9); 0xD7 is the
  // multiplication sign and has no case.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<wchar_t>(c + 32);
  return c;
}

// The dependents of an object in order of insertion, held as references.
std::vector<CTvkRef> DependentsInOrder(CTvkObject& object, bool withSelf)
{
  // References are returned rather than pointers because callers run Verify and tree notifications
  // between two elements, and these may destroy a later one.
  CMapPtrToWord map;
  object.CollectDependents(map);
  if (!withSelf) map.erase(&object);
  CPtrArray ordered;
  CUtility::MapToOrderedArray(map, ordered);
  std::vector<CTvkRef> refs;
  for (void* p : ordered) {
    auto* dependent = static_cast<CTvkObject*>(p);
    if (CTvkObject::IsValid(dependent)) refs.emplace_back(dependent);
  }
  return refs;
}

CMechanism* CurrentMechanism()
{
  return CurrentModelContext().mechanism;
}

}  // namespace

int CompareNoCase(const std::wstring& a, const std::wstring& b)
{
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const wchar_t x = FoldCase(a[i]);
    const wchar_t y = FoldCase(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // When one name is a prefix of the other, the shorter sorts first: "Ab" against "abc" gives -1.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool EqualNoCase(const std::wstring& a, const std::wstring& b)
{
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

std::int64_t ModelNow()
{
  return g_clock();
}

void SetModelClock(std::int64_t (*clock)())
{
  g_clock = clock != nullptr ? clock : SystemClock;
}

std::int32_t IdentifierCounter() { return g_identifierCounter; }

int CurrentArchiveVersion()
{
  CMechanism* mechanism = CurrentMechanism();
  return mechanism != nullptr ? mechanism->GetArchiveVersion() : CMechanism::kArchiveSchema;
}

// ---- references ----

CTvkRef::CTvkRef(CTvkObject* object) : m_object(object), m_serial(CTvkObject::SerialOf(object)) {}

CTvkObject* CTvkRef::Get() const
{
  if (m_object == nullptr) return nullptr;
  // Only the address is looked up, so the object's memory is not touched even when it has been
  // freed. If serial 5 died and serial 9 now lives at the same address, the serials differ and the
  // result is null.
  auto it = LiveObjects().find(m_object);
  return it != LiveObjects().end() && it->second == m_serial ? m_object : nullptr;
}

// ---- construction ----

CTvkObject::CTvkObject() : CTvkObject(kTypeNone) {}

// Members are initialised in the order of their declaration, so the clock is read once for the
// modification time, the creation time copies it, and the identifier is then derived from the
// creation time.
CTvkObject::CTvkObject(std::uint32_t type)
    : m_tModification(ModelNow()),
      m_tCreation(m_tModification),
      m_uType(type),
      m_nKind(static_cast<std::int32_t>(type)),
      m_nIdentifier(FreshIdentifier(m_tCreation))
{
  LiveObjects()[this] = ++g_lastSerial;
}

CTvkObject::~CTvkObject()
{
  // The entry goes before the guard is notified, so a CTvkRef to this object already yields null
  // while the notification runs. The derived parts are destroyed by this point.
  LiveObjects().erase(this);
  // The windows that held the object forget it before anything can reach it again.
  CObjectGuard::NotifyDestroyed(this);
}

BOOL CTvkObject::IsValid(const CTvkObject* object)
{
  return object != nullptr && LiveObjects().count(object) != 0;
}

std::uint64_t CTvkObject::SerialOf(const CTvkObject* object)
{
  if (object == nullptr) return 0;
  auto it = LiveObjects().find(object);
  // A reference made from a dead address gets serial 0, which no registered object bears, so it
  // stays null even if an object is built there later.
  return it != LiveObjects().end() ? it->second : 0;
}

// ---- header ----

void CTvkObject::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    // The schema is written negated, here -5, so that a reader can tell it from the older layout,
    // which begins with the kind itself. Fields must stay in the order in which the loading branch
    // reads them.
    ar << static_cast<std::int32_t>(-kHeaderSchema) << m_nKind << m_strName << Low32(m_tCreation)
       << Low32(m_tModification) << m_colour << (m_uDisplay & ~kHighlightBit) << m_nIdentifier << m_uInactive << m_strComment;
    return;
  }
  std::int32_t first = 0;
  ar >> first;
  int schema = 0;
  if (first < 0) {
    // INT32_MIN has no positive counterpart in 32 bits, so negating it would overflow; it is taken
    // as the highest schema instead.
    schema = first == INT32_MIN ? INT32_MAX : -first;
    ar >> m_nKind;
  } else {
    m_nKind = first;
  }
  // Read into locals first: if the archive ends inside this group, the exception leaves the name
  // and both times as they were.
  std::wstring name;
  std::int32_t creation = 0, modification = 0;
  ar >> name >> creation >> modification;
  m_strName = name;
  m_tCreation = creation;
  m_tModification = modification;
  if (schema >= 2) {
    ar >> m_colour >> m_uDisplay;
  } else {
    // Headers before schema 2 hold no flags: the object is shown and not highlighted, and its
    // colour keeps the value it had.
    m_uDisplay = 1;
  }
  if (schema >= 3) {
    std::int32_t identifier = 0;
    ar >> identifier;
    // A stored 0 counts as no identifier, and a new one is made from the creation time just read.
    // Before schema 3 the object keeps the one given at construction.
    m_nIdentifier = identifier != 0 ? identifier : FreshIdentifier(m_tCreation);
  }
  if (schema >= 4) {
    ar >> m_uInactive;
  } else {
    m_uInactive = 0;
  }
  if (schema >= 5) {
    ar >> m_strComment;
  } else {
    m_strComment.clear();
  }
}

// ---- base virtual behaviour ----

BOOL CTvkObject::RenameReference(int, const std::wstring&, const std::wstring&) { return 0; }
BOOL CTvkObject::AfterCalculation() { return 1; }
BOOL CTvkObject::AffectsStructure() { return 1; }

void CTvkObject::ShowSymbol(BOOL show)
{
  SetVisible(show);
  if (CMechanism* mechanism = CurrentMechanism()) mechanism->OnModified(FALSE);
}

std::uint32_t CTvkObject::SetVisible(BOOL show)
{
  m_uDisplay = show ? (m_uDisplay | 1u) : (m_uDisplay & ~1u);
  return m_uDisplay;
}

void CTvkObject::Render(int) {}
void CTvkObject::UpdateDisplay() {}
void CTvkObject::BuildSymbol(int) {}

void CTvkObject::OnRepresentation3D()
{
  if (CMechanism* mechanism = CurrentMechanism()) mechanism->OnModified(FALSE);
}

void CTvkObject::Register(BOOL) {}
std::wstring& CTvkObject::GetErrorText(std::wstring& text) { return text; }
void CTvkObject::ResetUsers() {}
void CTvkObject::CollectEntityNames(CNameMap&) {}
BOOL CTvkObject::Verify() { return 1; }
void CTvkObject::DropReference(CTvkObject*) {}
std::wstring CTvkObject::GetTypeName() { return std::wstring(); }

void CTvkObject::CollectDependents(CMapPtrToWord& map)
{
  if (map.count(this) == 0) {
    // The count is taken before the insertion, so the first object gets 0. An object already in
    // the map keeps its earlier place.
    const auto order = static_cast<std::uint16_t>(map.size());
    map[this] = order;
  }
}

BOOL CTvkObject::CanRename() { return 1; }
std::wstring& CTvkObject::GetTreeLabel(std::wstring& text) { return GetLabel(text); }

std::wstring& CTvkObject::GetLabel(std::wstring& text)
{
  text = m_strName;
  return text;
}

void CTvkObject::SetHighlighted(BOOL on)
{
  m_uDisplay = on ? (m_uDisplay | kHighlightBit) : (m_uDisplay & ~kHighlightBit);
}

void CTvkObject::Unhighlight() { SetHighlighted(FALSE); }
void CTvkObject::Highlight() { SetHighlighted(TRUE); }
std::wstring& CTvkObject::GetReport(std::wstring& text) { return GetProperties(text); }
std::wstring& CTvkObject::GetProperties(std::wstring& text) { return text; }
void CTvkObject::ResolveReferences() {}
void CTvkObject::Touch() { m_tModification = ModelNow(); }
BOOL CTvkObject::Define() { return 1; }

BOOL CTvkObject::Refresh()
{
  UpdateDisplay();
  if (ITreeNotifier* tree = CurrentModelContext().notifier) tree->Send(kCmdInsertItem, this);
  return 1;
}

BOOL CTvkObject::ShowResults() { return 1; }
BOOL CTvkObject::Edit() { return 1; }

BOOL CTvkObject::OnModified()
{
  m_wErrors = 0;
  if (ITreeNotifier* tree = CurrentModelContext().notifier) {
    // Without a notifier the dependents are neither verified nor sent. The object itself is sent
    // too, but not verified, since its flags were cleared just above.
    for (const CTvkRef& ref : DependentsInOrder(*this, true)) {
      CTvkObject* dependent = ref.Get();
      if (dependent == nullptr) continue;
      if (dependent != this) dependent->Verify();
      // Tested again because Verify is virtual and may have ended the dependent's life.
      if (ref.IsLive()) tree->Send(kCmdUpdateItem, dependent);
    }
  }
  Touch();
  if (CMechanism* mechanism = CurrentMechanism()) mechanism->OnModified(AffectsStructure());
  UpdateDisplay();
  return 1;
}

void CTvkObject::Delete()
{
  if (ITreeNotifier* tree = CurrentModelContext().notifier) {
    CMapPtrToWord only;
    only[this] = 0;
    tree->SendMap(kCmdRemoveItems, only);
  }
}

void CTvkObject::ShowPropertiesDialog()
{
  if (IDialogService* dialogs = CurrentModelContext().dialogs) dialogs->Open({L"CDlgPropertyComposant", this, 0});
}

void CTvkObject::ShowErrorsDialog()
{
  if (IDialogService* dialogs = CurrentModelContext().dialogs) dialogs->Open({L"CDlgError", this, 0});
}

void CTvkObject::CreateDisplayList() {}

BOOL CTvkObject::CopyFrom(const CTvkObject& other)
{
  // The times, the identifier and the registry serial are not copied, so the target remains an
  // object of its own; the error flags do come along.
  m_uType = other.m_uType;
  m_nKind = other.m_nKind;
  m_strName = other.m_strName;
  m_wErrors = other.m_wErrors;
  m_colour = other.m_colour;
  m_uDisplay = other.m_uDisplay;
  m_uInactive = other.m_uInactive;
  m_strComment = other.m_strComment;
  return 1;
}

void CTvkObject::SetName(const std::wstring& name) { m_strName = name; }

void CTvkObject::GetIdentifier(std::int32_t pair[2]) const
{
  pair[0] = Low32(m_tCreation);
  pair[1] = m_nIdentifier;
}

// ---- commands and menu ----

BOOL CTvkObject::OnCommand(std::uint32_t id, CTvkObject*)
{
  switch (id) {
    case kCmdProperties: ShowPropertiesDialog(); break;
    case kCmdResults: ShowResults(); break;
    case kCmdWhatIsWrong: ShowErrorsDialog(); break;
    case kCmdShowSymbols: ShowSymbol(TRUE); break;
    case kCmdHideSymbols: ShowSymbol(FALSE); break;
    case kCmdToggleActive: ToggleUserDeactivation(); break;
    case kCmdRepresentation3D: OnRepresentation3D(); break;
    // The base menu also offers kCmdModify and kCmdDeleteOrReset; these have no case here and fall
    // through to a plain 1.
    default: break;
  }
  return 1;
}

void CTvkObject::NotifyActiveState()
{
  if (ITreeNotifier* tree = CurrentModelContext().notifier) {
    tree->Send(m_uInactive == 0 ? kCmdItemActive : kCmdItemInactive, this);
  }
}

void CTvkObject::ToggleUserDeactivation()
{
  // Bit 0 is the user's own switch, while the higher bits count, in steps of 2, the deactivations
  // received from other objects. From 0 the toggle gives 1 and raises the dependents by 2; from 1
  // it gives 0 and lowers them again.
  m_uInactive ^= 1u;
  NotifyActiveState();
  PropagateActivation(m_uInactive == 0);
  if (CMechanism* mechanism = CurrentMechanism()) mechanism->OnModified(AffectsStructure());
}

// Each dependent passes the call on to its own dependents, with no record of those already
// visited, so the recursion relies on the dependents forming no cycle.
void CTvkObject::PropagateActivation(BOOL activate)
{
  for (const CTvkRef& ref : DependentsInOrder(*this, false)) {
    CTvkObject* dependent = ref.Get();
    if (dependent == nullptr) continue;
    if (activate) {
      // Taking 2 off leaves the user's bit alone: 3 becomes 1, still inactive by the user's
      // choice. At exactly 1 there is no step to take back and the unsigned value would wrap, so
      // it is kept and a message is shown.
      if (dependent->m_uInactive > 1) {
        dependent->m_uInactive -= 2;
      } else if (dependent->m_uInactive == 1) {
        CurrentModelContext().ShowMessage(L"m_uInactive = 1!!!", tvk::ui::MessageIcon::Warning);
      }
    } else {
      dependent->m_uInactive += 2;
    }
    dependent->NotifyActiveState();
    dependent->PropagateActivation(activate);
  }
}

std::unique_ptr<CMenuModel> CTvkObject::BuildObjectMenu()
{
  auto menu = std::make_unique<CMenuModel>(
      17773, L"COMPOSANT",
      std::vector<CMenuItem>{{kCmdModify, L"Modifier..."},
                             {kCmdDeleteOrReset, L"Effacer..."},
                             {kCmdProperties, L"Propriétés..."},
                             {kCmdWhatIsWrong, L"Qu'est ce qui ne va pas ?"},
                             {},
                             {kCmdShowSymbols, L"Afficher symbole"},
                             {kCmdHideSymbols, L"Cacher symbole"},
                             {},
                             {kCmdResults, L"Résultats..."}});
  const ModelContext& context = CurrentModelContext();
  if (context.dialogOpen) {
    menu->Grey(kCmdModify);
    menu->Grey(kCmdDeleteOrReset);
    menu->Grey(kCmdResults);
    if (!context.menuAvailable) menu->Grey(kCmdProperties);
  } else if (context.mechanism == nullptr || !context.mechanism->AreResultsValid()) {
    menu->Grey(kCmdResults);
  }
  if (m_uType == kTypeLoad) {
    CMenuItem toggle{kCmdToggleActive, m_uInactive == 0 ? L"Inactiver" : L"Activer"};
    // Above 1 the object is held inactive through another one, so its own switch is greyed until
    // that count is gone.
    toggle.greyed = m_uInactive > 1 || context.dialogOpen;
    menu->InsertAt(2, toggle);
    if (m_nKind == 56) menu->InsertAt(7, CMenuItem{kCmdRepresentation3D, L"Représentation 3D"});
  }
  if (m_wErrors == 0) menu->Remove(kCmdWhatIsWrong);
  // The removals come last because the insert positions above count the full list. One of the two
  // symbol commands remains, the one that would change the current state.
  menu->Remove(IsVisible() ? kCmdShowSymbols : kCmdHideSymbols);
  return menu;
}

std::unique_ptr<CMenuModel> CTvkObject::GetContextMenu()
{
  return BuildObjectMenu();
}

}  // namespace torvik_10102006
