// Studies: construction, stored form, password, configuration, linked documents and menus;
// the analysis node.
#include "addin/model/casestudy.h"

#include "addin/cad/assembly.h"
#include "addin/services/model_context.h"
#include "addin/model/file_lists.h"
#include "addin/model/namelists.h"
#include "platform/cad/interfaces.h"
#include "platform/texts/encoding.h"
#include "shared/utility/regkey.h"

#include <ctime>
#include <filesystem>

namespace torvik_10102006 {

// Keeps a study's identity around its mechanism: the stored form, the password lock, the
// associated configuration and the menus, plus the menu of the analysis node. A study holds its
// configuration either as a resolved object or, when the document could not supply it, as a bare
// name; saving and name queries fall back from the first to the second. Loading runs through the
// mechanism first, because its load result and file version decide what else is read. The
// document, dialogs and mechanism in use come from the current model context, so results depend on
// what is open at the time of the call.
IMPLEMENT_SERIAL(CCaseStudy, CTvkObject, 1)

namespace {

const wchar_t* const kOptionsKey = L"Software\\Brano\\Torvik SolidWorks\\Options";
const wchar_t* const kUnlockText = L"Débloquer...";
const wchar_t* const kConfigurationNotFound =
    L"Configuration non trouvée !!!\nLa configuration active est associée à l'étude en cours";
const wchar_t* const kPasswordNotLatin =
    L"Le mot de passe ne peut contenir que des caractères latins (jusqu'à U+00FF).";
// Written ahead of the password in the stream; on loading, any other value means the stored text
// is taken as it stands.
constexpr std::int32_t kHexPasswordForm = 1;

// A key that cannot be opened or a value that cannot be read counts as FALSE, and the study menu
// then drops its password entry.
BOOL ReadHandlePasswords()
{
  CKey key;
  if (!key.Open(HKEY_CURRENT_USER, kOptionsKey, false)) return FALSE;
  std::int32_t value = 0;
  const bool read = key.GetBinaryValue(&value, sizeof value, L"handle passwords");
  key.Close();
  return read && value != 0 ? TRUE : FALSE;
}

std::shared_ptr<tvk::cad::ModelDoc> Document()
{
  return CurrentModelContext().document;
}

// A null configuration gives an empty name, which Serialize relies on to fall back to the kept
// name.
std::wstring NameOf(const std::shared_ptr<tvk::cad::Configuration>& configuration)
{
  return configuration != nullptr ? tvk::Utf8ToWide(configuration->GetName()) : std::wstring();
}

// Accepts only the uppercase digits that EncodePasswordHex writes; anything else, lowercase
// included, gives -1.
int HexDigit(wchar_t c)
{
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

}  // namespace

// Writes two digits per character, high half first: U+00E9 becomes "E9". Only the low eight bits
// survive, which is why EditPassword refuses characters above U+00FF.
std::wstring EncodePasswordHex(const std::wstring& password)
{
  static const wchar_t* digits = L"0123456789ABCDEF";
  std::wstring hex;
  for (wchar_t c : password) {
    const unsigned byte = static_cast<unsigned>(c) & 0xFFu;
    hex += digits[byte >> 4];
    hex += digits[byte & 0xFu];
  }
  return hex;
}

// Reverses EncodePasswordHex pair by pair: "E9" gives 14 * 16 + 9 = 233, that is U+00E9. Text of
// odd length cannot be made of pairs and yields an empty password.
std::wstring DecodePasswordHex(const std::wstring& hex)
{
  std::wstring password;
  if (hex.size() % 2 != 0) return password;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    for (std::size_t k = i; k < i + 2; ++k) {
      const int digit = HexDigit(hex[k]);
      if (digit < 0) break;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    password += static_cast<wchar_t>(value);
  }
  return password;
}

// ---- the study ----

std::wstring CCaseStudy::NameForTime(std::int64_t seconds)
{
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&time, &local);
  // The C library counts months from 0 and years from 1900, so tm_mon 0 with tm_year 106 prints as
  // 01/2006.
  return FormatW(L"Etude %02d/%02d/%d %02d:%02d:%02d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
                 local.tm_hour, local.tm_min, local.tm_sec);
}

// A new study takes its name from the current time and is associated with the configuration active
// at that moment, if a document is open.
CCaseStudy::CCaseStudy() : CTvkObject(kTypeStudy)
{
  m_strName = NameForTime(ModelNow());
  m_mechanism.SetOwnerStudy(this);
  m_bHandlePasswords = ReadHandlePasswords();
  if (auto document = Document()) m_configuration = document->GetActiveConfiguration();
}

CCaseStudy::~CCaseStudy() = default;

std::wstring CCaseStudy::GetConfigurationName() const
{
  if (m_configuration != nullptr) return NameOf(m_configuration);
  return m_strConfigurationName;
}

// Looks the configuration up before touching any member, so a failure leaves the previous
// association intact. On success the kept name is cleared, since the resolved object now supplies
// it.
BOOL CCaseStudy::SetConfiguration(const std::wstring& name)
{
  auto document = Document();
  if (document == nullptr) return FALSE;
  auto configuration = document->GetConfiguration(tvk::WideToUtf8(name));
  if (configuration == nullptr) return FALSE;
  m_configuration = configuration;
  m_strConfigurationName.clear();
  return TRUE;
}

// The storing and loading halves must keep the same order: mechanism, base object, password form,
// password, configuration name, linked documents. A field added to one side needs its counterpart,
// and a version test, on the other.
void CCaseStudy::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    m_mechanism.Serialize(ar);
    CTvkObject::Serialize(ar);
    std::wstring configuration = NameOf(m_configuration);
    // Without a resolved configuration, the active one's name is saved; the kept name serves when
    // there is no document or that name is empty.
    if (m_configuration == nullptr) {
      auto document = Document();
      configuration = document != nullptr ? NameOf(document->GetActiveConfiguration()) : m_strConfigurationName;
      if (configuration.empty()) configuration = m_strConfigurationName;
    }
    ar << kHexPasswordForm << EncodePasswordHex(m_strPassword) << configuration;
    SerializeStringArray(ar, m_linkedDocuments);
    return;
  }
  m_mechanism.Serialize(ar);
  // The fields below exist only in files with extended data, and reading on after a failed
  // mechanism load would start from an unreliable position in the stream.
  if (m_mechanism.GetLoadFailure() != CMechanism::kLoadOk || !m_mechanism.HasExtendedData()) return;
  CTvkObject::Serialize(ar);
  const int version = m_mechanism.GetFileVersion();
  if (version >= 26) {
    std::int32_t form = 0;
    std::wstring stored;
    ar >> form >> stored;
    m_strPassword = form == kHexPasswordForm ? DecodePasswordHex(stored) : stored;
  }
  // A study loaded with a password starts locked; EditPassword lifts the lock.
  m_bLocked = m_strPassword.empty() ? FALSE : TRUE;
  if (version >= 28) {
    std::wstring name;
    ar >> name;
    SerializeStringArray(ar, m_linkedDocuments);
    // The name is kept even if the document lacks that configuration, so it is not lost on the
    // next save without a document.
    m_strConfigurationName = name;
    if (auto document = Document()) {
      if (auto configuration = document->GetConfiguration(tvk::WideToUtf8(name))) {
        m_configuration = configuration;
        m_strConfigurationName.clear();
      }
    }
  }
}

// The name is set after the base copy so that the duplicate carries its own time stamp. A source
// that is not a study returns FALSE, but only after the base part and the name have changed.
BOOL CCaseStudy::CopyFrom(const CTvkObject& other)
{
  CTvkObject::CopyFrom(other);
  m_strName = NameForTime(ModelNow());
  const auto* study = dynamic_cast<const CCaseStudy*>(&other);
  if (study == nullptr) return FALSE;
  m_configuration = study->m_configuration;
  m_strConfigurationName = study->m_strConfigurationName;
  m_linkedDocuments = study->m_linkedDocuments;
  return m_mechanism.CopyFrom(study->m_mechanism);
}

// The flag is updated in every case; the view is touched only when the study becomes current and
// has a resolved configuration.
void CCaseStudy::Activate(BOOL current)
{
  m_bCurrent = current;
  if (!current || m_configuration == nullptr) return;
  auto document = Document();
  if (document == nullptr) return;
  auto active = document->GetActiveConfiguration();
  const std::string name = m_configuration->GetName();
  // Configurations are compared by name, and a switch is requested only when they differ. If it
  // fails, the study is re-associated with the active configuration, as the message tells the
  // user.
  if (active == nullptr || active->GetName() != name) {
    if (name.empty() || !document->ShowConfiguration(name)) {
      CurrentModelContext().ShowMessage(kConfigurationNotFound, tvk::ui::MessageIcon::Warning);
      m_configuration = document->GetActiveConfiguration();
    }
  }
  if (ICadAssembly* assembly = CurrentModelContext().assembly) assembly->Redraw();
}

void CCaseStudy::CollectLinkedDocuments(std::vector<std::wstring>& existing, std::vector<std::wstring>& missing) const
{
  // Relative paths are the assembly folder's, whatever the current folder is.
  const std::wstring& folder = CurrentModelContext().documentFolder;
  for (const std::wstring& path : m_linkedDocuments) AddFileByExistence(path, folder, existing, missing);
}

// Returns TRUE only when the state changed: a lock lifted or a different password stored.
// Cancelling, a wrong entry or an unchanged password gives FALSE.
BOOL CCaseStudy::EditPassword()
{
  IDialogService* dialogs = CurrentModelContext().dialogs;
  if (dialogs == nullptr) return FALSE;
  if (m_bLocked) {
    std::wstring typed;
    if (dialogs->Open({L"CUnlockPassword", this, 0, &typed}) != IDOK) return FALSE;
    if (typed != m_strPassword) return FALSE;
    // Only the lock goes; the password stays, so a saved study is locked again when next loaded.
    m_bLocked = FALSE;
    return TRUE;
  }
  // The dialog edits a copy, so a cancelled or refused entry leaves the stored password alone.
  std::wstring password = m_strPassword;
  if (dialogs->Open({L"CPassword", this, 0, &password}) != IDOK) return FALSE;
  for (wchar_t c : password) {
    if (static_cast<unsigned>(c) > 0xFFu) {
      CurrentModelContext().ShowMessage(kPasswordNotLatin, tvk::ui::MessageIcon::Error);
      return FALSE;
    }
  }
  if (password == m_strPassword) return FALSE;
  m_strPassword = password;
  return TRUE;
}

// Appends to the caller's text rather than replacing it.
std::wstring& CCaseStudy::GetProperties(std::wstring& text)
{
  text += m_strComment;
  return text;
}

std::unique_ptr<CMenuModel> CCaseStudy::GetContextMenu()
{
  auto menu = std::make_unique<CMenuModel>(
      17943, L"ETUDE",
      std::vector<CMenuItem>{{kCmdStudyCreate, L"&Créer"},
                             {kCmdStudyDuplicate, L"&Dupliquer"},
                             {kCmdStudyMerge, L"&Fusionner"},
                             MenuPopup(L"Options", {{kCmdStudyConfiguration, L"Configuration associée"},
                                                    {kCmdStudyComment, L"Commentaire"},
                                                    {kCmdStudyLinkedDocuments, L"Documents liés"}}),
                             {},
                             {kCmdStudyDelete, L"&Supprimer"},
                             {},
                             {kCmdStudyPassword, L"Mot de passe"}});
  const ModelContext& context = CurrentModelContext();
  if (context.dialogOpen || !context.menuAvailable || m_bGraphOpen) {
    // The comment command is absent from this list and stays usable while the others are greyed.
    for (std::uint32_t id : {kCmdStudyCreate, kCmdStudyDuplicate, kCmdStudyDelete, kCmdStudyPassword, kCmdStudyMerge,
                             kCmdStudyConfiguration, kCmdStudyLinkedDocuments}) {
      menu->Grey(id);
    }
  } else {
    if (!m_bCurrent) menu->InsertAt(0, CMenuItem{kCmdStudyActivate, L"Activer", m_bLocked != 0});
    if (m_bLocked) {
      menu->Grey(kCmdStudyDuplicate);
      menu->Grey(kCmdStudyDelete);
      menu->SetText(kCmdStudyPassword, kUnlockText);
    }
    // Deleting must leave one study in the tree, and merging needs a second one.
    if (m_nStudiesInTree < 2) {
      menu->Grey(kCmdStudyDelete);
      menu->Grey(kCmdStudyMerge);
    }
  }
  // Done last because the steps above still address the password entry by its id.
  if (!m_bHandlePasswords) menu->Remove(kCmdStudyPassword);
  return menu;
}

// ---- the analysis node ----

CAnalyse::CAnalyse() : CTvkObject(kTypeAnalysis)
{
  m_strName = L"Analyse";
}

std::unique_ptr<CMenuModel> CAnalyse::GetContextMenu()
{
  auto menu = std::make_unique<CMenuModel>(17920, L"Analyse",
                                           std::vector<CMenuItem>{{kCmdStructureGraph, L"Rerero de structure ..."},
                                                                  {kCmdHyperstatism, L"Hyperstaticités ..."},
                                                                  {kCmdCalculate, L"Calcul mécanique ..."}});
  const ModelContext& context = CurrentModelContext();
  if (context.dialogOpen) {
    for (std::uint32_t id : {kCmdStructureGraph, kCmdHyperstatism, kCmdCalculate}) menu->Grey(id);
    return menu;
  }
  CMechanism* mechanism = context.mechanism;
  // The structure graph needs at least one part, while the two calculations below need at least
  // one link.
  if (mechanism == nullptr || mechanism->GetParts().GetCount() == 0) menu->Grey(kCmdStructureGraph);
  if (mechanism == nullptr || mechanism->GetLinks().GetCount() == 0) {
    menu->Grey(kCmdHyperstatism);
    menu->Grey(kCmdCalculate);
  }
  return menu;
}

}  // namespace torvik_10102006
